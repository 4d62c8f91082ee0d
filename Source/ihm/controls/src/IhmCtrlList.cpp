/*
 * Shows a tree widget as a flat list with rows and header drawn here. InitOwnerDraw switches the
 * list over: it makes the scaled fonts, swaps in the drawn header and installs the row delegate.
 * The list font sets the row height through RowHeight, which the delegate returns in its size
 * hint, while cell text is drawn in the default GUI font. Right presses and left double clicks go
 * out through ParentMessage after the tree has handled them.
 */
#include "controls/IhmCtrlList.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

#include "controls/ButtonMessages.h"
#include "controls/ColorRef.h"
#include "controls/Draw3dRect.h"
#include "controls/InterfaceColours.h"

namespace {

QFont DefaultGuiFont()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

// Draws each cell: background and text colour by row state and column,
// the row's check box when it has one, text in the default GUI font 1 pixel
// in (after the box), aligned as the column says.
class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(CIhmCtrlList& list) : QStyledItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_list.columnCount() == 0)
            return;
        const QPalette& palette = m_list.palette();
        QColor background = palette.color(QPalette::Base);
        QColor text = palette.color(QPalette::Text);
        // The shade is tested first, so a shaded first column looks the same in a selected row as
        // in the others.
        if (index.column() == 0 && m_list.HasFirstColumnShading()) {
            background = ColorRefToQColor(CIhmCtrlList::kFirstColumnShade);
        } else if (option.state & QStyle::State_Selected) {
            background = palette.color(QPalette::Highlight);
            text = palette.color(QPalette::HighlightedText);
        }
        const QRect cell = option.rect;
        painter->save();
        painter->fillRect(cell, background);
        QRect textArea = cell.adjusted(1, 0, 0, 0);
        // QRect::right() is the last pixel inside the box, hence the 1: a box ending at 14 puts
        // the text at 14 + 1 + 3 = 18.
        if (index.data(Qt::CheckStateRole).isValid())
            textArea.setLeft(DrawCheckBox(painter, option, index).right() + 1 + kCheckGap);
        painter->setPen(text);
        painter->setFont(DefaultGuiFont());
        // The alignment comes from the header item, so one setting serves the whole column. A
        // column with neither right nor centre set there is drawn on the left.
        const Qt::Alignment columnAlignment =
            Qt::Alignment(m_list.headerItem()->textAlignment(index.column())) & Qt::AlignHorizontal_Mask;
        const Qt::Alignment horizontal = columnAlignment & Qt::AlignRight     ? Qt::AlignRight
                                         : columnAlignment & Qt::AlignHCenter ? Qt::AlignHCenter
                                                                              : Qt::AlignLeft;
        painter->drawText(textArea, horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString().left(CIhmCtrlList::kMaxCellText));
        painter->restore();
    }

    // Wide enough for the text as paint() draws it, in its font and one
    // pixel in, so that a column fitted to its rows shows them whole.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data().toString().left(CIhmCtrlList::kMaxCellText);
        // Must use the same font, text limit and 1 pixel offset as paint(), or fitted columns
        // would cut the text.
        const int drawn = QFontMetrics(DefaultGuiFont()).horizontalAdvance(text) + 1;
        return {std::max(QStyledItemDelegate::sizeHint(option, index).width(), drawn), m_list.RowHeight()};
    }

private:
    static constexpr int kCheckGap = 3;

    // A row that carries a check state shows its box where the view takes
    // the clicks that tick it, the style's place for the indicator; that
    // place is given back.
    QRect DrawCheckBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem indicator(option);
        initStyleOption(&indicator, index);
        indicator.rect = m_list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &indicator, &m_list);
        // The row's own state bits are cleared first, so that the one set below is the sole check
        // state and no focus look is passed on to the box.
        indicator.state &= ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        switch (index.data(Qt::CheckStateRole).value<Qt::CheckState>()) {
        case Qt::Checked:
            indicator.state |= QStyle::State_On;
            break;
        case Qt::PartiallyChecked:
            indicator.state |= QStyle::State_NoChange;
            break;
        case Qt::Unchecked:
            indicator.state |= QStyle::State_Off;
            break;
        }
        m_list.style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &indicator, painter, &m_list);
        return indicator.rect;
    }

    CIhmCtrlList& m_list;
};

}  // namespace

// Packs the buttons and modifiers of an event into one set of bits: the right button with Ctrl
// held gives 0x02 | 0x08 = 0x0A. The button that caused the event is added because Qt leaves it
// out of buttons() on a release.
unsigned MouseKeyFlags(const QMouseEvent& event)
{
    unsigned flags = 0;
    const Qt::MouseButtons buttons = event.buttons() | event.button();
    if (buttons & Qt::LeftButton)
        flags |= 0x01;
    if (buttons & Qt::RightButton)
        flags |= 0x02;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= 0x04;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= 0x08;
    if (buttons & Qt::MiddleButton)
        flags |= 0x10;
    return flags;
}

CIhmCtrlHeader::CIhmCtrlHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void CIhmCtrlHeader::SetOwnerDrawn(bool ownerDrawn)
{
    m_ownerDrawn = ownerDrawn;
    viewport()->update();
}

