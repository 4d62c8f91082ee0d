/*
 * Decides whether a file, a program, a controller, an extension or a plug-in library fits the
 * versions at hand, and in a number of cases tells the user when it does not. The numbers come
 * from a device's record, from the catalogue entry with the same reference, or from the version
 * bytes the loader builds out of a connected target's identity. Some checks only answer yes or no,
 * others also fill flags or an answer that the caller has to read. The checks of a connected
 * controller and of its extensions share the two report functions for their messages.
 */
#include "doc/DocVersionChecks.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevBase.h"
#include "dev/DevCatalogue.h"
#include "dev/DevExtension.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"

namespace {

constexpr std::uint32_t kTextNewerFileFormat = 37188;
constexpr std::uint32_t kTextNewerFirmware = 37552;
constexpr std::uint32_t kTextOlderFirmware = 37187;
constexpr std::uint32_t kTextOlderProgram = 37196;
constexpr std::uint32_t kTextNewerProgram = 37197;
constexpr std::uint32_t kTextIncompatibleMetiers = 37169;
constexpr std::uint32_t kTextIncompatibleMetiersList = 37183;
constexpr std::uint32_t kTextLoadNewerFirmware = 37551;
constexpr std::uint32_t kTextLoadOlderFirmware = 37553;
constexpr std::uint32_t kTextLoadNewerFirmwareForProgram = 37555;
constexpr std::uint32_t kTextIncompatibleController = 37212;
constexpr std::uint32_t kTextIncompatibleExtension = 37213;
constexpr std::uint32_t kTextControllerNotInCatalogue = 37123;
constexpr std::uint32_t kTextExtensionNotInCatalogue = 37124;
constexpr std::uint32_t kTextExtensionNotConnected = 37239;

// The two kinds ReportMissingCatalogueEntry tells apart when it works from an identity; with any
// other value it builds no text and shows nothing.
constexpr int kKindController = 2;
constexpr int kKindExtension = 8;

QString Num(int value)
{
    return QString::number(value);
}

// Gives null in three cases: no catalogue, no entry for the reference, or an entry that is not a
// CDevVexa. Callers treat them alike. The entry returned is not const, and the callers switch its
// operating mode.
CDevVexa* FindCatalogueController(const CDevVexa& program)
{
    CDevCatalogue* catalogue = GetDevCatalogue();
    return catalogue ? dynamic_cast<CDevVexa*>(catalogue->FindDevice(program.GetReference(), kDevKindVexa))
                     : nullptr;
}

// Bytes of a pair compared as major, then minor.
int CompareVersions(int major1, int minor1, int major2, int minor2)
{
    // The minor numbers count only between equal majors: 2.9 against 3.0 gives -1, 3.4 against 3.1
    // gives 1.
    if (major1 != major2)
        return major1 < major2 ? -1 : 1;
    if (minor1 != minor2)
        return minor1 < minor2 ? -1 : 1;
    return 0;
}

}  // namespace

// Only the format version decides; the first argument is ignored. The first unknown version is
// itself refused, with a message.
bool CheckFileVersion(std::uint8_t, std::uint8_t formatVersion)
{
    if (formatVersion < kDocFirstUnknownFormatVersion)
        return true;
    MessageBoxId(kTextNewerFileFormat, kBaseMbOk);
    return false;
}

bool CheckFileVersionHeader(std::uint8_t, std::uint8_t, std::uint8_t family, std::uint8_t formatVersion)
{
    return CheckFileVersion(family, formatVersion);
}

bool IsSameMajorVersion(std::uint16_t major1, std::uint16_t, std::uint16_t major2, std::uint16_t)
{
    return major1 == major2;
}

bool IsSameVersion(std::uint16_t major1, std::uint16_t minor1, std::uint16_t major2, std::uint16_t minor2)
{
    return major1 == major2 && minor1 == minor2;
}

