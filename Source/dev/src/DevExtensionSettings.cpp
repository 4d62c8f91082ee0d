/*
 * Turns the raw settings block of an extension into readable text, and fills such a block with its
 * starting values. The reference string selects the family through the exact-match tests, and the
 * same named offsets then serve both the defaults and the formatters, so an offset changed here
 * affects both. Codes become text through small tables, where an unknown code gives an empty
 * string instead of an error. FormatSettingsSummary picks the formatter for a reference.
 */
#include "dev/DevExtensionSettings.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevBase.h"
#include "dev/DevReferences.h"
#include "dev/DevText.h"

#include <algorithm>

using k52::dev::LabelLine;

namespace {

// The length is passed explicitly because a string_view need not end in a zero byte. The
// comparison is case-sensitive.
bool Is(const QString& reference, std::string_view candidate)
{
    return reference == QLatin1StringView(candidate.data(), static_cast<qsizetype>(candidate.size()));
}

template <std::size_t N>
bool IsOneOf(const QString& reference, const std::array<std::string_view, N>& candidates)
{
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](std::string_view candidate) { return Is(reference, candidate); });
}

// Offsets in the settings block.
namespace Modbus {
constexpr int kLineMode = 0, kBaud = 1, kSlave = 2, kParity = 3, kPage = 4;
}
namespace Analog {
constexpr int kInputTypes = 0, kRampOF = 1, kRampOG = 2, kPwmFrequency = 3, kOutputMode = 4, kPage = 6;
}
namespace Ethernet {
constexpr int kFlags = 4, kTimeout = 5, kAddress = 6, kMask = 10, kGateway = 14, kReserved = 18;
}
constexpr std::uint8_t kPageDefault = 250;

// One row of a code table. A nonzero textNumber wins and literal is then not read, which is why
// such rows can hold nullptr.
struct CodeText {
    std::uint8_t code;
    std::uint32_t textNumber;  // 0: the literal text
    const char* literal;
};

// Linear search where the first matching row wins. A code without a row gives an empty string, so
// a caller's label stays with nothing after it.
QString FindText(std::initializer_list<CodeText> table, std::uint8_t code)
{
    for (const CodeText& entry : table)
        if (entry.code == code)
            return entry.textNumber ? LoadResString(entry.textNumber) : QString::fromLatin1(entry.literal);
    return {};
}

// Reads four consecutive bytes, the first one leftmost, so offset + 3 must lie inside the block.
// The line feed is part of the result, and callers add none.
QString Address(const DevSettingsBlock& settings, int offset)
{
    return QStringLiteral("%1.%2.%3.%4\n")
        .arg(settings[offset])
        .arg(settings[offset + 1])
        .arg(settings[offset + 2])
        .arg(settings[offset + 3]);
}

// Analog input types and output kinds.
QString InputTypeText(std::uint8_t code)
{
    return FindText({{1, 41308, nullptr}, {2, 41307, nullptr}, {4, 41304, nullptr}}, code);
}

}  // namespace

bool IsModbusExtensionAt2(const QString& reference) { return IsOneOf(reference, DevReferences::kModbusAt2); }
bool IsModbusExtensionAt3(const QString& reference) { return IsOneOf(reference, DevReferences::kModbusAt3); }
bool IsAnalogExtension(const QString& reference) { return Is(reference, DevReferences::kAnalog); }
bool IsEthernetExtensionAt2(const QString& reference) { return Is(reference, DevReferences::kEthernetAt2); }
bool IsEthernetExtensionAt3(const QString& reference) { return Is(reference, DevReferences::kEthernetAt3); }

