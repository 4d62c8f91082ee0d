/*
 * Identifies the connected controller and its extensions, and checks that their versions fit the
 * software. CIdentiteCible::Read reopens the session, reads the status, versions and identity
 * record through the loader, and looks up the extensions by the reference codes in that record.
 * The status flags choose how versions are read and whether extensions are examined at all.
 * Setting up a base also fills the loader's target settings, so creating a device changes loader
 * state.
 */
#include "connexion/IdentiteCible.h"

#include <cstring>

#include "connexion/ConnexionLoader.h"
#include "connexion/ConnexionServices.h"
#include "connexion/SessionComm.h"
#include "dev/DevBase.h"
#include "dev/DevExtension.h"
#include "dev/DevText.h"
#include "dev/DevVexa.h"
#include "dll/DllCallHost.h"
#include "dll/DllK52DC46.h"
#include "dll/DllTrace.h"
#include "doc/DocVersionChecks.h"

namespace {

constexpr std::uint32_t kOwn = CSessionComm::kOwnController;
constexpr int kUserCommandDiagnostic = 25;
constexpr int kStoppedState = 22;
constexpr std::size_t kModeByte = 89;
constexpr std::size_t kParticularityFirst = 311;
constexpr std::size_t kParticularityBytes = 50;
// The operating mode of a controller described by its reference alone.
constexpr std::uint16_t kModeFromReference = 2;

// A controller's version bytes are read into buffers of this size only.
constexpr std::uint32_t kVersionBuffer = 32;

// Position 0 describes the base; the extensions use positions 2 and 3 of the same identity record.
DevVersionSummary Summary(const std::uint8_t* identity, int position)
{
    DevVersionSummary summary{};
    CDllK52DC46::BuildVersionBytes(summary.data(), identity, position);
    return summary;
}

// What the bridge keeps of the controller found: the label zone of its
// variant, and the variant when it has one.
void ApplyTargetSettings(IConnexionLoader& loader, const CDevVexa& base)
{
    DllTargetSettings& settings = loader.TargetSettings();
    // Reset for each base, so the larger zone of a controller found earlier does not carry over.
    settings.labelZoneBytes = kDllLabelZoneBytes;
    const std::int32_t variant = base.GetCommVariant();
    if (variant == 0)
        return;
    settings.commVariant = variant;
    if (variant == 3 || variant == 4)
        settings.labelZoneBytes = kDllLargeLabelZoneBytes;
}

// The high byte comes first: 12 34 gives 0x1234.
std::uint32_t BigEndian16(const std::uint8_t* bytes)
{
    return (std::uint32_t(bytes[0]) << 8) | bytes[1];
}

}  // namespace

// Turns the loader's status code into a set of flag bits. The result of ReadStatus itself is not
// used: the code decides. With code 10 statusValue keeps its former value.
std::uint32_t ReadStatusFlags(IConnexionLoader& loader, std::uint32_t& statusValue, std::int32_t& code)
{
    const int display = loader.GetErrorDisplay();
    // Errors stay silent during the read, because several codes are ordinary states here. The
    // former setting is restored before code 10 is reported, so that report follows it.
    loader.SetErrorDisplay(0);
    std::uint32_t status = 0;
    code = 0;
    loader.ReadStatus(kOwn, &status, &code);
    loader.SetErrorDisplay(display);
    switch (code) {
    case 10:
        loader.ReportError(code);
        return kStatusNoAnswer;
    case 20:
    case 88:
    case 89: statusValue = status; return 3;
    case 92: statusValue = status; return 12;
    case 93: statusValue = status; return 4;
    case 94: statusValue = status; return 16;
    case 95: statusValue = status; return 32;
    default: statusValue = status; return 0;
    }
}

