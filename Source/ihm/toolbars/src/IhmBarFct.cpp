/*
 * Shows the tabs of a standard and a user function bar as one row of buttons, and turns a click,
 * or a drag hovering over a button, into a request to open that tab. GetItemDefinitions numbers
 * the tabs, standard ones first, and that number ties together command, display position and
 * m_entries. OnCommand only posts the request; m_selected and the checked button change in
 * SelectItem. Renaming a user tab writes the new texts to the tab and rebuilds the buttons. The
 * entries hold plain pointers to tabs owned by the two bars.
 */
#include "toolbars/IhmBarFct.h"

#include "app/BaseRessources.h"
#include "dev/DevBarre.h"
#include "dialogs/SmallDialogs.h"
#include "fct/FctTabNames.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageEntry.h"
#include "toolbars/ToolbarPictures.h"

#include <QApplication>
#include <QCursor>

namespace {

constexpr int kFctFrameShadowColourAlt = 7;
constexpr std::uint32_t kTextRename = 36605;

// The dialog refuses a name that another tab of the user bar has.
bool RunRenameDialog(const CDevBarre& user, int id, QString& name, QString& tooltip)
{
    CIhmDlgOngletRenommer dialog(GetMainFrame());
    dialog.SetTab(id, name, tooltip);
    std::vector<UserTab> tabs;
    for (const auto& tab : user.Onglets())
        tabs.push_back({tab->id, tab->name});
    dialog.SetUserTabs(std::move(tabs));
    if (dialog.DoModal() != k52::ui::kIdOk)
        return false;
    // The caller's texts are written only after OK, so a cancelled dialog leaves them as they
    // were.
    name = dialog.GetName();
    tooltip = dialog.GetTooltip();
    return true;
}

void PostTabSelection(std::int32_t tabId)
{
    // Without a main frame the request is dropped.
    if (CIhmMainFrame* frame = GetMainFrame())
        frame->Messages().Post(kMsgSelectFunctionTab, static_cast<std::uintptr_t>(tabId));
}

}  // namespace

// The rename lambda holds a reference to the user bar, which therefore has to outlive this object.
// The handlers test each of the three callables for empty before using it.
CIhmBarFct::CIhmBarFct(CDevBarre& standard, CDevBarre& user)
    : m_standard(standard),
      m_user(user),
      m_menu(RunPopupMenu),
      m_renamer([&user](int id, QString& name, QString& tooltip) { return RunRenameDialog(user, id, name, tooltip); }),
      m_poster(PostTabSelection)
{
    EnableScrollArrows(true);
    EnableTrailingItem(true);
    SetSizedToItems(true);
    SetBackground(SchemeColour(kFctFrameShadowColourAlt));
}

bool CIhmBarFct::GetItemDefinitions(ToolBarItemMap& items)
{
    // Old entries may point at tabs that have gone since the last build.
    m_entries.clear();
    // Noted at each build so that showEvent can tell when the captions are out of date.
    m_namesGeneration = FctTabNamesGeneration();
    m_positions.assign(m_standard.Onglets().size() + m_user.Onglets().size(), 0);
    unsigned index = 0;
    // The index runs on from one bar to the next: with 4 standard and 2 user tabs, the user tabs
    // get positions 4 and 5. Once a command would pass kLastCommand the index stops, so the
    // remaining tabs of both bars get no button.
    const auto add = [&](CDevBarre& bar, bool standard) {
        for (const auto& tab : bar.Onglets()) {
            const std::uint32_t command = kFirstCommand + index;
            // The commands after the last belong to other bars.
            if (command > kLastCommand)
                return;
            auto item = std::make_unique<CIhmToolBarItem>();
            item->command = command;
            item->caption = tab->name;
            item->tooltip = tab->tooltip;
            // A standard tab shows its name in the workshop's language when
            // the block-name catalogue gives one.
            if (const FctTabName* translated = standard ? FindFctTabName(tab->id) : nullptr) {
                item->caption = translated->name;
                item->tooltip = translated->tooltip;
            }
            item->width = kItemWidth;
            item->height = kItemHeight;
            // TabAt finds tabs by this position, so it has to equal the command minus
            // kFirstCommand, which is what OnCommand computes.
            tab->displayPosition = static_cast<std::int32_t>(index);
            m_positions[index] = command;
            m_entries[command] = {tab.get(), static_cast<int>(index), standard};
            items[index++] = std::move(item);
        }
    };
    add(m_standard, true);
    add(m_user, false);
    return true;
}

CDevBarreFonctionsOnglet* CIhmBarFct::TabOf(std::uint32_t command) const
{
    const auto found = m_entries.find(command);
    return found == m_entries.end() ? nullptr : found->second.tab;
}

