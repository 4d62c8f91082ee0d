/*
 * Lets the user add a controller by IP address or host name, after checking that it answers on the
 * network. Test and OK share one path: Search takes over the fields, resolves the name if needed
 * and sends discovery requests for a limited time. Test only reports the result, while OK also
 * stores the ports, registers the controller and closes the dialog. Lookup and search run through
 * RunDllCall so that the window stays alive and the user can give up. The resolver, the search and
 * the registration are replaceable functions.
 */
#include "dialogs/IhmDlgAddEthPlc.h"

#include <chrono>
#include <optional>
#include <thread>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/BaseRessources.h"
#include "dialogs/DialogHelpers.h"
#include "connexion/IPv4.h"
#include "connexion/ParamComm.h"
#include "discovery/DiscoveryClient.h"
#include "discovery/EthPlcList.h"
#include "dll/DllCallHost.h"
#include "fct/FctServices.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/IpAddressEdit.h"

namespace {

constexpr std::uint32_t kTextCaption = 10028;
constexpr std::uint32_t kTextUnresolved = 36424;
constexpr std::uint32_t kTextConnected = 36141;
constexpr std::uint32_t kTextNoAnswer = 37040;
// The value by which a resolver says that it found no address for the name.
constexpr std::uint32_t kUnknownHost = 0xFFFFFFFFu;
// The refusal of OK has no text number.
const QString kFailed = QStringLiteral("FAILED");

void Tell(const QString& text, unsigned icon)
{
    k52::platform::AppMessageBox(text, k52::platform::kMbOk | icon);
}

}  // namespace

namespace {
// The answer of the controllers heard at the address since `before`: the
// one, known by its identification; several at once cannot be told apart.
HostAnswer AnswerOf(const std::vector<disc::Entry>& heard)
{
    // found with an empty identification means that several controllers answered. OnOK relies on
    // this to choose between storing ports for the address and for one controller.
    HostAnswer answer;
    answer.found = !heard.empty();
    if (heard.size() == 1)
        answer.identification = EntrySerialText(heard.front());
    return answer;
}
}  // namespace

HostAnswer SearchHostOnLan(std::uint32_t address, std::uint16_t discoveryPort, int seconds)
{
    CDiscoveryClient& client = GetDiscoveryClient();
    // Only an answer to this search counts: the entry of a controller heard
    // before, maybe at another port, answers nothing about this one. The
    // table keeps whole seconds, so an answer in the second the entry was
    // last heard cannot be told apart: the search goes out again each
    // second, and a controller that answers is heard in a later one.
    const CDiscoveryClient::HostHearings before = client.HostHeard(address);
    // If the first request cannot be sent, the result is "not found" at once, without waiting.
    if (!client.SendSearchToIp(address, discoveryPort))
        return {};
    auto sent = std::chrono::steady_clock::now();
    // Fixed from the first request: repeating the search below moves sent but never the end.
    const auto end = sent + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (const HostAnswer answer = AnswerOf(client.HostHeardAfter(address, before)); answer.found)
            return answer;
        if (DllCallCancelled())
            return {};
        // Looks for an answer about ten times a second but repeats the request only once a second,
        // so a search of 3 seconds sends at roughly 0, 1 and 2 seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::chrono::steady_clock::now() - sent >= std::chrono::seconds(1)) {
            client.SendSearchToIp(address, discoveryPort);
            sent = std::chrono::steady_clock::now();
        }
    }
    // One last look, for an answer that came in during the final pause.
    return AnswerOf(client.HostHeardAfter(address, before));
}

