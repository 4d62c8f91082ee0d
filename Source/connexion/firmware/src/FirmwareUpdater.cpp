/*
 * Runs a firmware update of the controller and its extensions, from reading the packages to the
 * final trace report. UpdateFirmware sets the order: the base first, over Ethernet or directly,
 * then extension 2, then extension 3, with a new identification after each of these steps. A
 * result other than 1 keeps the extensions that follow from being loaded. On the direct path and
 * for extensions, the package is read and, unless flags or silent mode prevent it, confirmed by
 * the user before anything is sent. Parts sit in arrays indexed by section number, which reading,
 * loading and tracing share.
 */
#include "firmware/FirmwareUpdater.h"

#include <memory>

#include "base/BaseUserInteraction.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevBinaire.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

namespace {
constexpr std::uint32_t kTextCorrupt = 37185;
constexpr std::uint32_t kTextConfirmBase = 36230;
constexpr std::uint32_t kTextConfirmExtension = 41999;
constexpr std::uint32_t kTextController = 38130;
constexpr std::uint32_t kTextExtension = 38140;
constexpr std::uint32_t kTextUpdateTitle = 41233;
constexpr std::uint32_t kTextLoaded = 38210;
constexpr std::uint32_t kTextLoadFailed = 38230;
constexpr std::uint32_t kTextFirstLanguage = 34181;
constexpr std::uint32_t kTextUnknownLanguage = 34275;
// Fewer languages have a text than are probed: a controller that answers to index 7 is found, but
// shown with the unknown-language text.
constexpr int kNamedLanguages = 6;
constexpr int kLanguagesProbed = 10;

// Either of the two bits is enough to drop the base question, while bit 0 alone also stops an
// extension update through kNoUpdate.
constexpr std::uint32_t kNoQuestion = 0x03;
constexpr std::uint32_t kNoUpdate = 0x01;
constexpr std::uint32_t kQuietExtension2 = 0x10;
constexpr std::uint32_t kQuietExtension3 = 0x20;

constexpr std::uint32_t kDaughterPauseMs = 5000;
constexpr std::uint32_t kBeforeClosingMs = 1000;
constexpr int kNoticeMs = 2000;
// Offset of the firmware's major number in a version summary; the minor number and the revision
// follow at 10 and 11.
constexpr std::size_t kFirmwareVersion = 9;

// Index 2 gives text 34183; the -1 of ProbeLanguage, like an index from 6 up, gives 34275.
QString LanguageName(int index)
{
    return LoadResString(index >= 0 && index < kNamedLanguages ? kTextFirstLanguage + static_cast<std::uint32_t>(index)
                                                                : kTextUnknownLanguage);
}

QString SummaryVersion(const DevVersionSummary& summary)
{
    return FormatFirmwareVersion(summary[kFirmwareVersion], summary[kFirmwareVersion + 1],
                                 summary[kFirmwareVersion + 2]);
}
}  // namespace

QString CFirmwareUpdater::BaseTitle() const
{
    return FormatText(QStringLiteral("%s : %s"), {LoadResString(kTextController), LoadResString(kTextUpdateTitle)});
}

// Blocks the caller for one second between the last refresh and the closing, so the final state
// stays on screen for that time.
void CFirmwareUpdater::EndDialog()
{
    m_env.ui.Refresh();
    m_env.clock.Sleep(kBeforeClosingMs);
    m_env.ui.Close();
}

// Stops at the first unreadable section and records the corrupt-package text with the file name.
// The array is indexed by section number, so it must reach the highest section in the list.
bool CFirmwareUpdater::ReadParts(const CDevBinaireDevice& binary, std::initializer_list<int> sections,
                                 FirmwarePart* parts, IFirmwareTrace* trace)
{
    for (const int section : sections) {
        if (!ReadFirmwarePart(binary, section, parts[section])) {
            if (trace)
                trace->Error(FormatText(LoadResString(kTextCorrupt), {binary.GetFileName()}));
            return false;
        }
    }
    return true;
}

// Returns true only when the listed sections are read and the update is confirmed. Reading comes
// first because the question shows the version found in the package. A refusal still records the
// file and its parts; an unreadable section leaves just the error.
bool CFirmwareUpdater::PrepareBase(const CDevBinaireDevice& binary, std::initializer_list<int> sections,
                                   FirmwarePart* parts, std::uint32_t flags, const DevVersionSummary& versions,
                                   bool daughterBoard, IFirmwareTrace* trace)
{
    if (!ReadParts(binary, sections, parts, trace))
        return false;
    const int language = ProbeLanguage(flags);
    if (ConfirmBase(flags, versions, language, parts[kSectionBaseFirmware]))
        return true;
    // Nothing has been sent at this point, so no part counts as failed and TraceBase records them.
    const bool noneFailed[kSectionDaughterFirmware + 1] = {};
    TraceBase(trace, binary, parts, noneFailed, daughterBoard);
    return false;
}

