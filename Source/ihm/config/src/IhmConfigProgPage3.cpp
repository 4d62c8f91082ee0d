/*
 * Edits a list of four-text history entries in a grid, working on a private copy held in
 * m_history. LoadList fills that copy, OnInitPage shows it and StoreList hands the texts back in
 * index order. Hidden column 0 carries the index that ties a grid row to its entry, and a blank
 * row numbered one above the highest index waits at the bottom for a new entry. OnEndEdit, Insert
 * and Delete change the copy and the grid together, so the two numberings have to stay in step.
 * Column widths follow the grid's usable width, and row heights follow the column widths.
 */
#include "config/IhmConfigProgPage3.h"

#include <algorithm>
#include <cmath>

#include <QEvent>

#include <QFontMetrics>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlGrid.h"

namespace {

constexpr int kColumns = 5;
// One title per visible column, in column order; the "#" that CreateControls puts in front makes
// up the kColumns labels.
constexpr std::uint32_t kHeaders[] = {34257, 36004, 36005, 36006};
const QString kSample = QStringLiteral("Tj0l");
const QString kSampleDate = QStringLiteral("00/00/0000");
constexpr int kCellMargin = 2;

// A text's button label: its first line.
QString FirstLine(std::uint32_t text)
{
    return LoadShellString(text).section(QLatin1Char('\n'), 0, 0);
}

// The entries in index order, in one pass: a history may hold 65535 of them,
// too many to look each index up in turn.
std::vector<const CBaseHisto*> InIndexOrder(const CBaseGestHisto& history)
{
    // The pointers are borrowed from the history, so the result must not outlive a change to it.
    // The cast below relies on the history holding CBaseHisto objects.
    std::vector<const CBaseHisto*> entries;
    entries.reserve(history.Elements().size());
    for (const CBaseObjet* element : history.Elements())
        entries.push_back(static_cast<const CBaseHisto*>(element));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CBaseHisto* a, const CBaseHisto* b) { return a->GetIndex() < b->GetIndex(); });
    return entries;
}

}  // namespace

CIhmConfigProgPage3::CIhmConfigProgPage3(QWidget* parent) : CIhmPropertyPage(kTemplate, kCaption, parent) {}

CIhmConfigProgPage3::~CIhmConfigProgPage3() { m_history.DeleteAll(); }

// Replaces the whole copy and marks it unmodified. Indexes end at kMaxIndex, so whatever a longer
// list holds beyond that count is dropped.
void CIhmConfigProgPage3::LoadList(const std::vector<CBaseHisto::Texts>& history)
{
    m_history.DeleteAll();
    for (const CBaseHisto::Texts& texts : history) {
        if (m_history.GetCount() == CBaseGestHisto::kMaxIndex)
            break;
        m_history.AppendInOrder(new CBaseHisto(0, texts));
    }
    m_modified = 0;
}

// Reads the copy and not the grid: the blank bottom row has no entry in m_history and so is not
// returned.
std::vector<CBaseHisto::Texts> CIhmConfigProgPage3::StoreList() const
{
    std::vector<CBaseHisto::Texts> history;
    for (const CBaseHisto* entry : InIndexOrder(m_history))
        history.push_back(entry->GetTexts());
    return history;
}

// Splits a usable width into shares, the comment column taking what the others leave. For w = 800
// the date gets 100 - 2 = 98, the author 158, the version 78 and the comment 800 - 98 - 158 - 78 -
// 6 = 460. Column 0 is hidden and gets 0.
std::array<int, 5> CIhmConfigProgPage3::ColumnWidths(int w)
{
    const int date = static_cast<int>(0.125 * w) - 2;
    const int author = static_cast<int>(0.2 * w) - 2;
    const int version = static_cast<int>(0.1 * w) - 2;
    return {0, date, author, version, w - date - author - version - 6};
}

