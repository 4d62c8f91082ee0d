/*
 * Edits the serial MODBUS settings, held both as a stored record and as control values.
 * LoadSettings fills the record and RecordToControls turns it into list and radio positions;
 * ValidatePage reads the controls, may ask for confirmation and only then calls ControlsToRecord,
 * and StoreSettings copies the record to the table. UpdateControls and ApplyStopBitRule keep the
 * choices consistent while the user clicks, each reading the controls before changing them.
 * SetDevice has to come before the page is first shown, because the speed list is filled once, in
 * OnInitPage.
 */
#include "config/IhmDlgConfigCommModbus.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlEdit.h"
#include "controls/IhmSpinButton.h"
#include "dev/DevVexa.h"
#include "doc/DocCommands.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kMinTimeout = 1;
constexpr int kMaxTimeout = 127;
constexpr int kLastSlave = 247;
constexpr std::uint32_t kTextOff = 10037;
constexpr std::uint32_t kTextClientBlocks = 10039;
constexpr std::uint32_t kTextExchangeBlocks = 10040;
constexpr std::uint32_t kTextContinue = 38021;

}  // namespace

CIhmDlgConfigCommModbus::CIhmDlgConfigCommModbus(QWidget* parent) : CIhmDlgConfigCommPageBase(kTemplate, parent)
{
    m_title = QStringLiteral("MODBUS");
    RecordToControls();
}

void CIhmDlgConfigCommModbus::SetRecord(const ModbusSerialSettings& record)
{
    m_record = record;
    RecordToControls();
    // Either kind of block makes a question in ValidatePage possible; the client flag in the
    // record then helps to pick its text.
    m_hasModbusBlocks = record.hasExchangeBlocks != 0 || record.hasClientBlocks != 0;
}

void CIhmDlgConfigCommModbus::LoadSettings(CommPageContext& source)
{
    if (!source.target)
        return;
    SetRecord(ModbusSettingsFromTable(source.target->header.data(), source.target->hasModbusBlocks,
                                      source.target->hasModbusTcpBlocks));
    Exchange(false);
}

void CIhmDlgConfigCommModbus::StoreSettings(CommPageContext& target)
{
    if (target.target)
        ModbusSettingsToTable(target.target->header.data(), m_record);
}

void CIhmDlgConfigCommModbus::SetDevice(const CDevVexa* controller)
{
    // Without a controller the speeds already held stay in place.
    if (controller)
        controller->GetModbusSpeeds(m_speeds);
}

void CIhmDlgConfigCommModbus::RecordToControls()
{
    m_interface = m_record.enabled != 0 ? 1 : 0;
    // List rows count from 0 and addresses from 1: address 17 is row 16. A stored 0 also gives row
    // 0, which shows address 1.
    m_slaveIndex = m_record.slaveAddress == 0 ? 0 : m_record.slaveAddress - 1;
    m_speedIndex = m_record.speedIndex;
    // Stop bits 1 and 2 become radio positions 0 and 1. Another value, such as 0 or 3, falls back
    // to position 0, as do unknown parities and modes below, so that each group has a button to
    // select.
    m_stopIndex = m_record.stopBits == 1 || m_record.stopBits == 2 ? m_record.stopBits - 1 : 0;
    m_parityIndex = m_record.parity <= 2 ? m_record.parity : 0;
    m_modeIndex = m_record.mode <= 1 ? m_record.mode : 0;
    m_master = m_record.master != 0 ? 1 : 0;
    m_timeout = m_record.timeout == 0 ? 1 : m_record.timeout;
}

// An interface switched off keeps its last serial settings.
void CIhmDlgConfigCommModbus::ControlsToRecord()
{
    m_record.enabled = m_interface;
    m_record.master = m_master;
    // A stored 0 shows as 1: it stays as stored unless the user changed it.
    const int shown = m_record.timeout == 0 ? 1 : m_record.timeout;
    // The clamp also makes the cast to one byte lossless: a changed timeout of 200 is stored as
    // 127.
    if (m_timeout != shown)
        m_record.timeout = static_cast<std::uint8_t>(std::clamp(m_timeout, kMinTimeout, kMaxTimeout));
    if (m_interface == 0)
        return;
    // Reverses the shift made in RecordToControls. A stored address 0 therefore becomes 1 once the
    // page is validated with the interface on.
    m_record.slaveAddress = static_cast<std::uint8_t>(m_slaveIndex + 1);
    // A list without a selection has index -1, which would turn into 255 in the byte; it is stored
    // as 0 instead.
    m_record.speedIndex = static_cast<std::uint8_t>(std::max(m_speedIndex, 0));
    m_record.stopBits = static_cast<std::uint8_t>(m_stopIndex + 1);
    m_record.parity = static_cast<std::uint8_t>(m_parityIndex);
    m_record.mode = static_cast<std::uint8_t>(m_modeIndex);
}

