/*
 * Shows the result of a compilation: a verdict, a grid of figures read from the report m_pReport,
 * numbered warnings and notes. OnInitDialog leads the work: BuildWarnings makes the warning text,
 * FillMemoryGrid fills the grid and sets m_warning and m_nonConformity, and the notes, the column
 * widths and the final size follow. The second grid copies the first one's column widths, again at
 * each resize through eventFilter. The report is optional, and Field may be called only when there
 * is one.
 */
#include "dialogs/IhmDlgCompilation.h"

#include <algorithm>
#include <cstring>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlFlexGrid.h"
#include "dll/DllDC42.h"
#include "platform/ui/DataExchange.h"
#include "shell/TextFields.h"

namespace {
constexpr std::uint32_t kTextTitle = 36018;
constexpr std::uint32_t kTextSuccess = 36019;
constexpr std::uint32_t kTextGrid = 36020;
constexpr std::uint32_t kTextNonConforming = 36200;
constexpr std::uint32_t kTextDoNotShow = 36209;
constexpr std::uint32_t kTextTimeProgNote = 36234;
constexpr std::uint32_t kTextResetInitNote = 36235;
constexpr std::uint32_t kTextCycleNote = 36269;
constexpr std::uint32_t kTextDisplayNote = 36270;
constexpr std::uint32_t kTextHelp = 36271;
constexpr std::uint32_t kTextLadderCaption = 36367;
constexpr std::uint32_t kTextLadderGrid = 36369;
constexpr std::uint32_t kTextWatchdog = 36385;
constexpr std::uint32_t kTextFrontPanel = 36386;
constexpr std::uint32_t kTextWatchdogNote = 36387;
constexpr std::uint32_t kTextFrontPanelNote = 36388;
constexpr std::uint32_t kTextDecimal = 38102;
constexpr std::uint32_t kTextWarnings = 38142;
constexpr std::uint32_t kTextBlockUse = 38143;
constexpr std::int32_t kHelpId = 10002;

// The catalogue names of the blocks the warnings are about.
const QString kTimeProgName = QStringLiteral("TIME PROG");
const QString kDisplayName = QStringLiteral("DISPLAY");
const QString kResetInitName = QStringLiteral("RESET-INIT");

// Report fields.
constexpr int kStatusFields[] = {0, 3, 8, 13, 18};
constexpr int kDuration = 22;
constexpr int kAvailableDuration = 23;
constexpr int kBaseCycle = 24;
constexpr std::uint32_t kFrontPanelSlowCycle = 50;

// Colours, red in the low byte.
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGrey = 0xC0C0C0;
constexpr std::uint32_t kBlankCell = 1;
constexpr short kAlignCentre = 4;
constexpr short kAlignRight = 7;

QString Sprintf(std::uint32_t format, int number, const QString& name = {})
{
    return QString(LoadShellString(format)).replace(QStringLiteral("%d"), QString::number(number))
        .replace(QStringLiteral("%s"), name);
}

QString Milliseconds(std::uint32_t microseconds)
{
    // 12045 microseconds give 12, the separator from the resources and 045; the padding to three
    // digits keeps 45 from reading as 450.
    return QStringLiteral("%1%2%3")
        .arg(microseconds / 1000)
        .arg(LoadShellString(kTextDecimal))
        .arg(microseconds % 1000, 3, 10, QLatin1Char('0'));
}
}  // namespace

