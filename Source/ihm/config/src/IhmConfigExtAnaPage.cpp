/*
 * Edits the analogue extension's two inputs, two outputs, their ramps and the shared PWM
 * frequency, held in the first bytes of a settings block. LoadSettings decodes the bytes into
 * members, the data exchange moves members to and from the controls, and Recompute encodes them
 * into m_bytes, which StoreSettings copies out. Each input has both a radio position and a byte
 * code; the two must be set together, because Recompute uses only the code.
 */
#include "config/IhmConfigExtAnaPage.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmSpinButton.h"
#include "platform/ui/DataExchange.h"

namespace {

enum : int {
    kInput1Volts = 8587,
    kInput1Amps = 8588,
    kInput2Amps = 8589,
    kInput2Volts = 8590,
    kInput2Pt100 = 8591,
    kOutput1Analog = 8592,
    kOutput1Pwm = 8593,
    kOutput2Analog = 8594,
    kOutput2Pwm = 8595,
    kRamp1Text = 8597,
    kRamp2Text = 8598,
    kRamp1Unit = 8599,
    kRamp2Unit = 8600,
    kRamp1 = 8601,
    kRamp2 = 8602,
    kRamp1Spin = 8603,
    kRamp2Spin = 1177,
    kRamp1Range = 8607,
    kRamp2Range = 8606,
    kFrequencyText = 8583,
    kFrequency = 8585,
    kOutput1Group = 8580,
    kOutput2Group = 8579,
    kInput1Group = 8581,
    kInput2Group = 8582,
};

// Byte 0 holds both inputs: input 1 in bits 4 and 5, input 2 in bits 0 to 2. Input 1 in amps with
// input 2 in volts gives 0x10 | 2 = 0x12.
constexpr std::uint8_t kCodeInput1Amps = 0x10;
constexpr std::uint8_t kCodeInput1Volts = 0x20;
constexpr std::uint8_t kInput1Mask = 0x30;
constexpr std::uint8_t kInput2Codes[] = {1, 2, 4};  // 0-20 mA, 0-10 V, PT100
// A frequency code is the list row plus one, so 8 matches the eight texts of PwmFrequencies; 0
// means that no output uses PWM.
constexpr std::uint8_t kMaxFrequency = 8;

// A catalogue label up to its first '-'; none without one.
QString GroupLabel(const QString& label)
{
    // "I1-Level" gives "I1".
    const qsizetype dash = label.indexOf(u'-');
    return dash < 0 ? QString() : label.left(dash);
}

}  // namespace

const QStringList& CIhmConfigExtAnaPage::PwmFrequencies()
{
    // The row order is part of the stored format: moving a text would change the meaning of codes
    // already saved.
    static const QStringList texts{QStringLiteral("78 Hz"),   QStringLiteral("312.5 Hz"), QStringLiteral("666.6 Hz"),
                                   QStringLiteral("1000 Hz"), QStringLiteral("1250 Hz"),  QStringLiteral("1428 Hz"),
                                   QStringLiteral("1666 Hz"), QStringLiteral("2000 Hz")};
    return texts;
}

CIhmConfigExtAnaPage::CIhmConfigExtAnaPage(QWidget* parent) : CIhmPropertyPage(kTemplate, kCaption, parent) {}

void CIhmConfigExtAnaPage::LoadSettings(const DevSettingsBlock& block)
{
    // The block must hold at least as many bytes as m_bytes.
    std::copy_n(block.begin(), m_bytes.size(), m_bytes.begin());
    // A code above the limit is ignored and the member keeps its value; the ramps below follow the
    // same rule.
    if (m_bytes[3] <= kMaxFrequency)
        m_pwmFrequency = m_bytes[3];
    // Bit 0 sets output 1 to PWM and bit 1 output 2, so 2 means output 1 analogue and output 2
    // PWM. A byte above 3 counts as both analogue.
    const std::uint8_t modes = m_bytes[4] <= 3 ? m_bytes[4] : 0;
    m_output1 = (modes & 1) ? 1 : 0;
    m_output2 = (modes & 2) ? 1 : 0;
    if (m_bytes[1] <= kMaxRamp)
        m_ramp1 = m_bytes[1];
    if (m_bytes[2] <= kMaxRamp)
        m_ramp2 = m_bytes[2];
    // Only 0x20 in the mask reads as volts; 0, 0x10 and 0x30 all read as amps.
    m_input1 = (m_bytes[0] & kInput1Mask) == kCodeInput1Volts ? 1 : 0;
    m_input1Code = m_input1 == 1 ? kCodeInput1Volts : kCodeInput1Amps;
    const std::uint8_t input2 = m_bytes[0] & 0x07;
    // Codes other than 2 and 4 fall back to position 0, 0-20 mA.
    m_input2 = input2 == 2 ? 1 : input2 == 4 ? 2 : 0;
    m_input2Code = kInput2Codes[m_input2];
    // Encoding again replaces unknown input codes by valid ones: a byte 0 of 0x00 becomes 0x11.
    Recompute();
}