// Returns 3 when the versions come from the full identity. Otherwise it returns 2 if the
// bootloader version was read, 1 if the boot version alone was, and 0 if nothing was. The summary
// is cleared first, so fields not read stay zero.
int ReadVersionBytes(IConnexionLoader& loader, std::uint32_t flags, DevVersionSummary& summary)
{
    summary.fill(0);
    std::int32_t code = 0;
    // Either of the two low flags rules out the identity read and leaves the separate version
    // calls.
    if ((flags & 3) == 0) {
        IdentiteRecord identity{};
        if (!loader.ReadIdentiteCible(kOwn, identity.data(), &code))
            return 0;
        summary = Summary(identity.data(), 0);
        return 3;
    }
    int result = 0;
    std::uint8_t version[kVersionBuffer] = {};
    if (loader.ReadVirBoot(kOwn, version, sizeof version, &code)) {
        // The same three bytes fill two places of the summary, 3 to 5 and 15 to 17.
        std::memcpy(&summary[3], version, 3);
        std::memcpy(&summary[15], version, 3);
        result = 1;
    }
    // With flags 3 the bootloader is not asked, so the result is at most 1; with flags 1 both
    // versions are tried.
    if ((flags & 2) == 0) {
        std::uint8_t loaderVersion[kVersionBuffer] = {};
        if (loader.ReadVirBootloader(kOwn, loaderVersion, sizeof loaderVersion, &code)) {
            std::memcpy(&summary[6], loaderVersion, 3);
            result = 2;
        }
    }
    return result;
}

// Returns 0 if the identity can't be read, 1 if the summary is complete, and kExtensionBootMissing
// if an old extension's boot version could not be obtained. In that last case the summary still
// holds what the identity gave.
int ReadExtensionVersionBytes(IConnexionLoader& loader, const CDevExtension* extension, int runningState,
                              int position, DevVersionSummary& summary)
{
    summary.fill(0);
    std::int32_t code = 0;
    IdentiteRecord identity{};
    if (!loader.ReadIdentiteCible(kOwn, identity.data(), &code))
        return 0;
    summary = Summary(identity.data(), position);
    // The boot version is needed for an old extension firmware on an updatable base alone; the
    // base is judged by the position 0 summary of the same record.
    if (!extension || !IsOldExtensionFirmware(extension, summary) || !IsExtensionUpdatable(Summary(identity.data(), 0)))
        return 1;
    // The boot identity is not requested from a running controller.
    if (runningState == kRunStateRunning)
        return kExtensionBootMissing;
    IdentiteRecord boot{};
    if (!loader.ReadIdentiteBootExtensionW3TN(kOwn, boot.data(), position, &code))
        return kExtensionBootMissing;
    const DevVersionSummary bootSummary = Summary(boot.data(), position);
    // Only bytes 3 to 5 come from the boot identity; the rest stays as the main identity gave it.
    std::memcpy(&summary[3], &bootSummary[3], 3);
    return 1;
}

// Returns 0 when compatible, 1 without a base, 2 when the controller software does not fit and 4
// when the extension software does not. The last check applies to a communicating base alone.
int CheckIdentiteCompat(const CDevVexa* base, const DevVersionSummary& summary)
{
    if (!base)
        return 1;
    if (!IsControllerSoftwareCompatible(summary, *base))
        return 2;
    if (!base->IsCommunicating() || IsExtensionSoftwareCompatible(summary, *base))
        return 0;
    return 4;
}

int CheckExtensionCompat(int position, const CDevExtension* extension, const DevVersionSummary& summary)
{
    if (!extension)
        return 1;
    if (IsExtensionModuleCompatible(summary, *extension))
        return 0;
    // Each position has its own bit: 8 for position 2, 16 for position 3, and 2 for any other.
    return position == 2 ? 8 : position == 3 ? 16 : 2;
}

