/*
 * Edits the SMTP settings kept in the document's image, together with the one recipient used as
 * sender. LoadSettings must run before the page is first shown: it sets the document, without
 * which CreateControls builds only an empty layout, and it remembers the loaded values.
 * ValidatePage turns the ticked row into a recipient index and reads the fields. StoreSettings
 * rebuilds the settings block and writes it only if it differs from the image, where an unset
 * field left untouched does not count as a difference.
 */
#include "config/IhmDlgConfigCommSMTP.h"

#include <algorithm>
#include <cstring>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "base/ProgCarteFille.h"
#include "config/CommSettingsRecords.h"
#include "controls/IhmCtrlAnnuaire.h"
#include "dev/DevVexa.h"
#include "doc/IhmProjetDoc.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"
#include "shell/FormatMessageText.h"

namespace {

constexpr std::uint8_t kAdministrator = 2;
// Recipient index that stands for no sender; ValidatePage sets it when no row is ticked.
constexpr std::uint8_t kNoSender = 255;
constexpr std::uint8_t kAuthOn = 2;
// Highest number of 0xFF bytes with which a field is still read as text: from 127 on the server
// counts as unset, and from 29 on the login or password does.
constexpr std::size_t kServerUnsetLimit = 126;
constexpr std::size_t kLoginUnsetLimit = 28;
constexpr std::uint32_t kTextSenderMissing = 41986;
constexpr std::uint32_t kTextContinue = 38021;
constexpr std::uint32_t kTextNumberRange = 37657;
constexpr int kEditionMode = 3;
// Message kinds sent by e-mail: e-mails and data-log files by e-mail,
// periodic or on trigger.
constexpr std::uint32_t kMailKinds[] = {2, 3, 5};

int CountMailMessages(const CProgCarteFille& image)
{
    int count = 0;
    for (std::uint32_t kind : kMailKinds)
        count += image.CountMessagesOfKind(kind);
    return count;
}

}  // namespace

QString ImageFieldText(const std::uint8_t* field, std::size_t size, std::size_t unsetLimit)
{
    // The 0xFF bytes are counted over the whole field, wherever they stand. Above the limit the
    // field shows as empty instead of as filler characters.
    if (static_cast<std::size_t>(std::count(field, field + size, std::uint8_t{0xFF})) > unsetLimit)
        return {};
    return FixedFieldText(reinterpret_cast<const char*>(field), size);
}

void SetImageFieldText(std::uint8_t* field, std::size_t size, const QString& text)
{
    SetFixedFieldText(reinterpret_cast<char*>(field), size, text);
}

QString PortRangeText()
{
    return FormatMessageText(LoadShellString(kTextNumberRange), {0LL, 65535LL});
}

CIhmDlgConfigCommSMTP::CIhmDlgConfigCommSMTP(QWidget* parent) : CIhmDlgConfigCommPageBase(kTemplate, parent)
{
    m_title = QStringLiteral("SMTP");
}

CIhmDlgConfigCommSMTP::~CIhmDlgConfigCommSMTP() = default;

void CIhmDlgConfigCommSMTP::LoadSettings(CommPageContext& source)
{
    m_document = source.document;
    CProgCarteFille* image = m_document ? m_document->GetCarteFille() : nullptr;
    if (!image)
        return;
    const CDevVexa* controller = m_document->GetController();
    m_ethernet = controller && controller->IsEthernetVariant();
    m_editable = m_document->GetMode() == kEditionMode;
    SmtpSettings block{};
    image->GetSmtpSettings(block);
    m_server = ImageFieldText(block.Server, sizeof block.Server, kServerUnsetLimit);
    m_login = ImageFieldText(block.Login, sizeof block.Login, kLoginUnsetLimit);
    m_password = ImageFieldText(block.Password, sizeof block.Password, kLoginUnsetLimit);
    if (m_ethernet) {
        // The low byte comes first: 0x4B and 0x02 give 587. Both 0 and 0xFFFF count as no port and
        // show the default.
        const int port = block.TimeoutOrPort[0] | (block.TimeoutOrPort[1] << 8);
        m_port = port == 0 || port == 0xFFFF ? kDefaultPort : port;
    }
    m_auth = block.Auth == 1 || block.Auth == 2 ? 1 : 0;

    image->RecipientsToDirectory(m_candidates);
    // Runs from the end so that a removal does not shift the entries still to be visited.
    // Administrators whose Check(true) returns 0 stay; a removed entry is deleted only if the
    // directory owns its children.
    for (int position = m_candidates.GetCount() - 1; position >= 0; --position) {
        CBaseDestinataire* recipient = m_candidates.GetAt(position);
        if (recipient && (recipient->GetStatus() != kAdministrator || recipient->Check(true) != 0)) {
            m_candidates.Remove(recipient);
            if (m_candidates.OwnsChildren())
                delete recipient;
        }
    }
    m_loadedSender = m_sender = image->GetSmtpRecipient();
    // Stays -1 when no remaining candidate has the stored index. No row is ticked then, and
    // validating the page like that changes the sender to kNoSender.
    m_senderRow = -1;
    for (int position = 0; position < m_candidates.GetCount(); ++position)
        if (m_candidates.GetAt(position)->GetIndex() == m_sender)
            m_senderRow = position;
    // These copies let KeepUnsetFields and StoreSettings tell a value the user changed from one
    // that was merely shown.
    m_loadedTexts = {m_server, m_login, m_password};
    m_loadedPort = m_port;
    m_loadedAuth = m_auth;
    Exchange(false);
}

