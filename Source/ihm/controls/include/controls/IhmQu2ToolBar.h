// A bar of shaped buttons (CIhmQu2Button) laid over slots in one row: built
// from an item table that the derived bar gives before creation, its row
// height fits the tallest button, and one item can take the room left at
// the end of the row. Hovering a button shows its command's prompt in the
// frame's status bar until the pointer has left the bar.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "controls/IhmQu2Button.h"

// One item, nine fields.
struct Qu2ToolBarItem {
    QWidget* window = nullptr;   // the button once created
    std::uint32_t normal = 0;    // all four 0: a text button
    std::uint32_t pressed = 0;   // 0: the normal picture
    std::uint32_t hover = 0;
    std::uint32_t disabled = 0;
    std::uint32_t command = 0;   // command and child id; 0: a gap without button
    std::uint32_t width = 0;     // gap or minimum width; bit 31: stretches
    std::uint32_t alternate = 0; // handed to the button before creation
    int shown = 1;

    static constexpr std::uint32_t kStretches = 0x80000000u;
    int MinimumWidth() const { return static_cast<int>(width & ~kStretches); }
    bool Stretches() const { return (width & kStretches) != 0; }
};

class CIhmQu2ToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStatusTimerMs = 200;
    static constexpr COLORREF kPictureTransparent = 0x0000FF;  // (255, 0, 0)
    static constexpr COLORREF kTextTransparent = 0xC0C0C0;     // (192, 192, 192)
    static constexpr COLORREF kTextColour = 0x464646;          // (70, 70, 70)

    CIhmQu2ToolBar();
    ~CIhmQu2ToolBar() override;

    // Given by the derived bar before creation.
    void SetItemTable(std::vector<Qu2ToolBarItem> items) { m_items = std::move(items); }
    virtual bool Create(QWidget* parent, int id, unsigned style);
    virtual void RecalcLayout();
    virtual CIhmQu2Button* CreateItemButton() { return new CIhmQu2Button(); }
    // Runs once the buttons exist.
    virtual bool OnButtonsCreated() { return true; }
    virtual void CenterItem(int index);
    CIhmQu2Button* FindButton(std::uint32_t command) const;

    // The bar's size for a layout request: one row height more than the
    // platform bar's, then whole rows until the last slot is inside.
    QSize CalcFixedLayout(bool stretch, bool horizontal) const;
    QSize CalcDynamicLayout(int length, unsigned mode) const;

    int RowHeight() const { return m_rowHeight; }
    QRect SlotRect(int index) const;
    const Qu2ToolBarItem& Item(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    bool IsBuilt() const { return m_built; }
    void SetBackground(const QColor& colour) { m_background = colour; }

    // The prompt of the command under the pointer; the status check (timer)
    // clears it once the pointer has left.
    void ShowPrompt(int command);
    void RestartStatusTimer();
    const QTimer& StatusTimer() const { return m_statusTimer; }
    void OnStatusTimer();

    // The font of these bars: made by the first one, which alone takes it.
    static QFont SharedFontOrDefault();
    static void ResetSharedFont();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Build(bool create, QWidget* parent);
    int SlotLeft(int index) const;

    std::vector<Qu2ToolBarItem> m_items;
    std::vector<std::unique_ptr<CIhmQu2Button>> m_buttons;
    std::vector<int> m_slotWidths;
    int m_rowHeight = 0;
    bool m_built = false;
    QColor m_background;
    QTimer m_statusTimer;
};