// Fails when the program's firmware is newer than the catalogue's, and also when there is no
// program or no entry. The show argument affects the messages only, never the result.
bool CheckControllerCatalogueVersion(const CDevVexa* program, std::uint16_t mode, bool show)
{
    if (!program)
        return false;
    CDevVexa* entry = FindCatalogueController(*program);
    if (!entry)
        return false;
    // The mode is set before the record is read, so that the comparison is made with the entry in
    // that mode.
    entry->SelectOperatingMode(mode);
    const DES_K7& mine = program->Record();
    const DES_K7& theirs = entry->Record();
    const int order = CompareVersions(mine.VersFW, mine.IdceFW, theirs.VersFW, theirs.IdceFW);
    if (order > 0) {
        if (show)
            MessageBoxId(kTextNewerFirmware, kBaseMbOk);
        return false;
    }
    // An older major is reported but still accepted. A lower minor alone passes without a message:
    // program 3.1 against catalogue 3.4 returns true in silence.
    if (mine.VersFW < theirs.VersFW && show)
        MessageBoxId(kTextOlderFirmware, kBaseMbOk);
    return true;
}

// The flags are cleared first, so a null program returns false with flags at 0. Callers must
// therefore test the result and not only the flags.
bool CheckControllerInCatalogue(const CDevVexa* program, std::uint32_t& flags, std::uint16_t mode)
{
    flags = 0;
    if (!program)
        return false;
    CDevVexa* entry = FindCatalogueController(*program);
    if (!entry) {
        flags |= kDocControllerNotInCatalogue;
        return false;
    }
    entry->SelectOperatingMode(mode);
    // Only the main hardware and firmware numbers are compared; a catalogue entry behind in its
    // minor number alone raises no flag.
    if (entry->Record().VersHard < program->Record().VersHard || entry->Record().VersFW < program->Record().VersFW)
        flags |= kDocControllerCatalogueOlder;
    return flags == 0;
}

// Works like CheckControllerInCatalogue, without an operating mode: the first hardware and the
// first software number are compared, and a null program again gives false with no flag.
bool CheckExtensionInCatalogue(const CDevExtension* program, std::uint32_t& flags)
{
    flags = 0;
    if (!program)
        return false;
    CDevCatalogue* catalogue = GetDevCatalogue();
    auto* entry = catalogue ? dynamic_cast<CDevExtension*>(catalogue->FindDevice(program->GetReference(),
                                                                                    kDevKindExtension))
                            : nullptr;
    if (!entry) {
        flags |= kDocExtensionNotInCatalogue;
        return false;
    }
    if (entry->Record().HardwareVersion[0] < program->Record().HardwareVersion[0]
        || entry->Record().SoftwareVersion[0] < program->Record().SoftwareVersion[0])
        flags |= kDocExtensionCatalogueOlder;
    return flags == 0;
}

bool CheckUploadedProgramVersion(std::uint8_t workshopMajor, std::uint8_t workshopMinor, std::uint8_t programMajor,
                                 std::uint8_t programMinor)
{
    if (programMajor < workshopMajor) {
        MessageBoxId(kTextOlderProgram, kBaseMbOk);
        return false;
    }
    // The major is at least the workshop's here, so the minor decides only between equal majors.
    // For a workshop at 4.2, a program at 4.1 or 4.2 passes, 3.9 is refused as older, and 4.3 or
    // 5.0 as newer.
    if (programMajor > workshopMajor || programMinor > workshopMinor) {
        MessageBoxId(kTextNewerProgram, kBaseMbOk);
        return false;
    }
    return true;
}

bool IsControllerSoftwareCompatible(const DocVersionSummary& summary, const CDevVexa& description)
{
    // The boot major has to match exactly and the target's minor may be higher: a description at
    // 1.3 accepts 1.3 and 1.5, but neither 1.2 nor 2.0.
    return summary[3] == description.Record().VersBoot && summary[4] >= description.Record().IdceBoot;
}

bool IsExtensionSoftwareCompatible(const DocVersionSummary& summary, const CDevVexa& description)
{
    // Two zero bytes pass without being compared with the description.
    if (summary[15] == 0 && summary[16] == 0)
        return true;
    return summary[15] == description.Record().VersBootFille && summary[16] >= description.Record().IdceBootFille;
}

bool IsExtensionModuleCompatible(const DocVersionSummary& summary, const CDevExtension& extension)
{
    const auto& third = extension.Record().ThirdVersion;
    // The same rule as for the boot version: equal major, minor at least the one in the
    // extension's record.
    if (summary[3] == third[0] && summary[4] >= third[1])
        return true;
    // A zero first byte ends the check here, before the bridge is asked whether this is an old
    // extension firmware.
    if (summary[0] == 0)
        return false;
    IDocBridges* bridges = GetDocServices().bridges;
    return bridges && bridges->IsOldExtensionFirmware(extension, summary);
}

