/*
 * Keeps the cams of a time switch block, lists them in a table and writes them back into the
 * block's parameter cells. LoadParams builds m_cams from the block, and the table's rows and the
 * date page then work on raw pointers to those cams, so deletion goes through DeleteCamByNumber,
 * which clears both before freeing. m_camText holds the two-digit number of the cam the date page
 * is to show, and carries the choice from one page to the other. StoreParams sorts the cams by
 * number and writes dated ones first, then weekly ones.
 */
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlList.h"
#include "controls/IhmEditEndScope.h"
#include "dialogs/DialogHelpers.h"
#include "fct/FctBase.h"
#include "fct/blocks/FctFbdTimeSw.h"
#include "param/IhmParamFbdTimeSwitch.h"
#include "platform/MessageBox.h"
#include "platform/ui/PropertySheet.h"

namespace {

constexpr std::uint32_t kTextSummary = 36178;
constexpr std::uint32_t kTextNumber = 36179;
constexpr std::uint32_t kColumnTexts[] = {36179, 36180, 36176, 36177, 36181};
// Base widths; FitColumns takes them times 3/2, so 50 becomes 75 and 100 becomes 150.
constexpr int kColumnWidths[] = {50, 50, 100, 100, 100};
constexpr std::uint32_t kTextRange = 37657;  // "Tapez un nombre compris entre %d et %d"
// Numbers start at 0, so an FBD program has room for 51 cams and any other for 8.
constexpr int kFbdLastCam = 50;
constexpr int kOtherLastCam = 7;
// The cells per cam, dated and weekly. They must equal the number of values StoreParams puts for
// each kind, or its cell count is off.
constexpr int kDatedWidth = 6;
constexpr int kWeeklyWidth = 5;
// The flags share a cell with the cam number. The highest number, 50, stays below 0x40, so they
// never overlap.
constexpr std::uint8_t kOnBit = 0x40;
constexpr std::uint8_t kWeeklyBit = 0x80;
constexpr int kDatePage = 1;

// 7 gives "07". The date page's combo is searched for this text, so each place that names a cam
// must pad it alike.
QString TwoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The list of cams: the end of every label edit is told, the text typed
// included, even when it is the text the row shows already; the row's text
// itself is never taken from the edit.
class CamList : public CIhmCtrlList {
public:
    using EditEnded = std::function<void(QTreeWidgetItem*, const QString&)>;

    CamList(QWidget* parent, EditEnded ended) : CIhmCtrlList(parent), m_ended(std::move(ended)) {}

protected:
    using CIhmCtrlList::edit;
    // Remembers which cell is being edited, since commitData is handed the editor alone. A refused
    // edit leaves the earlier value in place.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        const bool editing = CIhmCtrlList::edit(index, trigger, event);
        if (editing)
            m_edited = index;
        return editing;
    }
    void commitData(QWidget* editor) override
    {
        // Once per edit, whatever commits it.
        const QPersistentModelIndex edited = std::exchange(m_edited, QPersistentModelIndex());
        // The index turns invalid if its row was removed during the edit; there is then no row to
        // report.
        QTreeWidgetItem* row = edited.isValid() ? itemFromIndex(edited) : nullptr;
        if (!row || !editor)
            return;
        const CIhmEditEndScope ending(*this, edited, editor);
        // The typed text is read from the editor's user property, whatever class the editor is.
        // The base commitData is not called, so the text doesn't reach the row by itself.
        m_ended(row, editor->metaObject()->userProperty().read(editor).toString());
    }

private:
    EditEnded m_ended;
    QPersistentModelIndex m_edited;
};

}  // namespace

