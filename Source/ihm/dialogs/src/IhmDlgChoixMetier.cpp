/*
 * Lets the user choose among function libraries in a table with one row per library, showing its
 * name, number and version and, if asked for, a tick and a binaries column. OnInitDialog merges
 * the libraries of m_items with the controller's own table, and AddRow stores in each row the
 * library pointer and the tick that the other methods read back. Tick changes pass through
 * SetRowTicked, which keeps m_ticked in step with the rows. The sort order lives in RunSortState,
 * outside the dialog, so it carries over from one opening to the next.
 */
#include "dialogs/IhmDlgChoixMetier.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevVexa.h"
#include "dialogs/ChoixMetierTable.h"
#include "dialogs/SmallDialogs.h"
#include "dll/DllMetier.h"
#include "doc/DocHosts.h"
#include "doc/DocTargetHosts.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr std::uint32_t kTextOk = 36060;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextAdd = 36189;            // "&Ajouter"
constexpr std::uint32_t kTextRemove = 36190;         // "&Supprimer"
constexpr std::uint32_t kTextCompatibility = 36191;  // "&Compatibilité Cible"
constexpr std::uint32_t kTextBinariesFor = 36192;    // "Binaires pour les contrôleurs suivants"
constexpr std::uint32_t kTextUnknown = 36224;        // "Inconnu (fonction non disponible dans vexa soft)"
constexpr std::uint32_t kTextYes = 38061;
constexpr std::uint32_t kTextNo = 38049;
constexpr int kImageSize = 13;
// Where a row keeps its library and its tick.
constexpr int kMetierRole = Qt::UserRole;
// The tick itself is this bool; the icon of the cell only mirrors it, since a picture cannot be
// read back as a state.
constexpr int kTickRole = Qt::UserRole + 1;

struct ColumnLook {
    int width;
    Qt::Alignment alignment;
    std::uint32_t title;  // 0: none
};
// Indexed by the kChoixMetier column numbers, not by table position: without the check column,
// table column 0 takes entry 1. The order of the entries therefore has to follow those constants.
constexpr ColumnLook kColumns[] = {
    {16, Qt::AlignCenter, 0},
    {130, Qt::AlignLeft, 36097},   // "Nom de la fonction"
    {58, Qt::AlignLeft, 36098},    // "Num Gen"
    {60, Qt::AlignLeft, 36096},    // "Version"
    {110, Qt::AlignLeft, 36094},   // "Binaires chargeables"
};

// The check-box pictures of the resources, else the style's own boxes.
QIcon CheckImage(bool ticked)
{
    if (const CBaseRessources* ressources = GetBaseRessources()) {
        const QImage image =
            CRessourcePictures(*ressources).LoadBitmapById(ticked ? CIhmDlgChoixMetier::kTicked
                                                                  : CIhmDlgChoixMetier::kUnticked);
        if (!image.isNull())
            return QIcon(QPixmap::fromImage(image));
    }
    QPixmap box(kImageSize, kImageSize);
    box.fill(Qt::transparent);
    QPainter painter(&box);
    QStyleOptionButton option;
    option.rect = box.rect();
    option.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return QIcon(box);
}

QString VersionPair(int major, int minor, int controllerMajor, int controllerMinor)
{
    // VersionPair(2, 1, 3, 4) gives "2.1 (3.4)", with the controller's software version in
    // brackets.
    return QString::asprintf("%d.%d (%d.%d)", major, minor, controllerMajor, controllerMinor);
}

// The connected controller's software version: bytes 9 and 10 of the base's
// version summary; 0.0 when its identity cannot be read.
std::pair<int, int> ControllerSoftwareVersion()
{
    IDocLoaderBridge* loader = GetDocServices().loader;
    if (!loader)
        return {0, 0};
    DocIdentity identity{};
    int status = 0;
    if (!loader->ReadIdentiteCible(kDocDestController, identity, status))
        return {0, 0};
    const DocVersionSummary summary = loader->BuildVersionBytes(identity, 0);
    return {summary[9], summary[10]};
}
}  // namespace