bool IsMetierBinaryCompatible(IDocPluginLibrary& library)
{
    IDocBridges* bridges = GetDocServices().bridges;
    if (!bridges)
        return false;
    DllIdentity identity{};
    bridges->GetInterfaceVersion(identity);
    std::uint8_t major = 0, minor = 0, build = 0;
    library.GetModeleVersion(major, minor, build);
    // The library may be behind the interface in its minor number, but not ahead of it, and the
    // majors must be equal.
    return major == identity.version && minor <= identity.index;
}

// Collects the names of all libraries that do not fit before showing anything, so the user gets
// one list. Null entries are skipped and an empty list passes. Without a dialog service the result
// is still false, only without a message.
bool CheckMetierBinaries(const std::vector<IDocPluginLibrary*>& libraries, std::uint8_t firmwareMajor,
                         std::uint8_t firmwareMinor)
{
    QStringList incompatible;
    for (IDocPluginLibrary* library : libraries) {
        if (!library)
            continue;
        std::uint8_t major = 0, minor = 0, build = 0;
        library->GetModeleVersion(major, minor, build);
        // For firmware 4.2, a library at 4.1 fits, while 4.3 and 3.2 are listed.
        if (major != firmwareMajor || minor > firmwareMinor)
            incompatible << library->GetModeleName();
    }
    if (incompatible.isEmpty())
        return true;
    if (IDocDialogs* dialogs = GetDocServices().dialogs) {
        QStringList lines{LoadResString(kTextIncompatibleMetiers), LoadResString(kTextIncompatibleMetiersList)};
        dialogs->ShowList(lines + incompatible, 0);
    }
    return false;
}

// Returns true only when both versions are equal. False means that they differ, not that the
// update was refused: the caller has to read the answer, which holds the button chosen.
bool CheckFirmwareUpdateVersion(std::uint8_t newMajor, std::uint8_t newMinor, std::uint8_t currentMajor,
                                std::uint8_t currentMinor, int& answer, bool forProgram, QString& text,
                                bool silent)
{
    answer = kBaseIdYes;
    text.clear();
    const int order = CompareVersions(newMajor, newMinor, currentMajor, currentMinor);
    if (order == 0)
        return true;
    // The forProgram argument changes only the wording for a newer firmware; an older one has a
    // single text.
    if (order > 0)
        text = LoadResString(forProgram ? kTextLoadNewerFirmwareForProgram : kTextLoadNewerFirmware);
    else
        text = LoadResString(kTextLoadOlderFirmware);
    // Silent mode answers with Ok and not with Yes, so a caller that wants to go on in silence
    // should test against No.
    answer = silent ? kBaseIdOk : MessageBoxText(text, kBaseMbYesNo | kBaseMbIconQuestion);
    return false;
}

// The firmware of the description's current mode is taken as the new version, and the two numbers
// passed in are the current one.
bool CheckFirmwareOfBinary(const CDevVexa& description, std::uint8_t currentMajor, std::uint8_t currentMinor,
                           int& answer, bool forProgram, QString& text)
{
    std::uint8_t major = 0, minor = 0;
    description.GetModeFirmwareVersion(major, minor);
    return CheckFirmwareUpdateVersion(major, minor, currentMajor, currentMinor, answer, forProgram, text, false);
}

void ReportIncompatibleTarget(const CDevBase& description, std::uint32_t, std::uint32_t kind)
{
    // The kind alone selects the controller message. For other kinds the description itself must
    // be an extension, otherwise nothing is shown.
    if (kind == kDevKindVexa)
        MessageBoxId(kTextIncompatibleController, kBaseMbOk | kBaseMbIconError);
    else if (dynamic_cast<const CDevExtension*>(&description))
        MessageBoxIdStr(kTextIncompatibleExtension, description.GetDesignation(), kBaseMbOk | kBaseMbIconWarning);
}