// Without a record nothing is written and 0 is returned. Without an identity only the base field
// is set and the other fields of out keep their values.
int FillMemoryDescription(const DES_MEM_K7* record, DllMemoryDescription& out, const std::uint8_t* identity)
{
    if (!record)
        return 0;
    // The description's areas in its order: five (size, kind) pairs, two
    // sizes, an unused field, the mode size and the base.
    const std::uint32_t pairs[5][2] = {{record->TailleZoneParam, record->VolAdrZoneParam},
                                       {record->TailleZoneVarIntBit, record->VolAdrZoneVarIntBit},
                                       {record->TailleZoneVarIntMot, record->VolAdrZoneVarIntMot},
                                       {record->TailleZoneVarProgBit, record->VolAdrZoneVarProgBit},
                                       {record->TailleZoneVarProgMot, record->VolAdrZoneVarProgMot}};
    out.base = record->Endian;
    if (!identity)
        return 1;
    const std::uint8_t mode = identity[89], variant = identity[86], board = identity[87];
    if (mode == 2 || (mode == 1 && variant >= 1)) {
        // In mode 1 with variant 1, board 2 gives 192 and board 3 gives 0x8000; mode 2 gives
        // 0x8000 whatever the board.
        out.modeWord = (mode == 2 || board >= 3) ? 0x8000 : 192;
        out.modeSize = record->NbSlots;
    }
    out.constant256 = 256;
    out.constant50 = 50;
    // The narrowing casts keep 8 bits of the kind and 16 of the size, so a size of 65536 would be
    // stored as 0.
    auto area = [&](int index, std::uint32_t kind, std::uint32_t address, std::uint32_t size) {
        out.areas[index].kind = static_cast<std::uint8_t>(kind);
        out.areas[index].address = address;
        out.areas[index].size = static_cast<std::uint16_t>(size);
    };
    // The areas follow another order than the pairs: program bits and words, internal bits and
    // words, then parameters. Bit areas start at address 0, while the word and parameter areas
    // take their addresses from identity bytes 90 to 95.
    area(0, pairs[3][1], 0, pairs[3][0]);
    area(1, pairs[4][1], BigEndian16(identity + 90), pairs[4][0]);
    area(2, pairs[1][1], 0, pairs[1][0]);
    area(3, pairs[2][1], BigEndian16(identity + 92), pairs[2][0]);
    area(4, pairs[0][1], BigEndian16(identity + 94), pairs[0][0]);
    area(5, 2, 0, record->TailleZoneProg);
    area(6, 0, 0, record->TailleZoneInit);
    area(7, 0, 0, 847);
    return 1;
}

namespace {

// The catalogue's description of the trimmed reference: a controller for
// position 0, else an extension; null for an empty text or none found.
CDevBase* FindDescription(const QString& reference, int position)
{
    const QString text = reference.trimmed();
    if (text.isEmpty())
        return nullptr;
    CDevBase* found = ConnexionFindDevice(text, position == 0 ? kDevKindVexa : kDevKindExtension);
    // For position 0 the cast turns a device of another type into null, which lets the callers use
    // static_cast on the result.
    return position == 0 ? dynamic_cast<CDevVexa*>(found) : found;
}

// A base found: its mode, its particularity block (from the identity, else
// zeros) and the bridge's settings for it.
CDevVexa* SetUpBase(IConnexionLoader& loader, CDevVexa& base, std::uint16_t mode, const std::uint8_t* identity)
{
    base.SelectOperatingMode(mode);
    // The particularity block is always overwritten, so the record never keeps the bytes of
    // another controller.
    if (identity)
        std::memcpy(base.Record().ParticulariteFille, identity + kParticularityFirst, kParticularityBytes);
    else
        std::memset(base.Record().ParticulariteFille, 0, kParticularityBytes);
    FillMemoryDescription(&base.Record().Memoire, loader.TargetSettings().memory, identity);
    ApplyTargetSettings(loader, base);
    return &base;
}

}  // namespace

// Returns null if the position has no code or the catalogue no match. An extension is returned as
// found; a base is also set up with the mode and particularities of the identity.
CDevBase* CreateDevFromIdentite(IConnexionLoader& loader, const std::uint8_t* identity, int position)
{
    const std::uint8_t* code = CDllK52DC46::GetIdentityCode(identity, position);
    if (!code)
        return nullptr;
    // Every reference field holds 8 bytes, the base's too: the catalogue's
    // references have 8 characters; a shorter one ends with a zero byte.
    char reference[8] = {};
    // The code field need not end with a zero byte, so exactly 8 bytes are copied and none is read
    // past them.
    std::memcpy(reference, code, sizeof reference);
    CDevBase* found = FindDescription(ReferenceToText(reference), position);
    if (position != 0 || !found)
        return found;
    return SetUpBase(loader, static_cast<CDevVexa&>(*found), identity[kModeByte], identity);
}

CDevBase* CreateDevFromRef(IConnexionLoader& loader, const QString& reference, int position)
{
    CDevBase* found = FindDescription(reference, position);
    if (position != 0 || !found)
        return found;
    // With no identity to read, the mode is fixed, the particularity block is zeroed and just the
    // base field of the memory description is filled.
    return SetUpBase(loader, static_cast<CDevVexa&>(*found), kModeFromReference, nullptr);
}

