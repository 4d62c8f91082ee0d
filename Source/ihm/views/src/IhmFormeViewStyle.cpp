// The style of new shapes and of the selected ones: width, colours and
// border, the colour dialogs, the picture choice, the drawing toolbar and
// the enabling of these commands.
#include "views/IhmFormeView.h"

#include "base/BaseUserInteraction.h"
#include "controls/ColorRef.h"
#include "controls/IhmK7Button.h"
#include "controls/IhmK7ToolBar.h"
#include "frame/FrameNeighbours.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxForme.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/ModalRun.h"

#include <QColorDialog>
#include <QCursor>

namespace {

// The popup menu type that the toolbar's width button asks of the main frame.
constexpr int kLineWidthMenu = 4;

// An event without a case here is named as a border change in the undo list, so a new style event
// needs its own line.
std::uint32_t UndoNameOf(std::uint32_t event)
{
    switch (event) {
    case formeevent::kLineColour: return formetext::kUndoLineColour;
    case formeevent::kFillColour: return formetext::kUndoFillColour;
    case formeevent::kLineWidth: return formetext::kUndoLineWidth;
    default: return formetext::kUndoBorder;
    }
}

// The first in the selection's order, passing over elements that are not frames; null when there
// is none.
CGfxSelection* FirstFrame(CGfxGestSelection& selection)
{
    for (CBaseObjet* element : selection.Elements())
        if (auto* frame = dynamic_cast<CGfxSelection*>(element))
            return frame;
    return nullptr;
}

// The border the first selected shape answers (0 without selection).
std::uint32_t FirstFrameBorder(CGfxGestSelection& selection)
{
    // The frame's direct followers get the query and write their answer through the pointer it
    // holds. Without a reply the 0 stays.
    std::uint32_t answer = 0;
    if (CGfxSelection* frame = FirstFrame(selection)) {
        const BaseResultPointerRecord query{&answer};
        NotifyAbonnes(frame, gfx::kEventQueryBorder, &query, gfx::kResultSize, gfx::kDirectFollowers, 0);
    }
    return answer;
}

}  // namespace

void CIhmFormeView::InstallShapeCommands()
{
    using k52::ui::CommandState;
    // The lambdas capture the command by value, since the loop variable is gone when they run.
    for (unsigned tool : {formecmd::kLine, formecmd::kRectangle, formecmd::kEllipse, formecmd::kTextBox}) {
        OnCommand(tool, [this, tool] { OnDrawTool(tool); });
    }
    OnCommand(formecmd::kPicture, [this] { OnInsertImage(); });
    for (unsigned width : {formecmd::kWidthSingle, formecmd::kWidthDouble, formecmd::kWidthTriple})
        OnCommand(width, [this, width] { OnLineWidth(width); });
    OnCommand(formecmd::kApplyWidth, [this] { OnApplyLineWidth(); });
    OnCommand(formecmd::kApplyLineColour, [this] { OnApplyLineColor(); });
    OnCommand(formecmd::kApplyFillColour, [this] { OnApplyFillColor(); });
    OnCommand(formecmd::kBorder, [this] { OnBorder(); });
    OnCommand(formecmd::kChooseLineColour, [this] { OnChooseLineColor(); });
    OnCommand(formecmd::kChooseFillColour, [this] { OnChooseFillColor(); });
    for (unsigned command : {formecmd::kBarWidthMenu, formecmd::kBarLineColour, formecmd::kBarFillColour})
        OnCommand(command, [this, command] { OnDrawingBarCommand(command); });
    for (unsigned command :
         {formecmd::kLine, formecmd::kRectangle, formecmd::kEllipse, formecmd::kTextBox, formecmd::kPicture,
          formecmd::kWidthSingle, formecmd::kWidthDouble, formecmd::kWidthTriple, formecmd::kBorder,
          formecmd::kApplyWidth, formecmd::kApplyLineColour, formecmd::kApplyFillColour, formecmd::kBarWidthMenu,
          formecmd::kBarLineColour, formecmd::kBarFillColour})
        OnUpdate(command, [this, command](CommandState& state) {
            // Starts from the present check mark, because IsDrawCommandEnabled hands it back
            // unchanged for commands that have none of their own.
            bool checked = state.checked;
            const bool enabled = IsDrawCommandEnabled(command, &checked);
            state.checked = checked;
            // Without a main frame the enabled state is left as it was found.
            if (MainFrame())
                state.enabled = enabled;
        });
}

