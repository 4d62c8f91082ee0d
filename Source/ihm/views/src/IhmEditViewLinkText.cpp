// A link's text and wiring mode: the link text dialog on a double click,
// the labels that must stay unique in the active view, and the wiring
// commands for the links drawn next.
#include "views/IhmEditView.h"

#include "base/BaseUserInteraction.h"
#include "dialogs/SmallDialogs.h"
#include "doc/IhmProjetDoc.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxRect.h"
#include "platform/ui/Dialog.h"

namespace {
constexpr std::uint32_t kMacroViewKind = 0x10004000;
constexpr int kExactMatch = 2;
}  // namespace

// A comment under the pointer comes first and ends the handling. After the link dialog the base
// class still gets the double click.
void CIhmEditView::OnLButtonDblClk(QPoint client)
{
    if (!GetProjetDoc())
        return;
    CGfxObjet* object = TopObjectAt(ToDoc(client));
    if (ToggleCommentAt(object, client))
        return;
    if (object && Mode() == kDocModeEdition && object->GetKind() == BaseKind::kGfxLien) {
        if (CGfxLien* link = AsLien(object))
            EditLinkText(link);
    }
    CIhmFormeView::OnLButtonDblClk(client);
}

void CIhmEditView::EditLinkText(CGfxLien* link)
{
    if (!link)
        return;
    CGfxConnexion* source = link->GetSource();
    const QString sourceName = source ? source->GetName() : QString();
    QString text = link->GetLinkText();
    // The dialog comes back until the label is unique or the user cancels; cancelling leaves text
    // and mode as they were.
    for (;;) {
        CIhmDlgTextLien dialog(this);
        // An empty text proposes the name of the source pin, and an empty answer is replaced by it
        // again below.
        dialog.SetText(text.isEmpty() ? sourceName : text);
        dialog.SetMode(link->IsDrawnAsLine() ? CIhmDlgTextLien::kModeWire : CIhmDlgTextLien::kModeText);
        if (dialog.DoModal() != k52::ui::kIdOk)
            return;
        const bool wired = dialog.GetMode() == CIhmDlgTextLien::kModeWire;
        // Only the text mode needs a unique label; in wire mode the typed text is not stored.
        if (!wired) {
            const QString label = dialog.GetText().isEmpty() ? sourceName : dialog.GetText();
            std::vector<CGfxLien*> others;
            FindLinksWithLabel(link, label, others);
            if (!others.empty()) {
                MessageBoxId(edittext::kDuplicateLabel, kBaseMbOk | kBaseMbIconWarning);
                // The refused text is kept as typed, so the user corrects it instead of starting
                // over.
                text = dialog.GetText();
                continue;
            }
            link->SetLinkText(label);
        }
        // The mode goes to all marked links, not just the one whose text was edited; the label
        // above goes to that one alone.
        SetMarkedLinksMode(wired);
        break;
    }
    UpdateJunctionPoints();
    UpdateWithTwin();
}

void CIhmEditView::SetMarkedLinksMode(bool wired)
{
    const std::vector<CGfxLien*> marked = GetMarkedLinks();
    if (marked.empty())
        return;
    // One undo step covers all marked links, and none is opened when nothing is marked.
    const int step = BeginUndo(edittext::kUndoLinkMode);
    for (CGfxLien* link : marked) {
        SetCurrentLink(link);
        // The bounds with texts are taken before the change, as switching between line and text
        // alters the area to repaint.
        const BaseRect before = link->GetBoundsWithTexts();
        link->SetDrawAsLine(wired);
        if (wired)
            link->SimplifyRoute(0);
        InvalidateDocRect(gfx::UnionRect(before, link->GetBoundsWithTexts()), true);
    }
    EndUndo(step, false);
}

// Searches the active child's view, which need not be this one. Without a view of the two accepted
// kinds the list stays as it was, and the caller then sees no duplicate.
void CIhmEditView::FindLinksWithLabel(CGfxLien* except, const QString& label, std::vector<CGfxLien*>& out)
{
    CIhmMainFrame* frame = GetMainFrame();
    auto* view = frame ? dynamic_cast<CIhmBaseView*>(frame->GetActiveChild().zoom) : nullptr;
    if (!view || (view->GetKind() != kKind && view->GetKind() != kMacroViewKind))
        return;
    for (CBaseObjet* element : view->Objects().Elements()) {
        CGfxLien* link = element->GetKind() == BaseKind::kGfxLien ? AsLien(element) : nullptr;
        // The edited link is no duplicate of itself, and a link already listed is not added twice.
        if (!link || link == except || std::find(out.begin(), out.end(), link) != out.end())
            continue;
        if (link->FindByText(label, false, kExactMatch, true))
            out.push_back(link);
    }
}

void CIhmEditView::OnWiringMode(unsigned command)
{
    // Any command other than the wired one selects the text mode.
    SetWiringMode(command == editcmd::kWiringWired);
}

bool CIhmEditView::IsWiringCommandEnabled() const
{
    const CIhmMainFrame* frame = GetMainFrame();
    return frame && frame->GetMenuPresence().options;
}

bool CIhmEditView::IsWiringCommandChecked(unsigned command) const
{
    // The item is checked when mode and command agree: wired mode checks the wired command, and
    // with the mode off the other command is checked.
    return GetWiringMode() == (command == editcmd::kWiringWired);
}