CIhmDlgCompilation::CIhmDlgCompilation(bool ladder, QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_bLadder(ladder ? 1 : 0)
{
    SetHelpId(kHelpId);
    SetHelpButton(kHelpButton);
    auto* layout = new QVBoxLayout(this);
    // No automatic spacing: the warnings' place must be exactly the second
    // grid's height, so that the dialog shrinks by it when there are none.
    layout->setSpacing(0);
    // Each control added this way is followed by a gap of 6. The second grid and the warnings are
    // added without it and share a single gap after them, so hiding one takes away exactly its
    // height.
    auto add = [&](int id, QWidget* control) {
        SetControl(id, control);
        layout->addWidget(control);
        layout->addSpacing(6);
    };
    auto* verdict = new QLabel(this);
    verdict->setWordWrap(true);
    add(kVerdict, verdict);
    auto* memory = new CIhmCtrlFlexGrid(this);
    memory->setMinimumHeight(200);
    add(kGridMemory, memory);
    add(kLadderCaption, new QLabel(this));
    auto* ladderGrid = new CIhmCtrlFlexGrid(this);
    ladderGrid->setFixedHeight(kLadderGridHeight);
    SetControl(kGridLadder, ladderGrid);
    layout->addWidget(ladderGrid);
    auto* warnings = new QPlainTextEdit(this);
    warnings->setReadOnly(true);
    warnings->setFixedHeight(kLadderGridHeight);
    warnings->hide();
    SetControl(kWarnings, warnings);
    layout->addWidget(warnings);
    layout->addSpacing(6);
    auto* resultNote = new QLabel(this);
    resultNote->setWordWrap(true);
    add(kResultNote, resultNote);
    auto* noteRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    auto* cycleNote = new QLabel(this);
    cycleNote->setWordWrap(true);
    SetControl(kIcon, icon);
    SetControl(kCycleNote, cycleNote);
    noteRow->addWidget(icon);
    noteRow->addWidget(cycleNote, 1);
    layout->addLayout(noteRow);
    layout->addSpacing(6);
    add(kDoNotShow, new QCheckBox(this));
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* help = new QPushButton(this);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(kHelpButton, help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    layout->addLayout(buttons);
}

std::uint32_t CIhmDlgCompilation::Field(int index) const
{
    // Reads the 32-bit value at position index, so Field(3) starts at byte 12. memcpy makes the
    // read independent of the report's alignment. There is no test for a null m_pReport here:
    // callers make it first.
    std::uint32_t value = 0;
    std::memcpy(&value, m_pReport + index * sizeof value, sizeof value);
    return value;
}

QString CIhmDlgCompilation::BuildWarnings(int& count) const
{
    // Each warning raises count as it is written, and that gives its number: with m_bDisplay and
    // m_nResetInit set, DISPLAY is 1, the watchdog 2 and RESET-INIT 3. OnInitDialog shows the text
    // only if count ends above zero.
    QString text;
    count = 0;
    auto blockUse = [&](const QString& name, const QString& note) {
        text += QStringLiteral("\n") + Sprintf(kTextBlockUse, ++count, name) + QStringLiteral("\n") + note
                + QStringLiteral("\n");
    };
    auto titled = [&](std::uint32_t title, std::uint32_t note) {
        text += QStringLiteral("\n%1. %2\n").arg(++count).arg(LoadShellString(title)) + LoadShellString(note)
                + QStringLiteral("\n");
    };
    if (m_bTimeProg)
        blockUse(kTimeProgName, LoadShellString(kTextTimeProgNote));
    if (m_bDisplay)
        blockUse(kDisplayName, LoadShellString(kTextDisplayNote));
    if (m_bTimeProg || m_bDisplay)
        titled(kTextWatchdog, kTextWatchdogNote);
    if (m_nResetInit)
        blockUse(kResetInitName, Sprintf(kTextResetInitNote, m_nResetInit));
    // The product is made in 64 bits to keep a large one from wrapping at 32. The limit itself
    // counts: a factor of 5 with a base cycle of 10 gives 50 and warns, 4 with 10 does not.
    if (m_pReport && std::uint64_t{m_nCycleFactor} * Field(kBaseCycle) >= kFrontPanelSlowCycle)
        titled(kTextFrontPanel, kTextFrontPanelNote);
    return text;
}

void CopyColumnWidths(const CIhmCtrlFlexGrid& from, CIhmCtrlFlexGrid& to)
{
    for (int c = 0; c < from.GetCols() && c < to.GetCols(); ++c)
        to.SetColWidth(c, from.GetColWidth(c));
}

void GreyLadderGrid(CIhmCtrlFlexGrid& ladder, const CIhmCtrlFlexGrid& memory)
{
    CopyColumnWidths(memory, ladder);
    // Fixed rows and columns, the headings, keep their colour. The colour goes to the current
    // cell, hence the row and column set each time.
    for (int r = ladder.GetFixedRows(); r < ladder.GetRows(); ++r)
        for (int c = ladder.GetFixedCols(); c < ladder.GetCols(); ++c) {
            ladder.SetRow(r);
            ladder.SetCol(c);
            ladder.SetCellBackColor(kGrey);
        }
}

bool CIhmDlgCompilation::OnInitDialog()
{
    int count = 0;
    const QString warnings = BuildWarnings(count);
    auto* edit = Item<QPlainTextEdit>(kWarnings);
    auto* ladderGrid = Item<CIhmCtrlFlexGrid>(kGridLadder);
    if (count > 0) {
        edit->setPlainText(QStringLiteral("%1 ").arg(count) + LoadShellString(kTextWarnings) + QStringLiteral(" :\n")
                           + warnings);
        edit->show();
    }

    setWindowTitle(LoadShellString(kTextTitle));
    QString verdict;
    if (m_nResult != 0)
        CDllDC42::GetErrorText(m_nResult, verdict);
    else
        verdict = LoadShellString(kTextSuccess);
    MakeUpperLatin1(verdict);
    k52::ui::SetControlText(*this, kVerdict, verdict);
    k52::ui::SetControlText(*this, kDoNotShow, LoadShellString(kTextDoNotShow));
    k52::ui::SetControlText(*this, kCycleNote, LoadShellString(kTextCycleNote));
    k52::ui::SetControlText(*this, kHelpButton, LoadShellString(kTextHelp));
    k52::ui::SetControlText(*this, kLadderCaption, LoadShellString(kTextLadderCaption));
    ladderGrid->SetFormatString(LoadShellString(kTextLadderGrid));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    Item<QLabel>(kIcon)->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize));

    // Must run before the result note is set up, as it raises m_warning and m_nonConformity, and
    // before the fit, which measures the texts it writes.
    FillMemoryGrid();
    auto* resultNote = GetDlgItem(kResultNote);
    // Either flag makes the note's place visible, but a text is written only for a nonconformity.
    resultNote->setVisible(m_warning || m_nonConformity);
    k52::ui::SetControlText(*this, kResultNote, m_nonConformity ? LoadShellString(kTextNonConforming) : QString());

    auto* memory = Item<CIhmCtrlFlexGrid>(kGridMemory);
    FitMemoryGridToTexts();
    if (m_bLadder) {
        CopyColumnWidths(*memory, *ladderGrid);
    } else {
        GreyLadderGrid(*ladderGrid, *memory);
        ladderGrid->hide();
        GetDlgItem(kLadderCaption)->hide();
    }
    // The grid has its final width only once laid out: the columns follow
    // the width its cells have.
    memory->viewport()->installEventFilter(this);
    const bool result = CIhmDlgHelp::OnInitDialog();
    // Comes last, because the controls hidden or shown above decide the height.
    adjustSize();
    return result;
}

