/*
 * Runs the monitoring library's commands and keeps an image of input and output values that can be
 * read and written by address. A command checks the entry, opens a trace unit, calls the library
 * under the lock shared with the loader bridge, stores the result code and ends in Conclude.
 * Writing parameters goes from the library to the loader, while reading a screen goes from the
 * loader to the library. The image methods work on memory alone, with LocateValue deciding which
 * bytes an address means.
 */
#include "dll/DllDC43.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "MonitoringRecords.h"
#include "dll/DllTexts.h"
#include "dll/DllTrace.h"
#include "platform/MessageBox.h"

namespace {

constexpr std::uint32_t kUnknownEntryText = 37085;  // "Erreur fonction debugging inconnue"
constexpr std::uint32_t kErrorFormat = 37086;       // "%s\n(erreur n° DC43_%d)"
constexpr std::int32_t kLoaderModuleError = 3;      // "Erreur du module chargeur."
constexpr int kTracedApplicationEntries = kProgramTableSlots;

std::uint32_t CodeText(int code)
{
    switch (code) {
    case 1: return 37058;  // "Problème de communication avec la cible"
    case 2: return 37059;  // "Erreur interne"
    case 3: return 37060;  // "Erreur du module chargeur."
    case 4: return dlltext::kDllLoadError;
    default: return dlltext::kUnknownError;
    }
}

// Stands for the loader bridge's lock while no loader bridge is bound: then
// no loader call can overlap a monitoring command anyway.
std::recursive_mutex& UnboundLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// A trace unit 2 for one operation, or nothing when monitoring is not traced.
class MonitoringTrace {
public:
    // Without a trace session the unit is null and the writing methods do nothing, so the commands
    // need not ask whether tracing is on.
    explicit MonitoringTrace(std::uint32_t command)
        : m_session(GetDllTraceSession()),
          m_unit(m_session ? m_session->OpenUnit(dlltrace::kMonitoringUnit) : nullptr),
          m_code(static_cast<int>(command))
    {
    }
    ~MonitoringTrace()
    {
        // Closing in the destructor keeps the unit open until the command returns, after Conclude
        // has added its error text.
        if (m_unit)
            m_session->CloseUnit(m_unit);
    }
    // A copy would close the same unit a second time.
    MonitoringTrace(const MonitoringTrace&) = delete;
    MonitoringTrace& operator=(const MonitoringTrace&) = delete;

    void Inputs(std::uint32_t destination, const DES_K7* controller, const std::uint8_t* targetData,
                const ProgramTable* application)
    {
        if (!m_unit)
            return;
        // Each input in a section of its own, as a replay reads them; an
        // absent controller is left out, not written empty.
        m_unit->WriteDestChargeur(dlltrace::kMonitoringUnit, m_code, static_cast<std::uint8_t>(destination));
        if (controller)
            m_unit->WriteDesK7(dlltrace::kInputs, m_code, controller);
        if (targetData)
            m_unit->WriteDataCible(dlltrace::kInputs, m_code, targetData);
        if (application)
            m_unit->WriteApplication(dlltrace::kInputs, m_code, application, kTracedApplicationEntries, "G_APPLI");
    }
    void Result(std::int32_t result, const ProgramTable* application)
    {
        if (m_unit)
            m_unit->WriteApplication(dlltrace::kResult, result, application, kTracedApplicationEntries, "G_APPLI");
    }
    // The data tables read, or an empty element when the read failed.
    void ResultDataCible(std::int32_t result, const std::uint8_t* targetData)
    {
        if (m_unit)
            m_unit->WriteDataCible(dlltrace::kResult, result, targetData);
    }
    void ResultScreen(std::int32_t result, const std::uint8_t* screen, std::size_t size)
    {
        if (m_unit)
            m_unit->WriteAfficher(dlltrace::kResult, result, screen, size);
    }
    void Error(std::int32_t result, const QString& text)
    {
        if (m_unit)
            m_unit->WriteString(dlltrace::kError, result, text, "ERREUR");
    }

private:
    // Must stay declared before m_unit: members are initialised in this order, and the unit is
    // opened through the session.
    IDllTraceSession* m_session;
    IDllTraceUnit* m_unit;
    int m_code;
};

// 1 for a command that succeeded; otherwise the error is reported, its text
// traced, and 0.
int Conclude(CDllDC43& bridge, MonitoringTrace& trace, std::int32_t result)
{
    if (result == 0)
        return 1;
    // ReportError fills the text even when no box is shown, so the trace gets the message in both
    // cases.
    QString text;
    bridge.ReportError(result, &text);
    trace.Error(result, text);
    return 0;
}

}  // namespace

