/*
 * Shows the blocks and wizards of the function bar's current tab as buttons that can be dragged
 * out, and changes the tab through drops and a context menu. GetItemDefinitions pairs the tab's
 * stored buttons with the palette source's entries and records the object behind each command;
 * dragging, menus and availability look it up there. A drop passes through ReadDrop, which loads
 * and classifies it, then Accepts, and only then AddButtonToTab. Changes to a tab are followed by
 * a post of its id rather than a direct rebuild. The source kind, the anchor and the drop flags
 * live in shared drag state outside this class.
 */
#include "toolbars/IhmBarFBD.h"

#include "app/ShellObjects.h"
#include "dev/DevBarre.h"
#include "dnd/IhmTransfer.h"
#include "gfx/GfxObjet.h"
#include "toolbars/IhmBarFct.h"
#include "toolbars/IhmPaletteSource.h"
#include "toolbars/MacroSheetBackup.h"
#include "toolbars/ToolbarPictures.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseUserInteraction.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctMacroList.h"
#include "fct/FctServices.h"
#include "fct/FctWizard.h"
#include "fct/FctWizardFolder.h"
#include "package/MacroPackage.h"
#include "frame/IhmMainFrame.h"
#include "platform/gfx/QtPicture.h"
#include "platform/ui/MessageEntry.h"

#include <QCursor>
#include <QDockWidget>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kFrameShadowColour = 5;
constexpr std::uint32_t kTransferMedium = 128;
constexpr std::uint32_t kTextRemove = 36606;
constexpr std::uint32_t kTextReconfigure = 36607;
constexpr std::uint32_t kTextConfirmMacroRemoval = 36608;
constexpr std::uint32_t kTextExport = 41758;
constexpr std::uint32_t kTextHelp = 36271;
constexpr std::uint32_t kTextConfirmMacroExport = 41759;  // "Vous allez exporter la macro %s (identifiant %s)."
constexpr std::uint16_t kTimerWizard = 1;
constexpr std::uint32_t kTextMacroAlreadyThere = 36717;
constexpr std::uint32_t kTextIdentifierChanged = 36609;
constexpr std::uint32_t kTextReconfigurationCancelled = 36610;
constexpr std::uint32_t kTerminalContent = 0x40000040;
constexpr qsizetype kMaxErrorText = 2048;

// The poster used by default; without a main frame the selection is simply dropped.
void PostTabChange(std::int32_t tabId)
{
    if (CIhmMainFrame* frame = GetMainFrame())
        frame->Messages().Post(kMsgSelectFunctionTab, static_cast<std::uintptr_t>(tabId));
}

}  // namespace

CIhmBarFBD::CIhmBarFBD(CIhmBarFct& functionBar, IIhmPaletteSource& source)
    : m_functionBar(functionBar),
      m_source(source),
      m_windowId(AllocateTransferWindowId()),
      m_menu(RunPopupMenu),
      m_poster(PostTabChange)
{
    // The arrows reach the blocks that a narrow window leaves out.
    EnableScrollArrows(true);
    EnableTrailingItem(false);
    SetSizedToItems(true);
    SetItemHeightFloor(kItemSize);
    SetBackground(SchemeColour(kFrameShadowColour));
}

CIhmBarFBD::~CIhmBarFBD() = default;

bool CIhmBarFBD::Create(QWidget* parent, int id, unsigned style)
{
    if (!CIhmK7ToolBar::Create(parent, id, style))
        return false;
    m_dropTarget.Register(this, this);
    // Only a dock widget can float, so another parent gets no connection. Passing the bar as
    // context ends the connection when the bar is destroyed.
    if (auto* dock = qobject_cast<QDockWidget*>(parent))
        connect(dock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
            if (floating)
                FitFloatingBar();
        });
    return true;
}

std::uint32_t CIhmBarFBD::GetTargetKind()
{
    return kDndKindPalette;
}

// One scale serves both sides, so the proportions stay. With a room of 40, a picture of 80 by 20
// gets the scale 0.5 and becomes 40 by 10; one of 400 by 3 gets 0.1, and its height of 0.3 is
// raised to 1 rather than cut to 0. If the rendering gives nothing, the picture is used at its own
// size.
k52::platform::PictureHandle CIhmBarFBD::FittedToRow(const k52::platform::PictureHandle& picture)
{
    // A picture taller or wider than a palette row (a step with its pins
    // above and below it) is drawn smaller, whole, instead of cut by the row.
    const int width = picture.Width();
    const int height = picture.Height();
    if (width <= kPictureRoom && height <= kPictureRoom)
        return picture;
    const double scale = std::min(double(kPictureRoom) / width, double(kPictureRoom) / height);
    const int fittedWidth = std::max(1, static_cast<int>(width * scale));
    const int fittedHeight = std::max(1, static_cast<int>(height * scale));
    k52::platform::PictureHandle fitted = k52::platform::RenderPicture(picture, fittedWidth, fittedHeight);
    return fitted ? fitted : picture;
}