CIhmParamFbdTimeSwitch::CIhmParamFbdTimeSwitch(QWidget* parent)
    : CIhmParamPropPage(kTemplate, parent),
      m_list(new CamList(this, [this](QTreeWidgetItem* row, const QString& text) { OnEndLabelEdit(row, text); }))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* remove = new QPushButton(this);
    auto* renumber = new QPushButton(this);
    buttons->addWidget(remove);
    buttons->addWidget(renumber);
    layout->addLayout(buttons);
    SetControl(kList, m_list);
    SetControl(kDeleteButton, remove);
    SetControl(kRenumberButton, renumber);
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(renumber, &QPushButton::clicked, this, [this] { OnRenumber(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) { OnDoubleClick(row); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
}

CIhmParamFbdTimeSwitch::~CIhmParamFbdTimeSwitch() = default;

// Without an open document the smaller limit applies.
int CIhmParamFbdTimeSwitch::LastCamNumber()
{
    IFctDocument* document = GetActiveProjetDoc();
    return document && document->GetProgramType() == kFctProgramFbd ? kFbdLastCam : kOtherLastCam;
}

// The copy state opens the page for editing, and StoreParams writes in that mode alone.
void CIhmParamFbdTimeSwitch::SetState(int state)
{
    if (state == kPageStateCopy)
        m_docMode = kModeEdition;
}

// Takes the cams from the block, not from the argument. A block of another kind leaves the list
// empty.
void CIhmParamFbdTimeSwitch::LoadParams(ParamBlock /*params*/)
{
    m_cams.clear();
    if (m_list)
        m_list->clear();
    const auto* program = dynamic_cast<const CFctTimeProgBase*>(m_block);
    if (!program)
        return;
    std::vector<TimeProgEntry> entries;
    program->LoadEntries(entries);
    for (const TimeProgEntry& entry : entries)
        m_cams.push_back(std::make_unique<CIhmParamFbdTimeSwTaquet>(entry));
    const BlockInstance* instance = m_block->GetInstance();
    // The flag is the inverse of TypeDirective: 0 there means modification is allowed. Without an
    // instance it is not.
    m_modificationAllowed = instance && instance->TypeDirective == 0 ? 1 : 0;
    // Before the controls exist no rows are made; OnInitDialog adds them then.
    if (AreControlsMade())
        for (const auto& cam : m_cams)
            AddRow(*cam);
}

void CIhmParamFbdTimeSwitch::StoreParams(ParamBlock& params)
{
    auto* timeSwitch = dynamic_cast<CFctFbdTimeSw*>(m_block);
    if (m_docMode != kModeEdition || !timeSwitch)
        return;
    if (BlockInstance* instance = timeSwitch->GetInstance())
        instance->TypeDirective = m_modificationAllowed ? 0 : 1;
    // In number order, the order the cells are read back in: a cam made or
    // renumbered here sits where it was made in the list, and an OK that
    // changed nothing must write back the cells it read.
    std::vector<const CIhmParamFbdTimeSwTaquet*> cams;
    for (const auto& cam : m_cams)
        cams.push_back(cam.get());
    std::stable_sort(cams.begin(), cams.end(), [](const auto* a, const auto* b) { return a->channel < b->channel; });
    const auto dated =
        static_cast<int>(std::count_if(cams.begin(), cams.end(), [](const auto* cam) { return cam->kind == 0; }));
    const int weekly = static_cast<int>(cams.size()) - dated;
    // The old cells are dropped and new ones sized before anything is written. If the block didn't
    // end up with the expected count, no cell is written.
    timeSwitch->FreeProgramParams();
    timeSwitch->ResizeParams(dated, weekly);
    // Two dated cams and one weekly need 12 + 5 cells plus the block's own kModelParams.
    const int cells = kDatedWidth * dated + kWeeklyWidth * weekly + CFctFbdTimeSw::kModelParams;
    if (timeSwitch->GetInstanceParamCount() == cells) {
        // Writing starts at cell 1. With two dated cams their count is in cell 1, the cams are in
        // 2 to 13, the weekly count is in 14 and the weekly cams start at 15.
        int cell = 1;
        const auto put = [&](int value) { timeSwitch->SetParamValue(cell++, value); };
        put(dated);
        for (const auto* cam : cams) {
            if (cam->kind != 0)
                continue;
            // Cam 5 switched on is stored as 5 + 64 = 69.
            put(cam->channel + (cam->flag ? kOnBit : 0));
            // A part of the date that the subtype doesn't use is written as 0: the year except for
            // subtype 2, and the month for subtype 1.
            put(cam->subtype == 2 ? cam->year : 0);
            put(cam->subtype == 1 ? 0 : cam->month);
            put(cam->day);
            put(cam->values[2]);
            put(cam->values[3]);
        }
        put(weekly);
        for (const auto* cam : cams) {
            if (cam->kind == 0)
                continue;
            // Weekly cam 5 switched on is stored as 128 + 5 + 64 = 197.
            put(kWeeklyBit + cam->channel + (cam->flag ? kOnBit : 0));
            put(cam->values[0]);
            put(cam->values[1]);
            put(cam->values[2]);
            put(cam->values[3]);
        }
    }
    params.Entries[0] = {nullptr, 0};
}

void CIhmParamFbdTimeSwitch::OnInitDialog()
{
    CIhmParamPropPage::OnInitDialog();
    Item<QPushButton>(kDeleteButton)->setText(LoadShellString(kDeleteButton));
    Item<QPushButton>(kRenumberButton)->setText(LoadShellString(kTextNumber));
    setWindowTitle(LoadShellString(kTextSummary));
    m_list->setColumnCount(kColumns);
    QStringList titles;
    for (int column = 0; column < kColumns; ++column)
        titles << LoadShellString(kColumnTexts[column]);
    m_list->setHeaderLabels(titles);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setSectionsClickable(true);
    m_list->InitOwnerDraw(0, 0);
    // Outside edition mode no key opens the number for editing, in line with the two buttons
    // disabled below.
    m_list->setEditTriggers(m_docMode == kModeEdition ? QAbstractItemView::EditKeyPressed
                                                      : QAbstractItemView::NoEditTriggers);
    // Cams loaded or made before the controls existed get their rows here.
    for (const auto& cam : m_cams)
        AddRow(*cam);
    FitColumns();
    if (m_docMode != kModeEdition) {
        Item<QPushButton>(kDeleteButton)->setEnabled(false);
        Item<QPushButton>(kRenumberButton)->setEnabled(false);
    }
    // 1 means the next click on that column sorts it descending, so the first click does.
    std::fill(std::begin(m_sortDescending), std::end(m_sortDescending), 1);
}

bool CIhmParamFbdTimeSwitch::OnSetActive()
{
    CIhmParamPropPage::OnSetActive();
    // The date page changes the cams directly and not their rows, so the texts are made afresh on
    // each return.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        RefreshRow(*m_list->topLevelItem(i));
    FitColumns();
    return true;
}

// The columns' own widths, or more where a title or a row's text would be
// cut: a yearly cam names its month in full.
void CIhmParamFbdTimeSwitch::FitColumns()
{
    std::array<int, kColumns> widths{};
    for (int column = 0; column < kColumns; ++column)
        widths[static_cast<std::size_t>(column)] = kColumnWidths[column] * 3 / 2;
    SetColumnWidthsFittingTexts(*m_list, widths);
}

// The row carries the cam's address as a number. It is good only while the cam lives, and a row
// without one gives null.
CIhmParamFbdTimeSwTaquet* CIhmParamFbdTimeSwitch::CamOf(const QTreeWidgetItem& row)
{
    return reinterpret_cast<CIhmParamFbdTimeSwTaquet*>(row.data(0, Qt::UserRole).value<quintptr>());
}

void CIhmParamFbdTimeSwitch::RefreshRow(QTreeWidgetItem& row) const
{
    const CIhmParamFbdTimeSwTaquet* cam = CamOf(row);
    if (!cam)
        return;
    for (int column = 0; column < kColumns; ++column)
        row.setText(column, CFctFbdTimeSw::FormatTimeProgEntry(*cam, column));
}

// Inserts the row before the first one whose number isn't lower: cam 3 goes between 1 and 4.
void CIhmParamFbdTimeSwitch::AddRow(CIhmParamFbdTimeSwTaquet& cam)
{
    int at = 0;
    while (at < m_list->topLevelItemCount() && CamOf(*m_list->topLevelItem(at))->channel < cam.channel)
        ++at;
    auto* row = new QTreeWidgetItem;
    row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&cam)));
    // Tree items are not editable by default, and without this flag the number could not be typed
    // over.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    m_list->insertTopLevelItem(at, row);
    RefreshRow(*row);
}

