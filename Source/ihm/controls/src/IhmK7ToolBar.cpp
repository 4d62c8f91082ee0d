/*
 * Builds and lays out a tool bar of picture or text buttons kept in a map ordered by index.
 * CreateItems turns the definitions from GetItemDefinitions into items, adds optional scroll
 * arrows and a trailing filler, then has CreateItemWindow make the buttons. The layouts read those
 * items, hide each button, and show again the ones that have room. They do nothing until m_built
 * is set, so creation must finish first. A scroll arrow changes m_firstVisible and lays the row
 * out again.
 */
#include "controls/IhmK7ToolBar.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>

#include "app/BaseRessources.h"
#include "controls/BarSupport.h"
#include "platform/Path.h"
#include "platform/ui/Commands.h"

namespace {

// The two picture strings hold file names, which ArrowPicture looks up in the program folder; the
// two scroll strings are the arrows' tooltips.
constexpr std::uint32_t kTextLeftArrowPicture = 42130;
constexpr std::uint32_t kTextRightArrowPicture = 42132;
constexpr std::uint32_t kTextScrollLeft = 41905;
constexpr std::uint32_t kTextScrollRight = 41906;
// A blank text button: frame lines bottom, left and right.
constexpr std::uint32_t kTrailingFlags = 7;

SharedBarFont g_font;

}  // namespace

// Splits at the first line feed only: "Open\nOpen a file" gives the caption "Open" and the tooltip
// "Open a file". Text without a line feed is all tooltip, and later line feeds stay in the
// tooltip.
void CIhmToolBarItem::SetCommandText(const QString& text)
{
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
    if (lineFeed < 0) {
        caption.clear();
        tooltip = text;
        return;
    }
    caption = text.left(lineFeed);
    tooltip = text.mid(lineFeed + 1);
}

CIhmK7ToolBar::CIhmK7ToolBar()
{
    if (const CBaseRessources* ressources = GetBaseRessources())
        m_programFolder = ressources->GetProgramFolder();
}

CIhmK7ToolBar::~CIhmK7ToolBar()
{
    // Runs in the destructor body, so the buttons go while the bar they sit in still exists.
    DeleteItems();
}

const QFont* CIhmK7ToolBar::SharedFont()
{
    return g_font.Get();
}

void CIhmK7ToolBar::ResetSharedFont()
{
    g_font.Reset();
}

// Hides the item's button; true when the layout is to place it.
static bool TakesPart(CIhmToolBarItem& item, bool forcedOut)
{
    // An item that is switched off, or that comes after the row is full, is hidden even if an
    // earlier layout had shown it.
    if (item.shown != 1 || forcedOut) {
        if (item.window)
            item.window->hide();
        return false;
    }
    if (!item.window)
        return false;
    // Hidden first and shown again by the caller once placed, so an item the layout then skips
    // stays out of sight.
    item.window->hide();
    return item.width != 0 && item.height != 0;
}

CIhmToolBarItem* CIhmK7ToolBar::Item(unsigned index) const
{
    const auto found = m_items.find(index);
    return found == m_items.end() ? nullptr : found->second.get();
}

// The base bar defines no items and still succeeds. Returning false makes CreateItems stop before
// it touches the items it already has.
bool CIhmK7ToolBar::GetItemDefinitions(ToolBarItemMap&)
{
    return true;
}

// The item takes ownership of the returned button in CreateItemWindow, which also copes with null
// by leaving the item without a window.
CIhmK7Button* CIhmK7ToolBar::CreateItemButton(std::uint32_t)
{
    return new CIhmK7Button();
}

bool CIhmK7ToolBar::Create(QWidget* parent, int id, unsigned style)
{
    // Cleared so that a resize during creation does not lay out items whose buttons are not made
    // yet.
    m_built = false;
    // Every button shows its own tooltip: the bar's tooltip style goes.
    return CreateItems(true, parent, id, style & ~0x10u);
}

// Returns an empty string when the file is not found; CreateItemWindow then passes over its file
// branch.
QString CIhmK7ToolBar::ArrowPicture(std::uint32_t text) const
{
    const auto found = k52::platform::FindInFolder(m_programFolder.toStdString(), LoadShellString(text).toStdString());
    return found ? QString::fromStdString(found->string()) : QString();
}