void CIhmDlgConfigCommSMTP::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    if (!m_document)
        return;
    auto* heading = new QLabel(LoadShellString(41958), this);
    heading->setWordWrap(true);
    SetControl(kHeading, heading);
    layout->addWidget(heading);
    auto* form = new QFormLayout;
    auto* server = new QLineEdit(this);
    server->setMaxLength(128);
    SetControl(kServer, server);
    form->addRow(new QLabel(LoadShellString(41952), this), server);
    auto* portLabel = new QLabel(LoadShellString(35214), this);
    SetControl(kPortLabel, portLabel);
    auto* port = new QLineEdit(this);
    AcceptDigitsOnly(*port);
    SetControl(kPort, port);
    form->addRow(portLabel, port);
    layout->addLayout(form);
    auto* senderLabel = new QLabel(LoadShellString(41987), this);
    SetControl(kSenderLabel, senderLabel);
    layout->addWidget(senderLabel);
    auto* list = new CIhmCtrlAnnuaire(this);
    SetControl(kSenders, list);
    layout->addWidget(list);
    auto* auth = new QCheckBox(LoadShellString(41951), this);
    SetControl(kAuth, auth);
    layout->addWidget(auth);
    auto* authForm = new QFormLayout;
    auto* loginLabel = new QLabel(LoadShellString(41953), this);
    SetControl(kLoginLabel, loginLabel);
    auto* login = new QLineEdit(this);
    login->setMaxLength(30);
    SetControl(kLogin, login);
    authForm->addRow(loginLabel, login);
    auto* password = new QLineEdit(this);
    password->setMaxLength(30);
    password->setEchoMode(QLineEdit::Password);
    SetControl(kPassword, password);
    authForm->addRow(new QLabel(LoadShellString(41889), this), password);
    layout->addLayout(authForm);
    connect(list, &QTreeWidget::itemChanged, this,
            [this, list](QTreeWidgetItem* item, int) { OnRowChanged(list->indexOfTopLevelItem(item)); });
    // A double click selects the sender just as ticking its box does. Without a current item the
    // row is -1, which TickOnly ignores.
    connect(list, &CIhmCtrlList::ParentMessage, this, [this, list](unsigned message, unsigned, std::uint32_t) {
        if (message == CIhmCtrlList::kMsgLeftDouble)
            TickOnly(list->indexOfTopLevelItem(list->currentItem()));
    });
}

void CIhmDlgConfigCommSMTP::OnInitPage()
{
    if (!m_document)
        return;
    GetDlgItem(kPortLabel)->setVisible(m_ethernet);
    GetDlgItem(kPort)->setVisible(m_ethernet);
    auto* list = Item<CIhmCtrlAnnuaire>(kSenders);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->SetDirectory(&m_candidates);
    list->InitColumns(kListWidth, 0);
    // Changing a row's check raises itemChanged; the flag keeps OnRowChanged from reacting while
    // the list is being filled.
    m_ticking = true;
    list->FillList();
    // m_senderRow is a position in m_candidates, so this relies on FillList adding the rows in
    // that order.
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        list->SetRowCheck(row == m_senderRow, row);
    m_ticking = false;
    Exchange(false);
    ApplyAuthRule();
    if (!m_editable)
        for (int id : {kServer, kSenders, kAuth, kLogin, kPassword})
            GetDlgItem(id)->setEnabled(false);
}