// The outer loop walks the tab's buttons, so the bar keeps the tab's order and not that of the
// entries. A button without a visible entry takes no command: of A, B and C with B unmatched, A
// gets kFirstCommand and C kFirstCommand + 1. GetButtonWindow counts on these numbers having no
// gap.
bool CIhmBarFBD::GetItemDefinitions(ToolBarItemMap& items)
{
    // Emptied before the tab is tested, so that without a current tab no command still leads to an
    // object of the former one.
    m_objects.clear();
    m_tab = m_functionBar.GetCurrentTab();
    if (!m_tab)
        return true;
    const std::vector<sPaletteEntry> entries = m_source.EntriesOf(*m_tab);
    unsigned index = 0;
    for (const auto& button : m_tab->Boutons()) {
        const bool wizardButton = button->kind == kButtonWizard;
        for (const sPaletteEntry& entry : entries) {
            if (entry.wizard != wizardButton || entry.hidden || entry.number != button->number)
                continue;
            // The commands after the last belong to other bars.
            const std::uint32_t command = kFirstCommand + index;
            if (command > kLastCommand)
                return true;
            auto item = std::make_unique<CIhmToolBarItem>();
            item->command = command;
            item->width = item->height = kItemSize;
            item->caption = entry.caption;
            item->tooltip = entry.tooltip;
            item->bitmap = FittedToRow(entry.picture);
            m_objects[command] = entry.object;
            items[index++] = std::move(item);
        }
    }
    return true;
}

void CIhmBarFBD::UpdateItemsState()
{
    // The scroll arrows are items too but stand for no object, so their state is left alone here.
    for (unsigned i = 0; i < GetItemCount(); ++i)
        if (CIhmToolBarItem* item = Item(i); item && !IsScrollArrow(item->command))
            EnableItem(i, m_source.IsAvailable(ObjectOf(item->command)));
}

// The tabs are compared before the items are rebuilt, because GetItemDefinitions sets m_tab to the
// current tab and a change could no longer be seen afterwards.
void CIhmBarFBD::Reload()
{
    if (!IsBuilt())
        return;
    // Another tab shows from its first block; the same one stays scrolled.
    if (m_functionBar.GetCurrentTab() != m_tab)
        ScrollToStart();
    CreateItems(false, parentWidget(), 0, 0);
    UpdateItemsState();
    // Comes after the rebuild, as it acts on the windows the items have now. An item may be
    // without one, and the arrows carry nothing to drag.
    for (unsigned i = 0; i < GetItemCount(); ++i) {
        if (CIhmToolBarItem* item = Item(i); item && item->window && !IsScrollArrow(item->command)) {
            item->window->SetCheck(1);
            item->window->SetDragStartMode(1);
        }
    }
    update();
    FitFloatingBar();
    // Comes last because it may remove an item of the bar just built and post the tab's selection
    // again.
    ReconfigureOldMacro();
}

void CIhmBarFBD::FitFloatingBar()
{
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget()); dock && dock->isFloating())
        dock->adjustSize();
}

// Silently rewrites one library macro stored in an older format, at most one per call:
// ReconfigureMacro may empty m_objects, so going on with the loop would look up commands that no
// longer have an object. With two old macros, the first call takes one and a later Reload the
// other.
void CIhmBarFBD::ReconfigureOldMacro()
{
    if (!m_tab || m_tab->type != CDevBarreFonctionsOnglet::kMacros || !m_source.CanReconfigure())
        return;
    for (unsigned i = 0; i < GetItemCount(); ++i) {
        const std::uint32_t command = Item(i)->command;
        CBaseObjet* wizard = ObjectOf(command);
        const QString identifier = wizard ? m_source.IdentifierOf(wizard) : QString();
        const int format = identifier.isEmpty() ? -1 : m_source.StoredFormat(wizard);
        // The insertion stands last in the test, so only macros in an old format are remembered.
        // Each identifier is tried once: a reconfiguration that fails is not started again at each
        // reload. An unknown format, -1, is passed over.
        if (format < 0 || format >= kCurrentMacroFormat || !m_silentlyReconfigured.insert(identifier).second)
            continue;
        ReconfigureMacro(command, true);
        return;
    }
}