void CIhmDlgConfigCommModbus::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    const auto text = [](std::uint32_t number) { return LoadShellString(number); };
    auto* interface = new QCheckBox(text(10023), this);
    SetControl(kInterface, interface);
    layout->addWidget(interface);

    auto* masterRow = new QHBoxLayout;
    auto* master = new QCheckBox(text(41242), this);
    SetControl(kMaster, master);
    masterRow->addWidget(master);
    auto* timeoutLabel = new QLabel(QStringLiteral("Timeout"), this);
    SetControl(kTimeoutLabel, timeoutLabel);
    masterRow->addWidget(timeoutLabel);
    auto* timeout = new CIhmCtrlEdit(this);
    timeout->SetValueType(static_cast<int>(EditValueType::Unsigned16));
    timeout->SetMinimum(kMinTimeout);
    timeout->SetMaximum(kMaxTimeout);
    SetControl(kTimeout, timeout);
    masterRow->addWidget(timeout);
    auto* spin = new CIhmSpinButton(this);
    SetControl(kTimeoutSpin, spin);
    masterRow->addWidget(spin);
    auto* unit = new QLabel(QStringLiteral("s"), this);
    SetControl(kTimeoutUnit, unit);
    masterRow->addWidget(unit);
    layout->addLayout(masterRow);

    auto* slaveGroup = new QGroupBox(text(41243), this);
    SetControl(kSlaveGroup, slaveGroup);
    auto* slaveRow = new QHBoxLayout(slaveGroup);
    auto* slaveLabel = new QLabel(text(41871), slaveGroup);
    SetControl(kSlaveLabel, slaveLabel);
    slaveRow->addWidget(slaveLabel);
    auto* slave = new QComboBox(slaveGroup);
    SetControl(kSlave, slave);
    slaveRow->addWidget(slave);
    layout->addWidget(slaveGroup);

    auto* speedRow = new QHBoxLayout;
    auto* speedLabel = new QLabel(text(41872), this);
    SetControl(kSpeedLabel, speedLabel);
    speedRow->addWidget(speedLabel);
    auto* speed = new QComboBox(this);
    SetControl(kSpeed, speed);
    speedRow->addWidget(speed);
    auto* speedUnit = new QLabel(text(41873), this);
    SetControl(kSpeedUnit, speedUnit);
    speedRow->addWidget(speedUnit);
    layout->addLayout(speedRow);

    // Radio buttons exclude each other among those with the same parent. Giving each group its own
    // box as parent keeps stop bits, parity and mode as three independent choices.
    const auto group = [&](int id, std::uint32_t caption, std::initializer_list<std::pair<int, std::uint32_t>> radios) {
        auto* box = new QGroupBox(text(caption), this);
        SetControl(id, box);
        auto* row = new QHBoxLayout(box);
        for (auto [radioId, radioText] : radios) {
            auto* radio = new QRadioButton(text(radioText), box);
            SetControl(radioId, radio);
            row->addWidget(radio);
        }
        layout->addWidget(box);
    };
    group(kStopGroup, 41874, {{kStop1, 41875}, {kStop2, 41876}});
    group(kParityGroup, 41877, {{kParityEven, 41878}, {kParityOdd, 41879}, {kParityNone, 41880}});
    group(kModeGroup, 41881, {{kRtu, 41882}, {kAscii, 41883}});
    layout->addStretch();
}

void CIhmDlgConfigCommModbus::OnInitPage()
{
    SetupSpinButton(this, kTimeoutSpin, kTimeout, 0, kMinTimeout, kMaxTimeout, 0);
    auto* slave = Item<QComboBox>(kSlave);
    // The lists have to be filled before Exchange(false), which selects rows by index. Row n holds
    // address n + 1, up to row 246 for address 247.
    for (int address = 1; address <= kLastSlave; ++address)
        slave->addItem(QString::asprintf("%d", address));
    auto* speed = Item<QComboBox>(kSpeed);
    for (const auto& [index, text] : m_speeds)
        speed->addItem(text);
    Exchange(false);
    ApplyStopBitRule();
}