// The pointer stays owned by m_cams and is valid until that cam is deleted.
CIhmParamFbdTimeSwTaquet* CIhmParamFbdTimeSwitch::FindCam(int number) const
{
    for (const auto& cam : m_cams)
        if (cam->channel == number)
            return cam.get();
    return nullptr;
}

// Gaps are filled first: with 0, 1 and 3 taken the answer is 2. It is -1 once all numbers up to
// the limit are used.
int CIhmParamFbdTimeSwitch::NextFreeCamNumber() const
{
    for (int number = 0; number <= LastCamNumber(); ++number)
        if (!FindCam(number))
            return number;
    return -1;
}

CIhmParamFbdTimeSwTaquet* CIhmParamFbdTimeSwitch::NewCam(int number)
{
    std::optional<TimeProgEntry> entry = CFctTimeProgBase::NewEntry(number);
    if (!entry)
        return nullptr;
    // Each cam has its own allocation, so the addresses held by the rows and the date page survive
    // the vector growing.
    m_cams.push_back(std::make_unique<CIhmParamFbdTimeSwTaquet>(*entry));
    // The date page adds cams before this page may have shown: its list
    // follows as soon as it exists.
    if (AreControlsMade())
        AddRow(*m_cams.back());
    return m_cams.back().get();
}