bool CIhmK7ToolBar::CreateItems(bool create, QWidget* parent, int, unsigned)
{
    // A rebuild needs a bar that has been created once; before that there is nothing to refresh.
    if (!create && !m_built)
        return false;
    ToolBarItemMap defined;
    if (!GetItemDefinitions(defined))
        return false;
    unsigned count = static_cast<unsigned>(defined.size());
    m_arrowsPresent = m_arrowsEnabled;
    m_trailingPresent = m_trailingEnabled;
    // With 3 defined items, arrows and filler the count is 6: left arrow 0, items 1 to 3, filler
    // 4, right arrow 5. The layouts work out the filler's index from this order, so it must not
    // change.
    count += (m_arrowsPresent ? 2 : 0) + (m_trailingPresent ? 1 : 0);
    DeleteItems();

    const unsigned first = m_arrowsPresent ? 1 : 0;
    if (m_arrowsPresent) {
        const auto arrow = [this](std::uint32_t command, std::uint32_t picture, std::uint32_t tip) {
            auto item = std::make_unique<CIhmToolBarItem>();
            item->command = command;
            item->file = ArrowPicture(picture);
            item->tooltip = LoadShellString(tip);
            item->width = item->height = 0;  // the picture's own size
            return item;
        };
        m_items[0] = arrow(kScrollLeft, kTextLeftArrowPicture, kTextScrollLeft);
        m_items[count - 1] = arrow(kScrollRight, kTextRightArrowPicture, kTextScrollRight);
        m_rightArrow = count - 1;
    }
    unsigned index = first;
    for (auto& [key, item] : defined)
        if (item)
            m_items[index++] = std::move(item);
    if (m_trailingPresent) {
        const unsigned trailing = count - first - 1;
        auto item = std::make_unique<CIhmToolBarItem>();
        // The filler starts with its left neighbour's size; LayoutHorizontal later stretches it
        // over the room that is left.
        const CIhmToolBarItem* before = trailing > 0 ? Item(trailing - 1) : nullptr;
        item->width = before ? before->width : 0;
        item->height = before ? before->height : 0;
        m_items[trailing] = std::move(item);
    }

    if (create) {
        if (!PlaceInBar(*this, parent))
            return false;
        g_font.GiveToFirstBar(*this);
        show();
    }
    for (auto& [key, item] : m_items) {
        CreateItemWindow(*item);
        // The arrows scroll the row of every bar that has them.
        if (item->window && IsScrollArrow(item->command)) {
            // Copied so that the connection holds the number and not a reference to the item,
            // which DeleteItems destroys.
            const std::uint32_t command = item->command;
            connect(item->window, &QAbstractButton::clicked, this, [this, command] { OnScrollCommand(command); });
        }
    }
    // Set only after all buttons were attempted. A rebuild is already marked as built, so it lays
    // out its new buttons at once.
    if (create)
        m_built = true;
    else
        RecalcLayout();
    return true;
}

// Picture sources are tried in a fixed order: bitmap, resource, file, then caption text. On
// failure item.window stays null, and the layouts and the lookups by command pass over such an
// item.
bool CIhmK7ToolBar::CreateItemWindow(CIhmToolBarItem& item)
{
    item.button.reset(CreateItemButton(item.command));
    if (!item.button)
        return false;
    CIhmK7Button& button = *item.button;
    button.SetExtraImage(item.extraResource);
    const PictoRect rect{0, 0, item.width, item.height};
    const int id = static_cast<int>(item.command);
    bool created;
    if (item.bitmap)
        created = button.CreateWithBitmap(this, rect, id, item.bitmap, item.tooltip, kButtonFlags);
    else if (item.resource != 0)
        created = button.CreateWithResource(this, rect, id, item.resource, item.tooltip, kButtonFlags);
    else if (!item.file.isEmpty())
        created = button.CreateWithFile(this, rect, id, item.file, item.tooltip, kButtonFlags);
    else
        created = button.CreateWithText(this, rect, id, item.caption, item.tooltip, kButtonFlags);
    if (!created) {
        button.hide();
        return false;
    }
    item.window = &button;
    // An item of size 0 takes its picture's size.
    if (item.width == 0 && item.height == 0) {
        item.width = button.FullSize().width();
        item.height = button.FullSize().height();
    }
    return true;
}

void CIhmK7ToolBar::DeleteItems()
{
    for (auto& [key, item] : m_items) {
        if (!item)
            continue;
        // This plain pointer refers to the button destroyed on the next line, so it is cleared
        // first.
        item->window = nullptr;
        item->button.reset();
        item->bitmap = {};
    }
    m_items.clear();
}

void CIhmK7ToolBar::RecalcLayout()
{
    if (m_vertical)
        LayoutVertical();
    else
        LayoutHorizontal();
}

// A horizontal bar fixes only its height, leaving the width free to shrink below the row. The
// height comes from the buttons and not from the bar, so a resize set off here repeats the layout
// with the same result and settles.
void CIhmK7ToolBar::SetLayoutSize(QSize size)
{
    m_layoutSize = size;
    if (m_vertical)
        setMinimumSize(size);
    else
        setMinimumHeight(size.height());
    updateGeometry();
}

