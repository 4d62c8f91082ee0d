// Ostrane: the workshop's program. The application shell starts every
// subsystem, runs the message loop and shuts down; the program also ends
// when the session asks it to (logout, Ctrl-C in its terminal).
#include <QApplication>

#include "app/EndOnTermination.h"
#include "app/OstraneMain.h"
#include "param/IhmPageFactory.h"
#include "project/ModuleChoiceWizard.h"
#include "project/WorkshopFrame.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrane"));
    EndEveryLoopOnTermination(app);
    SetModuleChoiceWizard(&ModuleChoiceWindow());
    return RunOstrane(MakeWorkshopFrame, {&GetBlockPageFactory(), MakeBlockParamDialog, MakeMetierPage});
}