CIhmK7Button* CIhmBarFBD::GetButtonWindow(std::uint32_t command) const
{
    if (command < kFirstCommand || command > kLastCommand)
        return nullptr;
    // The arrows placed before the blocks shift the items: with an offset of 1, kFirstCommand + 2
    // is item 3.
    const CIhmToolBarItem* item = Item(ArrowsOffset() + command - kFirstCommand);
    return item ? item->window : nullptr;
}

// Null for a scroll arrow, and for each command between a removal, which empties the map, and the
// next rebuild.
CBaseObjet* CIhmBarFBD::ObjectOf(std::uint32_t command) const
{
    const auto found = m_objects.find(command);
    return found == m_objects.end() ? nullptr : found->second;
}

// Answers 1 for the three messages treated here even when no drag started or no menu opened; the
// rest goes to the base.
long CIhmBarFBD::OnButtonMessage(unsigned message, std::uintptr_t childId, std::intptr_t lParam)
{
    const auto command = static_cast<std::uint32_t>(childId);
    switch (message) {
    case kMsgButtonDragStart:
        StartDragFromButton(command);
        return 1;
    case kMsgButtonHover:
        if (lParam == 0)
            ClearHighlight();
        else
            Highlight(command);
        return 1;
    case kMsgButtonRightDown:
        ShowContextMenu(command);
        return 1;
    default:
        return CIhmK7ToolBar::OnButtonMessage(message, childId, lParam);
    }
}

void CIhmBarFBD::Highlight(std::uint32_t command)
{
    // The former outline is cleared first, since its area is known only from m_highlight, which
    // the new button overwrites. A repeated hover on the same button repaints nothing.
    if (command != m_highlighted) {
        ClearHighlight();
        if (CIhmK7Button* button = GetButtonWindow(command)) {
            m_highlight = button->geometry();
            m_highlighted = command;
            update(m_highlight.adjusted(-2, -2, 2, 2));
        }
    }
    setCursor(GetShellCursor(ShellCursor::Cursor305));
}

void CIhmBarFBD::ClearHighlight()
{
    if (m_highlighted != 0 && !m_highlight.isEmpty()) {
        // The repaint is asked for while the rectangle is still known; paintEvent then finds it
        // empty and draws no outline. The margin of 2 covers the outline, which goes one pixel
        // beyond the button.
        update(m_highlight.adjusted(-2, -2, 2, 2));
        m_highlight = QRect();
        unsetCursor();
    }
    m_highlighted = 0;
}

void CIhmBarFBD::paintEvent(QPaintEvent* event)
{
    // The base paints first, so that the outline lies on top of the bar.
    CIhmK7ToolBar::paintEvent(event);
    if (m_highlight.isEmpty())
        return;
    // A one-pixel pen draws one pixel past the rectangle's right and bottom edges. For a button at
    // x 10 and 20 wide, which covers 10 to 29, the outline thus runs from 9 to 30.
    QPainter painter(this);
    painter.setPen(ColourOf(kHighlightColour));
    painter.setBrush(Qt::NoBrush);
    // One pixel wider on the left, the right and the bottom.
    painter.drawRect(m_highlight.adjusted(-1, 0, 0, 0));
}