// Clears the block first, so bytes without an assignment below are zero and an unrecognised
// reference ends with an all-zero block.
void SetDefaultSettings(const QString& reference, DevSettingsBlock& settings)
{
    settings.fill(0);
    if (IsModbusExtensionAt2(reference) || IsModbusExtensionAt3(reference)) {
        settings[Modbus::kLineMode] = 0x00;  // 2 wires, RTU
        settings[Modbus::kBaud] = 0x11;      // 19200 baud
        settings[Modbus::kSlave] = 1;
        settings[Modbus::kParity] = 1;       // even
        settings[Modbus::kPage] = kPageDefault;
    } else if (IsAnalogExtension(reference)) {
        // One nibble per input: FormatAnalogSettings takes IP from (0x22 >> 4) & 3 = 2 and IQ from
        // 0x22 & 7 = 2. The output mode stays 0, so both outputs start as non-PWM.
        settings[Analog::kInputTypes] = 0x22;  // both inputs 0-10 V
        settings[Analog::kPage] = kPageDefault;
    } else if (IsEthernetExtensionAt2(reference) || IsEthernetExtensionAt3(reference)) {
        // Bit 0 is clear, and that is the bit FormatEthernetSettings tests, so the defaults show
        // no address, mask or gateway.
        settings[Ethernet::kFlags] = 0xFE;     // dynamic address
        settings[Ethernet::kTimeout] = 10;
    }
}

// In hexadecimal the codes are 0x00, 0x01, 0x10 and 0x11; another value such as 2 gives an empty
// string.
QString GetLineModeText(std::uint8_t code)
{
    return FindText({{0, 36378, nullptr}, {1, 36380, nullptr}, {16, 36379, nullptr}, {17, 36381, nullptr}}, code);
}

QString GetBaudRateText(std::uint8_t code)
{
    for (const DevBaudRate& rate : kDevBaudRates)
        if (rate.code == code)
            return QString::fromLatin1(rate.text);
    return {};
}

QString GetParityText(std::uint8_t code)
{
    return FindText({{0, 34266, nullptr}, {1, 34309, nullptr}, {2, 34310, nullptr}}, code);
}

QString GetSlaveAddressText(std::uint8_t address)
{
    return QString::number(address);
}

// The parity line comes before the slave line although the slave byte precedes it in the block. No
// line feed follows the last line.
QString FormatModbusSettings(const DevSettingsBlock& settings)
{
    return LabelLine(36374, GetLineModeText(settings[Modbus::kLineMode])) + u'\n' +
           LabelLine(36375, GetBaudRateText(settings[Modbus::kBaud])) + u'\n' +
           LabelLine(36376, GetParityText(settings[Modbus::kParity])) + u'\n' +
           LabelLine(36377, GetSlaveAddressText(settings[Modbus::kSlave]));
}

