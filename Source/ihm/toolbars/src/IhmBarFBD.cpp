#include "toolbars/IhmBarFBD.h"

#include "app/ShellObjects.h"
#include "dev/DevBarre.h"
#include "dnd/IhmTransfer.h"
#include "gfx/GfxObjet.h"
#include "toolbars/IhmBarFct.h"
#include "toolbars/IhmPaletteSource.h"
#include "toolbars/ToolbarPictures.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctWizard.h"
#include "fct/FctWizardFolder.h"
#include "package/MacroPackage.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/MessageEntry.h"

#include <QCursor>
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
    EnableScrollArrows(false);
    EnableTrailingItem(false);
    SetBackground(SchemeColour(kFrameShadowColour));
}

CIhmBarFBD::~CIhmBarFBD() = default;

bool CIhmBarFBD::Create(QWidget* parent, int id, unsigned style)
{
    if (!CIhmK7ToolBar::Create(parent, id, style))
        return false;
    m_dropTarget.Register(this, this);
    return true;
}

std::uint32_t CIhmBarFBD::GetTargetKind()
{
    return kDndKindPalette;
}

bool CIhmBarFBD::GetItemDefinitions(ToolBarItemMap& items)
{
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
            item->bitmap = entry.picture;
            m_objects[command] = entry.object;
            items[index++] = std::move(item);
        }
    }
    return true;
}

void CIhmBarFBD::UpdateItemsState()
{
    for (unsigned i = 0; i < GetItemCount(); ++i)
        if (CIhmToolBarItem* item = Item(i))
            EnableItem(i, m_source.IsAvailable(ObjectOf(item->command)));
}

void CIhmBarFBD::Reload()
{
    if (!IsBuilt())
        return;
    CreateItems(false, parentWidget(), 0, 0);
    UpdateItemsState();
    for (unsigned i = 0; i < GetItemCount(); ++i) {
        if (CIhmToolBarItem* item = Item(i); item && item->window) {
            item->window->SetCheck(1);
            item->window->SetDragStartMode(1);
        }
    }
    update();
}

CIhmK7Button* CIhmBarFBD::GetButtonWindow(std::uint32_t command) const
{
    if (command < kFirstCommand || command > kLastCommand)
        return nullptr;
    const CIhmToolBarItem* item = Item(command - kFirstCommand);
    return item ? item->window : nullptr;
}

CBaseObjet* CIhmBarFBD::ObjectOf(std::uint32_t command) const
{
    const auto found = m_objects.find(command);
    return found == m_objects.end() ? nullptr : found->second;
}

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
        update(m_highlight.adjusted(-2, -2, 2, 2));
        m_highlight = QRect();
        unsetCursor();
    }
    m_highlighted = 0;
}