void CIhmK7ToolBar::MoveItem(CIhmToolBarItem* item, int x, int y)
{
    if (!item)
        return;
    // The item keeps its position without the leading gap; only the window is shifted by
    // m_spacing. With a spacing of 2, x = 62 puts the button at 64.
    item->x = x;
    item->y = y;
    if (item->window) {
        item->window->move(x + m_spacing, y);
        item->window->update();
    }
}

// Fills the row from the left until the width runs out. With width 300, spacing 2 and arrows 20
// wide, W drops to 278 and the left arrow ends at 22. Items 60 wide then end at 84, 146, 208 and
// 270; the fifth would reach 332, so it is cut to a step of 8, of which 6 pixels show, and the
// rest stay hidden.
void CIhmK7ToolBar::LayoutHorizontal()
{
    // The row needs a width only: a bar laid out before it has a height
    // takes its height from here, and would otherwise never get one.
    if (!m_built || m_items.empty() || width() <= 0)
        return;
    int W = width();
    int tallest = m_itemHeightFloor;
    for (const auto& [key, item] : m_items) {
        if (!item)
            return;
        // Measures hidden and scrolled-out buttons too, so the bar keeps its height while it
        // scrolls.
        if (item->window)
            tallest = std::max(tallest, item->window->FullSize().height());
    }
    const int H = tallest + m_spacing;
    SetLayoutSize(QSize(W, H));

    CIhmToolBarItem* rightArrow = m_arrowsPresent ? Item(m_rightArrow) : nullptr;
    // Without a filler this is one past the last index, so it matches no item in the loop.
    const unsigned trailing = m_trailingPresent ? static_cast<unsigned>(m_items.size()) - (m_arrowsPresent ? 1 : 0) - 1
                                                : static_cast<unsigned>(m_items.size());
    if (rightArrow && rightArrow->window) {
        // The right arrow is placed before the others because its width limits the room they
        // share.
        W -= rightArrow->width + m_spacing;
        MoveItem(rightArrow, W, 0);
        rightArrow->window->show();
    }

    int x = 0;
    bool full = false;
    for (auto& [index, item] : m_items) {
        if (index == trailing || (rightArrow && index == m_rightArrow))
            continue;
        if (!TakesPart(*item, full))
            continue;
        int step = item->width + m_spacing;
        // Scrolled out on the left.
        if (m_arrowsPresent && index >= 1 && static_cast<int>(index) <= m_firstVisible)
            step = 0;
        if (x + step >= W) {
            full = true;
            step = W - x;  // the last item is cut to the room left
        }
        // No step means scrolled out or no room left; the button then stays hidden by TakesPart.
        if (step > 0) {
            item->window->SetVisibleSize(step - m_spacing, item->height);
            MoveItem(item.get(), x, 0);
            item->window->show();
            x += step;
        }
    }

    if (CIhmToolBarItem* filler = m_trailingPresent ? Item(trailing) : nullptr; filler && filler->window) {
        // The loop skipped the filler, so its visibility is decided here. With W = 278, x = 146
        // and spacing 2 it becomes 130 wide.
        if (x >= W || full) {
            filler->window->hide();
        } else {
            filler->window->SetCaptionAndTooltip({0, 0, W - m_spacing - x, H - m_spacing}, 0, QString(), QString(),
                                                 kTrailingFlags);
            MoveItem(filler, x, 0);
            filler->window->show();
        }
    }
    if (m_arrowsPresent) {
        // The left arrow works while something is scrolled out, the right one while the row is
        // full.
        if (CIhmToolBarItem* left = Item(0); left && left->window)
            left->window->setEnabled(m_firstVisible != 0);
        if (rightArrow && rightArrow->window)
            rightArrow->window->setEnabled(full);
    }
}

// Gives the smallest size at which LayoutHorizontal cuts nothing. Two items of 60 with spacing 2
// need 124, plus the extra pixel 125. The filler is left out because it only takes spare room.
QSize CIhmK7ToolBar::NaturalRowSize() const
{
    const unsigned filler = m_trailingPresent ? GetItemCount() - ArrowsOffset() - 1 : GetItemCount();
    QSize size(0, m_itemHeightFloor > 0 ? m_itemHeightFloor + m_spacing : 0);
    for (const auto& [index, item] : m_items) {
        if (!item || !item->window || index == filler || item->shown != 1)
            continue;
        size.rwidth() += item->width + m_spacing;
        size.setHeight(std::max(size.height(), item->window->FullSize().height() + m_spacing));
    }
    // A row that ends exactly at its last item counts as full: one more
    // pixel leaves nothing to scroll to.
    size.rwidth() += 1;
    return size;
}

