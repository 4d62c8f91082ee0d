// The macro view's edits: each one that made an undo step is pushed to the
// macro blocks of the program that use the definition, so that they run
// what the view shows.
#include "views/IhmMacroView.h"

#include "base/BaseUserInteraction.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "gfx/GfxMacroConnexion.h"

#include <QMimeData>

#include <utility>
#include <vector>

namespace {

using namespace macroview;

constexpr int kEditionMode = 3;
constexpr std::uint32_t kUndoProperties = 39020;  // "Propriétés"

// What the properties dialog edits in a definition and the program keeps:
// two looks are equal when the dialog changed nothing worth a step. The
// pictures are drawn again by every OK, so their source stands for them.
struct MacroIdentity {
    QString name;
    QString identifier;
    int pictureIndex = 0;
    const void* customPicture = nullptr;
    std::vector<std::pair<const void*, QString>> pinLabels;

    explicit MacroIdentity(const CFctMacroDef& definition)
        : name(definition.GetMacroName()),
          identifier(definition.GetIdentifier()),
          pictureIndex(definition.GetPictureIndex()),
          customPicture(definition.GetPictureEntry())
    {
        for (CFctLienExterne* pin : definition.Pins())
            pinLabels.emplace_back(pin, pin->m_label);
    }
    bool operator==(const MacroIdentity&) const = default;
};

}  // namespace

void CIhmMacroView::InstallMacroViewCommands()
{
    using k52::ui::CommandState;
    const auto rebuildLinks = [this] { ForEachMacro([](CFctMacro& macro) { macro.BuildInnerLinks(); }); };
    const auto rebuildAll = [this] { RebuildEveryMacro(); };
    OnCommand(viewcmd::kErase, [this, rebuildAll] {
        PushIfChanged([this] { EraseSelection(); }, rebuildAll);
        CheckPinLimits();
    });
    OnCommand(viewcmd::kCut, [this, rebuildLinks] {
        PushIfChanged([this] { OnEditCut(); }, rebuildLinks);
        CheckPinLimits();
    });
    OnCommand(viewcmd::kPaste, [this] {
        OnEditPaste();
        if (m_macro) {
            m_macro->SyncInnerParams();
            m_macro->BuildInnerLinks();
        }
        RefreshAll(true);
        if (CIhmProjetDoc* document = GetProjetDoc())
            document->RedrawViews(true, false);
    });
    OnCommand(viewcmd::kParameterWindow, [this] {
        PushIfChanged(
            [this] {
                EditBlockParameters(ParameterWindowBlock());
                if (CIhmProjetDoc* document = GetProjetDoc())
                    document->RedrawViews(true, false);
            },
            [this] { AfterParameters(); });
    });
    OnCommand(kMacroProperties, [this] { OnMacroProperties(); });
    OnUpdate(kMacroProperties, [this](CommandState& state) { state.enabled = m_macro != nullptr; });
}

void CIhmMacroView::ForEachMacro(const std::function<void(CFctMacro&)>& action)
{
    for (CFctMacro* macro : MacrosUsingDefinition())
        action(*macro);
}

void CIhmMacroView::RebuildEveryMacro()
{
    ForEachMacro([](CFctMacro& macro) {
        macro.BuildInnerLinks();
        macro.SyncFromDefinition();
    });
}

void CIhmMacroView::PushIfChanged(const std::function<void()>& handling, const std::function<void()>& push)
{
    CIhmProjetDoc* document = GetProjetDoc();
    const IDocUndo* history = document ? document->GetUndo() : nullptr;
    const std::uint32_t before = history ? history->GetStepCounter() : 0;
    handling();
    // A history in error makes no steps, yet the edit was made: push it too.
    const bool changed = history && (history->GetStepCounter() != before || history->HasError());
    if (changed)
        push();
}

void CIhmMacroView::AfterParameters()
{
    if (m_macro && Mode() == kEditionMode) {
        m_macro->CopyDisplayBlocks();
        m_macro->SyncFromDefinition();
    }
    ForEachMacro([](CFctMacro& macro) { macro.CopyInnerAppearance(); });
}

void CIhmMacroView::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint client)
{
    PushIfChanged([&] { CIhmEditView::OnLButtonUp(modifiers, client); },
                  [this] { ForEachMacro([](CFctMacro& macro) { macro.BuildInnerLinks(); }); });
}

void CIhmMacroView::OnLButtonDblClk(QPoint client)
{
    PushIfChanged([&] { CIhmEditView::OnLButtonDblClk(client); },
                  [this] { AfterParameters(); });
}

void CIhmMacroView::OnKeyDown(int key)
{
    if (key != Qt::Key_Backspace && key != Qt::Key_Delete) {
        CIhmEditView::OnKeyDown(key);
        return;
    }
    PushIfChanged([&] { CIhmEditView::OnKeyDown(key); }, [this] { RebuildEveryMacro(); });
    CheckPinLimits();
}

bool CIhmMacroView::OnDrop(const QMimeData* data, std::uint32_t effect, QPoint point)
{
    const bool dropped = CIhmEditView::OnDrop(data, effect, point);
    if (dropped && m_macro) {
        m_macro->SyncInnerParams();
        m_macro->BuildInnerLinks();
    }
    RefreshAll(false);
    return dropped;
}

void CIhmMacroView::OnMacroProperties()
{
    const MacroPropertiesEntry& dialog = GetMacroPropertiesEntry();
    if (!m_definition || !dialog)
        return;
    // The dialog writes into the definition as it goes (a picture given up
    // is released before OK or Cancel): the step is opened first and kept
    // only when the definition came out different.
    const MacroIdentity before(*m_definition);
    const int step = BeginUndo(kUndoProperties);
    CFctMacroDef* definition = m_definition;
    const bool accepted = dialog(*definition);
    const bool changed = !(MacroIdentity(*definition) == before);
    EndUndo(step, !changed);
    // Without a history the change is still the program's, to be saved.
    CIhmProjetDoc* document = GetProjetDoc();
    if (changed && step < 0 && document)
        document->SetModifiedFlag();
    if (!accepted)
        return;
    if (auto* frame = dynamic_cast<IIhmMacroViewFrame*>(GetParentFrame()))
        frame->FillMacroCombo();
    for (CGfxMacroConnexion* point : ConnexionPoints())
        InvalidateObject(point);
}