void CIhmCtrlHeader::paintEvent(QPaintEvent* event)
{
    // The background goes down before the base class draws the sections over it. The inner block
    // ends this painter before the base class opens its own on the same viewport.
    if (m_ownerDrawn) {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), InterfaceColours().buttonFace);
    }
    QHeaderView::paintEvent(event);
}

namespace {
constexpr int kTitleIndent = 5;
}  // namespace

// Gives an empty title while no model is set, and cuts a long one to kMaxText characters.
QString CIhmCtrlHeader::TitleText(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation()).toString().left(kMaxText) : QString();
}

// Measures as paintSection draws, in the same font, with the indent counted on both sides: a 60
// pixel title needs 60 + 2 * 5 = 70. A header that is not owner drawn uses Qt's own size hint.
int CIhmCtrlHeader::TitleWidth(int logicalIndex) const
{
    if (!m_ownerDrawn)
        return sectionSizeHint(logicalIndex);
    return QFontMetrics(DefaultGuiFont()).horizontalAdvance(TitleText(logicalIndex)) + 2 * kTitleIndent;
}

void CIhmCtrlHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!m_ownerDrawn) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QColor face = InterfaceColours().buttonFace;
    painter->save();
    painter->setFont(DefaultGuiFont());
    painter->fillRect(rect, face);
    Draw3dRect(*painter, rect, Qt::white, Qt::black);
    painter->drawText(rect.adjusted(kTitleIndent, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      TitleText(logicalIndex));
    painter->restore();
}

CIhmCtrlList::CIhmCtrlList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // A column is as narrow as its list asks, as a list control's is.
    header()->setMinimumSectionSize(1);
}

CIhmCtrlList::~CIhmCtrlList() = default;

// Uses the list font once there is one, otherwise the widget's font. A height of 15 with a leading
// of 1 gives 15 + 1 + 1 = 17 pixels.
int CIhmCtrlList::RowHeight() const
{
    const QFontMetrics metrics(m_listFont ? *m_listFont : font());
    return metrics.height() + metrics.leading() + 1;
}

void CIhmCtrlList::SetFirstColumnShading(bool shading)
{
    m_firstColumnShading = shading;
    viewport()->update();
}

QAbstractItemDelegate* CIhmCtrlList::MakeRowDelegate()
{
    // The view does not take ownership of a delegate; being a child of the list is what gets it
    // deleted.
    return new ListDelegate(*this);
}

// May be called again to change the scale: the fonts are remade, while the header and the delegate
// are set up once. A headerScale of 0 means the header follows listScale.
void CIhmCtrlList::InitOwnerDraw(int listScale, int headerScale)
{
    const QString face = DefaultGuiFont().family().isEmpty() ? QStringLiteral("MS Serif") : DefaultGuiFont().family();
    const int headerFactor = headerScale != 0 ? headerScale : listScale;
    const auto make = [&](int scale) {
        auto font = std::make_unique<QFont>(face);
        font->setPointSizeF(scale * kBaseSize / 10.0);
        return font;
    };
    // A first call with a scale of 1 or less makes no fonts and leaves the widget's own. Once both
    // exist, any scale remakes them, so the list can also go back to 1.
    if ((listScale > 1 && !m_listFont) || (m_listFont && m_headerFont)) {
        m_listFont = make(listScale);
        m_headerFont = make(headerFactor);
        setFont(*m_listFont);
    }
    if (!m_header) {
        // The header drawn here takes the columns over as they were sized.
        std::vector<int> widths;
        for (int column = 0; column < header()->count(); ++column)
            widths.push_back(header()->sectionSize(column));
        // Sizes and the minimum section size belong to the header being replaced, so they are read
        // before setHeader. The minimum is put on the new header before the widths, or narrow
        // columns would be widened.
        const int narrowest = header()->minimumSectionSize();
        m_header = new CIhmCtrlHeader(this);
        m_header->setMinimumSectionSize(narrowest);
        setHeader(m_header);
        for (int column = 0; column < static_cast<int>(widths.size()); ++column)
            setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    }
    if (m_headerFont)
        m_header->setFont(*m_headerFont);
    m_header->SetOwnerDrawn(true);
    // Guarded so that repeated calls do not pile up delegates on the list.
    if (!m_ownerDrawn) {
        setItemDelegate(MakeRowDelegate());
        m_ownerDrawn = true;
    }
    // Row heights depend on the font just set, so the rows are laid out again.
    doItemsLayout();
}

// The point is turned from viewport to list coordinates before packing, so it counts the header
// above the rows.
void CIhmCtrlList::Tell(unsigned message, QMouseEvent& event)
{
    emit ParentMessage(message, MouseKeyFlags(event),
                       static_cast<std::uint32_t>(PackPoint(viewport()->mapTo(this, event.position().toPoint()))));
}

void CIhmCtrlList::mousePressEvent(QMouseEvent* event)
{
    // The tree acts first, so the current row is already up to date when the parent hears of the
    // press.
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        Tell(kMsgRightDown, *event);
}

void CIhmCtrlList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Tell(kMsgLeftDouble, *event);
}
