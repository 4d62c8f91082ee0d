/*
 * Shows the controllers found on the network in a list that a timer keeps current, and lets the
 * user choose, add, configure or remove one. OnInitDialog sends the search and starts the timer;
 * each Refresh then fetches the table, rewrites the rows in place and restores the highlight. Row
 * i of the list and m_rowIds[i] stand for the same controller, and the removal relies on that. The
 * choice lives in the m_chosen members, which SetChosen or ChooseSelectedRow fills; Refresh
 * updates its label and identification when the listed controller shows others.
 */
#include "dialogs/IhmDlgEthernetDiscovery.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>

#include "app/BaseRessources.h"
#include "dialogs/DialogHelpers.h"
#include "connexion/EthernetSettings.h"
#include "connexion/IPv4.h"
#include "connexion/SessionComm.h"
#include "controls/IhmCtrlList.h"
#include "fct/FctServices.h"
#include "dialogs/IhmDlgAddEthPlc.h"
#include "dialogs/IhmDlgConfigDeviceEthernet.h"
#include "dialogs/LanControllerTable.h"
#include "discovery/EthPlcList.h"
#include "platform/MessageBox.h"
#include "platform/ui/IpAddressEdit.h"
#include "platform/ui/ModalRun.h"

namespace {

constexpr std::uint32_t kTextCaption = 10006;
constexpr std::uint32_t kTextLabel = 10008;
constexpr std::uint32_t kTextNoController = 10010;
constexpr std::uint32_t kTextSameLabel = 10032;
constexpr std::uint32_t kTextSameIp = 10033;
constexpr std::uint32_t kTextAddController = 10028;  // "Ajouter un contrôleur"
constexpr std::uint32_t kTextRemoveQuestion = 61161;
// The removal's refusal has no text number.
const QString kRemoveFailed = QStringLiteral("FAILED!");
const QString kClockMark = QStringLiteral("\u25CF");

// The add icon: a plus sign of our own drawing.
QIcon AddIcon()
{
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 150, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 22, 22);
    painter.setBrush(Qt::white);
    painter.drawRect(10, 5, 4, 14);
    painter.drawRect(5, 10, 14, 4);
    return QIcon(picture);
}

// Raises changed when the text differs and never clears it, so one flag gathers the result of a
// whole refresh. Equal texts leave the row untouched.
void SetCell(QTreeWidgetItem& row, int column, const QString& text, bool& changed)
{
    if (row.text(column) != text) {
        row.setText(column, text);
        changed = true;
    }
}

// Wide enough for the longest label a controller announces, in its widest
// letters, with the field's frame and margins.
int WidthForLabels(const QLineEdit& field)
{
    const QString widest(CIhmDlgConfigDeviceEthernet::kLabelChars, u'W');
    const QMargins margins = field.textMargins();
    constexpr int kInnerMargins = 4;  // the line edit's own, left and right
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    const QSize text(field.fontMetrics().horizontalAdvance(widest) + kInnerMargins + margins.left() + margins.right(),
                     field.fontMetrics().height());
    return field.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, &field).width();
}

}  // namespace