// The row titles set the first column's width, the widest value or heading
// the others'; the grid is made wide enough to show them all.
void CIhmDlgCompilation::FitMemoryGridToTexts()
{
    auto* memory = Item<CIhmCtrlFlexGrid>(kGridMemory);
    // QTableView makes sizeHintForColumn protected while QAbstractItemView has it public, hence
    // the call through the base class.
    const QAbstractItemView& view = *memory;
    memory->setColumnWidth(0, view.sizeHintForColumn(0));
    int values = 0;
    // All value columns get room for the widest one: with three columns, a title width of 150 and
    // a widest value of 80, the minimum is 150 + 2 * 80 = 310, plus the scroll bar and the frame.
    for (int c = 1; c < memory->columnCount(); ++c)
        values = std::max(values, view.sizeHintForColumn(c));
    // isVisibleTo tells whether the bar would show once the grid does; isVisible would be false
    // here, as the dialog is not on screen yet.
    const int scrollBar = memory->verticalScrollBar()->isVisibleTo(memory)
        ? memory->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    memory->setMinimumWidth(memory->columnWidth(0) + values * (memory->columnCount() - 1) + scrollBar
                            + 2 * memory->frameWidth());
    // Tall enough for every row: the last ones (the program's estimated
    // duration) must not wait behind the grid's edge for a scroll.
    int rows = 0;
    for (int r = 0; r < memory->rowCount(); ++r)
        rows += memory->rowHeight(r);
    const int header = memory->horizontalHeader()->isVisibleTo(memory) ? memory->horizontalHeader()->sizeHint().height() : 0;
    const int horizontalBar = memory->horizontalScrollBar()->isVisibleTo(memory)
        ? memory->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    memory->setMinimumHeight(std::max(memory->minimumHeight(), header + rows + horizontalBar + 2 * memory->frameWidth()));
    memory->SpreadColumns();
}