// Tries the indices from 0 up and returns the first for which the call succeeds with code 0. With
// a flag set the controller is not asked at all and the language stays unknown.
int CFirmwareUpdater::ProbeLanguage(std::uint32_t flags)
{
    if (flags != 0)
        return -1;
    for (int index = 0; index < kLanguagesProbed; ++index) {
        // Set again for each index, so that a code left by the previous one cannot pass for an
        // answer.
        std::int32_t result = -1;
        if (m_env.bridge.TesterLangue(static_cast<std::uint8_t>(index), &result) && result == 0)
            return index;
    }
    return -1;
}

// Silent mode and the kNoQuestion bits count as a yes. Otherwise the question sets the installed
// version and language against those about to be loaded.
bool CFirmwareUpdater::ConfirmBase(std::uint32_t flags, const DevVersionSummary& versions, int language,
                                   const FirmwarePart& firmware)
{
    if (Silent() || (flags & kNoQuestion))
        return true;
    const QString text = FormatText(LoadResString(kTextConfirmBase),
                                    {SummaryVersion(versions), LanguageName(language),
                                     FormatFirmwareVersion(firmware.header),
                                     LanguageName(static_cast<int>(m_env.languageIndex))});
    return MessageBoxText(text, kBaseMbYesNo | kBaseMbIconQuestion) == kBaseIdYes;
}

// The failed array is indexed by section like the parts. Daughter sections are left out when there
// is no daughter board, although they were read from the package.
void CFirmwareUpdater::TraceBase(IFirmwareTrace* trace, const CDevBinaireDevice& binary, const FirmwarePart* parts,
                                 const bool* failed, bool daughterBoard)
{
    if (!trace)
        return;
    trace->Result("FWR_FILE", binary.GetPath());
    // A part that was not loaded has not failed: it is recorded too.
    for (int section = kSectionBaseBoot; section <= kSectionDaughterFirmware; ++section) {
        const bool daughterPart = section >= kSectionDaughterBoot;
        if ((!daughterPart || daughterBoard) && !failed[section])
            TracePart(trace, parts[section]);
    }
}

// With no package at all it returns 0 before the trace is touched; otherwise the trace ends with
// the report of the result. A null identity is replaced by a local one, read here and kept until
// the function returns.
int CFirmwareUpdater::UpdateFirmware(const CDevBinaireDevice* base, const CDevBinaireDevice* extension1,
                                     const CDevBinaireDevice* extension2, CIdentiteCible* identity,
                                     IFirmwareTrace* trace)
{
    if (!base && !extension1 && !extension2)
        return 0;
    const auto identify = [this](CIdentiteCible& target) {
        return m_env.identify ? m_env.identify(target) : target.Read();
    };
    std::unique_ptr<CIdentiteCible> own;
    if (!identity) {
        own = std::make_unique<CIdentiteCible>();
        identify(*own);
        identity = own.get();
    }
    int result = 0;
    if (identity->base) {
        // Starting from 1 lets the extensions be updated when no base package is given. Without an
        // identified base the result stays 0 and just the report is written.
        result = 1;
        if (base) {
            if (trace)
                trace->Parameter("FichFWBase", base->GetPath());
            const bool daughterBoard = identity->base->IsCommunicating();
            if (m_env.session.IsEthernet()) {
                result = UpdateFirmwareEthernet(*base, identity->statusFlags, identity->baseVersions, daughterBoard,
                                                trace);
                m_env.session.Close();
            } else {
                result = UpdateFirmwareBase(*base, identity->statusFlags, identity->baseVersions, daughterBoard,
                                            trace);
            }
        } else if (trace) {
            trace->Parameter("FichFWBase", QString());
        }
        // The extension steps below take the base and extension versions from the identity, so it
        // has to be read again after the base may have changed.
        identify(*identity);
        m_env.session.MarkForIdentification();

        // The packages are counted from 1 but the devices from 2: extension1 goes with number 2
        // and identity->extension2, extension2 with number 3.
        const struct {
            const CDevBinaireDevice* binary;
            const char* element;
            int number;
        } extensions[] = {{extension1, "FichFWExt1", 2}, {extension2, "FichFWExt2", 3}};
        for (const auto& extension : extensions) {
            const CDevBase* device = extension.number == 2 ? identity->extension2 : identity->extension3;
            const DevVersionSummary& versions =
                extension.number == 2 ? identity->extension2Versions : identity->extension3Versions;
            // A result still at 1 means that no earlier step stopped the update: a failed base
            // blocks both extensions, and a failed extension 2 blocks extension 3.
            if (extension.binary && result == 1 && IsExtensionUpdatable(identity->baseVersions)) {
                if (trace)
                    trace->Parameter(extension.element, extension.binary->GetPath());
                // The cast gives null when the device is absent or is not a CDevExtension, and
                // that null is passed on.
                const bool earlier =
                    IsOldExtensionFirmware(dynamic_cast<const CDevExtension*>(device), versions);
                result = UpdateFirmwareExtension(*extension.binary, identity->statusFlags, versions,
                                                 extension.number, earlier, trace);
            } else if (trace) {
                trace->Parameter(extension.element, QString());
            }
            identify(*identity);
        }
    }
    if (trace)
        trace->Report(result);
    return result;
}

