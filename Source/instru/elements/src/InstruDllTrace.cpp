/*
 * Adapts the instrumentation session to the trace interfaces that the rest of the program writes
 * through. Opening a unit asks the session for one and wraps it in a heap adapter. Writes on the
 * adapter go to the free element writers or to the unit itself, some after a size is bounded or a
 * block is laid out anew. Closing hands the unit back to the session and deletes the adapter, so a
 * unit must be closed through the kind of object that opened it. Separately, the host at the end
 * turns a DLL's version into text.
 */
#include "instru/elements/InstruDllTrace.h"

#include "dll/DllGestDll.h"
#include "instru/InstruSession.h"
#include "instru/elements/CarteFilleElements.h"
#include "instru/elements/CompilerElements.h"
#include "instru/elements/ConfigurationElement.h"
#include "instru/elements/DescriptionElements.h"
#include "instru/elements/GraphElements.h"
#include "instru/elements/LoaderDataElements.h"
#include "instru/elements/PluginElements.h"

#include "PluginTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The adapter borrows its unit and frees nothing itself: CloseWrapped gives the unit back to the
// session and then deletes the adapter.
class CInstruDllTraceUnit : public IDllTraceUnit {
public:
    explicit CInstruDllTraceUnit(CInstruAcqUnit& unit) : m_unit(unit) {}
    CInstruAcqUnit& Unit() { return m_unit; }