// Drags a new graphic of the button's block or wizard, wrapped in a frame, through the shared
// selection, whose former content is lost. A disabled button starts nothing. The result is true
// only when StartDrag answers 1.
bool CIhmBarFBD::StartDragFromButton(std::uint32_t command)
{
    CIhmK7Button* button = GetButtonWindow(command);
    if (button && !button->isEnabled())
        return false;
    CBaseObjet* object = ObjectOf(command);
    IIhmSelectionTransfer* transfer = GetSelectionTransfer();
    if (!object || !transfer)
        return false;
    CGfxGestSelection& selection = *GetSelection();
    selection.RemoveAll();
    std::unique_ptr<CGfxObjet> graphic(m_source.CreateDragGraphic(object));
    if (!graphic)
        return false;
    // Declared after the graphic it was made for, so it is destroyed before it.
    std::unique_ptr<CBaseObjet> frame(transfer->CreateFrameFor(*graphic));
    if (!frame)
        return false;
    selection.Add(frame.get());
    const BaseRect& r = graphic->Rect();
    // The anchor is the middle of the graphic: a rectangle from 10 to 50 across and 0 to 30 down
    // gives (30, 15).
    selection.SetAnchor({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    const int started = GetDragSource()->StartDrag(selection, this, m_windowId, kDragDepthPalette);
    // The selection was given a plain pointer to `frame`, which is freed when this method returns,
    // so it must be emptied before that.
    selection.RemoveAll();
    return started == 1;
}

// A user tab takes drops while it has room, the macros tab at any count since a drop there goes
// into the library, and other tabs never.
bool CIhmBarFBD::TabTakesDrops() const
{
    if (!m_tab)
        return false;
    if (m_tab->type == CDevBarreFonctionsOnglet::kUser)
        return ButtonsOfExistingEntries() < kMaxUserTabButtons;
    return m_tab->type == CDevBarreFonctionsOnglet::kMacros;
}

// Keeps the last answer until the tab or its number of buttons changes. TabTakesDrops may ask the
// source for all the tab's entries, too much work for each move of a drag.
bool CIhmBarFBD::DragTabTakesDrops()
{
    const std::size_t buttons = m_tab ? m_tab->Boutons().size() : 0;
    if (m_dragRoom.tab != m_tab || m_dragRoom.buttons != buttons)
        m_dragRoom = {m_tab, buttons, TabTakesDrops()};
    return m_dragRoom.takes;
}

// Needs m_tab set, which TabTakesDrops has tested. Hidden entries match here, unlike in
// GetItemDefinitions: of 12 buttons, one hidden and two without an entry, 10 are counted.
int CIhmBarFBD::ButtonsOfExistingEntries() const
{
    // A button whose block or wizard no longer exists (its plug-in library
    // removed) shows nothing: it stays, to show again if the library comes
    // back, but takes no room from the blocks the tab can show. One the
    // program only hides still counts.
    const std::vector<sPaletteEntry> entries = m_source.EntriesOf(*m_tab);
    return static_cast<int>(std::count_if(m_tab->Boutons().begin(), m_tab->Boutons().end(), [&entries](const auto& button) {
        const bool wizardButton = button->kind == kButtonWizard;
        return std::any_of(entries.begin(), entries.end(), [&](const sPaletteEntry& entry) {
            return entry.wizard == wizardButton && entry.number == button->number;
        });
    }));
}

bool CIhmBarFBD::TakesSource(std::uint32_t kind) const
{
    if (!m_tab)
        return false;
    // The clone pane is the edit view's second pane: its drags count as the
    // edit view's.
    switch (kind) {
    case kDndKindEditView:
    case kDndKindCloneView:
    case kDndKindSupervisionView:
    case kDndKindPalette:
        return true;
    // Macro view drags are for user tabs alone; the kinds above pass on whatever tab is shown, and
    // Accepts then judges their content.
    case kDndKindMacroView:
        return m_tab->type == CDevBarreFonctionsOnglet::kUser;
    default:
        return false;
    }
}

// Reads the record strictly in its stored order: source header, drag rectangles, then the objects,
// where LoadDrop expects the stream to stand. Gives nothing when there is no record, when it
// cannot be read or when its source is refused. A load failure comes out as an exception, which
// OnDragEnter and OnDrop catch. The shared source kind must be set here, as Accepts reads it.
std::optional<sPaletteDrop> CIhmBarFBD::ReadDrop(const QMimeData* data, CIhmDragSource* exporter)
{
    std::optional<QByteArray> record = TransferRecordOf(data);
    if (!record)
        return std::nullopt;
    CBaseBuffer stream(false, kTransferMedium);
    if (!ReadDropData(*record, stream))
        return std::nullopt;
    sFctTransferHeader header;
    ReadTransferSource(stream, header);
    *GetSourceWindow() = header.sourceWindow;
    *GetSourceKind() = header.sourceKind;
    if (!TakesSource(header.sourceKind))
        return std::nullopt;
    // Emptied even when the transfer is no drag, so that rectangles of an earlier one do not
    // remain.
    GetDragRects()->DeleteAll();
    if (header.purpose == kTransferDrag) {
        stream.Skip(8);  // the drag rectangle list's header
        GetDragRects()->Serialize(stream);
    }
    return m_source.LoadDrop(stream, exporter);
}

// Decides on the content alone; the room on the tab is checked by the callers. The macro case is
// tested before the model and wizard cases, because a macro follows its own rules.
bool CIhmBarFBD::Accepts(const sPaletteDrop& drop)
{
    if (!m_tab)
        return false;
    const bool macroTab = m_tab->type == CDevBarreFonctionsOnglet::kMacros;
    // One block, or one wizard without block.
    if (drop.blocks > 1 || (drop.blocks == 0 && !drop.wizard))
        return false;
    if (drop.macro) {
        // Taken whatever its identifier: OnDrop tells the user when the library refused it.
        if (macroTab)
            return true;
        // A user tab can only show a macro the library has, and only once. One whose library flag
        // is off is still taken when dragged from the palette, but refused from the edit view.
        const sLibraryMacro library = m_source.LibraryMacro(drop.macroIdentifier);
        return library.wizard && !m_tab->HasBouton(library.key, kButtonWizard) &&
               (*GetSourceKind() == kDndKindPalette || library.enabled);
    }
    if (drop.model)
        return !macroTab && !TabHolds(drop.model, false, drop.modelNumber);
    if (drop.wizard)
        return !TabHolds(drop.wizard, true, drop.wizardNumber);
    return false;
}

// Needs m_tab set; both Accepts and AddButtonToTab test it beforehand.
bool CIhmBarFBD::TabHolds(CBaseObjet* object, bool wizard, std::int32_t number) const
{
    // A button kept from an earlier run counts even when nothing shows it:
    // a second one would show the entry twice once the first shows again.
    return m_source.BelongsTo(object, *m_tab) || m_tab->HasBouton(number, wizard ? kButtonWizard : 0);
}

// Adds at the end of a user tab. The object must join the tab and the tab must get a stored
// button: GetItemDefinitions shows an item only when both an entry and a button exist. A null
// object, such as a macro the library lacks, is refused.
bool CIhmBarFBD::AddButtonToTab(CBaseObjet* object, bool wizard, std::int32_t number)
{
    if (!m_tab || m_tab->type != CDevBarreFonctionsOnglet::kUser || !object || TabHolds(object, wizard, number))
        return false;
    m_source.JoinTab(object, *m_tab);
    const QString name = wizard ? m_source.IdentifierOf(object) : QString();
    return m_tab->InsertBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(number, wizard ? kButtonWizard : 0, name),
                               static_cast<int>(m_tab->Boutons().size()));
}

void CIhmBarFBD::ShowLoadError(const CBaseError& error)
{
    QString text;
    error.GetErrorMessage(text);
    text.truncate(kMaxErrorText);
    MessageBoxText(text, kBaseMbOk);
}

// Loads and judges the drop once, then leaves the anchor, the content kind and the flags in the
// shared state for OnDragOver, which is not given the data. The flags are reset first, so that
// each early return leaves the drag refused.
std::uint32_t CIhmBarFBD::OnDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint point)
{
    FreezeToolbarWorkInProgress frozen;
    *GetDragEntered() = 0;
    *GetDropEffect() = kDropEffectNone;
    *GetKeyState() = 0;
    m_dragRoom = {m_tab, m_tab ? m_tab->Boutons().size() : 0, TabTakesDrops()};
    *GetDropAllowed() = m_dragRoom.takes ? 1 : 0;
    if (!*GetDropAllowed() || !TransferRecordOf(data))
        return kDropEffectNone;
    try {
        const std::optional<sPaletteDrop> drop = ReadDrop(data, nullptr);
        std::uint32_t effect = kDropEffectCopy;
        if (!drop || !Accepts(*drop) || !CanAccept(effect, kTransferDrag)) {
            *GetDropAllowed() = 0;
            return kDropEffectNone;
        }
        *GetAnchor() = drop->anchor;
        *GetContentKind() = drop->contentKind;
        *GetKeyState() = keyState;
        *GetDragPoint() = {point.x(), point.y()};
        // Leaves without setting the entered flag, so OnDragOver keeps refusing this content.
        if (drop->contentKind == kTerminalContent)
            return kDropEffectNone;
        *GetDragEntered() = 1;
        return *GetDropEffect() = kDropEffectCopy;
    } catch (const CBaseError& error) {
        // The message appears once per entry: the entered flag is still 0, so the moves that
        // follow are refused without loading anything.
        ShowLoadError(error);
    }
    *GetDropAllowed() = 0;
    return kDropEffectNone;
}