// A null table selects the workshop's own one. The clock is held as a function that gives seconds
// since the epoch, and Refresh passes its value to IsStale.
CIhmDlgEthernetDiscovery::CIhmDlgEthernetDiscovery(std::unique_ptr<ILanControllerTable> table, QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_table(table ? std::move(table) : MakeWorkshopLanTable()),
      m_clock([] { return QDateTime::currentSecsSinceEpoch(); }), m_timer(new QTimer(this))
{
    SetHelpId(kHelpTopic);
    auto* grid = new QGridLayout(this);
    auto* list = new CIhmCtrlList(this);
    SetControl(kList, list);
    grid->addWidget(list, 0, 0, 1, 3);
    auto* label = new QLineEdit(this);
    label->setEnabled(false);
    label->setMinimumWidth(WidthForLabels(*label));
    SetControl(kChosenLabel, label);
    grid->addWidget(label, 1, 0);
    auto* address = new k52::ui::IpAddressEdit(this);
    address->setEnabled(false);
    SetControl(kChosenIp, address);
    grid->addWidget(address, 1, 1);
    auto* add = new QToolButton(this);
    add->setAutoRaise(true);
    SetControl(kAddIcon, add);
    grid->addWidget(add, 1, 2);
    auto* status = new QLabel(this);
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    SetControl(kStatus, status);
    grid->addWidget(status, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddDialogButtons(*this, *this, *buttons, {{k52::ui::kIdOk, 36060}, {k52::ui::kIdCancel, 36016}, {k52::ui::kIdHelp, 36271}});
    grid->addLayout(buttons, 3, 0, 1, 3);
    connect(m_timer, &QTimer::timeout, this, &CIhmDlgEthernetDiscovery::Refresh);
    connect(list, &CIhmCtrlList::ParentMessage, this,
            [this](unsigned message, unsigned, std::uint32_t point) { OnListMessage(message, point); });
}

CIhmDlgEthernetDiscovery::~CIhmDlgEthernetDiscovery() = default;

CIhmCtrlList* CIhmDlgEthernetDiscovery::List() const
{
    return Item<CIhmCtrlList>(kList);
}

bool CIhmDlgEthernetDiscovery::OnInitDialog()
{
    CIhmDlgHelp::OnInitDialog();
    auto* add = Item<QToolButton>(kAddIcon);
    add->setIcon(AddIcon());
    // The picture says it; tools that read the screen aloud say its name.
    add->setAccessibleName(LoadShellString(kTextAddController));
    add->show();
    CIhmCtrlList* list = List();
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->InitOwnerDraw(1, 0);
    list->setColumnCount(5);
    list->setHeaderLabels({LoadShellString(kTextLabel), QStringLiteral("R"), QStringLiteral("IP"), QString(), QString()});
    list->header()->setStretchLastSection(false);
    for (auto [column, width] : {std::pair{kColLabel, kLabelWidth}, std::pair{kColClock, 20}, std::pair{kColIp, 116},
                                 std::pair{kColIdent, 0}, std::pair{kColManual, 0}})
        list->setColumnWidth(column, width);
    // The two hidden columns are storage: the identification is read back to recognise and choose
    // a controller, and a non-empty manual mark puts the removal entry in the menu.
    list->setColumnHidden(kColIdent, true);
    list->setColumnHidden(kColManual, true);
    // No row exists before the first Refresh, which the timer brings after kRefreshMs, so the
    // status starts with the no-controller text.
    Item<QLabel>(kStatus)->setText(LoadShellString(kTextNoController));
    setWindowTitle(LoadShellString(kTextCaption));
    ShowChosen();
    m_highlightChosen = true;
    m_table->SendSearch();
    m_timer->start(kRefreshMs);
    return true;
}

void CIhmDlgEthernetDiscovery::done(int result)
{
    // Stopped first, so that no timed refresh runs on a dialog that is closing.
    m_timer->stop();
    CIhmDlgHelp::done(result);
}

void CIhmDlgEthernetDiscovery::SetChosen(const QString& label, std::uint32_t address, const QString& ident)
{
    m_chosenLabel = label;
    m_chosenIdent = ident;
    m_chosenAddress = address;
    m_chosenAddressNetwork = ReverseIPv4Bytes(address);
    m_highlightChosen = true;
    ShowChosen();
}

void CIhmDlgEthernetDiscovery::ShowChosen()
{
    auto* label = Item<QLineEdit>(kChosenLabel);
    label->setText(m_chosenLabel);
    label->setCursorPosition(0);  // from its first letter
    Item<k52::ui::IpAddressEdit>(kChosenIp)->SetAddress(m_chosenAddress);
}

void CIhmDlgEthernetDiscovery::Refresh()
{
    m_table->Clear();
    const int count = m_table->Fetch();
    // A negative count leaves the rows, their ids and the status of the previous refresh in place.
    if (count < 0)
        return;
    int sameLabels = 0;
    int sameHosts = 0;
    m_table->FindDuplicates(sameLabels, sameHosts);
    CIhmCtrlList* list = List();
    const int highlightedRow = SelectedRow();
    const QTreeWidgetItem* highlighted = highlightedRow >= 0 ? list->topLevelItem(highlightedRow) : nullptr;
    // Copies of the texts, taken before the loop, because a reused row may soon show another
    // controller and surplus rows are deleted.
    const QString highlightedIp = highlighted ? highlighted->text(kColIp) : QString();
    const QString highlightedIdent = highlighted ? highlighted->text(kColIdent) : QString();
    const std::int64_t now = m_clock();
    bool changed = false;
    std::vector<ILanControllerTable::ControllerIds> shown;
    for (int entry = 0; entry < count; ++entry) {
        if (m_table->IsStale(entry, now))
            continue;
        // The row number counts shown entries, not table entries: if entry 1 of 0 to 2 is stale,
        // entry 2 lands in row 1 and its ids in m_rowIds[1].
        const int rowIndex = static_cast<int>(shown.size());
        QTreeWidgetItem* row = list->topLevelItem(rowIndex);
        if (!row) {
            row = new QTreeWidgetItem(list);
            changed = true;
        }
        const QString label = m_table->Label(entry);
        const QString ip = m_table->IpText(entry);
        const QString ident = m_table->SerialText(entry);
        SetCell(*row, kColLabel, label, changed);
        SetCell(*row, kColClock, m_table->IsClockRef(entry) ? kClockMark : QString(), changed);
        SetCell(*row, kColIp, ip, changed);
        SetCell(*row, kColIdent, ident, changed);
        SetCell(*row, kColManual, m_table->IsManual(entry) ? QStringLiteral("y") : QString(), changed);
        row->setTextAlignment(kColClock, Qt::AlignCenter);
        // The chosen controller may have been renamed, or chosen by address with an empty label as
        // ChooseAdded does; its row now supplies the label and identification.
        if (IsChosenController(ip, ident) && (label != m_chosenLabel || ident != m_chosenIdent)) {
            m_chosenLabel = label;
            m_chosenIdent = ident;
            ShowChosen();
        }
        shown.push_back(m_table->Ids(entry));
    }
    while (list->topLevelItemCount() > static_cast<int>(shown.size())) {
        delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
        changed = true;
    }
    m_rowIds = std::move(shown);
    const int highlight = RowToHighlight(highlightedIp, highlightedIdent, highlightedRow);
    // SelectedRow is asked again because deleting rows can change the selection. When the right
    // row is already selected nothing scrolls, so the list does not jump at each tick.
    if (highlight >= 0 && highlight != SelectedRow()) {
        list->setCurrentItem(list->topLevelItem(highlight));
        list->scrollToItem(list->topLevelItem(highlight));
    } else if (highlight < 0 && highlightedRow >= 0) {
        // The highlighted controller is no longer listed; without this its old row could stay
        // selected while showing another one.
        list->clearSelection();
    }
    if (changed)
        list->viewport()->update();

    const int many = static_cast<int>(m_rowIds.size()) >= kManyRows ? 1 : 0;
    // The width is set just when the row count crosses kManyRows, so a width dragged by the user
    // lasts through the other ticks.
    if (many != m_manyRows) {
        m_manyRows = many;
        list->setColumnWidth(kColLabel, many ? kLabelWidth : kLabelWidthFewRows);
    }
    if (m_rowIds.empty())
        ShowStatus(Status::kNoController);
    else if (sameLabels && sameHosts)
        ShowStatus(Status::kBoth);
    else if (sameLabels)
        ShowStatus(Status::kLabels);
    else if (sameHosts)
        ShowStatus(Status::kHosts);
    else
        ShowStatus(Status::kHidden);
}

// An unchanged status returns early, since Refresh calls this each time it gets through. kHidden
// keeps the last text, so StatusText can still return a message while IsStatusVisible is false.
void CIhmDlgEthernetDiscovery::ShowStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    auto* control = Item<QLabel>(kStatus);
    switch (status) {
    case Status::kNoController:
        control->setText(LoadShellString(kTextNoController));
        break;
    case Status::kLabels:
        control->setText(LoadShellString(kTextSameLabel));
        break;
    case Status::kHosts:
        control->setText(LoadShellString(kTextSameIp));
        break;
    case Status::kBoth:
        control->setText(LoadShellString(kTextSameLabel) + LoadShellString(kTextSameIp));
        break;
    case Status::kHidden:
        break;
    }
    control->setVisible(status != Status::kHidden);
}

QString CIhmDlgEthernetDiscovery::StatusText() const
{
    return Item<QLabel>(kStatus)->text();
}

bool CIhmDlgEthernetDiscovery::IsStatusVisible() const
{
    // isHidden tells whether the label itself was hidden; isVisible would also be false while the
    // dialog is not on screen.
    return !Item<QLabel>(kStatus)->isHidden();
}

int CIhmDlgEthernetDiscovery::LabelColumnWidth() const
{
    return List()->columnWidth(kColLabel);
}

bool CIhmDlgEthernetDiscovery::IsChosenController(const QString& ipText, const QString& ident) const
{
    return IsListedController(ParseIPv4(ipText, 0), ident, m_chosenAddress, m_chosenIdent);
}

// Picks the row to select after a refresh, or -1 for none. m_highlightChosen is a request that
// lasts until the chosen controller turns up or the user highlights a row. Otherwise the
// highlighted controller is followed by its address and identification: if row 0 goes and the
// controller moves from row 2 to row 1, the result is 1.
int CIhmDlgEthernetDiscovery::RowToHighlight(const QString& highlightedIp, const QString& highlightedIdent,
                                             int highlightedRow)
{
    const CIhmCtrlList* list = List();
    const int rows = list->topLevelItemCount();
    // A row the person highlighted meanwhile is the one they mean.
    if (highlightedRow >= 0)
        m_highlightChosen = false;
    if (m_highlightChosen) {
        for (int row = 0; row < rows; ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            if (IsChosenController(item->text(kColIp), item->text(kColIdent))) {
                m_highlightChosen = false;
                return row;
            }
        }
    }
    if (highlightedRow < 0)
        return -1;
    const auto shows = [&](int row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        return item->text(kColIp) == highlightedIp && item->text(kColIdent) == highlightedIdent;
    };
    // Where it was first: two rows may show controllers alike.
    if (highlightedRow < rows && shows(highlightedRow))
        return highlightedRow;
    for (int row = 0; row < rows; ++row)
        if (shows(row))
            return row;
    return -1;
}

int CIhmDlgEthernetDiscovery::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = List()->selectedItems();
    return selected.isEmpty() ? -1 : List()->indexOfTopLevelItem(selected.front());
}