// An unknown number is ignored. The row goes first, then the signal is sent while the cam still
// exists, and the cam is freed last, so neither the list nor the date page is left with its
// address.
void CIhmParamFbdTimeSwitch::DeleteCamByNumber(int number)
{
    const auto found =
        std::find_if(m_cams.begin(), m_cams.end(), [number](const auto& cam) { return cam->channel == number; });
    if (found == m_cams.end())
        return;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (CamOf(*m_list->topLevelItem(i)) == found->get()) {
            // Taking an item out of the tree passes its ownership to the caller, hence the delete.
            delete m_list->takeTopLevelItem(i);
            break;
        }
    }
    emit CamDeleted(found->get());
    m_cams.erase(found);
}

void CIhmParamFbdTimeSwitch::FillCamCombo(QComboBox& combo) const
{
    // The list is sorted, as the cams' numbers are.
    QStringList texts;
    for (const auto& cam : m_cams)
        texts << TwoDigits(cam->channel);
    // Text order equals number order thanks to the padding: "02" comes before "10", where a plain
    // "2" would come after it.
    texts.sort();
    combo.clear();
    combo.addItems(texts);
}

void CIhmParamFbdTimeSwitch::ShowCamCombo(bool shown, QComboBox& combo) const
{
    if (!shown)
        return;
    FillCamCombo(combo);
    // If no cam has that number any more, findText gives -1 and the combo is left with nothing
    // selected.
    if (!m_camText.isEmpty())
        combo.setCurrentIndex(combo.findText(m_camText));
}

// Accepts one digit, or two digits up to 50, with an optional leading T: "T07" gives 7. Empty text
// gives 0, and anything else shows the range and gives -1.
int CIhmParamFbdTimeSwitch::ParseCamNumber(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    QString digits = text;
    if (digits.startsWith(u'T') || digits.startsWith(u't'))
        digits.remove(0, 1);
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const bool one = digits.size() == 1 && isDigit(digits[0]);
    // A first digit of 5 is allowed with 0 alone, so "50" passes and "51" doesn't.
    const bool two = digits.size() == 2 && digits[0] >= u'0' && digits[0] <= u'5' && isDigit(digits[1]) &&
                     (digits[0] != u'5' || digits[1] == u'0');
    if (one || two)
        return digits.toInt();
    k52::platform::AppMessageBox(RangeMessage(kTextRange, 0, kFbdLastCam), k52::platform::kMbOk);
    return -1;
}

// Finds the cam a text names and remembers the text in m_camText for ShowCamCombo. Null means
// empty text, a refused number or a number no cam has; in the last case the text is remembered all
// the same.
CIhmParamFbdTimeSwTaquet* CIhmParamFbdTimeSwitch::SelectCamByText(const QString& text, const QComboBox* combo)
{
    if (text.isEmpty())
        return nullptr;
    const int number = ParseCamNumber(text);
    const int last = LastCamNumber();
    if (number < 0 || number > last) {
        // ParseCamNumber has already told the user about a -1. What is left is a number it allows
        // but this program type doesn't, such as 12 when the limit is 7.
        if (number > last)
            k52::platform::AppMessageBox(RangeMessage(kTextRange, 0, last), k52::platform::kMbOk);
        return nullptr;
    }
    CIhmParamFbdTimeSwTaquet* cam = FindCam(number);
    m_camText = combo && combo->currentIndex() >= 0 ? combo->currentText() : text;
    return cam;
}