int ChoixMetierColumnCount(bool binariesColumn, bool checkBoxes)
{
    return (binariesColumn ? 5 : 4) - (checkBoxes ? 0 : 1);
}

bool ChoixMetierTextLess(const QString& left, const QString& right)
{
    // Compares UTF-16 code units without regard to locale, so "Z" comes before "a" and accented
    // letters come after both. Numbers compare as text too: "10" sorts before "9".
    return std::lexicographical_compare(left.utf16(), left.utf16() + left.size(), right.utf16(),
                                        right.utf16() + right.size());
}

CIhmDlgChoixMetier::SortState& CIhmDlgChoixMetier::RunSortState()
{
    static SortState state;
    return state;
}

CIhmDlgChoixMetier::CIhmDlgChoixMetier(QWidget* parent) : CIhmDlgHelp(kTemplate, parent)
{
    SetHelpId(kHelpContext);
    auto* hint = new QLabel(this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    m_list = new QTableWidget(this);
    auto* add = new QPushButton(this);
    auto* remove = new QPushButton(this);
    auto* compatibility = new QPushButton(this);
    compatibility->hide();
    auto* ok = new QPushButton(this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    auto* help = new QPushButton(QStringLiteral("?"), this);

    auto* lower = new QHBoxLayout;
    lower->addWidget(add);
    lower->addWidget(remove);
    lower->addWidget(compatibility);
    lower->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(hint);
    left->addWidget(m_list);
    left->addLayout(lower);
    auto* right = new QVBoxLayout;
    right->addSpacing(hint->sizeHint().height());
    right->addWidget(ok);
    right->addWidget(cancel);
    right->addWidget(help);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    SetControl(kHint, hint);
    SetControl(kList, m_list);
    SetControl(kAdd, add);
    SetControl(kRemove, remove);
    SetControl(kCompatibility, compatibility);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    SetControl(k52::ui::kIdHelp, help);
    resize(560, 340);

    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnRowDoubleClicked(row); });
    connect(m_list, &QTableWidget::cellClicked, this, &CIhmDlgChoixMetier::OnCellClicked);
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &CIhmDlgChoixMetier::UpdateButtons);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CIhmDlgChoixMetier::OnHeaderClicked);
}

