// The base of the item toolbars: every item is an owner-drawn button
// (CIhmK7Button) that the bar creates and places itself, in one row (with
// optional scroll arrows and a trailing filler) or in a column (with pairs
// of small items side by side). A derived bar says which items it has in
// GetItemDefinitions. The bar is the widget of a platform bar, sized to what
// its layout computes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QWidget>

#include "controls/ButtonMessages.h"
#include "controls/IhmK7Button.h"

// One item of the bar, fields in the order of the item record.
struct CIhmToolBarItem {
    CIhmK7Button* window = nullptr;  // 0: the created button window, if any
    std::uint32_t resource = 0;      // 1: built-in picture
    QString file;                    // 2: picture file
    std::uint32_t command = 0;       // 3: command and child id
    std::uint32_t reserved = 0;      // 4
    int height = 33;                 // 5
    int width = 33;                  // 6
    std::uint32_t extraResource = 0; // 7: handed to the button before creation
    int shown = 1;                   // 8
    QString caption;                 // 9: status prompt; caption of a text button
    QString tooltip;                 // 10
    std::unique_ptr<CIhmK7Button> button;  // 11
    k52::platform::PictureHandle bitmap;   // 12: not owned by the item
    int besidePrevious = 0;          // 13: column: right of the previous item
    int sharesRow = 0;               // 14: column: the next item on this row
    int x = 0;                       // 15: last position given by the bar
    int y = 0;                       // 16

    // A command text "prompt\ntooltip" split at its first line feed; a text
    // without one is the tooltip alone.
    void SetCommandText(const QString& text);
};

using ToolBarItemMap = std::map<unsigned, std::unique_ptr<CIhmToolBarItem>>;

class CIhmK7ToolBar : public QWidget, public IButtonParent {
    Q_OBJECT
public:
    static constexpr std::uint32_t kScrollLeft = 42117;
    static constexpr std::uint32_t kScrollRight = 42118;
    static constexpr std::uint32_t kButtonFlags = 0x40006;

    CIhmK7ToolBar();
    ~CIhmK7ToolBar() override;

    // Builds the bar under `parent` (a platform bar takes it as its widget)
    // and its items. False when nothing was built.
    virtual bool Create(QWidget* parent, int id, unsigned style);
    bool ResetBuilt()
    {
        m_built = false;
        return true;
    }
    // With `create` 0, rebuilds the items of a built bar and lays it out.
    virtual bool CreateItems(bool create, QWidget* parent, int id, unsigned style);
    virtual void RecalcLayout();
    virtual void EnableItem(unsigned index, bool enable);
    virtual void ShowItem(unsigned index, bool show);
    virtual void UpdateItemsState() {}
    virtual CIhmK7Button* CreateItemButton(std::uint32_t command);
    // Fills `items` from index 0; false: nothing is touched.
    virtual bool GetItemDefinitions(ToolBarItemMap& items);
    virtual void LayoutHorizontal();
    virtual void LayoutVertical();
    virtual void MoveItem(CIhmToolBarItem* item, int x, int y);

    // Each built button that stands for a command follows that command's
    // state (enabled, checked), which the frame's idle update gives to a
    // command action on it, as a menu's items take theirs when it opens.
    void BindCommandStates();

    CIhmK7Button* FindButtonByCommand(std::uint32_t command, int* index = nullptr) const;
    void DeleteItems();
    // The scroll commands: one item to the left or the right.
    void OnScrollCommand(std::uint32_t command);
    // Back to the first item, as a bar given other items shows them.
    void ScrollToStart() { m_firstVisible = 0; }

    // Set by the derived bar before creation.
    void SetVertical(bool vertical) { m_vertical = vertical; }
    void EnableScrollArrows(bool enable) { m_arrowsEnabled = enable; }
    void EnableTrailingItem(bool enable) { m_trailingEnabled = enable; }
    void SetBackground(const QColor& colour) { m_background = colour; }
    // A bar on a row of its own asks for the room of all its items: docked
    // it shows what fits and scrolls to the rest, floating it shows them all.
    void SetSizedToItems(bool sized) { m_sizedToItems = sized; }
    // The row keeps at least this height of item, also when the items of
    // the moment are lower or none: a palette whose tab is empty keeps its
    // height, and the windows below it do not jump.
    void SetItemHeightFloor(int height) { m_itemHeightFloor = height; }
    // Where the arrows' pictures are found ("K7Images\Toolbars\..."), the
    // program folder by default.
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }

    bool IsBuilt() const { return m_built; }
    bool IsVertical() const { return m_vertical; }
    unsigned GetItemCount() const { return static_cast<unsigned>(m_items.size()); }
    CIhmToolBarItem* Item(unsigned index) const;
    int FirstVisible() const { return m_firstVisible; }
    int Spacing() const { return m_spacing; }
    // What the last layout computed for the bar.
    QSize LayoutSize() const { return m_layoutSize; }
    // The last layout's size, or for a bar sized to its items their row.
    QSize sizeHint() const override { return m_sizedToItems ? NaturalRowSize() : m_layoutSize; }
    // The row that shows every item unscrolled and uncut: the sum of the
    // items' widths and spacings (the filler excluded) and one pixel, by the
    // tallest one.
    QSize NaturalRowSize() const;
    // Index of the first item the derived bar defined: 1 behind a left arrow.
    unsigned ArrowsOffset() const { return m_arrowsPresent ? 1 : 0; }
    static bool IsScrollArrow(std::uint32_t command) { return command == kScrollLeft || command == kScrollRight; }

    // The font of all bars, given to the first bar window only.
    static const QFont* SharedFont();
    static void ResetSharedFont();

    // Button messages are accepted and ignored here.
    long OnButtonMessage(unsigned message, std::uintptr_t childId, std::intptr_t lParam) override;

protected:
    // Whether the item's button takes its command's state: not the scroll
    // arrows nor the filler, which stand for no command of the frame.
    virtual bool FollowsCommandState(const CIhmToolBarItem& item) const;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool CreateItemWindow(CIhmToolBarItem& item);
    QString ArrowPicture(std::uint32_t text) const;
    void SetLayoutSize(QSize size);

    ToolBarItemMap m_items;
    int m_spacing = 1;
    bool m_vertical = false;
    bool m_arrowsEnabled = false;
    bool m_arrowsPresent = false;
    bool m_trailingEnabled = false;
    bool m_trailingPresent = false;
    bool m_sizedToItems = false;
    int m_itemHeightFloor = 0;
    int m_firstVisible = 0;
    bool m_built = false;
    unsigned m_rightArrow = 0;
    QColor m_background;
    QString m_programFolder;
    QSize m_layoutSize;
};