void CIhmConfigProgPage3::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    m_grid = new CIhmCtrlGrid(this);
    SetControl(kGrid, m_grid);
    layout->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    for (auto [id, text] : {std::pair{kInsert, 32917u}, std::pair{kDelete, 32981u}}) {
        auto* button = new QPushButton(FirstLine(text), this);
        // Otherwise Qt could make one of these the dialog's default button, and Enter would insert
        // or delete a row.
        button->setAutoDefault(false);
        button->setDefault(false);
        SetControl(id, button);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_grid, &CIhmCtrlGrid::endEdit, this, &CIhmConfigProgPage3::OnEndEdit);

    // The columns must exist before the labels are set, since Qt applies labels to existing
    // columns.
    m_grid->setColumnCount(kColumns);
    QStringList headers{QStringLiteral("#")};
    for (std::uint32_t text : kHeaders)
        headers << LoadShellString(text);
    m_grid->setHorizontalHeaderLabels(headers);
    // The index is the row's key to its entry: hidden, so that neither Tab
    // nor a click can reach it and retype it.
    m_grid->setColumnHidden(0, true);
    m_grid->horizontalHeader()->setFixedHeight(QFontMetrics(m_grid->font()).height() + 2 * kCellMargin);
    // Set before the sheet measures its pages, so that it opens wide enough
    // for this one: each column holds its title, and the date column a date.
    std::array<int, 5> leastWidths{};
    for (int column = 1; column < kColumns; ++column)
        leastWidths[static_cast<std::size_t>(column)] = m_grid->horizontalHeader()->sectionSizeHint(column);
    leastWidths[1] = std::max(leastWidths[1], m_grid->CellWidthFor(kSampleDate));
    // The computed width is the usable part, so what the grid takes for itself is added back.
    m_grid->setMinimumWidth(NarrowestUsableWidth(leastWidths) + (m_grid->width() - m_grid->UsableWidth()));
}

void CIhmConfigProgPage3::OnInitPage()
{
    const std::vector<const CBaseHisto*> entries = InIndexOrder(m_history);
    m_grid->setRowCount(static_cast<int>(entries.size()));
    for (std::size_t row = 0; row < entries.size(); ++row)
        FillRow(static_cast<int>(row), *entries[row]);
    // Comes after the entries because NewEntryRow looks for the blank row in the last position.
    AddNewEntryRow();
    // The widths follow the grid's: it has its final size only once shown.
    m_grid->installEventFilter(this);
    SpreadColumns();
}

bool CIhmConfigProgPage3::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is observed and not consumed: the event still goes on to the base class and the
    // grid.
    if (watched == m_grid && event->type() == QEvent::Resize)
        SpreadColumns();
    return CIhmPropertyPage::eventFilter(watched, event);
}

void CIhmConfigProgPage3::SpreadColumns()
{
    const std::array<int, 5> widths = ColumnWidths(m_grid->UsableWidth());
    for (int column = 1; column < kColumns; ++column)
        m_grid->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    // Heights come after the widths, because FitRow divides each text's width by its column's
    // current width.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        FitRow(r);
}

// Inverts ColumnWidths: finds a usable width at which every visible column is at least as wide as
// asked. With 70, 60 and 50 for date, author and version, the candidates are 72 / 0.125 = 576, 62
// / 0.2 = 310 and 52 / 0.1 = 520, so the search starts at 576.
int CIhmConfigProgPage3::NarrowestUsableWidth(const std::array<int, 5>& headerWidths)
{
    // The columns are shares of the width: the narrowest share that holds
    // its header sets the least width, then the rest must hold its own.
    constexpr double kShares[] = {0, 0.125, 0.2, 0.1};
    int width = 0;
    for (std::size_t column = 1; column < 4; ++column)
        width = std::max(width, static_cast<int>(std::ceil((headerWidths[column] + 2) / kShares[column])));
    const auto fits = [&](int w) {
        const std::array<int, 5> widths = ColumnWidths(w);
        for (std::size_t column = 1; column < widths.size(); ++column)
            if (widths[column] < headerWidths[column])
                return false;
        return true;
    };
    // The start value ignores the comment column and the truncation in ColumnWidths, so the width
    // grows pixel by pixel until all four fit. It ends because the columns, the comment's
    // remainder included, grow with w.
    while (!fits(width))
        ++width;
    return width;
}