void CIhmConfigExtAnaPage::StoreSettings(DevSettingsBlock& block)
{
    Recompute();
    // Bytes of the block beyond m_bytes stay as they were.
    std::copy(m_bytes.begin(), m_bytes.end(), block.begin());
}

void CIhmConfigExtAnaPage::Recompute()
{
    // The list mirrors the member only once the page was shown: made ahead
    // of that to measure the sheet, it is still empty.
    if (auto* list = IsWindowCreated() ? Item<QComboBox>(kFrequency) : nullptr)
        m_pwmFrequency = list->currentIndex() + 1;
    int modes = m_output1 + 2 * m_output2;
    // With both outputs analogue the stored frequency is 0, whatever row the list shows.
    if (modes == 0)
        m_pwmFrequency = 0;
    m_bytes[0] = static_cast<std::uint8_t>(m_input1Code | m_input2Code);
    m_bytes[1] = static_cast<std::uint8_t>(m_ramp1);
    m_bytes[2] = static_cast<std::uint8_t>(m_ramp2);
    m_bytes[3] = static_cast<std::uint8_t>(m_pwmFrequency);
    m_bytes[4] = static_cast<std::uint8_t>(modes);
}

void CIhmConfigExtAnaPage::CreateControls()
{
    auto* layout = new QGridLayout(this);
    const auto group = [&](int id, int row, int column) {
        auto* box = new QGroupBox(this);
        SetControl(id, box);
        layout->addWidget(box, row, column);
        return new QVBoxLayout(box);
    };
    // Adding the button to the box's layout makes it a child of that box. Qt keeps radio buttons
    // exclusive among siblings, so each group holds its own choice.
    const auto radio = [&](QVBoxLayout* box, int id, std::uint32_t text) {
        auto* button = new QRadioButton(LoadShellString(text), this);
        SetControl(id, button);
        box->addWidget(button);
    };
    const auto label = [&](QLayout* box, int id, std::uint32_t text) {
        auto* control = new QLabel(text ? LoadShellString(text) : QString(), this);
        SetControl(id, control);
        box->addWidget(control);
    };
    QVBoxLayout* input1 = group(kInput1Group, 0, 0);
    radio(input1, kInput1Amps, 41308);
    radio(input1, kInput1Volts, 41307);
    QVBoxLayout* input2 = group(kInput2Group, 0, 1);
    radio(input2, kInput2Amps, 41308);
    radio(input2, kInput2Volts, 41307);
    radio(input2, kInput2Pt100, 41304);
    for (auto [groupId, analog, pwm, rampText, ramp, spin, unit, range, column] :
         {std::tuple{kOutput1Group, kOutput1Analog, kOutput1Pwm, kRamp1Text, kRamp1, kRamp1Spin, kRamp1Unit, kRamp1Range, 0},
          std::tuple{kOutput2Group, kOutput2Analog, kOutput2Pwm, kRamp2Text, kRamp2, kRamp2Spin, kRamp2Unit, kRamp2Range, 1}}) {
        QVBoxLayout* output = group(groupId, 1, column);
        radio(output, analog, 41303);
        radio(output, pwm, 41302);
        label(output, rampText, 41309);
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit(this);
        SetControl(ramp, edit);
        row->addWidget(edit);
        auto* arrows = new CIhmSpinButton(this);
        SetControl(spin, arrows);
        row->addWidget(arrows);
        label(row, unit, 41305);
        // Text number 0 makes an empty label; OnInitPage passes its id to SetupSpinButton.
        label(row, range, 0);
        output->addLayout(row);
        // Checked once typed, as the other fields of the sheet: a ramp
        // emptied to be typed again is no mistake yet.
        connect(edit, &QLineEdit::editingFinished, this, [this] { ReadControlsOnLeavingField(); });
    }
    auto* frequencyRow = new QHBoxLayout;
    label(frequencyRow, kFrequencyText, 41310);
    auto* frequency = new QComboBox(this);
    SetControl(kFrequency, frequency);
    frequencyRow->addWidget(frequency);
    layout->addLayout(frequencyRow, 2, 0, 1, 2);
    // The activated signal comes only from a user's choice, so setting the row from code does not
    // start Recompute.
    connect(frequency, &QComboBox::activated, this, [this] { Recompute(); });
}