    // The leading :: reaches the free element writer. Without it the name would find this member,
    // which hides the global one and takes no unit.
    void WriteIS41(int kind, int code, const ProgramTable* program) override
    {
        ::WriteIS41(m_unit, kind, code, program);
    }
    void WriteDesK7(int kind, int code, const DES_K7* controller) override
    {
        ::WriteDesK7(m_unit, kind, code, controller);
    }
    void WriteDesXK5(int kind, int code, const DES_X_K5* extension) override
    {
        ::WriteDesXK5(m_unit, kind, code, extension);
    }
    void WriteUInt(int kind, int code, std::uint32_t value, const char* name) override
    {
        m_unit.WriteUInt(kind, code, value, name);
    }
    void WriteString(int kind, int code, const QString& text, const char* name) override
    {
        m_unit.WriteText(kind, code, text, name);
    }
    void TraceStep(int kind, int code) override { m_unit.TraceStep(kind, code); }
    // The interface passes an untyped pointer, so the caller must give the address of a CodeImage;
    // the cast cannot check it.
    void WriteIS42(int kind, int code, const void* compiledZones) override
    {
        ::WriteIS42(m_unit, kind, code, static_cast<const CodeImage*>(compiledZones));
    }
    // Same contract as WriteIS42, here for a CompileResultRecord.
    void WriteIS88(int kind, int code, const void* performance) override
    {
        ::WriteIS88(m_unit, kind, code, static_cast<const CompileResultRecord*>(performance));
    }
    void WriteApplication(int kind, int code, const ProgramTable* program, int entries, const char* name) override
    {
        // The clamp comes before the cast: a negative count becomes 0, whereas -1 cast directly to
        // size_t would be the largest value. Counts above kProgramTableSlots are cut to it.
        const size_t count = static_cast<size_t>(std::clamp(entries, 0, kProgramTableSlots));
        ::WriteGAppli(m_unit, kind, code, program ? program->Instances : nullptr, count, false, name);
    }
    void WriteRecord(int kind, int code, const void* record, std::size_t size, const char* name) override
    {
        m_unit.WriteBytes(kind, code, static_cast<const std::uint8_t*>(record), size, name);
    }
    void WriteConfiguration(int kind, int code, const std::uint8_t* configuration) override
    {
        ::WriteConfiguration(m_unit, kind, code, configuration);
    }
    void WriteDataCible(int kind, int code, const std::uint8_t* tables) override
    {
        ::WriteDataCible(m_unit, kind, code, tables);
    }
    // The element writer takes no size and compares kAfficherBytes at once, so a shorter screen is
    // replaced by null and the element stays without fields.
    void WriteAfficher(int kind, int code, const std::uint8_t* screen, std::size_t size) override
    {
        ::WriteAfficher(m_unit, kind, code, size >= kAfficherBytes ? screen : nullptr);
    }
    void WriteHeureDate(int kind, int code, const std::uint8_t* clock) override
    {
        ::WriteHeureDate(m_unit, kind, code, clock);
    }
    void WriteProgCarteFille(int kind, int code, const CarteFilleData* image) override
    {
        ::WriteProgCarteFille(m_unit, kind, code, image);
    }
    void WriteZoneLabel(int kind, int code, const std::uint8_t* labels) override
    {
        ::WriteZoneLabel(m_unit, kind, code, labels);
    }
    void WriteFoncMet(int kind, int code, const std::uint8_t* list, std::size_t size, bool olderGeneration) override
    {
        // The K3 writer is told the size. The other one is not, so a list shorter than
        // kPluginTableBytes reaches it as null rather than being read past its end.
        if (olderGeneration)
            ::WriteFoncMetK3(m_unit, kind, code, list, size);
        else
            ::WriteFoncMet(m_unit, kind, code, size >= kPluginTableBytes ? list : nullptr);
    }
    void WriteParam(int kind, int code, const std::uint8_t* entries, std::size_t size) override
    {
        // Null is passed on at once with size 0, because the scan below reads through the pointer.
        if (!entries) {
            ::WriteParam(m_unit, kind, code, nullptr, 0);
            return;
        }
        // The element's block: the number of entries before the first of kind 0, then the entries.
        constexpr std::size_t kEntry = sizeof(CodeParameterEntry);
        // Whole entries only: the division drops a partial one at the end, so a size of two and a
        // half entries gives room for two.
        const std::size_t room = std::min<std::size_t>(size / kEntry, kCodeParameterEntries);
        std::size_t count = 0;
        // Stops at the first entry whose first four bytes are all zero, or at room if there is
        // none. Entries starting 01 00 00 00, 00 02 00 00 and 00 00 00 00 give a count of 2.
        // Testing bytes puts no alignment demand on the buffer.
        while (count < room && (entries[count * kEntry] | entries[count * kEntry + 1] | entries[count * kEntry + 2] |
                                entries[count * kEntry + 3]) != 0)
            ++count;
        // The count fills the first two of the four leading bytes and the other two stay zero from
        // this fill. Three entries make a block of 4 + 3 * kEntry bytes.
        std::vector<std::uint8_t> block(4 + count * kEntry, 0);
        const auto stored = static_cast<std::uint16_t>(count);
        std::memcpy(block.data(), &stored, sizeof stored);
        std::memcpy(block.data() + 4, entries, count * kEntry);
        ::WriteParam(m_unit, kind, code, block.data(), block.size());
    }
    void WriteBinK7(int kind, int code, const std::uint8_t* bytes, std::uint32_t count) override
    {
        ::WriteBinK7(m_unit, kind, code, bytes, count);
    }
    void WriteInt(int kind, int code, std::int32_t value, const char* name) override
    {
        m_unit.WriteInt(kind, code, value, name);
    }
    void WriteByte(int kind, int code, std::uint8_t value, const char* name) override
    {
        m_unit.WriteByte(kind, code, value, name);
    }
    void WriteBytes(int kind, int code, const std::uint8_t* data, std::size_t count, const char* name) override
    {
        m_unit.WriteBytes(kind, code, data, count, name);
    }
    void WriteMasked(int kind, int code, const char* name) override { m_unit.WriteMasked(kind, code, name); }
    void WriteDestChargeur(int kind, int code, std::uint8_t destination) override
    {
        m_unit.WriteDestChargeur(kind, code, destination);
    }
    void WriteReport(int code) override { m_unit.WriteReport(code); }
    int SetCompareMode(int on) override { return m_unit.SetCompareMode(on); }

private:
    CInstruAcqUnit& m_unit;
};

