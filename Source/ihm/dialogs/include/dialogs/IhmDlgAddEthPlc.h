// "Ajouter un contrôleur": a controller reached by IP address or host name,
// optionally on ports of its own, is looked for on the network; once it
// answers, the workshop remembers its ports for that controller at that
// address.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "dialogs/BaseDialog.h"

// What a search at an address heard.
struct HostAnswer {
    bool found = false;
    // The identification of the controller that answered; empty when
    // several answered at once.
    QString identification;
};

class CIhmDlgAddEthPlc : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 574;
    static constexpr int kHelpTopic = 10021;
    static constexpr std::uint16_t kDefaultTcpPort = 42424;
    static constexpr std::uint16_t kDefaultDiscoveryPort = 35007;
    static constexpr int kSearchSeconds = 10;
    // Controls.
    static constexpr int kByAddress = 8540;
    static constexpr int kByName = 8541;
    static constexpr int kAddress = 8542;
    static constexpr int kHostName = 8543;
    static constexpr int kCustomPorts = 8544;
    static constexpr int kTcpPort = 8545;
    static constexpr int kDiscoveryPort = 8546;
    static constexpr int kTest = 8547;

    // The address (first octet most significant) of a name; all ones when
    // the name service does not know it.
    using NameResolver = std::function<std::uint32_t(const QString&)>;
    // Whether a controller at the address answers a search on the port
    // within the seconds given, and which.
    using HostSearch = std::function<HostAnswer(std::uint32_t address, std::uint16_t discoveryPort, int seconds)>;

    // Keeps a controller that answered in the discovery list as one added by
    // hand (its address first octet most significant).
    using HostRegistration = std::function<bool(std::uint32_t address, std::uint16_t discoveryPort)>;

    explicit CIhmDlgAddEthPlc(QWidget* parent = nullptr);
    void SetNetwork(NameResolver resolver, HostSearch search);
    void SetRegistration(HostRegistration registration);
    // After OK: the address of the controller that answered (first octet
    // most significant, a host name resolved); 0 before.
    std::uint32_t GetFoundAddress() const { return m_found; }
    // After OK: its identification, empty when it could not be told.
    const QString& GetFoundIdentification() const { return m_foundIdentification; }

    int m_addressKind = 0;  // 0 IP address, 1 host name
    int m_customPorts = 0;
    QString m_hostName;
    int m_tcpPort = kDefaultTcpPort;
    int m_discoveryPort = kDefaultDiscoveryPort;
    std::uint32_t m_address = 0;

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void ApplyRules();
    // The address to search, or false after the name service's refusal or
    // when the person gave the lookup up.
    bool ResolveAddress(std::uint32_t& address);
    // Reads the controls, resolves and searches the controller; false when
    // a check or the name service refused, or the person gave the search up.
    bool Search(std::uint32_t& address, HostAnswer& answer);
    void Test();

    NameResolver m_resolve;
    HostSearch m_search;
    HostRegistration m_register;
    std::uint32_t m_found = 0;
    QString m_foundIdentification;
};

// Asks the discovery service to search the address and waits until its
// table hears a controller there or the seconds have passed.
HostAnswer SearchHostOnLan(std::uint32_t address, std::uint16_t discoveryPort, int seconds);
// Asks the discovery service to keep the address as added by hand.
bool RegisterHostOnLan(std::uint32_t address, std::uint16_t discoveryPort);
