/*
 * Sets the link to the controller, serial or Ethernet, on the frame's current session. Install
 * registers the two frame commands and the services that show their dialogs. Each command passes
 * the person's choice to SetComm, which records it in the trace and hands an empty port to
 * SetEthernetLink and any other to SetSerialPort. Without a current session nothing is changed.
 */
#include "project/CommSetup.h"

#include <QRegularExpression>

#include "CommLinkContext.h"
#include "connexion/ComPorts.h"
#include "discovery/EthPlcList.h"
#include "connexion/IPv4.h"
#include "connexion/ParamComm.h"
#include "connexion/SessionComm.h"
#include "dialogs/IhmDlgComConfigK7.h"
#include "dialogs/IhmDlgEthernetDiscovery.h"
#include "frame/IhmMainFrame.h"
#include "project/ControllerCommands.h"
#include "project/UserCommandTrace.h"

namespace {
constexpr std::uint16_t kDefaultTcpPort = 42424;
constexpr int kPortNameMax = 8;

// The list is emptied and fetched again at each call, so a label is looked up among fresh entries.
// Zero means not found.
std::uint32_t FindInDiscoveryList(const QString& label)
{
    CEthPlcList* list = GetEthPlcList();
    if (!list)
        return 0;
    list->Clear();
    list->Fetch();
    const int index = list->FindLabel(label);
    return index < 0 ? 0 : list->GetHost(index);
}

// A port that the workshop lists, or a logical serial port name.
bool IsKnownPort(const QString& port)
{
    // Accepts COM1 or COM999 even when the workshop does not list it, but not COM1000, which has
    // to be in the list.
    static const QRegularExpression logicalName(QStringLiteral("^COM[0-9]{1,3}$"));
    if (logicalName.match(port).hasMatch())
        return true;
    // Only the part before the first space has to agree: "COM3 Modem" fails the pattern above but
    // matches a listed "COM3".
    const QString bare = port.section(u' ', 0, 0);
    for (const QString& listed : GetComPortList())
        if (listed == port || listed.section(u' ', 0, 0) == bare)
            return true;
    return false;
}
}  // namespace

CSessionComm* CCommSetup::Session()
{
    return m_frame.GetCurrentSessionComm();
}

bool CCommSetup::SetComm(const QString& port, const QString& label, std::uint32_t address, const QString& reference)
{
    CUserCommandTrace trace(kUserCmdSetComm);
    trace.Text("PortComm", port);
    trace.Text("CommEthLabel", label);
    if (address != 0)
        trace.Text("CommEthIP", FormatIPv4(address, 1));
    trace.Text("RefCtlg", reference);
    // SetSerialPort replaces this copy with the session's display name, so the trace result shows
    // the port as applied. After a refusal it still holds the port asked for.
    QString shown = port;
    const bool applied = port.isEmpty() ? SetEthernetLink(label, address, reference) : SetSerialPort(shown);
    trace.ResultText("PortComm", shown);
    return applied;
}

// The port is read and written: on success it becomes the session's display name, while an unknown
// port leaves both it and the session untouched.
bool CCommSetup::SetSerialPort(QString& port)
{
    CSessionComm* session = Session();
    if (!session || !IsKnownPort(port))
        return false;
    session->SetPortCom(port);
    // The list receives the bare name, cut to eight characters: "COM3 Modem" adds "COM3".
    AddUniquePort(GetComPortList(), port.section(u' ', 0, 0).left(kPortNameMax));
    port = session->Params().GetPortDisplay();
    return true;
}

bool CCommSetup::SetEthernetLink(const QString& label, std::uint32_t address, const QString& reference)
{
    CSessionComm* session = Session();
    if (!session)
        return false;
    // Address 0 asks for a lookup by label, through the service if one is set, otherwise in the
    // discovery list. A failed lookup returns before the session is modified.
    if (address == 0) {
        const auto& find = m_services.findEthernetAddress ? m_services.findEthernetAddress
                                                          : std::function<std::uint32_t(const QString&)>(FindInDiscoveryList);
        address = find(label);
        if (address == 0)
            return false;
    }
    session->SetEthernet(address, label);
    session->SetPeerName(reference);
    return true;
}