void CIhmDlgConfigCommSMTP::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (!m_document)
        return;
    using namespace k52::ui;
    DDX_Text(exchange, kServer, m_server);
    DDX_Text(exchange, kLogin, m_login);
    DDX_Text(exchange, kPassword, m_password);
    DDX_Check(exchange, kAuth, m_auth);
    if (m_ethernet) {
        // An empty or oversized port is refused by the range check.
        if (exchange.IsSaving()) {
            bool ok = false;
            // Text that is not a number, an empty one included, becomes 0, and 70000 becomes
            // 65535. ValidatePage refuses both of these values.
            const qlonglong port = ControlText(*this, kPort).toLongLong(&ok);
            m_port = ok ? static_cast<int>(std::clamp<qlonglong>(port, 0, 65535)) : 0;
        } else {
            SetControlText(*this, kPort, QString::number(m_port));
        }
    }
}

void CIhmDlgConfigCommSMTP::ApplyAuthRule()
{
    // Login and password need a ticked box and a document in edition mode, so the rule cannot open
    // them in a document that is only being viewed.
    const bool on = m_auth != 0 && m_editable;
    for (int id : {kLoginLabel, kPassword})
        GetDlgItem(id)->setEnabled(on);
    GetDlgItem(kLogin)->setEnabled(on);
}

bool CIhmDlgConfigCommSMTP::OnCommand(int id)
{
    if (id == kAuth) {
        // Brings the new state of the box into m_auth, which the rule reads.
        Exchange(true);
        ApplyAuthRule();
        return true;
    }
    return CIhmDlgConfigCommPageBase::OnCommand(id);
}

void CIhmDlgConfigCommSMTP::OnRowChanged(int row)
{
    if (m_ticking || row < 0)
        return;
    auto* list = Item<CIhmCtrlAnnuaire>(kSenders);
    // Only a tick clears the other rows. An untick changes nothing else, so the user can leave the
    // list without a sender.
    if (list->topLevelItem(row)->checkState(0) == Qt::Checked)
        TickOnly(row);
}

void CIhmDlgConfigCommSMTP::TickOnly(int row)
{
    if (row < 0)
        return;
    auto* list = Item<CIhmCtrlAnnuaire>(kSenders);
    // Without the flag, ticking the row here would come back through OnRowChanged into this
    // method.
    m_ticking = true;
    for (int other = 0; other < list->topLevelItemCount(); ++other)
        list->SetRowCheck(other == row, other);
    m_ticking = false;
    m_senderRow = row;
}

// Reads the boxes themselves, because m_senderRow is not updated when the user unticks a row.
// Returns -1 if none is ticked.
int CIhmDlgConfigCommSMTP::FirstTickedRow() const
{
    const auto* list = Item<CIhmCtrlAnnuaire>(kSenders);
    for (int row = 0; list && row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->checkState(0) == Qt::Checked)
            return row;
    return -1;
}

int CIhmDlgConfigCommSMTP::ValidatePage()
{
    if (!IsWindowCreated() || !m_document)
        return 1;
    const CProgCarteFille* image = m_document->GetCarteFille();
    const int ticked = FirstTickedRow();
    // A missing sender matters only if the image holds messages sent by e-mail. The question comes
    // before Exchange(true), so a refusal leaves the text members as they were.
    if (image && ticked < 0 && CountMailMessages(*image) > 0) {
        const QString question =
            QStringLiteral("%1\n%2").arg(LoadShellString(kTextSenderMissing), LoadShellString(kTextContinue));
        if (k52::platform::AppMessageBox(question, k52::platform::kMbYesNo | k52::platform::kMbIconQuestion) !=
            k52::platform::kAnswerYes)
            return 0;
    }
    m_senderRow = ticked;
    if (!Exchange(true))
        return 0;
    m_sender = kNoSender;
    if (ticked >= 0) {
        // The recipient is found by the name in the first column and not by its row; if the name
        // is not found, the sender stays kNoSender.
        const QString name = Item<CIhmCtrlAnnuaire>(kSenders)->topLevelItem(ticked)->text(0);
        if (const CBaseDestinataire* recipient = m_candidates.FindByName(name))
            m_sender = recipient->GetIndex();
    }
    if (m_port <= 0 || m_port >= 65535) {
        RefuseControl(kPort, PortRangeText());
        return 0;
    }
    return 1;
}