bool CIhmDlgCompilation::eventFilter(QObject* watched, QEvent* event)
{
    auto* memory = Item<CIhmCtrlFlexGrid>(kGridMemory);
    // Only resizes of the viewport are acted on; the event goes on to the base class in each case.
    if (watched == memory->viewport() && event->type() == QEvent::Resize) {
        memory->SpreadColumns();
        CopyColumnWidths(*memory, *Item<CIhmCtrlFlexGrid>(kGridLadder));
    }
    return CIhmDlgHelp::eventFilter(watched, event);
}

void CIhmDlgCompilation::FillMemoryGrid()
{
    auto* grid = Item<CIhmCtrlFlexGrid>(kGridMemory);
    grid->SetCols(3);
    grid->SetRows(8);
    grid->SetFormatString(LoadShellString(kTextGrid));
    // Without a report the grid gets no figures and neither result flag is raised.
    if (!m_pReport)
        return;
    auto cell = [&](int row, int col, const QString& text) {
        // Text, colour and alignment calls act on the current cell, so the settings that follow a
        // cell() call apply to the cell it has just written.
        grid->SetRow(row);
        grid->SetCol(col);
        grid->SetText(text);
    };
    auto number = [](std::uint32_t value) { return QString::number(value); };
    auto parts = [](std::uint32_t first, std::uint32_t second) {
        // parts(100, 20) gives "120 (100 + 20)". The sum is made in 64 bits, as two 32-bit values
        // may add up to more than 32 bits hold.
        return QStringLiteral("%1 (%2 + %3)").arg(std::uint64_t{first} + second).arg(first).arg(second);
    };
    cell(1, 1, number(Field(1)));
    cell(1, 2, number(Field(2)));
    for (int row = 2; row <= 4; ++row) {
        // A status field is followed by its row's figures: row 2 has its status in field 3, its
        // first column shows fields 4 and 6, its second 5 and 7. Rows 1 and 5 have just one figure
        // per column, fields 1 and 2, then 19 and 20.
        const int at = kStatusFields[row - 1];
        cell(row, 1, parts(Field(at + 1), Field(at + 3)));
        cell(row, 2, parts(Field(at + 2), Field(at + 4)));
    }
    cell(5, 1, number(Field(19)));
    cell(5, 2, number(Field(20)));
    for (int row = 1; row <= 5; ++row) {
        // Status 2 is a warning in blue, 3 and 4 a nonconformity in red; other values leave colour
        // and flags alone. One such row is enough, since the flags are raised and not cleared
        // here.
        const std::uint32_t status = Field(kStatusFields[row - 1]);
        grid->SetRow(row);
        grid->SetCol(1);
        if (status == 2) {
            grid->SetCellForeColor(kBlue);
            m_warning = true;
        } else if (status == 3 || status == 4) {
            grid->SetCellForeColor(kRed);
            m_nonConformity = true;
        }
    }
    cell(6, 1, Milliseconds(Field(kDuration)));
    grid->SetCellForeColor(kBlue);
    cell(6, 2, Milliseconds(Field(kAvailableDuration)));
    grid->SetCellAlignment(kAlignRight);
    cell(7, 1, QString());
    grid->SetCellAlignment(kAlignCentre);
    grid->SetCellBackColor(kBlankCell);
    cell(7, 2, number(static_cast<std::uint32_t>(m_nCycleFactor * Field(kBaseCycle))));
    // The results are read, not chosen: the current cell goes back to the
    // headings, where no cell shows selected.
    grid->SetRow(0);
    grid->SetCol(0);
}

void CIhmDlgCompilation::DoDataExchange(k52::ui::DataExchange& exchange)
{
    // One call serves both ways: exchange decides whether the box is set from m_bDoNotShow or read
    // into it.
    k52::ui::DDX_Check(exchange, kDoNotShow, m_bDoNotShow);
}