void CCommSetup::SerialCommand()
{
    CSessionComm* session = Session();
    if (!session)
        return;
    QStringList& ports = GetComPortList();
    RefreshComPortList(ports);
    // Port and link kind are noted before the dialog opens, because it can apply ports while still
    // open and a cancel has to go back to these values.
    const QString current = session->Params().GetPortDisplay();
    const std::uint32_t linkKind = session->GetLinkKind();
    const std::optional<QString> chosen =
        m_services.chooseSerialPort ? m_services.chooseSerialPort(ports, current) : std::nullopt;
    if (chosen) {
        SetComm(*chosen, {}, 0, {});
        return;
    }
    // A cancelled serial dialog keeps an Ethernet link.
    if (!current.isEmpty())
        SetComm(current, {}, 0, {});
    // Comes after the port is put back, since that call goes through SetPortCom and could leave
    // the session on the serial link.
    session->SetLinkKind(linkKind);
}

void CCommSetup::EthernetCommand()
{
    CSessionComm* session = Session();
    if (!session)
        return;
    const CParamComm& params = session->Params();
    // The values are copied out before the session closes and the dialog runs. The session is
    // closed even if the person then cancels.
    const EthernetChoice current{params.GetLabel(), params.GetIP(), params.GetPeerName(), params.Link()->TcpPort};
    session->Close();
    const std::optional<EthernetChoice> chosen =
        m_services.chooseEthernet ? m_services.chooseEthernet(current) : std::nullopt;
    if (!chosen)
        return;
    // The current controller chosen again with no row picked (its entry
    // gone from the list) keeps the reference its certificate must carry.
    QString reference = chosen->reference;
    if (reference.isEmpty() && chosen->address == current.address && session->GetLinkKind() == kCommLinkTcp)
        reference = current.reference;
    // The TCP port is written only once the link has been accepted; a port of 0 keeps the one the
    // link already has.
    if (SetComm({}, chosen->label, chosen->address, reference) && chosen->tcpPort != 0)
        if (CommLinkContext* link = session->GetParamComm())
            link->TcpPort = chosen->tcpPort;
}

// The handlers and the serial service capture this object, so it must outlive their use by the
// frame.
void CCommSetup::Install()
{
    m_frame.OnCommand(kCmdCommSerial, [this] { SerialCommand(); });
    m_frame.OnCommand(kCmdCommEthernet, [this] { EthernetCommand(); });
    // The link windows; a choice in the serial dialog applies at once.
    m_services.chooseSerialPort = [this](const QStringList& ports, const QString& current) -> std::optional<QString> {
        // The callback applies a port while the dialog is open. The port returned on OK goes
        // through SetComm once more in SerialCommand.
        CIhmDlgComConfigK7 dialog(ports, Session(),
                                  [this](const QString& port, const QString&) { SetComm(port, {}, 0, {}); });
        dialog.SelectPort(current);
        if (dialog.DoModal() != k52::ui::kIdOk)
            return std::nullopt;
        QString port;
        dialog.GetPort(port);
        return port;
    };
    m_services.chooseEthernet = [](const EthernetChoice& current) -> std::optional<EthernetChoice> {
        CIhmDlgEthernetDiscovery list;
        // The dialog takes the address with its bytes reversed, but the chosen address comes back
        // in the order that current.address uses, so it is compared and returned as it is.
        list.SetChosen(current.label, ReverseIPv4Bytes(current.address), current.reference);
        if (list.DoModal() != k52::ui::kIdOk)
            return std::nullopt;
        // The port chosen in the dialog: the one given when the controller
        // was added there; the current one for the current controller.
        const std::uint32_t chosen = list.GetChosenAddressNetwork();
        const QString& ident = list.GetChosenIdent();
        // The default stays for a controller that the port map does not know, unless address and
        // identifier are both those of the current one, whose port is then kept.
        std::uint16_t port = kDefaultTcpPort;
        if (!GetMapPortEthernet().FindTcpPort(chosen, ident, port) && chosen == current.address &&
            ident == current.reference)
            port = current.tcpPort;
        return EthernetChoice{list.GetChosenLabel(), chosen, ident, port};
    };
}
