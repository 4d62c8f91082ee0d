// Ostrane: the workshop's program. The application shell starts every
// subsystem, runs the message loop and shuts down; the program also ends
// when the session asks it to (logout, Ctrl-C in its terminal).
#include <QApplication>
#include <QTimer>

#include "app/OstraneMain.h"
#include "param/IhmPageFactory.h"
#include "project/ModuleChoiceWizard.h"
#include "project/WorkshopFrame.h"
#include "platform/TerminationSignals.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrane"));
    // Windows close first (their close steps run), then every event loop ends,
    // modal boxes included. Start-up may not have reached the main loop yet:
    // the request is repeated, so a loop entered later ends too.
    k52::platform::OnTerminationSignal(&app, [&app] {
        const auto endEveryLoop = [] {
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        };
        auto* repeat = new QTimer(&app);
        QObject::connect(repeat, &QTimer::timeout, endEveryLoop);
        repeat->start(100);
        endEveryLoop();
    });
    SetModuleChoiceWizard(&ModuleChoiceWindow());
    return RunOstrane(MakeWorkshopFrame, {&GetBlockPageFactory(), MakeBlockParamDialog, MakeMetierPage});
}