bool CIhmDlgChoixMetier::OnInitDialog()
{
    CIhmDlgHelp::OnInitDialog();
    m_columnCount = ChoixMetierColumnCount(m_binariesColumn, m_checkBoxes);

    setWindowTitle(LoadShellString(m_captionText));
    if (m_hintText)
        k52::ui::SetControlText(*this, kHint, LoadShellString(m_hintText));
    else
        GetDlgItem(kHint)->hide();
    for (const auto& [id, text] : {std::pair{k52::ui::kIdOk, kTextOk}, std::pair{k52::ui::kIdCancel, kTextCancel},
                                   std::pair{kAdd, kTextAdd}, std::pair{kRemove, kTextRemove},
                                   std::pair{kCompatibility, kTextCompatibility}})
        k52::ui::SetControlText(*this, id, LoadShellString(text));

    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setSortingEnabled(false);
    m_list->verticalHeader()->hide();
    m_list->setIconSize(QSize(kImageSize, kImageSize));
    if (m_checkBoxes) {
        m_checkImages[0] = CheckImage(false);
        m_checkImages[1] = CheckImage(true);
    }

    // Skipping the check column shifts the start in kColumns by one; leaving out the binaries
    // column only shortens the loop, as it is the last entry.
    const int first = m_checkBoxes ? kChoixMetierCheck : kChoixMetierName;
    m_list->setColumnCount(m_columnCount);
    for (int column = 0; column < m_columnCount; ++column) {
        const ColumnLook& look = kColumns[first + column];
        auto* title = new QTableWidgetItem(look.title ? LoadShellString(look.title) : QString());
        title->setTextAlignment(look.alignment | Qt::AlignVCenter);
        m_list->setHorizontalHeaderItem(column, title);
    }
    // The titles are drawn in the header's font whatever row is chosen (a
    // bold title of a chosen row's columns would outgrow its column), and
    // each column is at least as wide as its title.
    QHeaderView* header = m_list->horizontalHeader();
    header->setHighlightSections(false);
    for (int column = 0; column < m_columnCount; ++column)
        m_list->setColumnWidth(column, std::max(kColumns[first + column].width, header->sectionSizeHint(column)));

    std::pair<int, int> controller{0, 0};
    if (!m_controllerTable.empty())
        controller = ControllerSoftwareVersion();
    const std::size_t entries = ControllerMetierCount(m_controllerTable);
    // First pass: a library whose number is in the controller's table shows the version found
    // there, followed by the controller's software version. Any other library shows its own
    // version text.
    for (CDllMetier* metier : m_items) {
        const std::uint16_t type = metier->GetNumGene();
        QString version;
        for (std::size_t i = 0; i < entries; ++i) {
            std::uint8_t* entry = ControllerMetierEntry(m_controllerTable, i);
            if (ControllerMetierType(entry) == type) {
                version = VersionPair(ControllerMetierMajor(entry), ControllerMetierMinor(entry), controller.first,
                                      controller.second);
                // Marks the entry as used. The second pass lists the entries whose number is still
                // non-zero, so without this the library would show up again as an unknown row. The
                // change is made in m_controllerTable itself, and a second library with the same
                // number no longer finds this entry.
                ClearControllerMetierType(entry);
                break;
            }
        }
        if (version.isEmpty())
            metier->GetVersionText(version);
        const bool ticked =
            m_ticked && std::find(m_ticked->begin(), m_ticked->end(), metier) != m_ticked->end();
        AddRow(metier, type, version, ticked);
    }
    // Second pass: what is left in the table has no library in m_items. Such a row has a null
    // library, the text for an unknown function and no tick, for example number 57 with "1.2
    // (3.4)" when no item has number 57.
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = ControllerMetierEntry(m_controllerTable, i);
        if (const std::uint16_t type = ControllerMetierType(entry))
            AddRow(nullptr, type,
                   VersionPair(ControllerMetierMajor(entry), ControllerMetierMinor(entry), controller.first,
                               controller.second),
                   false);
    }

    GetDlgItem(kAdd)->setVisible(m_checkBoxes);
    GetDlgItem(kRemove)->setVisible(m_checkBoxes);

    SortState& sort = RunSortState();
    if (sort.column < 0) {
        sort.column = kChoixMetierName;
        SortList();
        sort.reversed[kChoixMetierName] = true;
    } else {
        SortList();
    }
    UpdateButtons();
    return true;
}

void CIhmDlgChoixMetier::AddRow(CDllMetier* metier, std::uint16_t type, const QString& version, bool ticked)
{
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    // Columns are given as kChoixMetier numbers and turned into table positions by TableColumn.
    // The binaries text is dropped here when its column is absent, as its position would lie past
    // the last column.
    const auto put = [&](int column, const QString& text) {
        if (column == kChoixMetierBinaries && !m_binariesColumn)
            return;
        auto* cell = new QTableWidgetItem(text);
        cell->setTextAlignment(kColumns[column].alignment | Qt::AlignVCenter);
        m_list->setItem(row, TableColumn(column), cell);
    };
    if (m_checkBoxes) {
        auto* check = new QTableWidgetItem;
        check->setData(kTickRole, false);
        m_list->setItem(row, TableColumn(kChoixMetierCheck), check);
    }
    put(kChoixMetierName, metier ? metier->GetModeleName() : LoadShellString(kTextUnknown));
    put(kChoixMetierNumber, QString::number(type));
    put(kChoixMetierVersion, version);
    put(kChoixMetierBinaries,
        metier ? LoadShellString(metier->FindLatestBinary(nullptr) ? kTextYes : kTextNo) : QString());
    // The pointer is kept as an integer, 0 for an unknown row, and the row does not own the
    // library. It has to be stored before SetRowTicked below, which reads it back through
    // MetierOfRow to update m_ticked.
    m_list->item(row, TableColumn(kChoixMetierName))
        ->setData(kMetierRole, QVariant::fromValue(reinterpret_cast<quintptr>(metier)));
    if (m_checkBoxes)
        SetRowTicked(row, ticked);
}

