/*
 * Fills the table of factories from which the edit frame builds its panes, bars and tool window.
 * The frame calls them while it is being created, and the splitter receives the clone maker for
 * its second pane. Replacing an entry changes what the frame hosts without touching the frame
 * itself.
 */
#include "views/IhmEditFrameParts.h"

#include "views/IhmBlocBarreFonct.h"
#include "views/IhmCloneView.h"
#include "views/IhmEditView.h"
#include "views/IhmLdParamView.h"
#include "sim/IhmSimuAiWnd.h"

namespace {
constexpr int kSimulatedTimeWindowId = 438;

QWidget* StandInWindow(const char* name, int id, QWidget* parent = nullptr)
{
    auto* window = new QWidget(parent);
    window->setObjectName(QString::fromLatin1(name));
    window->setProperty("k52ChildId", id);
    window->setMinimumSize(120, 40);
    return window;
}
}  // namespace

CEditFrameEntries CEditFrameEntries::Defaults()
{
    CEditFrameEntries entries;
    entries.editView = [](QWidget* parent) -> k52::ui::View* { return new CIhmEditView(parent); };
    entries.cloneView = [](QWidget* parent, k52::ui::View* first) -> k52::ui::View* {
        // If the first pane is not an edit view, the cast gives null and the clone looks for the
        // active document's edit view instead.
        return new CIhmCloneView(AsEditView(first), parent);
    };
    entries.paramView = [](QWidget* parent) { return new CIhmLdParamView(parent); };
    entries.simulatedTimeWindow = [] { return StandInWindow("simulatedTime", kSimulatedTimeWindowId); };
    entries.functionBarDialog = []() -> QWidget* {
        auto* dialog = new CIhmBlocBarreFonct;
        // Initialised before it is returned, as the frame puts it straight into a bar.
        dialog->Initialise();
        return dialog;
    };
    // A window of its own over the frame, which owns it: a modeless tool
    // window with a title, sized by its panels.
    entries.analogInputWindow = [](QWidget* frame) -> QWidget* {
        auto* window = new CIhmSimuAiWnd(frame);
        window->setWindowFlag(Qt::Tool);
        return window;
    };
    return entries;
}