// Makes the selected row the choice. With no row selected, or an address that parses to 0, the
// earlier choice stays whole.
void CIhmDlgEthernetDiscovery::ChooseSelectedRow()
{
    const int rowIndex = SelectedRow();
    if (rowIndex < 0)
        return;
    const QTreeWidgetItem* row = List()->topLevelItem(rowIndex);
    const std::uint32_t address = ParseIPv4(row->text(kColIp), 0);
    if (address == 0)
        return;
    m_chosenLabel = row->text(kColLabel);
    m_chosenAddress = address;
    m_chosenAddressNetwork = ParseIPv4(row->text(kColIp), 1);
    m_chosenIdent = row->text(kColIdent);
    m_highlightChosen = false;  // it is the highlighted row
    ShowChosen();
}

// Closes even with no row selected; the choice is then what SetChosen or an earlier pick left.
void CIhmDlgEthernetDiscovery::OnOK()
{
    ChooseSelectedRow();
    EndDialog(k52::ui::kIdOk);
}

std::vector<int> CIhmDlgEthernetDiscovery::ContextEntries() const
{
    const int rowIndex = SelectedRow();
    if (rowIndex < 0 || List()->topLevelItem(rowIndex)->text(kColIp).isEmpty())
        return {};
    // The entry values are also text numbers: ChooseContextEntry loads each menu text by them. It
    // returns 0 for a dismissed menu, so 0 cannot serve as an entry.
    std::vector<int> entries{kEntrySelect};
    if (m_configureAllowed)
        entries.push_back(kEntryConfigure);
    if (!List()->topLevelItem(rowIndex)->text(kColManual).isEmpty())
        entries.push_back(kEntryRemove);
    return entries;
}