void CIhmBarFBD::paintEvent(QPaintEvent* event)
{
    CIhmK7ToolBar::paintEvent(event);
    if (m_highlight.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(ColourOf(kHighlightColour));
    painter.setBrush(Qt::NoBrush);
    // One pixel wider on the left, the right and the bottom.
    painter.drawRect(m_highlight.adjusted(-1, 0, 0, 0));
}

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
    std::unique_ptr<CBaseObjet> frame(transfer->CreateFrameFor(*graphic));
    if (!frame)
        return false;
    selection.Add(frame.get());
    const BaseRect& r = graphic->Rect();
    selection.SetAnchor({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    const int started = GetDragSource()->StartDrag(selection, this, m_windowId, kDragDepthPalette);
    selection.RemoveAll();
    return started == 1;
}

bool CIhmBarFBD::TabTakesDrops() const
{
    if (!m_tab)
        return false;
    if (m_tab->type == CDevBarreFonctionsOnglet::kUser)
        return static_cast<int>(m_tab->Boutons().size()) < kMaxUserTabButtons;
    return m_tab->type == CDevBarreFonctionsOnglet::kMacros;
}

std::uint32_t CIhmBarFBD::OnDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint point)
{
    *GetDragEntered() = 0;
    *GetDropAllowed() = TabTakesDrops() ? 1 : 0;
    *GetKeyState() = keyState;
    *GetDragPoint() = {point.x(), point.y()};
    std::optional<QByteArray> record = TransferRecordOf(data);
    if (!record || !*GetDropAllowed())
        return *GetDropEffect() = kDropEffectNone;
    try {
        CBaseBuffer stream(false, kTransferMedium);
        if (!ReadDropData(*record, stream))
            return *GetDropEffect() = kDropEffectNone;
        std::uint8_t purpose = 0;
        stream.ReadDword(*GetSourceWindow());
        stream.ReadDword(*GetSourceKind());
        stream.ReadByte(purpose);
        std::uint32_t effect = kDropEffectCopy;
        if (!CanAccept(effect, purpose))
            return *GetDropEffect() = kDropEffectNone;
        *GetDragEntered() = 1;
        return *GetDropEffect() = effect;
    } catch (const CBaseException&) {
        return *GetDropEffect() = kDropEffectNone;
    }
}

std::uint32_t CIhmBarFBD::OnDragOver(std::uint32_t keyState, QPoint point)
{
    *GetKeyState() = keyState;
    *GetDragPoint() = {point.x(), point.y()};
    if (!*GetDragEntered() || !TabTakesDrops())
        return *GetDropEffect() = kDropEffectNone;
    return *GetDropEffect();
}

void CIhmBarFBD::OnDragLeave()
{
    *GetDragEntered() = 0;
}

bool CIhmBarFBD::OnDrop(const QMimeData*, std::uint32_t, QPoint)
{
    // Adding what the record holds to a tab needs the diagram loader of the
    // views; until then a drop lands nothing and leaves nothing loaded.
    *GetDragEntered() = 0;
    return false;
}

PopupEntries CIhmBarFBD::BuildContextMenu(std::uint32_t command)
{
    CBaseObjet* object = ObjectOf(command);
    if (!m_tab || !object)
        return {};
    const auto& entries = m_source.EntriesOf(*m_tab);
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [object](const sPaletteEntry& e) { return e.object == object; });
    if (entry == entries.end())
        return {};
    const bool macroKind = entry->wizard || m_source.IsMacroModel(object);
    const std::int32_t type = m_tab->type;
    const bool onMacroTab = type == CDevBarreFonctionsOnglet::kMacros;
    const bool macroOnMacroTab = onMacroTab && macroKind;
    // Reconfiguring needs the macro configuration dialog, which this bar
    // does not have yet: offered greyed. Only a library macro (a folder of
    // its own) can be exported.
    const bool exportable = macroOnMacroTab && entry->wizard && entry->number != kTimerWizard &&
                            dynamic_cast<CFctWizardMacro*>(object) != nullptr;
    PopupEntries menu{{kMenuRemove, LoadResString(kTextRemove), onMacroTab || type == CDevBarreFonctionsOnglet::kUser},
                      {},
                      {kMenuReconfigure, LoadResString(kTextReconfigure), false},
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
    const auto picked = std::find_if(menu.begin(), menu.end(),
                                     [chosen](const sPopupEntry& e) { return e.id == chosen && e.enabled; });
    if (chosen == 0 || picked == menu.end())
        return;
    if (chosen == kMenuRemove)
        RemoveItem(command, true);
    else if (chosen == kMenuExport)
        ExportMacro(ObjectOf(command));
    else if (chosen == kMenuHelp)
        OpenDocPdf(m_source.IdentifierOf(ObjectOf(command)));
}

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

void CIhmBarFBD::RemoveItem(std::uint32_t command, bool confirm)
{
    CBaseObjet* object = ObjectOf(command);
    if (!m_tab || !object)
        return;
    const auto& entries = m_source.EntriesOf(*m_tab);
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [object](const sPaletteEntry& e) { return e.object == object; });
    if (entry == entries.end())
        return;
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