// The three functions start as the real network ones; SetNetwork and SetRegistration replace them.
CIhmDlgAddEthPlc::CIhmDlgAddEthPlc(QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_resolve(ResolveHostName), m_search(SearchHostOnLan),
      m_register(RegisterHostOnLan)
{
    SetHelpId(kHelpTopic);
    auto* grid = new QGridLayout(this);
    auto* byAddress = new QRadioButton(LoadShellString(41626), this);
    SetControl(kByAddress, byAddress);
    auto* address = new k52::ui::IpAddressEdit(this);
    SetControl(kAddress, address);
    grid->addWidget(byAddress, 0, 0);
    grid->addWidget(address, 0, 1);
    auto* byName = new QRadioButton(LoadShellString(41952), this);
    SetControl(kByName, byName);
    auto* name = new QLineEdit(this);
    SetControl(kHostName, name);
    grid->addWidget(byName, 1, 0);
    grid->addWidget(name, 1, 1);
    auto* custom = new QCheckBox(LoadShellString(10025), this);
    SetControl(kCustomPorts, custom);
    grid->addWidget(custom, 2, 0, 1, 2);
    // The validator limits typing, but an edit can still be left empty, so DoDataExchange checks
    // the range as well.
    for (auto [row, id, text] : {std::tuple{3, kTcpPort, 10026u}, std::tuple{4, kDiscoveryPort, 10027u}}) {
        auto* port = new QLineEdit(this);
        port->setValidator(new QIntValidator(0, 65535, port));
        SetControl(id, port);
        grid->addWidget(new QLabel(LoadShellString(text), this), row, 0);
        grid->addWidget(port, row, 1);
    }
    auto* buttons = new QHBoxLayout;
    AddDialogButtons(*this, *this, *buttons,
                     {{kTest, 36056}, {k52::ui::kIdOk, 36060}, {k52::ui::kIdCancel, 36016}, {k52::ui::kIdHelp, 36271}});
    grid->addLayout(buttons, 5, 0, 1, 2);
}

// Either function may be empty: without a resolver each name counts as unresolved, and without a
// search nothing is found.
void CIhmDlgAddEthPlc::SetNetwork(NameResolver resolver, HostSearch search)
{
    m_resolve = std::move(resolver);
    m_search = std::move(search);
}

bool RegisterHostOnLan(std::uint32_t address, std::uint16_t discoveryPort)
{
    return GetDiscoveryClient().AddController(std::string(), 0, 0, 0, discoveryPort, address);
}

void CIhmDlgAddEthPlc::SetRegistration(HostRegistration registration)
{
    m_register = std::move(registration);
}

bool CIhmDlgAddEthPlc::OnInitDialog()
{
    // Resets the previous result and choices before UpdateData shows them. m_hostName is not among
    // them, so a name held from before is shown again.
    m_found = 0;
    m_foundIdentification.clear();
    m_addressKind = 0;
    m_customPorts = 0;
    m_address = 0;
    m_tcpPort = kDefaultTcpPort;
    m_discoveryPort = kDefaultDiscoveryPort;
    setWindowTitle(LoadShellString(kTextCaption));
    CIhmDlgHelp::OnInitDialog();
    UpdateData(false);
    ApplyRules();
    return true;
}

void CIhmDlgAddEthPlc::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    using namespace k52::ui;
    // The position in the list is the value: 0 selects the address, 1 the name. ApplyRules and
    // ResolveAddress depend on this order.
    DDX_Radio(exchange, {kByAddress, kByName}, m_addressKind);
    DDX_Check(exchange, kCustomPorts, m_customPorts);
    DDX_Text(exchange, kHostName, m_hostName);
    DDX_Text(exchange, kTcpPort, m_tcpPort);
    // This range lets Search and OnOK narrow the ports to 16 bits without loss.
    DDV_MinMaxInt(exchange, m_tcpPort, 0, 65535);
    DDX_Text(exchange, kDiscoveryPort, m_discoveryPort);
    DDV_MinMaxInt(exchange, m_discoveryPort, 0, 65535);
    auto* address = Item<IpAddressEdit>(kAddress);
    if (exchange.IsSaving())
        m_address = address->GetAddress();
    else
        address->SetAddress(m_address);
}

// Works from the members, not from the controls, so UpdateData(true) has to run first after a
// click.
void CIhmDlgAddEthPlc::ApplyRules()
{
    GetDlgItem(kAddress)->setEnabled(m_addressKind == 0);
    GetDlgItem(kHostName)->setEnabled(m_addressKind == 1);
    GetDlgItem(kTcpPort)->setEnabled(m_customPorts != 0);
    GetDlgItem(kDiscoveryPort)->setEnabled(m_customPorts != 0);
}

