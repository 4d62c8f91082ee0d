/*
 * Edits a cam program: the number of steps in use and, for each step, a 16-bit word with one bit
 * per output. The grid keeps no cell states of its own; it paints straight from the page's steps
 * array and passes clicks to the page's ToggleCell. A new count travels from the edit field
 * through Exchange to SetStepsInUse, which repaints the rows. LoadParams and StoreParams move the
 * members from and to the block.
 */
#include "param/IhmParamCamBloc.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlEditGrid.h"
#include "dialogs/DialogHelpers.h"

namespace {

// Layout shared by LoadParams and StoreParams: the count is in entry 1 and step i in entry 2 + i,
// so step 3 is in entry 5.
constexpr int kCountEntry = 1;
constexpr int kFirstStepEntry = 2;
constexpr std::uint32_t kTextPosition = 34254;
constexpr std::uint32_t kTextOutput = 34255;  // "S%d"

// The packed colour has red in its low byte, so 0x0000FF is pure red. Reading it as Qt's own
// packed form would swap red and blue.
QColor FromRgb(std::uint32_t colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Painting and clicking both use this limit, so they agree on which rows are live. A count of 0
// still gives one step, and a large one stops at kSteps.
int StepsDrawn(int steps)
{
    return std::clamp(steps, 1, CIhmParamCamBloc::kSteps);
}

}  // namespace

// The grid keeps a reference to the page and reads its steps while painting, so the page must
// outlive it.
CIhmParamGridCtrl::CIhmParamGridCtrl(CIhmParamCamBloc& owner, QWidget* parent)
    : QAbstractScrollArea(parent), m_owner(owner)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are placed from the scroll value at paint time, so each scroll movement needs a
    // repaint.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    m_positionWidth = fontMetrics().horizontalAdvance(Heading(0)) + kTextMargin;
    const int outputColumn = fontMetrics().horizontalAdvance(Heading(kColumns - 1)) + kTextMargin;
    setMinimumWidth(m_positionWidth + (kColumns - 1) * outputColumn + verticalScrollBar()->sizeHint().width() +
                    2 * frameWidth());
}

QString CIhmParamGridCtrl::Heading(int column)
{
    return column == 0 ? LoadShellString(kTextPosition)
                       : LoadShellString(kTextOutput).replace(QStringLiteral("%d"), QString::number(column));
}

// An equal share of the width, but never narrower than the position heading.
int CIhmParamGridCtrl::FirstColumnWidth() const
{
    return std::max(viewport()->width() / kColumns, m_positionWidth);
}

// Multiplying before dividing spreads the leftover pixels. With 300 pixels for 16 output columns,
// the second and third start 18 and 37 pixels after the first, and the last one ends exactly at
// the viewport's edge.
int CIhmParamGridCtrl::ColumnLeft(int column) const
{
    if (column <= 0)
        return 0;
    const int first = FirstColumnWidth();
    return first + (column - 1) * std::max(0, viewport()->width() - first) / (kColumns - 1);
}

// Each column owns its left edge but not its right one, so a boundary pixel belongs to one column
// only. Outside them all the result is -1.
int CIhmParamGridCtrl::ColumnAt(int x) const
{
    for (int column = 0; column < kColumns; ++column)
        if (x >= ColumnLeft(column) && x < ColumnLeft(column + 1))
            return column;
    return -1;
}

void CIhmParamGridCtrl::SetStepsInUse(int steps)
{
    m_stepsInUse = steps;
    viewport()->update();
}

int CIhmParamGridCtrl::RowHeight() const
{
    return fontMetrics().height() + 4;
}

// The scroll bar counts whole rows, not pixels. The heading is item 0 and scrolls away with the
// rest.
int CIhmParamGridCtrl::TopIndex() const
{
    return verticalScrollBar()->value();
}

QPoint CIhmParamGridCtrl::CellCentre(int row, int column) const
{
    return {ColumnLeft(column) + ColumnWidth(column) / 2, (row - TopIndex()) * RowHeight() + RowHeight() / 2};
}

void CIhmParamGridCtrl::UpdateScrollRange()
{
    // At least one row counts as visible, even in a viewport lower than a row. With 10 rows
    // visible out of 51 items, the top row can go up to 41.
    const int visible = std::max(1, viewport()->height() / RowHeight());
    verticalScrollBar()->setRange(0, std::max(0, kItems - visible));
    verticalScrollBar()->setPageStep(visible);
}

void CIhmParamGridCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void CIhmParamGridCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int height = RowHeight();
    const int used = StepsDrawn(m_stepsInUse);
    const QColor window = FromRgb(CIhmCtrlEditGrid::EditableColour());
    painter.setPen(FromRgb(kHeaderColour));
    for (int item = TopIndex(); item < kItems; ++item) {
        const int top = (item - TopIndex()) * height;
        if (top > viewport()->height())
            break;
        QColor background = item == 0 ? FromRgb(kHeaderColour) : window;
        if (item > used)
            background = FromRgb(kUnusedColour);
        // Item 0 is the heading, so item 3 shows step 2; its column 0 gives the step's number and
        // its column 2 gives bit 1 of steps[2].
        for (int column = 0; column < kColumns; ++column) {
            const QRect cell(ColumnLeft(column), top, ColumnWidth(column), height);
            QString text;
            if (item == 0)
                text = Heading(column);
            else
                text = column == 0 ? QString::number(item - 1)
                                   : QString::number((m_owner.steps[item - 1] >> (column - 1)) & 1);
            painter.fillRect(cell, background);
            painter.setPen(Qt::black);
            painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, text);
            painter.setPen(FromRgb(kHeaderColour));
            // A one-pixel outline reaches one pixel past the rectangle's width and height, hence
            // the smaller rectangle.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
}

void CIhmParamGridCtrl::mousePressEvent(QMouseEvent* event)
{
    if (m_clicksAllowed) {
        const QPoint at = event->position().toPoint();
        const int row = at.y() / RowHeight() + TopIndex();
        const int column = ColumnAt(at.x());
        // Leaves out the heading row, the position column and the greyed rows, which also keeps
        // the index inside steps. A click on row 3, column 2 toggles output bit 1 of step 2.
        if (row > 0 && column > 0 && row <= StepsDrawn(m_stepsInUse)) {
            m_owner.ToggleCell(row - 1, column - 1);
            viewport()->update();
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

CIhmParamCamBloc::CIhmParamCamBloc() : CIhmParamFormPage(106)
{
    m_guard.setInterval(kGuardMs);
    connect(&m_guard, &QTimer::timeout, this, &CIhmParamCamBloc::OnGuardTick);
}

void CIhmParamCamBloc::LoadParams(ParamBlock params)
{
    // Only the low 16 bits count, here and in StoreParams.
    count = params.Entries[kCountEntry].Val & 0xFFFF;
    for (int i = 0; i < kSteps; ++i)
        steps[i] = params.Entries[kFirstStepEntry + i].Val & 0xFFFF;
    retention = IsPowerCutRetentionParamOn(params);
    LoadLockedFlag(params);
}

void CIhmParamCamBloc::StoreParams(ParamBlock& params)
{
    params.Entries[kCountEntry].Val = count & 0xFFFF;
    for (int i = 0; i < kSteps; ++i)
        params.Entries[kFirstStepEntry + i].Val = steps[i] & 0xFFFF;
    SetPowerCutRetentionParam(params, retention);
    StoreLockedFlag(params);
}

void CIhmParamCamBloc::OnOK()
{
    // Brings the count into 1 to kSteps before it can be stored. The controls are not read here,
    // so the members must already be up to date.
    count = std::clamp(count, 1, kSteps);
}

void CIhmParamCamBloc::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    QHBoxLayout* row = AddRow();
    AddLabel(8455, LoadShellString(34253), row);
    AddSpinEdit(kCountEdit, kCountSpin, 0, 1, kSteps, row);
    m_grid = new CIhmParamGridCtrl(*this, this);
    m_grid->setMinimumHeight(m_grid->RowHeight() * 10);
    Register(kGrid, m_grid);
    AddCheck(kRetention, kTextRetention);
    AddLockedCheck();
    m_grid->SetStepsInUse(count);
    UpdateData(false);
    // textEdited reports typing but not text set by the program, so filling the field does not
    // call OnCountChanged.
    connect(Item<QLineEdit>(kCountEdit), &QLineEdit::textEdited, this, [this] { OnCountChanged(); });
    m_guard.start();
}

void CIhmParamCamBloc::OnGuardTick()
{
    // One tick is enough; until it comes, presses on the grid toggle nothing.
    m_guard.stop();
    if (m_grid)
        m_grid->SetClicksAllowed(true);
}

void CIhmParamCamBloc::OnCountChanged()
{
    // While the typed count is refused, the grid goes on showing the number of steps it was last
    // given.
    if (m_grid && UpdateData(true))
        m_grid->SetStepsInUse(count);
}

void CIhmParamCamBloc::Exchange(k52::ui::DataExchange& exchange)
{
    DDX_IntFormat(exchange, kCountEdit, count);
    // Checks the count just transferred by the line above, so the order matters.
    k52::ui::DDV_MinMaxInt(exchange, count, 1, kSteps);
    k52::ui::DDX_Check(exchange, kRetention, retention);
    k52::ui::DDX_Check(exchange, kIdLockedCheck, m_modificationAllowed);
}

void CIhmParamCamBloc::OnClicked(int id)
{
    // The check boxes are read at each click because OnOK does not run the exchange.
    if (id == kRetention || id == kIdLockedCheck)
        UpdateData(true);
}