CDllMetier* CIhmDlgChoixMetier::MetierOfRow(int row) const
{
    const QTableWidgetItem* name = m_list->item(row, TableColumn(kChoixMetierName));
    return name ? reinterpret_cast<CDllMetier*>(name->data(kMetierRole).value<quintptr>()) : nullptr;
}

bool CIhmDlgChoixMetier::IsRowTicked(int row) const
{
    const QTableWidgetItem* check = m_checkBoxes ? m_list->item(row, TableColumn(kChoixMetierCheck)) : nullptr;
    return check && check->data(kTickRole).toBool();
}

void CIhmDlgChoixMetier::SetRowTicked(int row, bool ticked)
{
    QTableWidgetItem* check = m_checkBoxes ? m_list->item(row, TableColumn(kChoixMetierCheck)) : nullptr;
    if (!check)
        return;
    check->setData(kTickRole, ticked);
    check->setIcon(m_checkImages[ticked ? 1 : 0]);
    CDllMetier* metier = MetierOfRow(row);
    if (!metier || !m_ticked)
        return;
    // The list changes at once, without waiting for OK. It is searched first so that a library is
    // entered once: ticking a ticked row, or filling the table from m_ticked in AddRow, leaves it
    // as it is.
    const auto found = std::find(m_ticked->begin(), m_ticked->end(), metier);
    if (ticked && found == m_ticked->end())
        m_ticked->push_back(metier);
    else if (!ticked && found != m_ticked->end())
        m_ticked->erase(found);
}

bool CIhmDlgChoixMetier::OnCommand(int id)
{
    switch (id) {
    case kAdd:
    case kRemove:
        for (int row : SelectedRows())
            SetRowTicked(row, id == kAdd);
        UpdateButtons();
        return true;
    case kCompatibility:
        ShowCompatibleControllers();
        return true;
    default:
        return CIhmDlgHelp::OnCommand(id);
    }
}

void CIhmDlgChoixMetier::OnRowDoubleClicked(int row)
{
    if (m_checkBoxes && row >= 0 && row < m_list->rowCount())
        SetRowTicked(row, !IsRowTicked(row));
    UpdateButtons();
}

// Without check boxes, column 0 is the name; the call then changes no tick, since
// OnRowDoubleClicked tests m_checkBoxes, and only refreshes the buttons.
void CIhmDlgChoixMetier::OnCellClicked(int row, int column)
{
    // The check column answers a single click.
    if (column == 0)
        OnRowDoubleClicked(row);
}

void CIhmDlgChoixMetier::OnHeaderClicked(int section)
{
    // A click on the title of the check column is ignored, as its cells have no text to sort by.
    if (section < 0 || section >= m_columnCount || (m_checkBoxes && section == 0))
        return;
    SortState& sort = RunSortState();
    // Stored as a kChoixMetier number, so that the choice means the same in a dialog with or
    // without check boxes: name is section 1 with them and section 0 without, but 1 here in both
    // cases.
    sort.column = m_checkBoxes ? section : section + 1;
    // Each column has its own direction, flipped by every accepted click on its title and kept
    // while another column is the key.
    sort.reversed[static_cast<std::size_t>(sort.column)] = !sort.reversed[static_cast<std::size_t>(sort.column)];
    SortList();
}