void CIhmDlgConfigCommModbus::DoDataExchange(k52::ui::DataExchange& exchange)
{
    using namespace k52::ui;
    DDX_Check(exchange, kInterface, m_interface);
    DDX_Check(exchange, kMaster, m_master);
    DDX_ListIndex(exchange, kSlave, m_slaveIndex);
    DDX_ListIndex(exchange, kSpeed, m_speedIndex);
    DDX_Radio(exchange, {kStop1, kStop2}, m_stopIndex);
    // The order of the ids defines the index: 0 is even, 1 is odd and 2 is none. ApplyStopBitRule
    // and the stored parity rely on these numbers.
    DDX_Radio(exchange, {kParityEven, kParityOdd, kParityNone}, m_parityIndex);
    DDX_Radio(exchange, {kRtu, kAscii}, m_modeIndex);
    DDX_Text(exchange, kTimeout, m_timeout);
    // The spin button has a position of its own, so it is brought in line whenever the timeout is
    // shown.
    if (!exchange.IsSaving())
        Item<CIhmSpinButton>(kTimeoutSpin)->SetPos(m_timeout);
}

// Two stop bits go with no parity, one stop bit with even or odd. Choosing two sets the parity
// index to 2; with one stop bit an index of 2 becomes 0, even, while 0 and 1 are kept. Parity
// buttons that do not fit the choice are disabled.
void CIhmDlgConfigCommModbus::ApplyStopBitRule()
{
    if (!IsWindowCreated())
        return;
    // Takes in the latest clicks, which the closing Exchange(false) would otherwise overwrite with
    // older member values.
    Exchange(true);
    if (m_stopIndex == 1) {
        m_parityIndex = 2;
    } else if (m_parityIndex == 2) {
        m_parityIndex = 0;
    }
    GetDlgItem(kParityEven)->setEnabled(m_stopIndex != 1);
    GetDlgItem(kParityOdd)->setEnabled(m_stopIndex != 1);
    GetDlgItem(kParityNone)->setEnabled(m_stopIndex == 1);
    Exchange(false);
}

void CIhmDlgConfigCommModbus::UpdateControls()
{
    if (!IsWindowCreated())
        return;
    Exchange(true);
    // The master role needs the interface, so switching the interface off also unticks the master
    // box when the members are written back.
    if (m_interface == 0)
        m_master = 0;
    const bool on = m_interface != 0;
    // The slave address matters only while the interface is on and not master; the timeout further
    // down is enabled in the opposite role.
    for (int id : {kSlaveGroup, kSlaveLabel, kSlave})
        GetDlgItem(id)->setEnabled(on && m_master == 0);
    for (int id : {kSpeedLabel, kSpeed, kSpeedUnit, kStopGroup, kStop1, kStop2, kParityGroup, kParityEven, kParityOdd,
                   kParityNone, kModeGroup, kRtu, kAscii, kMaster})
        GetDlgItem(id)->setEnabled(on);
    for (int id : {kTimeoutLabel, kTimeout, kTimeoutSpin, kTimeoutUnit})
        GetDlgItem(id)->setEnabled(on && m_master != 0);
    m_record.enabled = m_interface;
    Exchange(false);
    // The loop above has just enabled all three parity buttons, so the stop bit rule must run
    // afterwards to narrow them again.
    if (on)
        ApplyStopBitRule();
    CIhmDlgConfigCommPageBase::UpdateControls();
}

bool CIhmDlgConfigCommModbus::OnCommand(int id)
{
    switch (id) {
    case kInterface:
    case kMaster:
        UpdateControls();
        return true;
    case kStop1:
    case kStop2:
        ApplyStopBitRule();
        return true;
    default:
        return CIhmDlgConfigCommPageBase::OnCommand(id);
    }
}

int CIhmDlgConfigCommModbus::ValidatePage()
{
    // Exchange reports success for a page that has not been created, so such a page goes through
    // the checks below with its loaded values.
    if (!Exchange(true))
        return 0;
    std::uint32_t warning = 0;
    // At most one text is chosen. With exchange blocks but no client blocks, the slave role passes
    // silently and the master role asks; with client blocks it is the other way round. An
    // interface switched off asks in both cases.
    if (m_hasModbusBlocks) {
        if (m_interface == 0)
            warning = kTextOff;
        else if (m_master == 0 && m_record.hasClientBlocks != 0)
            warning = kTextClientBlocks;
        else if (m_master != 0 && m_record.hasClientBlocks == 0)
            warning = kTextExchangeBlocks;
    }
    if (warning != 0) {
        const QString question = QStringLiteral("%1\n%2").arg(LoadShellString(warning), LoadShellString(kTextContinue));
        if (k52::platform::AppMessageBox(question, k52::platform::kMbOkCancel | k52::platform::kMbIconQuestion) !=
            k52::platform::kAnswerOk)
            return 0;
    }
    // Comes after the question, so that cancelling leaves the serial settings in the record as
    // they were.
    ControlsToRecord();
    return 1;
}

void CIhmDlgConfigCommModbus::RevertPage()
{
    RecordToControls();
    Exchange(false);
}
