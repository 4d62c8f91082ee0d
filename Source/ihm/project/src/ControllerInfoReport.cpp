// Task S of the batch tasks: the controller's identity, versions, state and
// program settings, as one "label : value" line each.
#include <array>
#include <cstring>
#include <vector>

#include "app/BaseRessources.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevExtension.h"
#include "dev/DevText.h"
#include "dev/DevVexa.h"
#include "dll/DllK52DC46.h"
#include "doc/DocVersionChecks.h"
#include "project/DevCommandLine.h"
#include "shell/FixedFields.h"

namespace {

// ReadProgram receives only a pointer, so this size must cover all it can write.
constexpr std::uint32_t kProgramBufferBytes = 361300;
constexpr std::uint32_t kStateBytes = 32;
constexpr std::uint32_t kTextStatusRequest = 61031;
constexpr std::uint32_t kVersionSummaryBytes = 24;

constexpr std::int32_t kStatusNoController = 20;
constexpr std::int32_t kStatusBusy = 89;
constexpr std::int32_t kProgramReadPartly = 53;
constexpr std::int32_t kNoProgram = 17;
constexpr std::int32_t kStateRunning = 21;
constexpr std::int32_t kStateStopped = 22;

// Program buffer offsets, as the loader's program read fills it.
constexpr std::size_t kAuthorAt = 128, kAuthorBytes = 32;
// The text fields follow one another: author 128 + 32 = 160, project 160 + 24 = 184, where the
// version starts.
constexpr std::size_t kProjectAt = 160, kProjectBytes = 24;
constexpr std::size_t kVersionAt = 184;
constexpr std::size_t kRestrictionAt = 211;
constexpr std::size_t kPasswordAt = 212;
constexpr std::size_t kCycleMultiplierAt = 216;
constexpr std::size_t kWatchdogAt = 218;

enum : std::uint32_t {
    kLabelHardware = 8480,
    kLabelBoot = 8578,
    kLabelBootLoader = 8580,
    kLabelWatchdog = 34318,
    kLabelProject = 36003,
    kLabelAuthor = 36004,
    kLabelVersion = 36005,
    kLabelController = 36022,
    kLabelErrorCode = 36027,
    kLabelState = 36028,
    kLabelSoftware = 36030,
    kLabelCycle = 36032,
    kLabelPassword = 36035,
    kLabelRestriction = 36107,
    kTextMs = 38020,
    kTextRunning = 38044,
    kTextStopped = 38045,
    kTextNo = 38049,
    kTextNoError = 38052,
    kTextYes = 38061,
    kLabelExtension = 38140,
    kTextBlocked = 38192,
    kTextInactive = 38212,
    kTextAlarm = 38213,
    kTextError = 38214,
    kTextNoProgram = 37055,
    kTextDiagnosis = 41236,
    kTextEnabled = 41586,
    kTextDisabled = 41587,
};

QString Text(std::uint32_t number)
{
    return LoadShellString(number);
}

// The third number is padded to two digits: bytes 1, 2, 5 give "1.2.05", whereas ExtensionVersion
// gives "1.2.5".
QString Version(const std::uint8_t* bytes)
{
    return QString::asprintf("%d.%d.%02d", bytes[0], bytes[1], bytes[2]);
}

QString ExtensionVersion(const std::uint8_t* bytes)
{
    return QString::asprintf("%hu.%hu.%hu", static_cast<unsigned short>(bytes[0]),
                             static_cast<unsigned short>(bytes[1]), static_cast<unsigned short>(bytes[2]));
}

// Low byte first, whatever the host's byte order: 0x34, 0x12 gives 0x1234.
std::uint16_t Word16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

QString Watchdog(std::uint8_t action)
{
    switch (action) {
    case 0: return Text(kTextInactive);
    case 1: return Text(kTextAlarm);
    case 2: return Text(kTextError);
    default: return QStringLiteral("?");  // no text for another action
    }
}

// The buffer of a program read, zeroed again once the report is written.
struct ProgramBuffer {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kProgramBufferBytes, 0);
    // The destructor body runs before the vector frees its memory, and on every way out of the
    // report once the buffer exists.
    ~ProgramBuffer() { std::memset(bytes.data(), 0, bytes.size()); }
};

}  // namespace

