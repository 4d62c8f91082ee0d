// The pages of the Modbus client blocks, on the data-logging page: the
// address range and its eight data lines, the server (a slave number on
// COM 0; an equipment label or an IP address on COM 3, whose exchange goes
// into the document's Modbus tables), the start address, the quantity and
// the request mode.
#pragma once

#include "base/FctLabelRecords.h"
#include "param/IhmParamFbdDatalogging.h"

class CIhmParamFbdModbusClient : public CIhmParamFbdDatalogging {
    Q_OBJECT
public:
    // Controls.
    static constexpr int kRegisterList = 2302;
    static constexpr int kSlaveList = 2375;
    static constexpr int kStartEdit = 2343;
    static constexpr int kQuantityEdit = 2306;
    static constexpr int kTriggeredRadio = 2301;
    static constexpr int kPeriodicRadio = 2144;
    static constexpr int kPulseRadio = 2145;
    static constexpr int kPeriodEdit = kHoursEdit;    // 42203
    static constexpr int kPeriodSpin = kHoursSpin;    // 42211
    static constexpr int kPeriodCaption = kPeriodRange;  // 42208
    static constexpr int kWarning = 8608;
    static constexpr int kServerLabelEdit = 2344;
    static constexpr int kLanButton = 8578;
    static constexpr int kIpAddress = 2299;
    static constexpr int kStartCaption = 2303;
    static constexpr int kQuantityCaption = 2305;
    static constexpr int kRegisterTitle = 2221;
    // The register column: line 0 is 2220, then 2229 to 2235.
    static int RegisterCell(int line) { return line == 0 ? 2220 : 2228 + line; }
    static constexpr int kMaxQuantity = 8;
    static constexpr int kLongestPeriod = 32767;
    static constexpr int kServerLabelLength = 18;
    static constexpr int kLastStartAddress = 0xFFF8;
    static constexpr int kMaxServers = 16;

    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    int CheckParams() override;

    void InitControlTexts() override;
    void SetPeriodOption(int) override { m_periodOption = 0; }
    void SetMessageLink(int) override { m_messageLink = 0; }
    void ShowRangeLines() override;
    void FillDecimalLists() override;
    void ResetFields(int blockType, int isOutput) override;
    void EnableAllControls(int enable) override;
    void OnRangeChanged() override;
    void OnPeriodChanged() override;

    void UpdateDestinationControls();
    void UpdateRegisterColumn();
    void OnRequestModeChanged();
    // The destination radios, the register list or the start and quantity changed.
    void RefreshDestination();

    bool IsSerial() const { return m_serial; }
    const ModbusBlockParams& Exchange() const { return m_exchange; }
    int DestinationType() const { return m_destinationType; }
    int RequestMode() const { return m_requestMode; }
    int PeriodSeconds() const { return m_periodSeconds; }
    int Quantity() const { return m_exchange.values[1]; }
    int StartAddress() const { return m_exchange.values[0]; }
    int SlaveIndex() const { return m_slaveIndex; }
    int RegisterIndex() const { return m_registerIndex; }

    // A hexadecimal start address within 0..0xFFF8; false for anything else.
    static bool ParseStartAddress(const QString& text, int& address);
    // The typed label without the characters a server label may not hold.
    static QString FilterServerLabel(const QString& text);

protected:
    CIhmParamFbdModbusClient(bool serial, int blockType, int isOutput);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // Return in the start address or the quantity refreshes the register
    // column and goes no further.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // COM 3: the exchange of the block in the document's Modbus tables.
    void LoadServerRecord();
    int RegisterServerRecord();
    // The LAN controller list: a chosen label and address (first number
    // most significant); false when nothing was chosen or there is no list.
    virtual bool ChooseLanController(QString& label, std::uint32_t& address);

private:
    void CreateModbusControls();
    void OnLanButton();
    void FilterLabelEdit();
    int SectionOffset() const;
    int FunctionCode() const;
    // The first record of the selected range's eight; -1 for "?" or none.
    int FirstRecordOfRange() const;
    const RangeChoice_s* RegisterRow() const;
    bool ReadQuantityAndPeriod();

    bool m_serial;
    int m_slaveIndex = 0;
    int m_registerIndex = 0;
    QString m_startText;
    int m_requestMode = 0;
    int m_requestValue = 0;
    int m_periodSeconds = 10;
    int m_destinationType = 0;
    ModbusBlockParams m_exchange;
    bool m_filtering = false;
};

// COM 0: the server is a slave number, its request in the block's parameters.
class CIhmParamFbdMBMW_COM0 : public CIhmParamFbdModbusClient {
    Q_OBJECT
public:
    explicit CIhmParamFbdMBMW_COM0(int blockType = 0, int isOutput = 1)
        : CIhmParamFbdModbusClient(true, blockType, isOutput)
    {
    }
};

// COM 3: the server is a label or an IP address, registered at OK.
class CIhmParamFbdMBMW : public CIhmParamFbdModbusClient {
    Q_OBJECT
public:
    explicit CIhmParamFbdMBMW(int blockType = 0, int isOutput = 1)
        : CIhmParamFbdModbusClient(false, blockType, isOutput)
    {
    }
};
