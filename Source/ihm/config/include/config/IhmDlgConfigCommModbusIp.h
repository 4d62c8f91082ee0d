// The Modbus TCP/IP page: server only or client and server, the time
// reference, the server time-out (tens of seconds) and a reserved address.
// It converts only the Modbus TCP part of the communication area and warns
// when server-only mode leaves the program's Modbus TCP client blocks
// without use.
#pragma once

#include "config/IhmDlgConfigCommPageBase.h"
#include "connexion/EthernetSettings.h"

class CIhmDlgConfigCommModbusIp : public CIhmDlgConfigCommPageBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 571;
    static constexpr int kMinTimeout = 1;
    static constexpr int kMaxTimeout = 60;
    enum : int {
        kServer = 8700,
        kClientServer,
        kClock,
        kTimeoutLabel,
        kTimeout,
        kTimeoutSpin,
        kTimeoutUnit,
        kReservedUsed,
        kReserved,
    };

    explicit CIhmDlgConfigCommModbusIp(QWidget* parent = nullptr);

    void LoadSettings(CommPageContext& source) override;
    void StoreSettings(CommPageContext& target) override;
    int ValidatePage() override;
    void RevertPage() override {}

    EthernetSettings m_settings = DiagnosticPageDefaults();

    bool OnCommand(int id) override;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void ApplyRules();

    bool m_hasClientBlocks = false;
};
