/*
 * Edits a truth table of four inputs, held as a 16-bit number with one output bit per input
 * combination, together with a polarity choice. LoadParams unpacks the block, FillGrid spreads the
 * bits over the grid's rows, and OnOK gathers the output column into truthTable again. StoreParams
 * writes only the members, so grid edits reach the block only if OnOK has run first. Editing stays
 * locked until a short timer started with the dialog has fired.
 */
#include "param/IhmParamBooleen.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGroupBox>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlEditGrid.h"
#include "fct/FctBase.h"

CIhmParamBooleen::CIhmParamBooleen() : CIhmParamFormPage(155)
{
    m_guard.setInterval(kGuardMs);
    connect(&m_guard, &QTimer::timeout, this, &CIhmParamBooleen::OnGuardTick);
}

// Has to run before OnInitDialog, because FillGrid takes both the bits and the connected inputs
// from here.
void CIhmParamBooleen::LoadParams(ParamBlock params)
{
    truthTable = GetParamValue("P1", params) & 0xFFFF;
    LoadParamFields({{"P2", ParamPlace::Param, ParamEncoding::Choice01, &polarity}}, params);
    for (int i = 0; i < 4; ++i)
        m_inputs[i] = params.InputConnected[i];
}

void CIhmParamBooleen::StoreParams(ParamBlock& params)
{
    SetParamValue("P1", truthTable & 0xFFFF, params);
    // When polarity is neither 0 nor 1, P2 keeps the value it had in the block.
    if (polarity == 0 || polarity == 1)
        SetParamValue("P2", polarity, params);
}

// A combination can be edited only if each input it sets to 1 is connected: combination 5, binary
// 0101, needs inputs 0 and 2. Combination 0 sets none, so it needs at least one connected input
// instead.
bool CIhmParamBooleen::IsEditable(int combination) const
{
    bool anyConnected = false;
    for (int input = 0; input < 4; ++input) {
        anyConnected = anyConnected || m_inputs[input] == 1;
        if (GetBit(combination, input) && m_inputs[input] != 1)
            return false;
    }
    return combination != 0 || anyConnected;
}

void CIhmParamBooleen::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    auto* group = new QGroupBox(LoadShellString(34016), this);
    auto* column = new QVBoxLayout(group);
    Register(34016, group);
    AddRadios({{kOffWhenTrue, kOffWhenTrue}, {kOnWhenTrue, kOnWhenTrue}}, column);
    m_grid = new CIhmCtrlEditGrid(this);
    Register(kGrid, m_grid);
    FillGrid();
    UpdateData(false);
    m_guard.start();
}

void CIhmParamBooleen::FillGrid()
{
    // One row is added for the headings and one column for the output. The input columns are
    // fixed, as they only spell out the combination.
    m_grid->SetRows(kCombinations + 1);
    m_grid->SetCols(kOutputColumn + 1);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(kOutputColumn);
    // Inputs 1 to 4 and the output are the block's pins 0 to 3 and 0.
    // A pin the catalogue leaves unnamed is headed by its place (I1 to I4,
    // Q), so that each column still says which pin it is.
    QString format;
    QString label;
    for (int input = 0; input < kOutputColumn; ++input) {
        label.clear();
        if (CFctBase* block = GetFonction())
            block->GetInputLabel(input, label);
        if (label.trimmed().isEmpty())
            label = QStringLiteral("I%1").arg(input + 1);
        format += QStringLiteral("^") + label + QStringLiteral("|");
    }
    label.clear();
    if (CFctBase* block = GetFonction())
        block->GetOutputLabel(0, label);
    if (label.trimmed().isEmpty())
        label = QStringLiteral("Q");
    m_grid->SetFormatString(format + QStringLiteral("^") + label);
    for (int row = 1; row <= kCombinations; ++row) {
        const int combination = row - 1;
        const bool editable = IsEditable(combination);
        m_grid->SetRow(row);
        for (int col = 0; col <= kOutputColumn; ++col) {
            m_grid->SetCol(col);
            // Row 0 holds the headings, so row 6 stands for combination 5: its inputs read 1, 0,
            // 1, 0 and its output is bit 5 of truthTable.
            const int bit = col < kOutputColumn ? GetBit(combination, col) : GetBit(truthTable, combination);
            m_grid->SetText(QString::number(bit));
            std::uint32_t colour = kFixedColour;
            if (editable)
                colour = col < kOutputColumn ? kEditableInputColour : CIhmCtrlEditGrid::EditableColour();
            m_grid->SetCellBackColor(colour);
        }
    }
    m_grid->SetRow(0);
    m_grid->SetCol(0);
    SizeGrid();
}

void CIhmParamBooleen::SizeGrid()
{
    // The grid takes its place on the page and shows its five columns side
    // by side, all as wide, each at least as wide as the first one's heading
    // and digits.
    const QFontMetrics metrics(font());
    // The pixels a column cannot use: the vertical scroll bar and the frame on both sides.
    const int chrome = m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth();
    m_grid->resizeColumnToContents(0);
    const int columns = kOutputColumn + 1;
    // The last candidate shares out the intended grid width, given in dialog units of a quarter of
    // an average character. 200 pixels less 20 for bar and frame leave 36 for each of five
    // columns.
    const int width = std::max({m_grid->columnWidth(0), m_grid->fontMetrics().horizontalAdvance(QStringLiteral("0000")),
                                (kGridWidthUnits * metrics.averageCharWidth() / 4 - chrome) / columns});
    for (int col = 0; col < columns; ++col)
        m_grid->setColumnWidth(col, width);
    m_grid->setMinimumSize(columns * width + chrome, kGridHeightUnits * metrics.height() / 8);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CIhmParamBooleen::OnGuardTick()
{
    // The timer would repeat otherwise; one tick is enough to open the grid for editing.
    m_guard.stop();
    if (m_grid)
        m_grid->SetEditingAllowed(true);
}

void CIhmParamBooleen::Exchange(k52::ui::DataExchange& exchange)
{
    k52::ui::DDX_Radio(exchange, {kOffWhenTrue, kOnWhenTrue}, polarity);
}

void CIhmParamBooleen::OnOK()
{
    // If the exchange fails, the grid is missing or the page was cancelled, truthTable keeps its
    // earlier value.
    if (!UpdateData(true) || !m_grid || IsCancelled())
        return;
    int table = 0;
    // Reverses FillGrid: row r supplies bit r - 1. Ones in rows 2 and 4 alone give 2 + 8 = 10. The
    // mask keeps a cell from spilling into its neighbours' bits.
    for (int row = 1; row <= kCombinations; ++row)
        table += (m_grid->GetTextMatrix(row, kOutputColumn).toInt() & 1) << (row - 1);
    truthTable = table;
}
