/*
 * Lays out a row of command buttons from the entries in m_items. Create runs Build, which makes
 * the buttons and first slot widths; once built, a resize runs RecalcLayout, which lets stretching
 * entries take the spare width. m_items, m_buttons and m_slotWidths are parallel by index, and a
 * slot's x is the sum of the widths before it. m_buttons owns the buttons, while an entry's window
 * field only points at one. ShowPrompt puts up a command prompt in the main frame and a
 * single-shot timer later clears it.
 */
#include "controls/IhmQu2ToolBar.h"

#include <QPaintEvent>
#include <QPainter>

#include "controls/BarSupport.h"
#include "frame/IhmMainFrame.h"

namespace {

SharedBarFont g_font;

}  // namespace

CIhmQu2ToolBar::CIhmQu2ToolBar()
{
    m_statusTimer.setSingleShot(true);
    m_statusTimer.setInterval(kStatusTimerMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &CIhmQu2ToolBar::OnStatusTimer);
}

CIhmQu2ToolBar::~CIhmQu2ToolBar()
{
    m_buttons.clear();
}

QFont CIhmQu2ToolBar::SharedFontOrDefault()
{
    return g_font.GetOrDefault();
}

void CIhmQu2ToolBar::ResetSharedFont()
{
    g_font.Reset();
}

bool CIhmQu2ToolBar::Create(QWidget* parent, int, unsigned)
{
    // While this is false resizeEvent skips the layout, so events raised by show() during the
    // build do no harm. It stays false if Build fails, and Build(false, ...) then refuses to run.
    m_built = false;
    return Build(true, parent);
}

bool CIhmQu2ToolBar::Build(bool create, QWidget* parent)
{
    if (!create && !m_built)
        return false;
    if (create) {
        if (!PlaceInBar(*this, parent))
            return false;
        g_font.GiveToFirstBar(*this);
        show();
    }
    // The old buttons are deleted here, so the entries' window pointers must not be used until the
    // loop below has reset them.
    m_buttons.clear();
    m_buttons.resize(m_items.size());
    m_slotWidths.assign(m_items.size(), 0);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        Qu2ToolBarItem& item = m_items[i];
        item.window = nullptr;
        if (item.command == 0)
            continue;
        auto button = std::unique_ptr<CIhmQu2Button>(CreateItemButton());
        button->SetAltBitmapId(item.alternate);
        const int id = static_cast<int>(item.command);
        const bool text = item.normal == 0 && item.pressed == 0 && item.hover == 0 && item.disabled == 0;
        const int created = text ? button->CreateWithText(this, 0, 0, kTextTransparent, id, QString(), kTextColour)
                                 : button->CreateWithBitmaps(this, 0, 0, kPictureTransparent, id, item.normal,
                                                             item.pressed, item.hover, item.disabled);
        // If creation fails, the unique_ptr deletes the button and window stays null; a shown
        // entry then still gets its minimum width.
        if (created) {
            item.window = button.get();
            button->SetOwnerBar(this);
            m_buttons[i] = std::move(button);
        }
    }
    // Called before the widths are measured, so a button resized in this hook gets a slot of the
    // right width.
    if (create)
        OnButtonsCreated();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Qu2ToolBarItem& item = m_items[i];
        if (item.shown == 1 && item.window) {
            // Slots are filled from left to right because CenterItem adds up the widths before
            // this one. A button 40 wide gets a slot of 44, which leaves 2 pixels on either side.
            m_slotWidths[i] = item.window->width() + 4;
            CenterItem(static_cast<int>(i));
        } else if (item.shown == 1) {
            m_slotWidths[i] = item.MinimumWidth();
        }
    }
    if (create)
        m_built = true;
    return true;
}

int CIhmQu2ToolBar::SlotLeft(int index) const
{
    int left = 0;
    for (int i = 0; i < index && i < static_cast<int>(m_slotWidths.size()); ++i)
        left += m_slotWidths[static_cast<std::size_t>(i)];
    return left;
}

QRect CIhmQu2ToolBar::SlotRect(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_slotWidths.size()))
        return {};
    return QRect(SlotLeft(index), 0, m_slotWidths[static_cast<std::size_t>(index)], m_rowHeight);
}