// The check mark goes in and comes out through checked, which may be null. The answer, whether the
// command is enabled, is the same for all drawing commands and does not depend on the selection.
bool CIhmFormeView::IsDrawCommandEnabled(unsigned command, bool* checked)
{
    bool on = false;
    switch (command) {
    case formecmd::kLine:
    case formecmd::kRectangle:
    case formecmd::kEllipse:
    case formecmd::kTextBox:
    case formecmd::kPicture:
        on = *GetDrawingTool() == command;
        break;
    case formecmd::kWidthSingle:
    case formecmd::kWidthDouble:
    case formecmd::kWidthTriple:
        // Relies on the three width commands having consecutive numbers: a width of 2 gives
        // kWidthSingle + 1, the double one. OnLineWidth does the reverse.
        on = command == *GetLineWidth() + formecmd::kWidthSingle - 1;
        break;
    case formecmd::kBorder:
        on = FirstFrameBorder(Selection()) != 0;
        break;
    default:
        // The other commands have no check mark.
        if (checked)
            on = *checked;
        break;
    }
    if (checked)
        *checked = on;
    CIhmMainFrame* frame = MainFrame();
    return frame ? frame->GetMenuPresence().drawing : true;
}

// --- styling the selection -------------------------------------------------------------

void CIhmFormeView::ApplyStyleToSelection(std::uint32_t event)
{
    // One undo step covers the whole selection. With nothing selected no shape is told, but the
    // stored values still serve for the next shape drawn.
    const int step = BeginUndo(UndoNameOf(event));
    // All four values are sent each time; the event says which of them is meant.
    const ShapeStyle style{*GetLineColor(), *GetFillColor(), *GetLineWidth(), static_cast<std::int32_t>(*GetBorder())};
    // The loop runs over a copy of the list, so it holds even if a notification changes the
    // selection.
    for (CBaseObjet* element : std::vector<CBaseObjet*>(Selection().Elements().begin(), Selection().Elements().end())) {
        auto* frame = dynamic_cast<CGfxSelection*>(element);
        if (!frame)
            continue;
        // Before and after: a wider pen or a border changes what is covered.
        BaseRect area{};
        frame->GetBoundingRect(area, gfx::kAllLevels);
        NotifyAbonnes(frame, static_cast<int>(event), &style, gfx::kShapeStyleSize, gfx::kDirectFollowers, 0);
        frame->GetBoundingRect(area, gfx::kAllLevels);
        InvalidateDocRect(area, true);
    }
    EndUndo(step, false);
}

// The command is turned into a width from 1 to 3, which is stored for new shapes and given to the
// selected ones.
void CIhmFormeView::OnLineWidth(unsigned command)
{
    *GetLineWidth() = static_cast<std::uint8_t>(command - formecmd::kWidthSingle + 1);
    ApplyStyleToSelection(formeevent::kLineWidth);
}

// The three apply commands give the selection the value already stored, without asking for a new
// one.
void CIhmFormeView::OnApplyLineWidth() { ApplyStyleToSelection(formeevent::kLineWidth); }
void CIhmFormeView::OnApplyLineColor() { ApplyStyleToSelection(formeevent::kLineColour); }
void CIhmFormeView::OnApplyFillColor() { ApplyStyleToSelection(formeevent::kFillColour); }

// The first frame decides for all: if it has a border every selected shape loses its own,
// otherwise every one gets it.
void CIhmFormeView::OnBorder()
{
    // Toggled against the first selected shape.
    *GetBorder() = FirstFrameBorder(Selection()) ? 0 : 1;
    // Without a selection the query answers 0, which the toggle above would turn into 1. The
    // border is put back to 0 here.
    if (!FirstFrame(Selection()))
        *GetBorder() = 0;
    ApplyStyleToSelection(formeevent::kBorder);
}

