// The link of the current connection: a serial or USB port, or an Ethernet
// controller found by its label or address. The menu's two dialogs, the
// command layer's SET_COM and the batch configuration task all end in
// SetComm, which traces the choice and applies it to the session.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "project/BatchServices.h"

class CIhmMainFrame;
class CSessionComm;

// An Ethernet controller: the one the session points at, or the one chosen
// in the discovery dialog.
struct EthernetChoice {
    QString label;
    std::uint32_t address = 0;  // as the session keeps it: first octet in the lowest byte
    QString reference;          // its identification, which its certificate carries
    std::uint16_t tcpPort = 0;
};

// The dialogs and the discovery list these commands use.
struct CommSetupServices {
    // The serial port dialog with the port list and the current port; the
    // chosen port, nothing when cancelled.
    std::function<std::optional<QString>(const QStringList& ports, const QString& current)> chooseSerialPort;
    // The discovery dialog with the session's controller; the chosen one,
    // nothing when cancelled.
    std::function<std::optional<EthernetChoice>(const EthernetChoice& current)> chooseEthernet;
    // The address of the controller that the discovery list knows by the
    // label (fetched again), 0 when none. By default the process's list.
    std::function<std::uint32_t(const QString& label)> findEthernetAddress;
};

class CCommSetup : public IBatchCommSetup {
public:
    explicit CCommSetup(CIhmMainFrame& frame) : m_frame(frame) {}

    CommSetupServices& Services() { return m_services; }

    // True when applied; false for an unknown Ethernet controller or a port
    // that is neither listed nor a "COM" name, and then nothing changes.
    bool SetComm(const QString& port, const QString& label, std::uint32_t address,
                 const QString& reference) override;

    // 32847 and 32848.
    void SerialCommand();
    void EthernetCommand();
    void Install();

private:
    CSessionComm* Session();
    bool SetSerialPort(QString& port);
    bool SetEthernetLink(const QString& label, std::uint32_t address, const QString& reference);

    CIhmMainFrame& m_frame;
    CommSetupServices m_services;
};