// Checks the connection, identity, state and version in turn, and writes the report only when all
// of them pass. Returns 0 on an early end, otherwise the value ReadEtat gave. A program that
// cannot be read does not stop the report.
int CDevCommandLine::ReadControllerInfo()
{
    IControllerInfoSource* source = m_context.controller;
    // Also used when there is no source, in which case the text after the colon is empty.
    const auto errorLine = [this, source](std::int32_t code) {
        Write(QStringLiteral(" - ") + Text(kTextError) + QStringLiteral(" : ") + (source ? source->ErrorText(code) : QString()));
    };
    Write(Text(kTextStatusRequest) + u'\n');
    if (!source) {
        errorLine(0);
        return 0;
    }
    std::int32_t result = 0;
    if (!source->TestDestination(result)) {
        errorLine(result);
        return 0;
    }
    std::uint32_t status = 0;
    // The two codes end the report even if ReadStatus itself succeeded; the status value is not
    // used.
    if (!source->ReadStatus(status, result) || result == kStatusNoController || result == kStatusBusy) {
        errorLine(result);
        return 0;
    }
    std::array<std::uint8_t, kIdentityRecordBytes> identity{};
    if (!source->ReadIdentiteCible(identity.data(), result)) {
        errorLine(result);
        return 0;
    }
    const std::unique_ptr<CDevBase> device = source->CreateDevFromIdentite(identity.data());
    // controller points into the object that device owns, so device must be kept until the last
    // line is written.
    const auto* controller = dynamic_cast<const CDevVexa*>(device.get());
    if (!controller) {
        errorLine(result);
        char reference[8];
        // Exactly eight characters are copied and no terminator is added, so the array must not be
        // handled as a C string.
        std::memcpy(reference, CDllK52DC46::GetIdentityCode(identity.data(), 0), sizeof reference);
        Write(ReferenceToText(reference));
        return 0;
    }
    std::array<std::uint8_t, kStateBytes> state{};
    // Kept apart from result, which the next destination test overwrites, because the state line
    // at the end still needs it.
    std::int32_t stateResult = 0;
    const int success = source->ReadEtat(state.data(), stateResult);
    if (!success)
        return 0;
    if (!source->TestDestination(result)) {
        Write(source->ErrorText(result));
        return 0;
    }
    std::array<std::uint8_t, kVersionSummaryBytes> summary{};
    // The summary holds versions of three bytes each: hardware at 0, boot at 3, boot loader at 6,
    // software at 9. Bytes 9 and 10 are thus the software's first two numbers, which the check
    // below compares with the mode's.
    CDllK52DC46::BuildVersionBytes(summary.data(), identity.data(), 0);
    std::uint8_t modeMajor = 0, modeMinor = 0;
    controller->GetModeFirmwareVersion(modeMajor, modeMinor);
    {
        // The check's own message is not the report's.
        struct Silenced {
            // Silence is lifted at the closing brace, also on the return inside it, so the "no
            // program" message further down is not muted by it.
            Silenced() { BasePushSilentMode(1); }
            ~Silenced() { BasePopSilentMode(); }
        } silenced;
        if (!CheckUploadedProgramVersion(modeMajor, modeMinor, summary[9], summary[10]))
            return 0;
    }

    ProgramBuffer program;
    bool programRead = false;
    // The password is checked before the read; a refusal leaves programRead false and the report
    // goes on.
    if (source->CanReadProgram() && source->CheckTargetPassword()) {
        // A cancelled read leaves the program out, as one that failed.
        const std::optional<std::int32_t> read =
            source->ReadProgram(*controller, program.bytes.data(), Text(kTextDiagnosis));
        // An empty optional equals no number, so a cancelled read is false here. 0 and 53 count as
        // read; 17 also brings up a message.
        programRead = read == 0 || read == kProgramReadPartly;
        if (read == kNoProgram)
            MessageBoxId(kTextNoProgram, kBaseMbOk | kBaseMbIconInformation);
        // A read that failed part-way would report what it left in the buffer.
        if (!programRead)
            std::memset(program.bytes.data(), 0, program.bytes.size());
    }
    const std::uint8_t* bytes = program.bytes.data();

    const auto line = [this](const QString& label, const QString& value) { Write(label + QStringLiteral(" : ") + value + u'\n'); };
    line(Text(kLabelController), controller->GetName());
    line(Text(kLabelHardware), Version(&summary[0]));
    line(Text(kLabelBoot), Version(&summary[3]));
    line(Text(kLabelBootLoader), Version(&summary[6]));
    line(Text(kLabelSoftware), Version(&summary[9]));
    // The suffix follows the position, not the number found: with nothing at position 2, the one
    // at position 3 is still labelled " 2".
    for (const auto& [position, suffix] : {std::pair{2, " 1"}, std::pair{3, " 2"}}) {
        const CDevExtension* extension = controller->FindExtensionAt(position);
        if (!extension)
            continue;
        line(Text(kLabelExtension) + QLatin1String(suffix), extension->GetName());
        line(Text(kLabelHardware), ExtensionVersion(extension->Record().HardwareVersion));
        line(Text(kLabelBoot), ExtensionVersion(extension->Record().ThirdVersion));
        line(Text(kLabelSoftware), ExtensionVersion(extension->Record().SoftwareVersion));
    }
    // Any state other than 21 or 22 is reported as blocked.
    line(Text(kLabelState), Text(stateResult == kStateRunning   ? kTextRunning
                                 : stateResult == kStateStopped ? kTextStopped
                                                                : kTextBlocked));
    line(Text(kLabelErrorCode), state[0] != 0 ? QString::asprintf("%d", state[0]) : Text(kTextNoError));
    line(Text(kLabelProject), BytesToCString(bytes + kProjectAt, kProjectBytes));
    line(Text(kLabelVersion), QString::asprintf("%d.%d", bytes[kVersionAt], bytes[kVersionAt + 1]));
    line(Text(kLabelAuthor), BytesToCString(bytes + kAuthorAt, kAuthorBytes));
    // Only the low four bits count: 0x21 gives 1 and reads as enabled, 0x12 gives 2 and reads as
    // disabled.
    line(Text(kLabelRestriction), Text((bytes[kRestrictionAt] & 0x0F) == 1 ? kTextEnabled : kTextDisabled));
    line(Text(kLabelWatchdog), Watchdog(bytes[kWatchdogAt]));
    const auto baseCycle = static_cast<int>(controller->Record().Temps.IncrementCycleBaseK7);
    // Written as a product, not multiplied out: a multiplier of 10 and a base of 2 give "10 x 2 "
    // and the unit. programRead separates a zero that was read from a zeroed buffer, which shows
    // "?".
    line(Text(kLabelCycle), programRead ? QString::asprintf("%d x %d ", Word16(bytes + kCycleMultiplierAt), baseCycle) + Text(kTextMs)
                                        : QString::asprintf("? x %d ", baseCycle) + Text(kTextMs));
    // Tells only whether the password word is non-zero; its value is never written.
    line(Text(kLabelPassword), programRead ? Text(Word16(bytes + kPasswordAt) != 0 ? kTextYes : kTextNo) : QStringLiteral(" ? "));
    return success;
}