void CIhmConfigExtAnaPage::OnInitPage()
{
    // Without labels the group boxes keep no title. The first label of either pair is enough to
    // set all four, and one without a dash puts an empty text in place of %s.
    if (!m_outputLabels[0].isNull() || !m_inputLabels[0].isNull()) {
        const QString output = LoadShellString(41301);
        const QString input = LoadShellString(41300);
        Item<QGroupBox>(kOutput1Group)->setTitle(QString(output).replace(QStringLiteral("%s"), GroupLabel(m_outputLabels[0])));
        Item<QGroupBox>(kOutput2Group)->setTitle(QString(output).replace(QStringLiteral("%s"), GroupLabel(m_outputLabels[1])));
        Item<QGroupBox>(kInput1Group)->setTitle(QString(input).replace(QStringLiteral("%s"), GroupLabel(m_inputLabels[0])));
        Item<QGroupBox>(kInput2Group)->setTitle(QString(input).replace(QStringLiteral("%s"), GroupLabel(m_inputLabels[1])));
    }
    Item<QComboBox>(kFrequency)->addItems(PwmFrequencies());
    SetupSpinButton(this, kRamp1Spin, kRamp1, kRamp1Range, 0, kMaxRamp, 0);
    SetupSpinButton(this, kRamp2Spin, kRamp2, kRamp2Range, 0, kMaxRamp, 0);
    // The list must be filled first, as an empty one accepts no row. Code 4 selects row 3, 1000
    // Hz; code 0 shows the first row.
    Item<QComboBox>(kFrequency)->setCurrentIndex(m_pwmFrequency > 0 ? m_pwmFrequency - 1 : 0);
}

void CIhmConfigExtAnaPage::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    using namespace k52::ui;
    // The order of the ids gives the member's value, so it must match the positions LoadSettings
    // sets and, for input 2, the order of kInput2Codes.
    DDX_Radio(exchange, {kInput1Amps, kInput1Volts}, m_input1);
    DDX_Radio(exchange, {kInput2Amps, kInput2Volts, kInput2Pt100}, m_input2);
    DDX_Radio(exchange, {kOutput1Analog, kOutput1Pwm}, m_output1);
    DDX_Radio(exchange, {kOutput2Analog, kOutput2Pwm}, m_output2);
    DDX_Text(exchange, kRamp1, m_ramp1);
    DDV_MinMaxInt(exchange, m_ramp1, 0, kMaxRamp);
    DDX_Text(exchange, kRamp2, m_ramp2);
    DDV_MinMaxInt(exchange, m_ramp2, 0, kMaxRamp);
    if (exchange.IsSaving()) {
        m_input1Code = m_input1 == 1 ? kCodeInput1Volts : kCodeInput1Amps;
        // The clamp keeps a position outside 0 to 2, such as -1, from indexing beyond the table.
        m_input2Code = kInput2Codes[std::clamp(m_input2, 0, 2)];
        Recompute();
    } else {
        // The enabled state depends on the output modes, so it is renewed whenever the members are
        // shown.
        ApplyOutputRule();
    }
}

bool CIhmConfigExtAnaPage::OnCommand(int id)
{
    switch (id) {
    case kInput1Amps:
    case kInput1Volts:
    case kInput2Amps:
    case kInput2Volts:
    case kInput2Pt100:
        UpdateData(true);
        return true;
    case kOutput1Analog:
    case kOutput1Pwm:
    case kOutput2Analog:
    case kOutput2Pwm:
        UpdateData(true);
        // This may move the frequency row, so Recompute follows to take the final row into the
        // bytes.
        ApplyOutputRule();
        Recompute();
        return true;
    default:
        return CIhmPropertyPage::OnCommand(id);
    }
}

// A ramp is open only for an analogue output, while the single frequency list serves both and
// opens as soon as one uses PWM. With output 1 on PWM and output 2 analogue, ramp 1 is disabled,
// ramp 2 and the list enabled.
void CIhmConfigExtAnaPage::ApplyOutputRule()
{
    for (auto [mode, text, edit, spin] : {std::tuple{m_output1, kRamp1Text, kRamp1, kRamp1Spin},
                                          std::tuple{m_output2, kRamp2Text, kRamp2, kRamp2Spin}}) {
        for (int id : {text, edit, spin})
            GetDlgItem(id)->setEnabled(mode == 0);
    }
    const bool pwm = m_output1 != 0 || m_output2 != 0;
    GetDlgItem(kFrequencyText)->setEnabled(pwm);
    auto* list = Item<QComboBox>(kFrequency);
    list->setEnabled(pwm);
    // With both outputs analogue the row is left alone although m_pwmFrequency is 0. Going back to
    // PWM, Recompute reads that row during the exchange, so row 3 gives code 4 again and the
    // earlier frequency returns.
    if (pwm)
        list->setCurrentIndex(m_pwmFrequency > 0 ? m_pwmFrequency - 1 : 0);
}