QString FormatAnalogSettings(const DevSettingsBlock& settings)
{
    const std::uint8_t inputs = settings[Analog::kInputTypes];
    const std::uint8_t mode = settings[Analog::kOutputMode];
    // Output mode: bit 0 makes OF a PWM output, bit 1 OG; above 3 neither has a kind.
    const bool known = mode <= 3;
    // Mode 2 makes OG PWM and leaves OF plain, and mode 3 makes both PWM. Mode 4 leaves known
    // false, so both flags are false and the kind and ramp texts stay empty.
    const bool pwmOF = known && (mode & 1);
    const bool pwmOG = known && (mode & 2);
    const QString input = LoadResString(41300);
    const QString output = LoadResString(41301);
    const QString na = LoadResString(38151);
    const auto named = [](const QString& format, const char* pin) {
        return FormatText(format, {QString::fromLatin1(pin)});
    };
    const auto kind = [&](bool pwm) {
        return known ? LoadResString(pwm ? 41302 : 41303) : QString();
    };
    // A PWM output shows the na text in place of a ramp. On another output, a ramp byte of 5 gives
    // "5" followed by text 41305.
    const auto ramp = [&](bool pwm, std::uint8_t seconds) {
        if (!known)
            return QString();
        return pwm ? na : FormatText(QStringLiteral("%d %s"), {QString::number(seconds), LoadResString(41305)});
    };
    // Code 4 is accepted for IQ alone; IP is masked with 3 and could not reach it anyway. Codes 0
    // and 3 give an empty string for either input.
    const auto inputType = [&](std::uint8_t code, bool withPt100) {
        return (code == 1 || code == 2 || (withPt100 && code == 4)) ? InputTypeText(code) : QString();
    };

    QString text;
    text += LoadResString(41401) + QStringLiteral(" :\n");
    // For 0x24, IP gets (0x24 >> 4) & 3 = 2 and IQ gets 0x24 & 7 = 4, the code that needs
    // withPt100.
    text += named(input, "IP") + QStringLiteral(" : ") + inputType((inputs >> 4) & 3, false) + u'\n';
    text += named(input, "IQ") + QStringLiteral(" : ") + inputType(inputs & 7, true) + QStringLiteral("\n\n");
    text += LoadResString(41402) + QStringLiteral(" :\n");
    text += named(output, "OF") + QStringLiteral(" : ") + kind(pwmOF) + u'\n';
    text += named(output, "OG") + QStringLiteral(" : ") + kind(pwmOG) + QStringLiteral("\n\n");
    text += LoadResString(41403) + QStringLiteral(" :\n");
    text += named(output, "OF") + QStringLiteral(" : ") + ramp(pwmOF, settings[Analog::kRampOF]) + u'\n';
    text += named(output, "OG") + QStringLiteral(" : ") + ramp(pwmOG, settings[Analog::kRampOG]) +
            QStringLiteral("\n\n");
    // Code 0 shows the same text as na, and a code above 8 leaves the frequency empty.
    const QString frequency = FindText({{0, 38151, nullptr},
                                        {1, 0, "78 Hz"},
                                        {2, 0, "312.5 Hz"},
                                        {3, 0, "666.6 Hz"},
                                        {4, 0, "1000 Hz"},
                                        {5, 0, "1250 Hz"},
                                        {6, 0, "1428 Hz"},
                                        {7, 0, "1666 Hz"},
                                        {8, 0, "2000 Hz"}},
                                       settings[Analog::kPwmFrequency]);
    text += LoadResString(41400) + QStringLiteral(" : ") + frequency + QStringLiteral("\n\n");
    return text;
}

QString FormatEthernetSettings(const DevSettingsBlock& settings)
{
    QString text;
    // The other flag bits are not looked at here.
    if (settings[Ethernet::kFlags] & 1) {
        text += LoadResString(41626) + QStringLiteral(" : \n") + Address(settings, Ethernet::kAddress);
        text += LoadResString(41621) + QStringLiteral(" : \n") + Address(settings, Ethernet::kMask);
        text += LoadResString(41620) + QStringLiteral(" : \n") + Address(settings, Ethernet::kGateway);
    } else {
        text += LoadResString(41622) + u'\n';
    }
    // The four bytes count as present when at least one is nonzero, so an all-zero field is left
    // out of the text.
    const bool reserved = std::any_of(settings.begin() + Ethernet::kReserved,
                                      settings.begin() + Ethernet::kReserved + 4, [](std::uint8_t b) { return b; });
    if (reserved)
        text += LoadResString(41625) + QStringLiteral(" : \n") + Address(settings, Ethernet::kReserved);
    text += LoadResString(41624) + QStringLiteral(" : ") + QString::number(settings[Ethernet::kTimeout]);
    return text;
}

// Uses the same reference groups as SetDefaultSettings. A new family has to be added in both, or
// it gets the no-parameters text here and an all-zero block there.
QString FormatSettingsSummary(const QString& reference, const DevSettingsBlock& settings)
{
    if (IsModbusExtensionAt2(reference) || IsModbusExtensionAt3(reference))
        return FormatModbusSettings(settings);
    if (IsAnalogExtension(reference))
        return FormatAnalogSettings(settings);
    if (IsEthernetExtensionAt2(reference) || IsEthernetExtensionAt3(reference))
        return FormatEthernetSettings(settings);
    return LoadResString(kDevTextNoParameters);
}