bool CIhmDlgAddEthPlc::OnCommand(int id)
{
    switch (id) {
    case kByAddress:
    case kByName:
        UpdateData(true);
        ApplyRules();
        return true;
    case kCustomPorts:
        UpdateData(true);
        // Unticking puts the default ports back and shows them. Ticking keeps the current ports
        // and only opens the fields.
        if (m_customPorts == 0) {
            m_tcpPort = kDefaultTcpPort;
            m_discoveryPort = kDefaultDiscoveryPort;
            UpdateData(false);
        }
        ApplyRules();
        return true;
    case kTest:
        Test();
        return true;
    default:
        return CIhmDlgHelp::OnCommand(id);
    }
}

// Gives the typed address, or looks the name up. False means that the user gave up or that the
// failure has already been told, so callers add no message.
bool CIhmDlgAddEthPlc::ResolveAddress(std::uint32_t& address)
{
    address = m_address;
    if (m_addressKind == 1) {
        // A name lookup may wait on the network: the window answers meanwhile.
        // Given up by the person: nothing to say.
        if (!RunDllCall([&] { address = m_resolve ? m_resolve(m_hostName) : kUnknownHost; }))
            return false;
        if (address == kUnknownHost) {
            Tell(LoadShellString(kTextUnresolved), k52::platform::kMbIconExclamation);
            return false;
        }
    }
    return true;
}

// True means that the search ran, not that a controller answered: answer.found tells that. False
// covers an invalid field, an unresolved name and a search given up, and the callers then just
// return.
bool CIhmDlgAddEthPlc::Search(std::uint32_t& address, HostAnswer& answer)
{
    if (!UpdateData(true))
        return false;
    // Covers both the name lookup and the search, and ends on each return.
    CFctWaitCursor wait;
    if (!ResolveAddress(address))
        return false;
    const auto discoveryPort = static_cast<std::uint16_t>(m_discoveryPort);
    return RunDllCall([&] {
        if (m_search)
            answer = m_search(address, discoveryPort, kSearchSeconds);
    });
}

// Leaves the port map, the controller list and m_found alone, and the dialog stays open whatever
// the outcome.
void CIhmDlgAddEthPlc::Test()
{
    std::uint32_t address = 0;
    HostAnswer answer;
    if (!Search(address, answer))
        return;
    if (answer.found)
        Tell(LoadShellString(kTextConnected), k52::platform::kMbIconInformation);
    else
        Tell(LoadShellString(kTextNoAnswer), k52::platform::kMbIconExclamation);
}

// Searches anew instead of trusting an earlier Test, since the fields may have changed in between.
// Without an answer the dialog stays open and nothing is stored.
void CIhmDlgAddEthPlc::OnOK()
{
    std::uint32_t address = 0;
    HostAnswer answer;
    if (!Search(address, answer))
        return;
    if (!answer.found) {
        Tell(kFailed, k52::platform::kMbIconExclamation);
        return;
    }
    // The port map is keyed by the address as ReverseIPv4Bytes returns it, while the registration
    // and m_found take it unchanged. Mixing the two would file the ports under another address.
    const std::uint32_t network = ReverseIPv4Bytes(address);
    const auto tcpPort = static_cast<std::uint16_t>(m_tcpPort);
    const auto discoveryPort = static_cast<std::uint16_t>(m_discoveryPort);
    // The ports are the controller's that answered: another one at the same
    // address keeps its own.
    if (answer.identification.isEmpty()) {
        // Several controllers answered, so none can be named and the ports are stored for the
        // address as a whole.
        GetMapPortEthernet().SetTcpPort(network, tcpPort);
        GetMapPortEthernet().SetDiscoveryPort(network, discoveryPort);
    } else {
        GetMapPortEthernet().SetControllerPorts(network, answer.identification, tcpPort, discoveryPort);
    }
    // Kept in the list as added by hand: a controller on a port of its own
    // is not heard announcing itself, and would leave the list once its
    // answer grew old.
    if (m_register)
        m_register(address, static_cast<std::uint16_t>(m_discoveryPort));
    // Set only on this path and cleared in OnInitDialog, so after a cancel m_found is 0 and the
    // identification empty.
    m_found = address;
    m_foundIdentification = answer.identification;
    EndDialog(k52::ui::kIdOk);
}