// The four sections must be readable even without a daughter board; its two parts are then neither
// counted nor loaded. Returns 1 only when every part that applies was loaded.
int CFirmwareUpdater::UpdateFirmwareBase(const CDevBinaireDevice& binary, std::uint32_t flags,
                                         const DevVersionSummary& versions, bool daughterBoard,
                                         IFirmwareTrace* trace)
{
    FirmwarePart parts[kSectionDaughterFirmware + 1];
    if (!PrepareBase(binary, {kSectionBaseBoot, kSectionBaseFirmware, kSectionDaughterBoot, kSectionDaughterFirmware},
                     parts, flags, versions, daughterBoard, trace))
        return 0;
    bool failed[kSectionDaughterFirmware + 1] = {};

    m_env.ui.Open(BaseTitle());
    // Just the parts that apply are counted: with 100 and 400 bytes for the base and 50 and 250
    // for the daughter board, the total is 500 without the board and 800 with it.
    std::uint32_t total = parts[kSectionBaseBoot].Length() + parts[kSectionBaseFirmware].Length();
    if (daughterBoard)
        total += parts[kSectionDaughterBoot].Length() + parts[kSectionDaughterFirmware].Length();
    m_env.ui.SetTotal(total);

    // Each part runs only after the one before it succeeded.
    const auto load = [&](int section, int (CFirmwareUpdater::*run)(const FirmwarePart&, IFirmwareTrace*)) {
        const bool loaded = (this->*run)(parts[section], trace) != 0;
        failed[section] = !loaded;
        // Progress moves on by the part's whole length, whether the load succeeded or not.
        m_env.ui.Advance(parts[section].Length());
        return loaded;
    };
    bool firmwareLoaded = load(kSectionBaseBoot, &CFirmwareUpdater::RunBootloaderBaseLoad) &&
                          load(kSectionBaseFirmware, &CFirmwareUpdater::RunFirmwareBaseLoad);
    // Without a daughter board its half counts as done, so success then depends on the base alone.
    bool daughterLoaded = !daughterBoard;
    if (daughterBoard && firmwareLoaded) {
        m_env.clock.Sleep(kDaughterPauseMs);
        daughterLoaded = load(kSectionDaughterBoot, &CFirmwareUpdater::RunBootloaderDaughterLoad) &&
                         load(kSectionDaughterFirmware, &CFirmwareUpdater::RunFirmwareDaughterLoad);
    }
    EndDialog();
    const bool succeeded = firmwareLoaded && daughterLoaded;
    ShowSplashMessage(succeeded ? kTextLoaded : kTextLoadFailed, kNoticeMs);
    TraceBase(trace, binary, parts, failed, daughterBoard);
    return succeeded ? 1 : 0;
}

// The number is 2 or 3. A return of 0 means that kNoUpdate was set, the session did not open or
// the load failed.
int CFirmwareUpdater::UpdateFirmwareExtension(const CDevBinaireDevice& binary, std::uint32_t flags,
                                              const DevVersionSummary& versions, int number, bool earlierModel,
                                              IFirmwareTrace* trace)
{
    if (flags & kNoUpdate)
        return 0;
    // An update that never ran is no success.
    if (!m_env.session.Open())
        return 0;
    // The user counts the extensions from 1.
    const int shownNumber = number - 1;
    const auto traceFile = [&] {
        if (!trace)
            return;
        trace->Result("FWR_FILE", binary.GetPath());
        trace->ResultByte("Pos_Extension", static_cast<std::uint8_t>(number));
    };
    FirmwarePart parts[kSectionExtension + 1];
    if (!ReadParts(binary, {kSectionExtension}, parts, trace)) {
        traceFile();
        return 1;
    }
    const FirmwarePart& part = parts[kSectionExtension];
    // Each extension has its own bit: 0x10 drops the question for number 2 and 0x20 for number 3.
    // The load itself still takes place.
    const std::uint32_t quiet = number == 2 ? kQuietExtension2 : kQuietExtension3;
    if (!Silent() && !(flags & quiet)) {
        const QString text =
            FormatText(LoadResString(kTextConfirmExtension),
                       {QString::number(shownNumber), SummaryVersion(versions), FormatFirmwareVersion(part.header)});
        if (MessageBoxText(text, kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes) {
            traceFile();
            // A refusal counts as 1, so after a no for extension 2 UpdateFirmware still goes on to
            // extension 3.
            return 1;
        }
    }
    m_env.ui.Open(FormatText(QStringLiteral("%s %d : %s"), {LoadResString(kTextExtension), QString::number(shownNumber),
                                                            LoadResString(kTextUpdateTitle)}));
    m_env.ui.SetTotal(part.Length());
    const int loaded = RunExtensionFirmwareLoad(part, number, earlierModel, trace);
    m_env.ui.Advance(part.Length());
    EndDialog();
    ShowSplashMessage(loaded ? kTextLoaded : kTextLoadFailed, kNoticeMs);
    traceFile();
    // The part's header and data are recorded after a successful load only; the file and the
    // position are recorded either way.
    if (loaded)
        TracePart(trace, part);
    return loaded;
}
