// Ostrane: the workshop's program. The application shell starts every
// subsystem, runs the message loop and shuts down; the program also ends
// when the session asks it to (logout, Ctrl-C in its terminal).
#include <optional>

#include <QApplication>

#include "app/BatchDisplay.h"
#include "app/EndOnTermination.h"
#include "app/IhmCommandLineInfo.h"
#include "app/OstraneMain.h"
#include "app/WorkshopApplication.h"
#include "platform/StartupHeap.h"
#include "param/IhmPageFactory.h"
#include "project/ModuleChoiceWizard.h"
#include "project/WorkshopFrame.h"

namespace {

// What start-up puts on the heap, with room to spare.
constexpr std::size_t kStartUpHeap = 16 << 20;

}  // namespace

int main(int argc, char* argv[])
{
    // Answered on the terminal, without a display or a window.
    QStringList words;
    for (int index = 1; index < argc; ++index)
        words << QString::fromLocal8Bit(argv[index]);
    if (AsksForHelp(words)) {
        PrintCommandLineHelp();
        return 0;
    }
    k52::platform::PrepareHeapForStartUp(kStartUpHeap);
    // A batch task runs without a display too; the platform chosen for it
    // is not handed down to the programs the workshop starts. A window
    // without a display is said so on the terminal.
    std::optional<BatchPlatformScope> batchPlatform(std::in_place, words,
                                                    [] { return StartupTexts()(kTextNeedsDisplay); });
    CWorkshopApplication app(argc, argv);
    batchPlatform.reset();
    QApplication::setApplicationName(QStringLiteral("Ostrane"));
    // The desktop's shell matches the window to the installed entry (its icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("ostrane"));
    EndSessionOnTermination(app);
    SetModuleChoiceWizard(&ModuleChoiceWindow());
    return RunOstrane(MakeWorkshopFrame, {&GetBlockPageFactory(), MakeBlockParamDialog, MakeMetierPage});
}