// Grid columns count from 1 and texts from 0, hence the column - 1. The last argument to SetCell
// differs for the index and comment columns; AddNewEntryRow must pass the same values.
void CIhmConfigProgPage3::FillRow(int row, const CBaseHisto& entry)
{
    m_grid->SetCell(row, 0, QString::number(entry.GetIndex()), false);
    for (int column = 1; column < kColumns; ++column)
        m_grid->SetCell(row, column, entry.GetTexts()[static_cast<std::size_t>(column - 1)], column != 4);
}

// Recognises the blank row by its number: with entries 1 to 3 it shows 4, which is above the
// highest index in the copy. Returns -1 when there is no such row, as in a full history.
int CIhmConfigProgPage3::NewEntryRow() const
{
    const int last = m_grid->rowCount() - 1;
    return last >= 0 && RowIndex(last) > m_history.GetMaxIndex() ? last : -1;
}

// Adds nothing once the highest index is kMaxIndex, since no number is left for another entry. The
// row exists in the grid alone until OnEndEdit finds text in it.
void CIhmConfigProgPage3::AddNewEntryRow()
{
    const std::uint16_t highest = m_history.GetMaxIndex();
    if (highest == CBaseGestHisto::kMaxIndex)
        return;
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    m_grid->SetCell(row, 0, QString::number(highest + 1), false);
    for (int column = 1; column < kColumns; ++column)
        m_grid->SetCell(row, column, QString(), column != 4);
    FitRow(row);
}

// Gives 0 for text that is not a number or lies above kMaxIndex; Insert treats 0 as no index.
std::uint16_t CIhmConfigProgPage3::RowIndex(int row) const
{
    bool ok = false;
    const uint value = m_grid->CellText(row, 0).toUInt(&ok);
    return ok && value <= CBaseGestHisto::kMaxIndex ? static_cast<std::uint16_t>(value) : 0;
}

// The author and comment texts set the row's height: widened by a fifth and
// a tenth, each needs one line more per column width it overflows.
void CIhmConfigProgPage3::FitRow(int row)
{
    const QFontMetrics metrics(m_grid->font());
    const int line = metrics.boundingRect(kSample).height();
    const auto need = [&](int column, int widenBy) {
        const QString text = m_grid->CellText(row, column);
        const QRect extent = metrics.boundingRect(text);
        const int width = extent.width() + extent.width() / widenBy;
        // At least 1, as the width is a divisor below.
        const int columnWidth = std::max(1, m_grid->columnWidth(column));
        int height = std::max(line, extent.height());
        // A text 200 wide counts as 240 in the author column; at a column width of 100 that is 240
        // / 100 = 2 further lines. With a height of 16 these add 2 * (16 - 4) = 24.
        if (width > columnWidth)
            height += (extent.height() - 2 * kCellMargin) * (width / columnWidth);
        return height;
    };
    m_grid->setRowHeight(row, std::max(need(2, 5), need(4, 10)) + 2 * kCellMargin);
}

// Takes a finished cell edit into the copy. In an ordinary row it changes one text of the existing
// entry; in the blank row the first non-empty text creates the entry.
void CIhmConfigProgPage3::OnEndEdit(int row, int column)
{
    if (row < 0 || row >= m_grid->rowCount() || column <= 0 || column >= kColumns)
        return;
    const std::uint16_t index = RowIndex(row);
    if (row != NewEntryRow()) {
        CBaseHisto* entry = index <= m_history.GetMaxIndex() ? m_history.FindByIndex(index) : nullptr;
        if (!entry)
            return;
        entry->SetText(column - 1, m_grid->CellText(row, column));
        // Only the author and comment texts count in FitRow, so the other columns leave the height
        // alone.
        if (column == 2 || column == 4)
            FitRow(row);
        m_modified = 1;
        return;
    }
    // Leaving a blank cell empty must not create an entry.
    if (m_grid->CellText(row, column).isEmpty())
        return;
    // The entry takes the whole row, not just the edited cell.
    CBaseHisto::Texts texts;
    for (int c = 1; c < kColumns; ++c)
        texts[static_cast<std::size_t>(c - 1)] = m_grid->CellText(row, c);
    auto* entry = new CBaseHisto(index, texts);
    // A refused entry still belongs to this method, so it is freed here and the row stays as it
    // was.
    if (!m_history.Add(entry)) {
        delete entry;
        return;
    }
    FitRow(row);
    m_modified = 1;
    // The filled row now has an entry behind it, so a fresh blank row goes below; the focus is
    // then put back on the edited cell.
    AddNewEntryRow();
    m_grid->SetFocusCell(row, column);
}