bool CIhmBarFct::CreateItems(bool create, QWidget* parent, int id, unsigned style)
{
    if (!CIhmK7ToolBar::CreateItems(create, parent, id, style))
        return false;
    for (unsigned i = 0; i < GetItemCount(); ++i) {
        CIhmToolBarItem* item = Item(i);
        if (!item || !item->window || item->command == 0)
            continue;
        // Scroll arrows become drop targets too, because OnButtonMessage lets a drag scroll the
        // bar; only their clicks stay unconnected here.
        item->window->RegisterDropTarget();
        const std::uint32_t command = item->command;
        if (!IsScrollArrow(command))
            connect(item->window, &QAbstractButton::clicked, this, [this, command] { OnCommand(command); });
    }
    return true;
}

CDevBarreFonctionsOnglet* CIhmBarFct::TabAt(int position) const
{
    if (CDevBarreFonctionsOnglet* tab = m_standard.FindOngletByPosition(position))
        return tab;
    return m_user.FindOngletByPosition(position);
}

void CIhmBarFct::OnCommand(std::uint32_t command)
{
    if (command < kFirstCommand || command > kLastCommand)
        return;
    CDevBarreFonctionsOnglet* tab = TabAt(static_cast<int>(command - kFirstCommand));
    // The tab already open stays as it is: selecting it again would rebuild
    // the palette's buttons under the pointer that is about to use them.
    if (!tab || tab == GetCurrentTab() || !m_poster)
        return;
    m_poster(tab->id);
}

long CIhmBarFct::OnButtonMessage(unsigned message, std::uintptr_t childId, std::intptr_t lParam)
{
    const auto command = static_cast<std::uint32_t>(childId);
    if (message == kMsgButtonHover) {
        // Hovering counts only while the left button is held, so plain pointer movement never
        // changes the tab.
        if (lParam != 0 && (QApplication::mouseButtons() & Qt::LeftButton)) {
            if (IsScrollArrow(command))
                OnScrollCommand(command);
            else
                OnCommand(command);
        }
        return 1;
    }
    if (message == kMsgButtonRightDown) {
        OnRightButton(command);
        return 1;
    }
    return CIhmK7ToolBar::OnButtonMessage(message, childId, lParam);
}

void CIhmBarFct::SelectItem(std::int32_t tabId)
{
    // m_selected counts tabs only, while Item also counts the arrows in front: with an offset of
    // 2, position 3 is item 5.
    const unsigned offset = ArrowsOffset();
    for (int position = 0; position < static_cast<int>(m_positions.size()); ++position) {
        const auto found = m_entries.find(m_positions[static_cast<std::size_t>(position)]);
        if (found == m_entries.end() || !found->second.tab || found->second.tab->id != tabId)
            continue;
        // Unchecking comes before checking, so selecting the same tab again leaves its button
        // checked. An id found in no entry changes nothing.
        if (CIhmToolBarItem* old = Item(offset + static_cast<unsigned>(m_selected)); old && old->window)
            old->window->SetCheck(0);
        m_selected = position;
        if (CIhmToolBarItem* now = Item(offset + static_cast<unsigned>(position)); now && now->window)
            now->window->SetCheck(1);
        return;
    }
}

void CIhmBarFct::SelectCurrentItem()
{
    if (CDevBarreFonctionsOnglet* tab = GetCurrentTab())
        SelectItem(tab->id);
}

CDevBarreFonctionsOnglet* CIhmBarFct::GetCurrentTab() const
{
    return TabAt(m_selected);
}

void CIhmBarFct::OnRightButton(std::uint32_t command)
{
    const auto found = m_entries.find(command);
    // Only a user tab marked renamable gets the menu; a command without an entry stops here as
    // well.
    if (found == m_entries.end() || found->second.standard || !found->second.tab || !found->second.tab->renamable)
        return;
    CDevBarreFonctionsOnglet* tab = found->second.tab;
    QPoint at = QCursor::pos();
    if (CIhmK7Button* button = FindButtonByCommand(command))
        at = button->mapToGlobal(button->rect().center());
    if (!m_menu || m_menu({{kRenameEntry, LoadShellString(kTextRename), true}}, at) != kRenameEntry)
        return;
    // The dialog works on copies, so the tab itself changes only once the rename is confirmed.
    QString name = tab->name;
    QString tooltip = tab->tooltip;
    if (!m_renamer || !m_renamer(tab->id, name, tooltip))
        return;
    tab->SetNom(name);
    tab->SetBulle(tooltip);
    RebuildItems();
}

void CIhmBarFct::RebuildItems()
{
    // The rebuilt buttons come unchecked: the open tab, not the one just
    // renamed, is checked again, as the palette shows it.
    const CDevBarreFonctionsOnglet* current = GetCurrentTab();
    // The open tab is remembered as a tab, not as a button, so its id can find the new button
    // afterwards.
    CreateItems(false, parentWidget(), 0, 0);
    if (current)
        SelectItem(current->id);
}

void CIhmBarFct::showEvent(QShowEvent* event)
{
    // The frame builds the bar before start-up reads the block names, which
    // give the standard tabs their names in the workshop's language.
    if (IsBuilt() && m_namesGeneration != FctTabNamesGeneration())
        RebuildItems();
    CIhmK7ToolBar::showEvent(event);
}