// The library lock shared with the loader bridge, held for one scope.
class CDllDC43::LibraryLock {
public:
    // Remembers the loader it locked, so the destructor releases that same lock even if another
    // loader has been bound in the meantime.
    explicit LibraryLock(IDllMonitoringLoader* loader) : m_loader(loader)
    {
        if (m_loader)
            m_loader->EnterDllLock();
        else
            UnboundLock().lock();
    }
    ~LibraryLock()
    {
        if (m_loader)
            m_loader->LeaveDllLock();
        else
            UnboundLock().unlock();
    }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

private:
    IDllMonitoringLoader* m_loader;
};

CDllDC43::CDllDC43() = default;

CDllDC43::~CDllDC43()
{
    Unload();
}

int CDllDC43::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_entry = ResolveEntryAs<K5DC43_MONITOR_FN>("K5DC43_MONITOR", kUnknownEntryText);
    return m_entry ? 1 : 0;
}

void CDllDC43::Unload()
{
    m_entry = nullptr;
    CDllBase::Unload();
}

int CDllDC43::Init(DllIdentity* identity)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText))
        return 0;
    const int result = m_entry(kDc43Identity, identity, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (result != 0) {
        ReportError(result);
        return 0;
    }
    SetVersion(identity);
    return 1;
}

int CDllDC43::ReportError(int code, QString* text, std::uint32_t extraText)
{
    // The extra text is already joined here, for the caller's copy as well as the box, so
    // ShowError receives 0 for it; passing it again would show it twice.
    const QString message = WithExtraText(DllText(CodeText(code)), extraText);
    if (text)
        *text = message;
    return ShowError(kErrorFormat, message, code, 0, k52::platform::kMbOk | k52::platform::kMbIconStop);
}

int CDllDC43::ReadDataParam(const Dc43DataArgs& args)
{
    return RunDataCommand(kDc43ReadDataParam, args);
}

int CDllDC43::ReadParam(const Dc43DataArgs& args)
{
    return RunDataCommand(kDc43ReadParam, args);
}

int CDllDC43::RunDataCommand(std::uint32_t command, const Dc43DataArgs& args)
{
    // With no entry the method leaves before args.result is written: the caller's code keeps its
    // old value, and the return value alone tells of the failure.
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText))
        return 0;
    MonitoringTrace trace(command);
    trace.Inputs(args.destination, args.controller, args.targetData, args.application);
    std::int32_t result;
    {
        // The inner scope ends before Conclude. An error box can stay open as long as the user
        // likes, and the loader's lock must not be held during that time.
        LibraryLock lock(m_loaderSource ? m_loaderSource() : nullptr);
        result = m_entry(command, nullptr, args.application, nullptr, nullptr, nullptr, args.targetData);
    }
    if (args.result)
        *args.result = result;
    trace.Result(result, args.application);
    return Conclude(*this, trace, result);
}

int CDllDC43::WriteParam(const Dc43DataArgs& args)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText))
        return 0;
    MonitoringTrace trace(kDc43WriteParam);
    trace.Inputs(args.destination, args.controller, args.targetData, args.application);

    // Filled by the library and then sent by the loader. It starts at zero and lives until the end
    // of the method, so it covers both steps.
    std::vector<std::uint8_t> parameterBlock(kMonitorParamBlockSize, 0);
    IDllMonitoringLoader* loader = m_loaderSource ? m_loaderSource() : nullptr;
    std::int32_t result;
    {
        // One lock spans both steps, so no other call under it can slip between preparing the
        // block and sending it.
        LibraryLock lock(loader);
        result = m_entry(kDc43WriteParam, nullptr, args.application, parameterBlock.data(), nullptr, nullptr,
                         args.targetData);
        // An unfilled block must never reach a running target.
        if (result == 0) {
            std::int32_t loaderError = 0;
            // A missing loader is noticed only after the library has prepared the block, and gives
            // code 3. If the library itself fails, its own code is kept and the loader is not
            // called.
            if (!loader)
                result = kLoaderModuleError;
            else if (!loader->WriteParams(args.destination, args.targetData, parameterBlock.data(),
                                          args.controller, &loaderError))
                result = loaderError ? loaderError : kLoaderModuleError;
        }
    }
    if (args.result)
        *args.result = result;
    trace.ResultDataCible(result, args.targetData);
    return Conclude(*this, trace, result);
}

int CDllDC43::ReadEcran(const Dc43ScreenArgs& args)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText))
        return 0;
    MonitoringTrace trace(kDc43ReadScreen);
    trace.Inputs(args.destination, args.controller, nullptr, nullptr);

    // The caller's buffer receives the decoded record only: a failed read
    // leaves it as it was.
    std::uint8_t raw[kScreenRecordSize] = {};
    std::uint8_t record[kScreenRecordSize] = {};
    IDllMonitoringLoader* loader = m_loaderSource ? m_loaderSource() : nullptr;
    // Starts as a failure, so that having no loader needs no branch of its own below: the result
    // simply stays 3.
    std::int32_t result = kLoaderModuleError;
    {
        LibraryLock lock(loader);
        std::int32_t loaderError = 0;
        // The loader fetches the raw screen first, and the library decodes it into the second
        // buffer only if that worked. Both happen under the same lock.
        if (loader && loader->ReadEcran(args.destination, raw, args.controller, &loaderError))
            result = m_entry(kDc43ReadScreen, nullptr, nullptr, nullptr, raw, record, nullptr);
        else if (loader)
            result = loaderError ? loaderError : kLoaderModuleError;
    }
    // The caller's buffer must have room for kScreenRecordSize bytes. A null one is accepted, and
    // the result code is still given.
    if (result == 0 && args.screen)
        std::memcpy(args.screen, record, sizeof record);
    if (args.result)
        *args.result = result;
    trace.ResultScreen(result, result == 0 ? record : nullptr, sizeof record);
    return Conclude(*this, trace, result);
}