bool CIhmConfigProgPage3::OnCommand(int id)
{
    if (id == kInsert)
        Insert();
    else if (id == kDelete)
        Delete();
    else
        return CIhmPropertyPage::OnCommand(id);
    return true;
}

// Puts an empty entry at the current row and moves that row and those after it down. The blank row
// is excluded, as it is already the place for an entry at the end.
void CIhmConfigProgPage3::Insert()
{
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    const int newRow = NewEntryRow() < 0 ? m_grid->rowCount() : NewEntryRow();
    if (row < 0 || row >= newRow || column < 0 || column >= kColumns)
        return;
    const std::uint16_t index = RowIndex(row);
    // A full history takes no entry: the grid and the copy must agree.
    if (index == 0 || index > m_history.GetMaxIndex() || m_history.GetMaxIndex() == CBaseGestHisto::kMaxIndex)
        return;
    // The grid may refuse the row, so it is asked before the copy changes.
    if (!m_grid->InsertRowAt(row))
        return;
    auto* entry = new CBaseHisto(index);
    m_history.Add(entry);
    FillRow(row, *entry);
    // The new row keeps the index, and the others from that index on go up by one, blank row
    // included. Inserting at 2 among 1, 2, 3 and blank 4 gives 1, 2, 3, 4 and blank 5.
    for (int other = 0; other < m_grid->rowCount(); ++other) {
        const std::uint16_t value = RowIndex(other);
        if (other != row && value >= index)
            m_grid->SetCell(other, 0, QString::number(value + 1), false);
    }
    FitRow(row);
    m_modified = 1;
    FocusCell(row, column);
}

// Removes the current row and its entry, then closes the gap in the numbering. The blank row
// cannot be deleted.
void CIhmConfigProgPage3::Delete()
{
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    const int newRow = NewEntryRow() < 0 ? m_grid->rowCount() : NewEntryRow();
    if (row < 0 || row >= newRow || column < 0 || column >= kColumns)
        return;
    const std::uint16_t index = RowIndex(row);
    CBaseHisto* entry = m_history.FindByIndex(index);
    if (!entry || !m_grid->DeleteRowAt(row))
        return;
    // Read before the removal lowers the maximum. A full history has no blank row, so freeing an
    // index means adding one afterwards.
    const bool wasFull = m_history.GetMaxIndex() == CBaseGestHisto::kMaxIndex;
    m_history.Remove(entry);
    // Deleting 2 among 1, 2, 3 and blank 4 leaves 1, 2 and blank 3.
    for (int other = 0; other < m_grid->rowCount(); ++other) {
        const std::uint16_t value = RowIndex(other);
        if (value > index)
            m_grid->SetCell(other, 0, QString::number(value - 1), false);
    }
    if (wasFull)
        AddNewEntryRow();
    m_modified = 1;
    // The row that moved up takes the focus, limited to the last row of the grid.
    FocusCell(std::min(row, m_grid->rowCount() - 1), column);
}

void CIhmConfigProgPage3::FocusCell(int row, int column)
{
    // The keys go back to the grid from the button just pressed: what is
    // typed next lands in the cell.
    m_grid->SetFocusCell(row, column);
    m_grid->setFocus(Qt::OtherFocusReason);
}