// Counterpart for function traces. It offers the same constructor and Unit() as the DLL adapter,
// which is what lets the two templates below serve both classes.
class CInstruFctTraceUnit : public IFctTraceUnit {
public:
    explicit CInstruFctTraceUnit(CInstruAcqUnit& unit) : m_unit(unit) {}
    CInstruAcqUnit& Unit() { return m_unit; }

    void WriteUShort(int kind, int code, std::uint16_t value, const char* name) override
    {
        m_unit.WriteUShort(kind, code, value, name);
    }
    // The interface gives the caller no kind or code here, so the block goes out as kTraceDataIn
    // with code 0.
    void WriteFctMetDesParam(const ParamBlock& block) override
    {
        ::WriteFctMetDesParam(m_unit, kTraceDataIn, 0, &block);
    }
    void TraceStep(int kind, int code) override { m_unit.TraceStep(kind, code); }
    void WriteText(int kind, int code, const QString& text, const char* name) override
    {
        m_unit.WriteText(kind, code, text, name);
    }

private:
    CInstruAcqUnit& m_unit;
};

}  // namespace

namespace {

// A unit of the session handed out behind one of the interfaces.
template <class Wrapper, class Interface>
Interface* OpenWrapped(CInstruSession& session, int kind)
{
    CInstruAcqUnit* unit = session.OpenUnit(kind);
    // No adapter is made when the session gives no unit, so callers must test for null. Otherwise
    // the adapter lives until it comes back through CloseWrapped.
    return unit ? new Wrapper(*unit) : nullptr;
}

// Only units this adapter opened come back to it.
template <class Wrapper, class Interface>
void CloseWrapped(CInstruSession& session, Interface* unit)
{
    // The cast is unchecked: a unit of another implementation would be read as the wrong class.
    // Null stays null, so closing the result of a failed open does nothing.
    auto* own = static_cast<Wrapper*>(unit);
    if (!own)
        return;
    // The session gets its unit first, since the reference to it is read from the adapter that the
    // next line destroys.
    session.CloseUnit(&own->Unit());
    delete own;
}

}  // namespace

IDllTraceUnit* CInstruDllTrace::OpenUnit(int channel)
{
    return OpenWrapped<CInstruDllTraceUnit, IDllTraceUnit>(m_session, channel);
}

void CInstruDllTrace::CloseUnit(IDllTraceUnit* unit)
{
    CloseWrapped<CInstruDllTraceUnit>(m_session, unit);
}

bool CInstruDllTrace::IsKeepAliveLogged() const
{
    return m_session.IsKeepAliveLogged();
}

IFctTraceUnit* CInstruFctTrace::OpenUnit(int kind)
{
    return OpenWrapped<CInstruFctTraceUnit, IFctTraceUnit>(m_session, kind);
}

void CInstruFctTrace::CloseUnit(IFctTraceUnit* unit)
{
    CloseWrapped<CInstruFctTraceUnit>(m_session, unit);
}

// Picks the DLL by family number and joins its two version numbers with a dot: 3 and 7 give "3.7".
// Without a holder, for an unlisted family or when the getter returns null, the answer is
// kInstruUnknownVersion.
QString CInstruDllHost::GetVersionText(int family) const
{
    const CDllGestDll* holder = GetGestDll();
    const CDllBase* bridge = nullptr;
    if (holder) {
        switch (family) {
        case 42: bridge = holder->GetDllCompilateur(); break;
        case 43: bridge = holder->GetDllMonitoring(); break;
        case 45: bridge = holder->GetDllDecompilateur(); break;
        case 46: bridge = holder->GetDllChargeur(); break;
        default: break;
        }
    }
    if (!bridge)
        return kInstruUnknownVersion;
    std::uint8_t version = 0;
    std::uint8_t index = 0;
    bridge->GetVersion(version, index);
    return QStringLiteral("%1.%2").arg(version).arg(index);
}