void CIhmQu2ToolBar::RecalcLayout()
{
    if (m_items.empty())
        return;
    int tallest = 0;
    for (const Qu2ToolBarItem& item : m_items)
        if (item.window)
            tallest = std::max(tallest, item.window->height());
    // Set once and then kept: with a tallest button of 20 the row becomes 27 high.
    if (m_rowHeight == 0)
        m_rowHeight = tallest + 7;
    m_slotWidths.resize(m_items.size(), 0);

    const int clientWidth = width();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Qu2ToolBarItem& item = m_items[i];
        if (item.Stretches()) {
            int after = 0;
            // Later slots count with the widths they had before this pass. In a bar 300 wide with
            // a slot of 44 on either side, the stretching entry gets 300 - (44 + 44) = 212, but
            // never less than its minimum.
            for (std::size_t j = i + 1; j < m_slotWidths.size(); ++j)
                after += m_slotWidths[j];
            m_slotWidths[i] = std::max(item.MinimumWidth(), clientWidth - (SlotLeft(static_cast<int>(i)) + after));
            CenterItem(static_cast<int>(i));
        } else if (item.shown == 1 && item.window) {
            m_slotWidths[i] = item.window->width() + 4;
            CenterItem(static_cast<int>(i));
        } else if (item.shown == 1) {
            m_slotWidths[i] = item.MinimumWidth();
        } else {
            m_slotWidths[i] = 0;
        }
    }
    setMinimumHeight(CalcFixedLayout(false, true).height());
}

void CIhmQu2ToolBar::CenterItem(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    QWidget* button = m_items[static_cast<std::size_t>(index)].window;
    if (!button)
        return;
    const QRect slot = SlotRect(index);
    // The lower bounds keep the button off the bar's edge when the slot is too small, as when the
    // row height is still 0. A button 20 high in a row of 27 lands at y 3.
    const int x = std::max(1, slot.left() + (slot.width() - button->width()) / 2);
    const int y = std::max(2, slot.top() + (slot.height() - button->height()) / 2);
    button->move(x, y);
    button->update();
}

CIhmQu2Button* CIhmQu2ToolBar::FindButton(std::uint32_t command) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].command == command && m_items[i].window && m_buttons[i])
            return m_buttons[i].get();
    return nullptr;
}

// The size is the sum of the slots by one row, since SlotRect gives every slot the top 0. Both
// parameters are ignored.
QSize CIhmQu2ToolBar::CalcFixedLayout(bool, bool) const
{
    // Our platform bar holds nothing of its own: its size is 0 high.
    int width = 0;
    for (int slot : m_slotWidths)
        width += slot;
    int height = m_rowHeight;
    const int lastTop = m_slotWidths.empty() ? 0 : SlotRect(static_cast<int>(m_slotWidths.size()) - 1).top();
    while (m_rowHeight != 0 && lastTop > height)
        height += m_rowHeight;
    return QSize(width, height);
}

QSize CIhmQu2ToolBar::CalcDynamicLayout(int length, unsigned mode) const
{
    using namespace BarLayoutMode;
    // Both returns give the same size, because CalcFixedLayout does not use its arguments.
    if (length == -1 && !(mode & (kMostRecentWidth | kCommit)) && (mode & (kHorizontalDock | kVerticalDock)))
        return CalcFixedLayout(mode & kStretch, mode & kHorizontal);
    return CalcFixedLayout(false, true);
}

void CIhmQu2ToolBar::ShowPrompt(int command)
{
    if (CIhmMainFrame* frame = GetMainFrame())
        frame->ShowCommandPrompt(static_cast<unsigned>(command), this);
    m_statusTimer.stop();
}

void CIhmQu2ToolBar::RestartStatusTimer()
{
    m_statusTimer.start();
}

// The timer fires once, so when a hovered button keeps the prompt here, it takes another
// RestartStatusTimer to have it cleared.
void CIhmQu2ToolBar::OnStatusTimer()
{
    // The prompt stays while the pointer is over one of the buttons.
    for (const auto& button : m_buttons)
        if (button && button->IsHovering())
            return;
    if (CIhmMainFrame* frame = GetMainFrame())
        frame->ClearCommandPrompt();
}

void CIhmQu2ToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_built && !m_items.empty())
        RecalcLayout();
}

void CIhmQu2ToolBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_background.isValid() ? m_background : palette().color(QPalette::Button));
}

void CIhmQu2ToolBar::showEvent(QShowEvent* event)
{
    // Shown once it sits in its window, docked or floating.
    ShowToolTipsInactive(*this);
    QWidget::showEvent(event);
}
