// The serial Modbus page: the RS485 interface on or off, master or slave,
// slave address, speed, stop bits, parity, transmission mode and the
// master's time-out. It warns when the choice leaves the program's network
// exchange or Modbus client blocks without use.
#pragma once

#include <map>

#include "config/CommSettingsRecords.h"
#include "config/IhmDlgConfigCommPageBase.h"

class CIhmDlgConfigCommModbus : public CIhmDlgConfigCommPageBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 539;
    enum : int {
        kInterface = 8600,
        kMaster,
        kTimeout,
        kTimeoutSpin,
        kTimeoutLabel,
        kTimeoutUnit,
        kSlaveGroup,
        kSlaveLabel,
        kSlave,
        kSpeedLabel,
        kSpeed,
        kSpeedUnit,
        kStop1,
        kStop2,
        kParityEven,
        kParityOdd,
        kParityNone,
        kRtu,
        kAscii,
        kStopGroup,
        kParityGroup,
        kModeGroup,
    };

    explicit CIhmDlgConfigCommModbus(QWidget* parent = nullptr);

    void LoadSettings(CommPageContext& source) override;
    void StoreSettings(CommPageContext& target) override;
    int ValidatePage() override;
    void RevertPage() override;
    void UpdateControls() override;
    void SetDevice(const CDevVexa* controller) override;

    const ModbusSerialSettings& Record() const { return m_record; }
    void SetRecord(const ModbusSerialSettings& record);

    // The control variables.
    int m_interface = 0;
    int m_master = 0;
    int m_slaveIndex = 0;
    int m_speedIndex = 0;
    int m_stopIndex = 0;    // 0 one bit, 1 two bits
    int m_parityIndex = 0;  // 0 even, 1 odd, 2 none
    int m_modeIndex = 0;    // 0 RTU, 1 ASCII
    int m_timeout = 1;

    bool OnCommand(int id) override;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void RecordToControls();
    void ControlsToRecord();
    void ApplyStopBitRule();

    ModbusSerialSettings m_record;
    std::map<std::int32_t, QString> m_speeds;
    bool m_hasModbusBlocks = false;
};