// --- colours --------------------------------------------------------------------------------

bool CIhmFormeView::ChooseColour(std::uint32_t& colour)
{
    // Opens on the present colour. On cancel the reference is not written, so the caller can
    // return with nothing to restore and no undo step.
    QColorDialog dialog(ColorRefToQColor(colour), this);
    if (k52::ui::RunModal(dialog) != QDialog::Accepted)
        return false;
    colour = QColorToColorRef(dialog.currentColor());
    return true;
}

void CIhmFormeView::OnChooseLineColor()
{
    // The stored colour is changed in place, and ApplyStyleToSelection then reads it from there.
    // It must be set before the call.
    if (!ChooseColour(*GetLineColor()))
        return;
    ApplyStyleToSelection(formeevent::kLineColour);
    UpdateColorButtons();
}

void CIhmFormeView::OnChooseFillColor()
{
    if (!ChooseColour(*GetFillColor()))
        return;
    ApplyStyleToSelection(formeevent::kFillColour);
    UpdateColorButtons();
}

// The toolbar's colour buttons take the same path as the commands that choose a colour, so shapes
// and buttons are brought up to date alike.
void CIhmFormeView::OnDrawingBarCommand(unsigned command)
{
    CIhmMainFrame* frame = MainFrame();
    if (!frame)
        return;
    if (command == formecmd::kBarWidthMenu)
        frame->TrackPopupMenuByType(kLineWidthMenu, QCursor::pos(), 0);
    else if (command == formecmd::kBarLineColour)
        OnChooseLineColor();
    else if (command == formecmd::kBarFillColour)
        OnChooseFillColor();
}

void CIhmFormeView::UpdateColorButtons()
{
    // The frame, the bar, its toolbar and each button may be missing; what is missing is passed
    // over and the rest still updated.
    CIhmMainFrame* frame = MainFrame();
    k52::ui::ControlBar* bar = frame ? frame->Bar(BarKind::Draw) : nullptr;
    // A bar not shown yet is made now: it shows these colours when it does.
    if (bar)
        bar->BuildNow();
    auto* toolbar = bar ? bar->findChild<CIhmK7ToolBar*>() : nullptr;
    if (!toolbar)
        return;
    // The cast gives null both when no button has the command and when it is not a colour button.
    if (auto* button = dynamic_cast<CIhmK7ColorButton*>(toolbar->FindButtonByCommand(formecmd::kBarLineColour)))
        button->SetColor(*GetLineColor());
    if (auto* button = dynamic_cast<CIhmK7ColorButton*>(toolbar->FindButtonByCommand(formecmd::kBarFillColour)))
        button->SetColor(*GetFillColor());
}

// --- the picture ----------------------------------------------------------------------------

void CIhmFormeView::OnInsertImage()
{
    // Only chooses the file and arms the tool. The picture is placed by the next press on the
    // sheet.
    k52::ui::FileChoice choice;
    choice.open = true;
    choice.defaultSuffix = QStringLiteral("bmp");
    // The dialog starts from the picture chosen last.
    choice.fileName = GetImagePath();
    choice.filters = {{LoadResString(formetext::kPictureFiles) + QStringLiteral(" (*.bmp;*.jpg;*.gif)"),
                       QStringLiteral("*.bmp;*.jpg;*.gif")}};
    // On cancel the former path and the tool in use are kept.
    if (!k52::ui::ChooseFile(choice))
        return;
    // A file that holds no picture would be placed as an object of no size,
    // out of sight and out of reach.
    if (PictureFileSize(choice.fileName).isEmpty()) {
        MessageBoxIdStr(formetext::kFileAccess, choice.fileName, kBaseMbOk | kBaseMbIconError);
        return;
    }
    // Set before the tool is armed, and only for a file that passed the test above. The press
    // reads the size from this path again, so a file changed in between is noticed there.
    SetImagePath(choice.fileName);
    OnDrawTool(formecmd::kPicture);
}