void CIhmParamFbdTimeSwitch::OnDelete()
{
    // The Delete key leads here too, even when the button is disabled.
    if (m_docMode != kModeEdition)
        return;
    QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        k52::platform::AppMessageBox(LoadShellString(kTextSelectFirst), k52::platform::kMbOk);
        return;
    }
    // The selection is a copy of the pointers, so a row can be deleted inside the loop.
    for (QTreeWidgetItem* row : selected)
        if (const CIhmParamFbdTimeSwTaquet* cam = CamOf(*row))
            DeleteCamByNumber(cam->channel);
}

void CIhmParamFbdTimeSwitch::OnRenumber()
{
    QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        k52::platform::AppMessageBox(LoadShellString(kTextSelectFirst), k52::platform::kMbOk);
        return;
    }
    m_list->setFocus();
    // This just opens the editor on the number column; the typed number arrives later in
    // OnEndLabelEdit.
    m_list->editItem(selected.front(), 0);
}

// Gives the cam the typed number unless that number is taken or can't be read; empty text changes
// nothing.
void CIhmParamFbdTimeSwitch::OnEndLabelEdit(QTreeWidgetItem* row, const QString& text)
{
    CIhmParamFbdTimeSwTaquet* cam = row ? CamOf(*row) : nullptr;
    if (m_docMode == kModeEdition && cam && !text.isEmpty()) {
        const int number = ParseCamNumber(text);
        if (number >= 0 && FindCam(number)) {
            QString message = LoadShellString(kTextNumberUsed);
            // The number is put into the message text in place of its printf-style mark.
            message.replace(QStringLiteral("%02u"), TwoDigits(number));
            k52::platform::AppMessageBox(message, k52::platform::kMbOk | k52::platform::kMbIconStop);
        } else if (number >= 0) {
            // The date page finds the cam it shows by its number.
            if (m_camText == TwoDigits(cam->channel))
                m_camText = TwoDigits(number);
            cam->channel = static_cast<std::uint8_t>(number);
        }
    }
    // The row always shows its cam, never the typed text.
    if (row)
        RefreshRow(*row);
}

// Takes all rows out, sorts them by the text shown in the clicked column and puts them back. The
// sort is stable, so rows with equal texts keep the order of the click before. m_cams isn't
// touched, so what StoreParams writes is the same.
void CIhmParamFbdTimeSwitch::OnColumnClick(int column)
{
    if (column < 0 || column >= kColumns)
        return;
    std::vector<QTreeWidgetItem*> rows;
    while (m_list->topLevelItemCount() > 0)
        rows.push_back(m_list->takeTopLevelItem(0));
    const bool descending = m_sortDescending[column] == 1;
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const int order = QString::compare(a->text(column), b->text(column));
        return descending ? order > 0 : order < 0;
    });
    for (QTreeWidgetItem* row : rows)
        m_list->addTopLevelItem(row);
    // The next click on the same column sorts the other way; other columns keep their own
    // direction.
    m_sortDescending[column] = descending ? 0 : 1;
}

void CIhmParamFbdTimeSwitch::OnDoubleClick(QTreeWidgetItem* row)
{
    const CIhmParamFbdTimeSwTaquet* cam = row ? CamOf(*row) : nullptr;
    if (!cam)
        return;
    // Set before the page changes, because an initialised date page picks its cam by this text in
    // OnSetActive.
    m_camText = TwoDigits(cam->channel);
    if (k52::ui::PropertySheet* sheet = GetSheet())
        sheet->SetActivePage(kDatePage);
}

// The Delete key does what the button does; other keys go on to the base class.
void CIhmParamFbdTimeSwitch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        OnDelete();
        return;
    }
    CIhmParamPropPage::keyPressEvent(event);
}