void CIhmDlgEthernetDiscovery::OnContextEntry(int entry)
{
    const int rowIndex = SelectedRow();
    if (rowIndex < 0)
        return;
    const QTreeWidgetItem* row = List()->topLevelItem(rowIndex);
    switch (entry) {
    case kEntrySelect:
        ChooseSelectedRow();
        break;
    case kEntryConfigure:
        if (m_configureAllowed) {
            // The three texts are copies that last for the whole call. The timer can go on
            // refreshing while the settings dialog is open and may delete the row, so row must not
            // be used after this.
            ConfigureController(row->text(kColLabel), row->text(kColIp), row->text(kColIdent));
            Refresh();
        }
        break;
    case kEntryRemove:
        RemoveSelectedEntry();
        break;
    default:
        break;
    }
}

void CIhmDlgEthernetDiscovery::RemoveSelectedEntry()
{
    const int rowIndex = SelectedRow();
    if (rowIndex < 0 || rowIndex >= static_cast<int>(m_rowIds.size()))
        return;
    if (k52::platform::AppMessageBox(LoadShellString(kTextRemoveQuestion),
                                     k52::platform::kMbYesNo | k52::platform::kMbIconQuestion) !=
        k52::platform::kAnswerYes)
        return;
    // By the controller the row shows, not its address, which another may
    // share; the table's copy may have been emptied by a refresh that found
    // nothing new since.
    if (m_table->DeleteController(m_rowIds[static_cast<std::size_t>(rowIndex)])) {
        // The row and its ids go together here, because the Refresh that follows changes nothing
        // when the fetch gives a negative count, and the two must still match then.
        delete List()->takeTopLevelItem(rowIndex);
        m_rowIds.erase(m_rowIds.begin() + rowIndex);
        Refresh();
    } else {
        k52::platform::AppMessageBox(kRemoveFailed, k52::platform::kMbOk);
    }
}