std::uint32_t CIhmBarFBD::OnDragOver(std::uint32_t keyState, QPoint point)
{
    *GetKeyState() = keyState;
    *GetDragPoint() = {point.x(), point.y()};
    // The room is asked again because the tab can change during a drag, when the pointer passes
    // over the function bar.
    if (!*GetDragEntered() || !*GetDropAllowed() || !DragTabTakesDrops())
        return kDropEffectNone;
    std::uint32_t effect = kDropEffectCopy;
    if (!CanAccept(effect, kTransferDrag) || *GetContentKind() == kTerminalContent)
        return kDropEffectNone;
    return *GetDropEffect() = effect;
}

void CIhmBarFBD::OnDragLeave()
{
    *GetDragEntered() = 0;
    if (*GetDropAllowed()) {
        *GetDropAllowed() = 0;
        *GetKeyState() = 0;
        *GetDropEffect() = kDropEffectNone;
    }
}

// Loads the record afresh, without using what OnDragEnter found. The answer is false only when
// ReadDrop gave nothing or the tab takes no drops; a drop that Accepts turns down, or whose
// loading failed with a message, still answers true.
bool CIhmBarFBD::OnDrop(const QMimeData* data, std::uint32_t, QPoint)
{
    DisableControlNbMaxInstancesReached noLimits;
    *GetDragEntered() = 0;
    bool answer = true;
    bool added = false;
    try {
        const bool macroTab = m_tab && m_tab->type == CDevBarreFonctionsOnglet::kMacros;
        // On the macros tab the loading itself writes a dropped macro into the library, through
        // the exporter passed here; on other tabs null keeps it a plain read.
        const std::optional<sPaletteDrop> drop =
            TransferRecordOf(data) && TabTakesDrops() ? ReadDrop(data, macroTab ? GetDragSource() : nullptr)
                                                      : std::nullopt;
        if (!drop) {
            answer = false;
        } else if (Accepts(*drop)) {
            if (drop->macro && macroTab) {
                // The export is already over, so only its failure is left to report. The refused
                // identifier is tested first, since nothing was exported in that case either.
                if (drop->identifierRefused)
                    MessageBoxText(FormatText(LoadResString(kTextMacroAlreadyThere), {drop->macroIdentifier}), kBaseMbOk);
                else if (!drop->exported)
                    MessageBoxText(drop->exportError, kBaseMbOk);
            } else if (drop->macro) {
                const sLibraryMacro library = m_source.LibraryMacro(drop->macroIdentifier);
                added = AddButtonToTab(library.wizard, true, library.key);
            } else if (drop->model) {
                added = AddButtonToTab(drop->model, false, drop->modelNumber);
            } else {
                added = AddButtonToTab(drop->wizard, true, drop->wizardNumber);
            }
        }
    } catch (const CBaseError& error) {
        ShowLoadError(error);
    }
    // Reached after a caught error too, so the shared selection and rectangles do not outlive the
    // drop.
    GetSelection()->RemoveAll();
    GetDragRects()->DeleteAll();
    *GetDropAllowed() = 0;
    if (added && m_tab && m_poster)
        m_poster(m_tab->id);
    if (auto* document = dynamic_cast<CIhmProjetDoc*>(GetActiveDocument()))
        document->RefreshFunctionBars();
    return answer;
}

