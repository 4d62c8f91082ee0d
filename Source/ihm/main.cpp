// Ostrane: the workshop's program. The application shell starts every
// subsystem, runs the message loop and shuts down; the program also ends
// when the session asks it to (logout, Ctrl-C in its terminal).
#include <QApplication>

#include "app/OstraneMain.h"
#include "frame/MainFrameHost.h"
#include "platform/TerminationSignals.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrane"));
    // Windows close first (their close steps run), then every event loop ends,
    // modal boxes included.
    k52::platform::OnTerminationSignal(&app, [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    return RunOstrane(MakeMainFrameHost);
}