void CIhmDlgChoixMetier::SortList()
{
    const SortState& sort = RunSortState();
    const int column = TableColumn(sort.column);
    // The shared column may come from a dialog that had the binaries column while this one has
    // not; the rows then keep their present order.
    if (column < 0 || column >= m_columnCount)
        return;
    const bool reversed = sort.reversed[static_cast<std::size_t>(sort.column)];
    // Rows leave the table with their cells and selection and come back in order.
    struct Row {
        std::vector<QTableWidgetItem*> cells;
        bool selected;
    };
    std::vector<Row> rows;
    // Taken before any cell is moved: Qt ties the selection to row positions, not to items, so it
    // has to be carried along by hand.
    const std::vector<int> selected = SelectedRows();
    for (int row = 0; row < m_list->rowCount(); ++row) {
        Row taken{{}, std::find(selected.begin(), selected.end(), row) != selected.end()};
        // takeItem hands the cell over to this code and leaves its place empty; setItem gives it
        // back below. Putting an item over another one would delete the older.
        for (int cell = 0; cell < m_columnCount; ++cell)
            taken.cells.push_back(m_list->takeItem(row, cell));
        rows.push_back(std::move(taken));
    }
    const auto text = [column](const Row& row) {
        const QTableWidgetItem* cell = row.cells[static_cast<std::size_t>(column)];
        return cell ? cell->text() : QString();
    };
    // Reversing swaps the two operands instead of negating the result, which keeps the comparison
    // strict for equal texts. The sort is stable, so equal rows stay in their former order in both
    // directions.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return reversed ? ChoixMetierTextLess(text(b), text(a)) : ChoixMetierTextLess(text(a), text(b));
    });
    // Keeps itemSelectionChanged from calling UpdateButtons while the table is half refilled.
    const QSignalBlocker quiet(m_list);
    m_list->clearSelection();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const Row& sorted = rows[static_cast<std::size_t>(row)];
        for (int cell = 0; cell < m_columnCount; ++cell)
            if (QTableWidgetItem* item = sorted.cells[static_cast<std::size_t>(cell)])
                m_list->setItem(row, cell, item);
        if (sorted.selected)
            m_list->selectionModel()->select(m_list->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

std::vector<int> CIhmDlgChoixMetier::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows promises no order; once sorted, front() is the topmost selected row, the one
    // UpdateButtons and ShowCompatibleControllers work on.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CIhmDlgChoixMetier::UpdateButtons()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        for (int id : {kAdd, kRemove, kCompatibility})
            GetDlgItem(id)->setEnabled(false);
        return;
    }
    GetDlgItem(kAdd)->setEnabled(true);
    GetDlgItem(kRemove)->setEnabled(true);
    // Of several selected rows the first one counts, the same one whose controllers would be
    // listed.
    if (const CDllMetier* metier = MetierOfRow(rows.front()); metier && metier->FindLatestBinary(nullptr))
        GetDlgItem(kCompatibility)->setEnabled(true);
}

void CIhmDlgChoixMetier::ShowCompatibleControllers()
{
    const std::vector<int> rows = SelectedRows();
    const CDllMetier* metier = rows.empty() ? nullptr : MetierOfRow(rows.front());
    if (!metier)
        return;
    std::vector<unsigned> codes;
    metier->FindLatestBinary(&codes);
    // A catalogue of its own, not registered: the process's catalogue keeps
    // every description it reads, and the block-model library has its own.
    CDevCatalogueK52 catalogue;
    if (!catalogue.Load(QString(), false))
        return;
    QStringList texts{metier->GetModeleName(), LoadShellString(kTextBinariesFor)};
    // Keeps the catalogue entries that are CDevVexa objects of kind kDevKindVexa and whose
    // hardware code is in codes; the cast gives null for other classes. With no match, texts holds
    // just its two opening strings.
    for (CBaseObjet* object : catalogue.Elements()) {
        const auto* controller = dynamic_cast<const CDevVexa*>(object);
        if (controller && controller->GetKind() == kDevKindVexa &&
            std::find(codes.begin(), codes.end(), controller->GetHardwareCode()) != codes.end())
            texts << controller->GetName();
    }
    CIhmDlgListBox list(texts, this);
    list.DoModal();
}
