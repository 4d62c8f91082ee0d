// The workshop's report list: rows drawn cell by cell in the window or
// highlight colours (the first column optionally shaded light blue), the
// header drawn as raised grey buttons, fonts scaled for large rows; right
// presses and double clicks are told to the parent.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QHeaderView>
#include <QTreeWidget>

// The list's header: its sections drawn as raised grey buttons once the
// list makes them owner-drawn.
class CIhmCtrlHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kMaxText = 256;
    explicit CIhmCtrlHeader(QWidget* parent = nullptr);
    void SetOwnerDrawn(bool ownerDrawn);
    bool IsOwnerDrawn() const { return m_ownerDrawn; }
    // The width a section needs to show its whole title as it is drawn.
    int TitleWidth(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A section's title as it is drawn.
    QString TitleText(int logicalIndex) const;

    bool m_ownerDrawn = false;
};

class CIhmCtrlList : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr unsigned kMsgRightDown = 0x0400 + 74;    // 1098
    static constexpr unsigned kMsgLeftDouble = 0x0400 + 75;   // 1099
    static constexpr int kBaseSize = 95;                      // tenths of a point
    static constexpr std::uint32_t kFirstColumnShade = 0xE0BF9F;  // (159, 191, 224)
    static constexpr int kMaxCellText = 512;

    explicit CIhmCtrlList(QWidget* parent = nullptr);
    ~CIhmCtrlList() override;

    // Scales the fonts (list scale; header scale 0 = the list's) and makes
    // the rows and the header owner-drawn.
    void InitOwnerDraw(int listScale, int headerScale);
    bool IsOwnerDrawn() const { return m_ownerDrawn; }
    const QFont* ListFont() const { return m_listFont.get(); }
    const QFont* HeaderFont() const { return m_headerFont.get(); }
    CIhmCtrlHeader* Header() const { return m_header; }

    void SetFirstColumnShading(bool shading);
    bool HasFirstColumnShading() const { return m_firstColumnShading; }
    // Row height: the list font's height + external leading + 1.
    int RowHeight() const;

    QString caption;                         // kept for derived lists
    std::map<QString, std::int32_t> textMap;  // kept for derived lists

signals:
    // 1098 or 1099, the key flags, x in the low and y in the high 16 bits.
    void ParentMessage(unsigned message, unsigned keyFlags, std::uint32_t point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // What draws the rows once they are owner-drawn; a list that draws its
    // rows its own way gives its own.
    virtual QAbstractItemDelegate* MakeRowDelegate();

private:
    void Tell(unsigned message, QMouseEvent& event);

    bool m_firstColumnShading = false;
    bool m_ownerDrawn = false;
    std::unique_ptr<QFont> m_listFont;
    std::unique_ptr<QFont> m_headerFont;
    CIhmCtrlHeader* m_header = nullptr;
};

// The key flags of a mouse event: 1 left, 2 right, 4 shift, 8 control,
// 16 middle.
unsigned MouseKeyFlags(const QMouseEvent& event);