// Measures the buttons first, then places them. An item with sharesRow keeps y where it is, and
// the next one, with besidePrevious, goes to its right without adding height. With spacing 2, a
// first button of 30 by 20 sits at 0,0, its partner at 32,0, and if that is also 20 high the next
// row starts at 22.
void CIhmK7ToolBar::LayoutVertical()
{
    if (!m_built || m_items.empty())
        return;
    QSize size(0, 0);
    for (const auto& [key, item] : m_items) {
        if (!item || !item->window)
            continue;
        const QSize button = item->window->FullSize();
        if (m_vertical) {
            size.setWidth(std::max(size.width(), button.width() + m_spacing));
            if (!item->besidePrevious)
                size.setHeight(size.height() + button.height() + m_spacing);
        } else {
            size.setHeight(std::max(size.height(), button.height() + m_spacing));
            size.setWidth(size.width() + button.width() + m_spacing);
        }
    }
    if (m_vertical)
        size.setWidth(size.width() + 1);
    SetLayoutSize(size);

    int x = 0, y = 0, besideOffset = 0;
    for (auto& [index, item] : m_items) {
        if (!item || !TakesPart(*item, false))
            continue;
        if (m_vertical) {
            MoveItem(item.get(), item->besidePrevious ? besideOffset : 0, y);
            besideOffset = item->width + m_spacing;
            item->window->show();
            if (!item->sharesRow)
                y += item->height + m_spacing;
        } else {
            MoveItem(item.get(), x, 0);
            item->window->show();
            x += item->width + m_spacing;
        }
    }
}

void CIhmK7ToolBar::EnableItem(unsigned index, bool enable)
{
    if (CIhmToolBarItem* item = Item(index); item && item->window)
        item->window->setEnabled(enable);
}

// The state is recorded in the item so that later layouts respect it. The other items keep their
// places until the next RecalcLayout.
void CIhmK7ToolBar::ShowItem(unsigned index, bool show)
{
    if (CIhmToolBarItem* item = Item(index); item && item->window) {
        item->shown = show ? 1 : 0;
        item->window->setVisible(show);
    }
}

// The arrows are left out because LayoutHorizontal decides when they are enabled.
bool CIhmK7ToolBar::FollowsCommandState(const CIhmToolBarItem& item) const
{
    return item.command != 0 && !IsScrollArrow(item.command);
}

// Needs the buttons, so it must follow CreateItems, and follow it again after a rebuild, which
// replaces them. Each action belongs to its button and goes with it. The button copies the state
// only when the action reports a change.
void CIhmK7ToolBar::BindCommandStates()
{
    for (const auto& [index, item] : m_items) {
        if (!item || !item->window || !FollowsCommandState(*item))
            continue;
        CIhmK7Button* button = item->window;
        auto* action = new QAction(button);
        k52::ui::SetActionCommand(action, item->command);
        button->addAction(action);
        connect(action, &QAction::changed, button, [button, action] {
            button->setEnabled(action->isEnabled());
            button->SetCheck(action->isChecked() ? 1 : 0);
        });
    }
}

// Returns the first match in index order. The optional index receives -1 when no item with a
// window has the command.
CIhmK7Button* CIhmK7ToolBar::FindButtonByCommand(std::uint32_t command, int* index) const
{
    for (const auto& [key, item] : m_items)
        if (item && item->command == command && item->window) {
            if (index)
                *index = static_cast<int>(key);
            return item->window;
        }
    if (index)
        *index = -1;
    return nullptr;
}

void CIhmK7ToolBar::OnScrollCommand(std::uint32_t command)
{
    if (!m_arrowsPresent) {
        m_firstVisible = 0;
    } else if (command == kScrollLeft) {
        m_firstVisible = std::max(0, m_firstVisible - 1);
    } else if (command == kScrollRight) {
        // Bounded below by 0: a bar of fewer than four items does not scroll.
        const int last = std::max(0, static_cast<int>(m_items.size()) - 4);
        m_firstVisible = std::min(last, m_firstVisible + 1);
    }
    RecalcLayout();
}

long CIhmK7ToolBar::OnButtonMessage(unsigned, std::uintptr_t, std::intptr_t)
{
    return 1;
}

void CIhmK7ToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_built)
        RecalcLayout();
}

void CIhmK7ToolBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Paints only the exposed part, in the palette's button colour when no valid background is
    // set.
    painter.fillRect(event->rect(), m_background.isValid() ? m_background : palette().color(QPalette::Button));
}

void CIhmK7ToolBar::showEvent(QShowEvent* event)
{
    // Shown once it sits in its window, docked or floating.
    ShowToolTipsInactive(*this);
    QWidget::showEvent(event);
}