// With an identity the numbers shown are those of the connected device, read at the given
// position; without one they come from the description's own record.
void ReportMissingCatalogueEntry(const CDevBase& description, const DocIdentity* identity, int position, int kind)
{
    const auto* controller = dynamic_cast<const CDevVexa*>(&description);
    const auto* extension = dynamic_cast<const CDevExtension*>(&description);
    QString text;
    if (identity) {
        IDocLoaderBridge* loader = GetCurrentDllChargeur();
        if (!loader)
            return;
        const DocVersionSummary s = loader->BuildVersionBytes(*identity, position);
        // Here the kind argument picks the text; in the branches without an identity the type of
        // the description does.
        if (kind == kKindController)
            text = FormatText(LoadResString(kTextControllerNotInCatalogue),
                              {description.GetName(), Num(s[0]), Num(s[1]), Num(s[9]), Num(s[11])});
        else if (kind == kKindExtension)
            text = FormatText(LoadResString(kTextExtensionNotInCatalogue),
                              {description.GetName(), Num(s[0]), Num(s[2]), Num(s[9]), Num(s[11])});
    } else if (controller) {
        const DES_K7& r = controller->Record();
        text = FormatText(LoadResString(kTextControllerNotInCatalogue),
                          {description.GetName(), Num(r.VersHard), Num(r.IdceHard), Num(r.VersFW), Num(r.RelFW)});
    } else if (extension) {
        const DES_X_K5& r = extension->Record();
        text = FormatText(LoadResString(kTextExtensionNotInCatalogue),
                          {description.GetName(), Num(r.HardwareVersion[0]), Num(r.HardwareVersion[2]),
                           Num(r.SoftwareVersion[0]), Num(r.SoftwareVersion[2])});
    }
    if (!text.isEmpty())
        MessageBoxText(text, kBaseMbOk);
}

bool CheckTargetController(const CDevVexa* description, const DocIdentity* identity)
{
    IDocLoaderBridge* loader = GetCurrentDllChargeur();
    if (!loader || !description)
        return false;
    DocIdentity read{};
    // The identity is optional: without one it is read from the target, and the local copy serves
    // until the function returns. A failed read gives false without a message from here.
    if (!identity) {
        int status = 0;
        if (!loader->ReadIdentiteCible(1, read, status))
            return false;
        identity = &read;
    }
    if (!loader->CheckIdentityCode(description->GetReference(), *identity)) {
        ReportIncompatibleTarget(*description, 0, kDevKindVexa);
        return false;
    }
    const DocVersionSummary s = loader->BuildVersionBytes(*identity, 0);
    // This version pair is accepted before the hardware and boot numbers are looked at.
    if (s[9] == 2 && s[10] == 0)
        return true;
    const DES_K7& r = description->Record();
    // The hardware number and the boot major must be equal, and the target's boot minor must not
    // be below the description's.
    if (r.VersHard == s[0] && r.VersBoot == s[3] && r.IdceBoot <= s[4])
        return true;
    ReportMissingCatalogueEntry(*description, identity, 0, kKindController);
    return false;
}

bool CheckTargetExtension(const CDevExtension* extension, const DocIdentity& identity, int position)
{
    IDocLoaderBridge* loader = GetCurrentDllChargeur();
    if (!extension || !loader)
        return true;
    const std::uint32_t connected = loader->GetIdentityNumber(identity, position);
    if (extension->GetCatalogueNumber() != connected) {
        // Number 0 is reported as an extension that is not connected, any other number as one of
        // the wrong type.
        if (connected != 0)
            ReportIncompatibleTarget(*extension, connected, kDevKindExtension);
        else
            MessageBoxIdStr(kTextExtensionNotConnected, extension->GetDesignation(), kBaseMbOk | kBaseMbIconWarning);
        return false;
    }
    const DocVersionSummary s = loader->BuildVersionBytes(identity, position);
    const DES_X_K5& r = extension->Record();
    // Both versions below the connected module's, as the original rule has it.
    if (r.SoftwareVersion[0] < s[9] && r.HardwareVersion[0] < s[0]) {
        ReportMissingCatalogueEntry(*extension, &identity, position, kKindExtension);
        return false;
    }
    return true;
}

bool CheckTargetExtensions(const CDevVexa* description, const DocIdentity* identity)
{
    if (!description || !identity)
        return false;
    // A refusal at position 2 ends the check, so position 3 is not examined and the user gets one
    // message at a time.
    return CheckTargetExtension(description->FindExtensionAt2(), *identity, 2)
        && CheckTargetExtension(description->FindExtensionAt3(), *identity, 3);
}