std::uint8_t* CDllDC43::LocateValue(std::uint8_t address, std::uint32_t index, int kind, int* bit)
{
    // The top three bits of the address name the area and the low five the number within it: 0x45
    // is area 0x40, number 5.
    const int area = address & 0xE0;
    const int number = address & 0x1F;
    if (kind == kBit) {
        // Bytes 0 and 1 hold the 16 bits of area 0x00, byte 2 the 8 bits of area 0x40 and byte 3
        // those of area 0x60. Address 0x0B is byte 1, bit 3; 0x45 is byte 2, bit 5; 0x48 has
        // number 8, beyond its area, and is refused.
        int byte = -1;
        if (area == 0x00 && number < 16)
            byte = number / 8;
        else if (area == 0x40 && number < 8)
            byte = 2;
        else if (area == 0x60 && number < 8)
            byte = 3;
        if (byte < 0)
            return nullptr;
        if (bit)
            *bit = number % 8;
        return &m_image[byte];
    }
    if (kind != kWord && kind != kDoubleWord)
        return nullptr;
    // Only the three input and output areas have words in the image. Any other
    // area (0xFF is what a block with no physical number asks for) would land on
    // the bit bytes at the start, so it is refused.
    if (area != 0x00 && area != 0x40 && area != 0x60)
        return nullptr;
    // For words the area gives the start and the index the place; the number in the address plays
    // no part. Index 3 in area 0x40 is at 36 + 2 * 3 = 42.
    const std::uint64_t base = area == 0x00 ? 4 : area == 0x40 ? 36 : 52;
    // Computed in 64 bits so that a huge index cannot wrap round. In 32 bits, index 0xFFFFFFFF
    // from base 4 would come out as offset 2 and pass the test below.
    const std::uint64_t offset = base + 2 * std::uint64_t{index};
    const std::uint64_t size = kind == kWord ? 2 : 4;
    // The size counts too: a double word takes two word places, so the last word of the image can
    // be read as a word but not as the start of a double word.
    if (offset + size > kImageSize)
        return nullptr;
    return &m_image[offset];
}

int CDllDC43::ReadImageValue(std::uint8_t address, std::uint32_t index, int kind, std::int32_t* value)
{
    int bit = 0;
    const std::uint8_t* at = LocateValue(address, index, kind, &bit);
    // Returns 0 for an address that has no place in the image or for a null value pointer, and
    // then writes nothing.
    if (!at || !value)
        return 0;
    // Words and double words are stored high byte first. A word is read unsigned, so FF FE gives
    // 65534, whereas the double word FF FF FF FE gives -2. The bytes are widened to unsigned
    // before the shift by 24, which keeps the top bit out of a signed int.
    if (kind == kBit)
        *value = (*at >> bit) & 1;
    else if (kind == kWord)
        *value = at[0] << 8 | at[1];
    else
        *value = static_cast<std::int32_t>(std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 |
                                           std::uint32_t{at[2]} << 8 | at[3]);
    return 1;
}

int CDllDC43::WriteImageValue(std::uint8_t address, std::uint32_t index, int kind, std::int32_t value)
{
    int bit = 0;
    std::uint8_t* at = LocateValue(address, index, kind, &bit);
    if (!at)
        return 0;
    const auto bits = static_cast<std::uint32_t>(value);
    if (kind == kBit) {
        // Only 1 and 0 change the bit. With another value it stays as it was, yet the method still
        // returns 1, because the address was found.
        if (value == 1)
            *at = static_cast<std::uint8_t>(*at | 1u << bit);
        else if (value == 0)
            *at = static_cast<std::uint8_t>(*at & ~(1u << bit));
    } else if (kind == kWord) {
        // Only the low 16 bits are kept: 65538 is stored as 00 02, and -2 as FF FE, which
        // ReadImageValue gives back as 65534.
        at[0] = static_cast<std::uint8_t>(bits >> 8);
        at[1] = static_cast<std::uint8_t>(bits);
    } else {
        // The shifts are 24, 16, 8 and 0, the same byte order that ReadImageValue expects.
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<std::uint8_t>(bits >> (24 - 8 * i));
    }
    return 1;
}