// Empty when the command has no object or the object no entry on the tab. Entries that do not
// apply are disabled rather than left out, except the help, which only the macros tab has. The
// wizard numbered kTimerWizard sits on that tab without being a library macro, so it gets neither
// reconfiguration, export nor help.
PopupEntries CIhmBarFBD::BuildContextMenu(std::uint32_t command)
{
    CBaseObjet* object = ObjectOf(command);
    if (!m_tab || !object)
        return {};
    // The reference keeps the returned list alive until the method ends, as `entry` points into
    // it.
    const auto& entries = m_source.EntriesOf(*m_tab);
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [object](const sPaletteEntry& e) { return e.object == object; });
    if (entry == entries.end())
        return {};
    const bool macroKind = entry->wizard || m_source.IsMacroModel(object);
    const std::int32_t type = m_tab->type;
    const bool onMacroTab = type == CDevBarreFonctionsOnglet::kMacros;
    const bool macroOnMacroTab = onMacroTab && macroKind;
    // Reconfiguring needs the macro configuration dialog; only a library
    // macro (a folder of its own) can be exported.
    const bool libraryMacro = macroOnMacroTab && entry->wizard && entry->number != kTimerWizard;
    // The same cast as in ExportMacro, so the entry is enabled only for an object that method can
    // export.
    const bool exportable = libraryMacro && dynamic_cast<CFctWizardMacro*>(object) != nullptr;
    PopupEntries menu{{kMenuRemove, LoadResString(kTextRemove), onMacroTab || type == CDevBarreFonctionsOnglet::kUser},
                      {},
                      {kMenuReconfigure, LoadResString(kTextReconfigure), libraryMacro && m_source.CanReconfigure()},
                      {},
                      {kMenuExport, LoadResString(kTextExport), exportable}};
    if (onMacroTab) {
        bool help = false;
        if (macroOnMacroTab && entry->wizard && entry->number != kTimerWizard)
            help = HasDocPdf(m_source.IdentifierOf(object));
        menu.push_back({});
        menu.push_back({kMenuHelp, LoadResString(kTextHelp), help});
    }
    return menu;
}

