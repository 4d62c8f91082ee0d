#include "views/IhmEditFrameParts.h"

#include "frame/MenuBuilder.h"
#include "views/IhmBaseView.h"
#include "views/IhmLdParamView.h"

namespace {
constexpr int kSimulatedTimeWindowId = 438;
constexpr int kFunctionBarTemplate = 2049;
constexpr int kAnalogInputTemplate = 359;

// A diagram view of one kind that draws once it has its document.
class CStandInPane : public CIhmBaseView {
public:
    CStandInPane(std::uint32_t kind, QWidget* parent) : CIhmBaseView(parent) { SetKind(kind); }
    void OnInitialUpdate() override
    {
        CIhmBaseView::OnInitialUpdate();
        SetDrawEnabled(true);
        Viewport()->update();
    }
};

QWidget* StandInWindow(const char* name, int id, QWidget* parent = nullptr)
{
    auto* window = new QWidget(parent);
    window->setObjectName(QString::fromLatin1(name));
    window->setProperty("k52ChildId", id);
    window->setMinimumSize(120, 40);
    return window;
}
}  // namespace

CEditFrameEntries CEditFrameEntries::StandIns()
{
    CEditFrameEntries entries;
    entries.editView = [](QWidget* parent) -> k52::ui::View* { return new CStandInPane(kViewEdit, parent); };
    entries.cloneView = [](QWidget* parent, k52::ui::View*) -> k52::ui::View* {
        return new CStandInPane(kViewClone, parent);
    };
    entries.paramView = [](QWidget* parent) { return new CIhmLdParamView(parent); };
    entries.simulatedTimeWindow = [] { return StandInWindow("simulatedTime", kSimulatedTimeWindowId); };
    entries.functionBarDialog = [] { return StandInWindow("functionBar", kFunctionBarTemplate); };
    entries.analogInputWindow = [](QWidget* frame) {
        return StandInWindow("analogInputs", kAnalogInputTemplate, frame);
    };
    return entries;
}
