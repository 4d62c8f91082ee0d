/*
 * Compares the versions in a firmware package with those a controller reported, and turns the
 * outcome into a go or stop answer. The base check and the extension check both confirm that the
 * sections read, then let the identity's status flags cut the comparison short, and collect the
 * remaining section comparisons in a Differences. The kinds they return are the ones
 * FirmwareCheckMessage switches on to ask the user, show an error or simply go on.
 */
#include "firmware/FirmwareChecks.h"

#include <initializer_list>

#include "base/BaseUserInteraction.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevBinaire.h"
#include "dev/DevVexa.h"
#include "firmware/FirmwareSections.h"

namespace {
constexpr std::uint32_t kTextCorrupt = 37185;
constexpr std::uint32_t kTextNewer = 37551;
constexpr std::uint32_t kTextOlder = 37553;
constexpr std::uint32_t kTextFileAccess = 37095;

// Bits of the identity's statusFlags. Either of the first two ends the base check as "same"; the
// extension check looks only at kSkipCompare and its own quiet bit.
constexpr std::uint32_t kSkipFirmware = 0x01;
constexpr std::uint32_t kSkipCompare = 0x02;
constexpr std::uint32_t kSkipDaughterFirmware = 0x04;
constexpr std::uint32_t kSkipDaughterBoard = 0x08;
constexpr std::uint32_t kQuietExtension2 = 0x10;
constexpr std::uint32_t kQuietExtension3 = 0x20;

// Where each version sits in the 24-byte summary.
constexpr std::size_t kBootLoaderVersion = 6;
// A version takes three bytes in a row, major, minor, revision: the boot loader's fill 6 to 8, so
// the software's start at 9. The last one, at 21, ends on byte 23, the end of the summary.
constexpr std::size_t kFirmwareVersion = 9;
constexpr std::size_t kDaughterBootVersion = 18;
constexpr std::size_t kDaughterFirmwareVersion = 21;

// Results of CompareSectionVersion that count here; any other value is taken as no difference.
constexpr int kSectionNewer = 2;
constexpr int kSectionOlder = 1;

DevSectionHeader SummaryVersion(const DevVersionSummary& summary, std::size_t at)
{
    DevSectionHeader header;
    header.major = summary[at];
    header.minor = summary[at + 1];
    header.revision = summary[at + 2];
    return header;
}

// Newer and older sections seen so far; the revision alone never counts.
struct Differences {
    bool newer = false;
    bool older = false;
    void Compare(const CDevBinaireDevice& binary, int section, const DevVersionSummary& summary, std::size_t at)
    {
        const int order = binary.CompareSectionVersion(SummaryVersion(summary, at), section, false);
        newer = newer || order == kSectionNewer;
        older = older || order == kSectionOlder;
    }
    // Newer wins when sections disagree: an older boot loader with a newer software gives
    // kFirmwareNewer, whatever the order of the comparisons.
    int Result() const { return newer ? kFirmwareNewer : older ? kFirmwareOlder : kFirmwareSame; }
};
}  // namespace

// Returns 1 to go on and 0 to stop. `silent` drops only the newer/older question, answering it
// with yes; an unreadable package or an unknown kind still stops.
int FirmwareCheckMessage(int kind, const QString& fileName, bool silent)
{
    switch (kind) {
    case kFirmwareSame: return 1;
    case kFirmwareNewer:
    case kFirmwareOlder:
        if (silent)
            return 1;
        return MessageBoxId(kind == kFirmwareNewer ? kTextNewer : kTextOlder, kBaseMbYesNo | kBaseMbIconQuestion) ==
                       kBaseIdYes
                   ? 1
                   : 0;
    case kFirmwareUnreadable:
        MessageBoxIdStr(kTextCorrupt, fileName, kBaseMbOk | kBaseMbIconError);
        return 0;
    default:
        MessageBoxIdStr(kTextFileAccess, fileName, kBaseMbOk | kBaseMbIconError);
        return 0;
    }
}

int CheckFirmwareVersions(const CIdentiteCible& identity, const CDevBinaireDevice* binary)
{
    if (!binary)
        return kFirmwareSame;
    // All four sections must read, even without a daughter board and before the flags are looked
    // at, so a damaged package is reported even when comparison is switched off.
    for (const int section : {kSectionBaseBoot, kSectionBaseFirmware, kSectionDaughterBoot, kSectionDaughterFirmware})
        if (!IsSectionReadable(*binary, section))
            return kFirmwareUnreadable;
    const std::uint32_t flags = identity.statusFlags;
    if (flags & (kSkipFirmware | kSkipCompare))
        return kFirmwareSame;
    const DevVersionSummary& summary = identity.baseVersions;
    Differences differences;
    differences.Compare(*binary, kSectionBaseBoot, summary, kBootLoaderVersion);
    differences.Compare(*binary, kSectionBaseFirmware, summary, kFirmwareVersion);
    // A missing base device counts as no daughter board; the null test must stay first.
    const bool daughterBoard = identity.base && identity.base->IsCommunicating();
    if (daughterBoard && !(flags & kSkipDaughterBoard)) {
        differences.Compare(*binary, kSectionDaughterBoot, summary, kDaughterBootVersion);
        if (!(flags & kSkipDaughterFirmware))
            differences.Compare(*binary, kSectionDaughterFirmware, summary, kDaughterFirmwareVersion);
    }
    return differences.Result();
}

int CheckExtensionFirmware(const CIdentiteCible& identity, const CDevBinaireDevice* binary, int number)
{
    // Any number but 2 or 3 leaves the pointer null and ends as "same" just below.
    const CDevBase* extension = number == 2 ? identity.extension2 : number == 3 ? identity.extension3 : nullptr;
    if (!binary || !extension)
        return kFirmwareSame;
    if (!IsSectionReadable(*binary, kSectionExtension))
        return kFirmwareUnreadable;
    const std::uint32_t flags = identity.statusFlags;
    if (flags & kSkipCompare)
        return kFirmwareSame;
    const DevVersionSummary& summary = number == 2 ? identity.extension2Versions : identity.extension3Versions;
    Differences differences;
    differences.Compare(*binary, kSectionExtension, summary, kFirmwareVersion);
    const std::uint32_t quiet = number == 2 ? kQuietExtension2 : kQuietExtension3;
    // The quiet bit hides only a version difference; an unreadable section has already returned
    // above.
    return (flags & quiet) ? kFirmwareSame : differences.Result();
}