void CIhmBarFBD::ShowContextMenu(std::uint32_t command)
{
    const PopupEntries menu = BuildContextMenu(command);
    if (menu.empty() || !m_menu)
        return;
    QPoint at = QCursor::pos();
    if (CIhmK7Button* button = GetButtonWindow(command))
        at = button->mapToGlobal(button->rect().center());
    const int chosen = m_menu(menu, at);
    // The runner can be replaced, so its answer counts only if it is an enabled entry of this
    // menu. Zero needs its own test, because the separators have the id 0 and are enabled by
    // default.
    const auto picked = std::find_if(menu.begin(), menu.end(),
                                     [chosen](const sPopupEntry& e) { return e.id == chosen && e.enabled; });
    if (chosen == 0 || picked == menu.end())
        return;
    if (chosen == kMenuRemove)
        RemoveItem(command, true);
    else if (chosen == kMenuReconfigure)
        ReconfigureMacro(command, false);
    else if (chosen == kMenuExport)
        ExportMacro(ObjectOf(command));
    else if (chosen == kMenuHelp)
        OpenDocPdf(m_source.IdentifierOf(ObjectOf(command)));
}

// Asks for confirmation and packs the macro's folder with the types of its blocks. A refusal gives
// kPackageCancelled; an object that is no library macro, or a missing host, gives kPackageFailed
// without a message.
int CIhmBarFBD::ExportMacro(CBaseObjet* object)
{
    auto* wizard = dynamic_cast<CFctWizardMacro*>(object);
    k52::package::IMacroPackageHost* host = k52::package::GetMacroPackageHost();
    if (!wizard || !host)
        return k52::package::kPackageFailed;
    const QString name = m_source.NameOf(object);
    const QString identifier = m_source.IdentifierOf(object);
    if (MessageBoxText(FormatText(LoadResString(kTextConfirmMacroExport), {name, identifier}),
                       kBaseMbOkCancel | kBaseMbIconInformation) != kBaseIdOk)
        return k52::package::kPackageCancelled;
    k52::package::MacroPackage package(*host);
    package.AddPluginBlocks(wizard->GetTypes());
    // All trailing slashes go: "lib/ABC//" becomes "lib/ABC".
    QString folder = wizard->GetFolder();
    while (folder.endsWith(u'/'))
        folder.chop(1);
    const int result = package.Export(name, identifier, folder, k52::package::MacroPackage::GetMacroLibraryPath());
    if (result == k52::package::kPackageFailed) {
        // Nothing was written: the user is told where, and the next export
        // starts from no folder.
        k52::package::MacroPackage::SetMacroLibraryPath({});
        MessageBoxIdStr(kTextFileAccessError, package.GetPackagePath().isEmpty() ? folder : package.GetPackagePath(),
                        kBaseMbOk | kBaseMbIconError);
    }
    return result;
}

// Returns a copy, because the list it is found in ends with this method.
std::optional<sPaletteEntry> CIhmBarFBD::EntryOf(CBaseObjet* object)
{
    if (!m_tab || !object)
        return std::nullopt;
    const auto entries = m_source.EntriesOf(*m_tab);
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [object](const sPaletteEntry& e) { return e.object == object; });
    return entry == entries.end() ? std::nullopt : std::optional<sPaletteEntry>(*entry);
}

// Takes the item off the current tab. On the macros tab this destroys the library macro itself,
// after a question if `confirm` is set; elsewhere only the tab's button goes.
void CIhmBarFBD::RemoveItem(std::uint32_t command, bool confirm)
{
    CBaseObjet* object = ObjectOf(command);
    const std::optional<sPaletteEntry> entry = EntryOf(object);
    if (!entry)
        return;
    // The number and kind are worked out while the object exists, since RemoveBouton needs them
    // after DestroyMacro has ended it. A macro block model counts as a wizard because its buttons
    // are stored with that kind.
    const std::int32_t number = entry->number;
    const std::int32_t kind = entry->wizard || m_source.IsMacroModel(object) ? kButtonWizard : 0;
    CDevBarreFonctionsOnglet* tab = m_tab;
    if (tab->type == CDevBarreFonctionsOnglet::kMacros) {
        if (!entry->wizard)
            return;
        if (confirm && MessageBoxText(FormatText(LoadResString(kTextConfirmMacroRemoval),
                                                 {m_source.NameOf(object), m_source.IdentifierOf(object)}),
                                      kBaseMbYesNo | kBaseMbIconWarning | kBaseMbDefButton2) != kBaseIdYes)
            return;
        m_source.ForgetTab(object, *tab);
        m_source.DestroyMacro(object);
    } else {
        m_source.ForgetTab(object, *tab);
    }
    m_objects.clear();  // what they pointed at may be gone
    tab->RemoveBouton(number, kind);
    if (m_poster)
        m_poster(tab->id);
}