// Points the session at the controller, reads its settings, lets the user edit them and writes
// them back after OK. A missing session, a failed read or a cancel ends it with no write.
void CIhmDlgEthernetDiscovery::ConfigureController(const QString& label, const QString& ipText, const QString& ident)
{
    EthernetSettings settings = DiagnosticPageDefaults();
    settings.ipAddress = ParseIPv4(ipText, 0);
    settings.name = label;
    CGestSessionComm* sessions = GetGestSessionComm();
    CSessionComm* session = sessions ? sessions->GetSession(nullptr) : nullptr;
    if (!session)
        return;
    // The session takes the address in the other byte order from the one in settings. It is set up
    // before ReadEthernetConfig, which is handed nothing but the settings.
    session->SetEthernet(ParseIPv4(ipText, 1), label);
    session->SetPeerName(ident);
    {
        CFctWaitCursor wait;
        if (!ReadEthernetConfig(settings))
            return;
    }
    CIhmDlgConfigDeviceEthernet dialog(settings, this);
    if (dialog.DoModal() != k52::ui::kIdOk)
        return;
    WriteEthernetConfig(dialog.Settings());
}

void CIhmDlgEthernetDiscovery::AddController()
{
    CIhmDlgAddEthPlc dialog(this);
    if (dialog.DoModal() == k52::ui::kIdOk)
        ChooseAdded(dialog.GetFoundAddress(), dialog.GetFoundIdentification());
}

void CIhmDlgEthernetDiscovery::ChooseAdded(std::uint32_t address, const QString& ident)
{
    if (address == 0)
        return;
    // The controller just added is the one the person means to use: OK
    // takes it, and its row gives it its name once the list shows it.
    List()->clearSelection();
    // The selection had to be cleared first: with a row still highlighted, OnOK would take that
    // row instead, and RowToHighlight would drop the request to highlight the new controller.
    SetChosen(QString(), address, ident);
}

int CIhmDlgEthernetDiscovery::ChooseContextEntry(const std::vector<int>& entries, const QPoint& global)
{
    QMenu menu(this);
    for (int entry : entries)
        menu.addAction(LoadShellString(static_cast<std::uint32_t>(entry)))->setData(entry);
    const QAction* chosen = menu.exec(global);
    return chosen ? chosen->data().toInt() : 0;
}

void CIhmDlgEthernetDiscovery::OnListMessage(unsigned message, std::uint32_t point)
{
    if (message == CIhmCtrlList::kMsgLeftDouble) {
        // A double click copies the row into the choice and leaves the dialog open.
        ChooseSelectedRow();
        return;
    }
    if (message != CIhmCtrlList::kMsgRightDown)
        return;
    const std::vector<int> entries = ContextEntries();
    if (entries.empty())
        return;
    // The point packs x in the low 16 bits and y in the high 16, relative to the viewport:
    // 0x00280064 is x 100, y 40. It just places the menu; the entries depend on the selected row.
    const QPoint local(static_cast<int>(point & 0xFFFF), static_cast<int>(point >> 16));
    if (const int entry = ChooseContextEntry(entries, List()->viewport()->mapToGlobal(local)))
        OnContextEntry(entry);
}

bool CIhmDlgEthernetDiscovery::OnCommand(int id)
{
    if (id == kAddIcon) {
        UpdateData(true);
        AddController();
        List()->viewport()->update();
        // Refreshes without waiting for the next tick, so an added controller gets its row, label
        // and highlight as soon as the table has it.
        Refresh();
        return true;
    }
    return CIhmDlgHelp::OnCommand(id);
}