CDevVexa* ReadDevCible(IConnexionLoader& loader, const std::uint8_t* identity)
{
    // Declared outside the branch because identity may point to it until the lookup below is done.
    IdentiteRecord read{};
    if (!identity) {
        std::int32_t code = 0;
        loader.ReadIdentiteCible(kOwn, read.data(), &code);
        identity = read.data();
    }
    return dynamic_cast<CDevVexa*>(CreateDevFromIdentite(loader, identity, 0));
}

// Returns kNoLink without a connection or loader, or after a cancel, kNoBase for a missing or
// incompatible base, and kIdentified otherwise. Extensions that can't be used don't change the
// result: their pointers stay null.
int CIdentiteCible::Read()
{
    base = nullptr;
    extension2 = extension3 = nullptr;
    runningState = kRunStateUnknown;
    // Bit 0 starts set, so a run that ends before the status read does not look like one where
    // extensions could be examined.
    statusFlags = 1;
    incompatibility = 0;
    statusCode = 0;

    CDllTraceScope unit(nullptr, dlltrace::kUserCommandUnit);
    if (unit)
        unit->TraceStep(dlltrace::kUserCommandUnit, kUserCommandDiagnostic);
    // Every exit from here on goes through this step, so the cancel check, the positions and the
    // trace report apply to failures too.
    auto finish = [&](int result) {
        // An identification the person gave up found no controller, whatever
        // its calls had read before.
        if (DllCallCancelled())
            result = kNoLink;
        if (base)
            base->position = 0;
        if (extension2)
            extension2->position = 2;
        if (extension3)
            extension3->position = 3;
        if (unit) {
            unit->WriteInt(dlltrace::kOutputs, kUserCommandDiagnostic, statusCode, "CR");
            unit->WriteReport(result);
        }
        return result;
    };

    // A fresh connection on the same session: closing the connection keeps
    // the link the user chose, which dropping the session would lose.
    CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
    session->Close();
    // Open also fills base, so the link can be up while no known controller was found; the next
    // test tells the two apart.
    if (!session->Open(true, &base))
        return finish(kNoLink);
    if (!base)
        return finish(kNoBase);
    IConnexionLoader* loader = session->GetDllChargeur();
    if (!loader)
        return finish(kNoLink);
    statusFlags = ReadStatusFlags(*loader, statusValue, statusCode);
    ReadVersionBytes(*loader, statusFlags, baseVersions);
    // Any non-zero answer ends the identification, including 4 for the extension software, before
    // the extensions are looked at.
    if (CheckIdentiteCompat(base, baseVersions) != 0)
        return finish(kNoBase);
    if ((statusFlags & 1) == 0) {
        std::uint8_t state[32] = {};
        std::int32_t code = 0;
        // Read before the loop because ReadExtensionVersionBytes needs the run state. A successful
        // read with code 22 means stopped, any other code running, and a failed read leaves the
        // state unknown.
        runningState = loader->ReadEtat(kOwn, state, sizeof state, &code)
                           ? (code == kStoppedState ? kRunStateStopped : kRunStateRunning)
                           : kRunStateUnknown;
        IdentiteRecord identity{};
        if (loader->ReadIdentiteCible(kOwn, identity.data(), &code)) {
            CDevBase** devices[2] = {&extension2, &extension3};
            DevVersionSummary* versions[2] = {&extension2Versions, &extension3Versions};
            for (int i = 0; i < 2; ++i) {
                // Index 0 stands for position 2 and index 1 for position 3.
                const int position = i + 2;
                CDevBase* device = CreateDevFromIdentite(*loader, identity.data(), position);
                auto* extension = dynamic_cast<CDevExtension*>(device);
                // An empty position, an unknown reference or a device of another type all end here
                // as no extension.
                if (!extension) {
                    *devices[i] = nullptr;
                    continue;
                }
                // Versions are read before CheckExtensionCompat, which judges the summary filled
                // here. A negative result marks the incompatibility but does not by itself discard
                // the extension.
                if (ReadExtensionVersionBytes(*loader, extension, runningState, position, *versions[i]) < 0)
                    incompatibility = 1;
                *devices[i] = CheckExtensionCompat(position, extension, *versions[i]) == 0 ? extension : nullptr;
            }
        }
    }
    return finish(kIdentified);
}