// Must run before the macro is destroyed, which takes its buttons off the user tabs. Tabs without
// the button are left out.
CIhmBarFBD::ButtonPlaces CIhmBarFBD::UserTabPlaces(std::int32_t number)
{
    ButtonPlaces places;
    for (const auto& tab : m_functionBar.UserBar().Onglets())
        if (const int index = tab->FindBouton(number, kButtonWizard); index >= 0)
            places.emplace_back(tab.get(), index);
    return places;
}

void CIhmBarFBD::PutButtonsBack(const sLibraryMacro& macro, const QString& identifier, const ButtonPlaces& places)
{
    if (!macro.wizard)
        return;
    // The stored place is limited to the tab's present size: a button noted at 5 on a tab that now
    // has 3 goes in at 3, the end. A tab the macro already belongs to is skipped, so it does not
    // get a second button.
    for (const auto& [tab, index] : places)
        if (!m_source.BelongsTo(macro.wizard, *tab)) {
            m_source.JoinTab(macro.wizard, *tab);
            tab->InsertBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(macro.key, kButtonWizard, identifier),
                              std::min(index, static_cast<int>(tab->Boutons().size())));
        }
}

// Replaces a library macro by its edited definition: the body is loaded and configured, the old
// macro is removed, then the body is written back. Until the removal each return leaves the macro
// in the library. If the writing fails, the kept copy and the noted button places restore the
// former state.
void CIhmBarFBD::ReconfigureMacro(std::uint32_t command, bool silent)
{
    CBaseObjet* wizard = ObjectOf(command);
    if (!m_tab || m_tab->type != CDevBarreFonctionsOnglet::kMacros || !wizard)
        return;
    // Read now, as the wizard no longer exists once RemoveItem has run.
    const QString former = m_source.IdentifierOf(wizard);
    const std::optional<sPaletteEntry> entry = EntryOf(wizard);
    // The identifier names the folder and the sheet.
    if (!IsValidMacroIdentifier(former) || !entry)
        return;
    const std::int32_t tabId = m_tab->id;
    DisableControlNbMaxInstancesReached noLimits;
    InhibSlotCounting noSlots;
    std::unique_ptr<IIhmMacroBody> body = m_source.LoadMacroBody(wizard, *GetDragSource(), silent);
    if (!body || !body->Configure(silent))
        return;
    const QString identifier = body->Identifier();
    if (identifier != former) {
        // A key other than 0 means the library already has a macro under the new identifier.
        if (m_source.LibraryMacro(identifier).key != 0) {
            MessageBoxText(LoadResString(kTextMacroAlreadyInLibrary), kBaseMbOk | kBaseMbIconError);
            return;
        }
        if (MessageBoxText(FormatText(LoadResString(kTextIdentifierChanged), {former, identifier}),
                           kBaseMbYesNo | kBaseMbIconQuestion | kBaseMbDefButton2) != kBaseIdYes) {
            MessageBoxText(LoadResString(kTextReconfigurationCancelled), kBaseMbOk | kBaseMbIconInformation);
            return;
        }
    }
    // Where its buttons stand on the user tabs, before anything goes.
    const ButtonPlaces places = UserTabPlaces(entry->number);
    {
        // This block ends the freeze and drops the kept copy before the tab is posted below.
        FreezeToolbarWorkInProgress frozen;
        // The macro leaves the library before it is written again: its copy
        // puts it back should the writing fail.
        const std::unique_ptr<IIhmKeptMacro> kept = m_source.KeepMacro(wizard);
        if (!kept) {
            MessageBoxText(LoadResString(kTextReconfigurationCancelled), kBaseMbOk | kBaseMbIconInformation);
            return;
        }
        // Done before RemoveItem, which deletes the folder the sheet lies in. It is kept under the
        // new identifier, the one RestoreDocPdf looks for after the export.
        const bool sheetKept = BackupDocPdf(identifier, former);
        RemoveItem(command, false);
        QString error;
        if (body->Export(error)) {
            if (sheetKept)
                RestoreDocPdf(identifier);
            // The library is asked again because the export made a new wizard and the old pointer
            // is dead. Under a changed identifier the user tabs do not get their buttons back.
            if (identifier == former)
                PutButtonsBack(m_source.LibraryMacro(identifier), identifier, places);
        } else {
            MessageBoxText(error, kBaseMbOk | kBaseMbIconWarning);
            PutButtonsBack(kept->PutBack(), former, places);
        }
    }
    // Uses the id noted at the start, so it does not depend on what m_tab has become since.
    if (m_poster)
        m_poster(tabId);
}