SmtpSettings CIhmDlgConfigCommSMTP::BuildBlock(const SmtpSettings& base) const
{
    // Starting from the stored block carries over whatever is not set below.
    SmtpSettings block = base;
    SetImageFieldText(block.Server, sizeof block.Server, m_server);
    SetImageFieldText(block.Login, sizeof block.Login, m_login);
    SetImageFieldText(block.Password, sizeof block.Password, m_password);
    block.Auth = m_auth != 0 ? kAuthOn : 0;
    block.Reserved = 0;
    if (m_ethernet) {
        // Reverses the reading in LoadSettings: 587 is split into 0x4B and 0x02. The third byte
        // takes the timeout.
        block.TimeoutOrPort[0] = static_cast<std::uint8_t>(m_port & 0xFF);
        block.TimeoutOrPort[1] = static_cast<std::uint8_t>((m_port >> 8) & 0xFF);
        block.TimeoutOrPort[2] = kSmtpTimeout;
        block.TimeoutOrPort[3] = 0;
    } else {
        // Without Ethernet the same four bytes hold the characters 3 and 0 followed by two zero
        // bytes, not a binary number.
        std::memcpy(block.TimeoutOrPort, "30\0\0", 4);
    }
    return block;
}

// Builds a block for comparison only. Fields that were unset in the image and are unchanged on the
// page get their stored bytes back; without this, showing an unset field as empty or as a default
// would already count as a change.
SmtpSettings CIhmDlgConfigCommSMTP::KeepUnsetFields(SmtpSettings block, const SmtpSettings& image) const
{
    const auto keep = [](std::uint8_t* field, const std::uint8_t* stored, std::size_t size, const QString& loaded,
                         const QString& now) {
        // Both texts must be empty: one the user has deleted was not empty when loaded, so it
        // still counts as a change.
        if (loaded.isEmpty() && now.isEmpty())
            std::memcpy(field, stored, size);
    };
    keep(block.Server, image.Server, sizeof block.Server, m_loadedTexts[0], m_server);
    keep(block.Login, image.Login, sizeof block.Login, m_loadedTexts[1], m_login);
    keep(block.Password, image.Password, sizeof block.Password, m_loadedTexts[2], m_password);
    // A byte above 2, such as 0xFF, loads as an unticked box and is kept as long as the box has
    // its loaded state.
    if (image.Auth > kAuthOn && m_auth == m_loadedAuth)
        block.Auth = image.Auth;
    const int storedPort = image.TimeoutOrPort[0] | (image.TimeoutOrPort[1] << 8);
    // An unset port shows as the default. If it is left at that, all four stored bytes are put
    // back, the timeout included.
    if (m_ethernet && (storedPort == 0 || storedPort == 0xFFFF) && m_port == m_loadedPort)
        std::memcpy(block.TimeoutOrPort, image.TimeoutOrPort, sizeof block.TimeoutOrPort);
    return block;
}

void CIhmDlgConfigCommSMTP::StoreSettings(CommPageContext& target)
{
    CProgCarteFille* image = target.document ? target.document->GetCarteFille() : nullptr;
    if (!image)
        return;
    // The block as the page shows it replaces the image's when they differ,
    // even untouched: an authentication byte 1 becomes 2.
    SmtpSettings current{};
    image->GetSmtpSettings(current);
    const SmtpSettings block = BuildBlock(current);
    const SmtpSettings compared = KeepUnsetFields(block, current);
    if (m_ethernet) {
        // The test uses the adjusted block, but the one written is the block as built. Once
        // something differs, unset fields are therefore replaced too, by empty texts and the
        // default port.
        if (image->CompareSmtpSettingsPort(compared))
            image->SetSmtpSettingsExtended(block, static_cast<std::uint16_t>(m_port), kSmtpTimeout);
    } else if (image->CompareSmtpSettings(compared)) {
        image->SetSmtpSettings(block);
    }
    // The sender is stored apart from the block, so it has its own comparison with the loaded
    // value.
    if (m_sender != m_loadedSender)
        image->SetSmtpRecipient(m_sender);
}
