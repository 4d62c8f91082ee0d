/*
 * Writes the function graph of a program table as IS41, G_APPLI and FONCTION elements, and
 * rebuilds it from them. In compare mode the writer stores a packed summary of the pins under a
 * tag, and when the functions still match it, unchanged pins shrink to a mark. Reading takes two
 * stages: functions are allocated and filled while upstream blocks and connection numbers are set
 * aside, then both become pointers, because a function may refer to one that comes later.
 * Functions in sections of direct input are written in full, the form the reader accepts.
 */
#include "instru/elements/GraphElements.h"

#include "instru/elements/ConfigurationElement.h"
#include "instru/elements/ElementFields.h"
#include "instru/elements/ScenarioReaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

#pragma pack(push, 1)
// What the compare form compares a pin with: the value, state and number of its connection.
struct PinSummary {
    uint32_t value;
    uint8_t state;
    // Part of the comparison, so a pin moved to another connection is written again even if value
    // and state are equal.
    uint32_t number;
    bool operator==(const PinSummary&) const = default;
};
struct ParamSummary {
    uint32_t value;
    uint8_t state;
    bool operator==(const ParamSummary&) const = default;
};
// Stored and read back as raw bytes, so the packing keeps padding out of them and the fixed arrays
// give one size whatever the number of pins. Id_IHM and NumGene tell whether a slot still belongs
// to the same function.
struct FunctionSummary {
    uint16_t Id_IHM;
    uint16_t NumGene;
    PinSummary inputs[kInstanceMaxInputs];
    PinSummary outputs[kInstanceMaxOutputs];
    PinSummary steps[kInstanceMaxPs];
    ParamSummary parameters[kInstanceMaxParameters];
};
#pragma pack(pop)

constexpr const char* kRepeated = "...";

// Whether an element goes into a DATA_IN section: the inputs a scenario
// replays, which are never written in the compare form.
bool IsDirectDataIn(const CInstruAcqUnit& unit, int kind)
{
    // For an inner element the kind says nothing about the section, so the one open in the unit
    // decides.
    return kind == kTraceDataIn || (kind >= kTraceCompiler && kind <= kTraceUserCommand) ||
           kind == kTraceLoaderCall || (kind == kTraceInside && unit.GetSectionKind() == kTraceDataIn);
}

// Switches the unit's compare mode off for a scope, when asked.
class CompareOff {
public:
    CompareOff(CInstruAcqUnit& unit, bool off) : m_unit(unit), m_off(off)
    {
        // The former mode is saved for the destructor, which makes nesting work: in a direct input
        // section WriteGAppli inside WriteIS41 saves 0 and restores 0, and the outer guard brings
        // back the original.
        if (m_off)
            m_previous = m_unit.SetCompareMode(0);
    }
    ~CompareOff()
    {
        if (m_off)
            m_unit.SetCompareMode(m_previous);
    }

private:
    CInstruAcqUnit& m_unit;
    bool m_off;
    int m_previous = 0;
};

// Negative counts become 0 and large ones stop at the array size, which bounds the loops over the
// pin arrays.
int Count(int value, int max)
{
    return std::clamp(value, 0, max);
}

// The record must not be null, and the callers test the pointer first.
PinSummary OutputSummary(CInstruAcqUnit& unit, const S_CNX* record)
{
    return {static_cast<uint32_t>(record->Val), static_cast<uint8_t>(record->Etat),
            unit.GetConnexions().GetNumber(record)};
}

PinSummary StepSummary(CInstruAcqUnit& unit, const PS_CNX* record)
{
    return {static_cast<uint32_t>(record->ValCur), static_cast<uint8_t>(record->Etat),
            unit.GetConnexions().GetNumber(record)};
}

ParamSummary ParameterSummary(const P_CNX* cell)
{
    return {static_cast<uint32_t>(cell->ValCur), static_cast<uint8_t>(cell->Etat)};
}

// Keeps the child's name and replaces just its content, so pins keep the number and order they
// have in the full form.
void WriteRepeatedChild(CElementWriter& writer, const char* name)
{
    writer.NextChild();
    writer.unit().WriteString(kTraceInside, writer.code(), kRepeated, name);
}

void WriteFonctionFull(CInstruAcqUnit& unit, int code, const BlockInstance& f, FunctionSummary& slot)
{
    CElementWriter writer(unit, kTraceInside, code, "FONCTION");
    if (!writer.IsOpen())
        return;
    // The clamped counts are the ones written, so Nb_e and the others match the pin children that
    // follow and the reader's total adds up.
    const int inputs = Count(f.Nb_e, kInstanceMaxInputs);
    const int outputs = Count(f.Nb_s, kInstanceMaxOutputs);
    const int steps = Count(f.Nb_ps, kInstanceMaxPs);
    const int parameters = Count(f.Nb_p, kInstanceMaxParameters);
    const auto child = [&](auto write) {
        writer.NextChild();
        write();
    };
    child([&] { unit.WriteUShort(kTraceInside, code, f.Id_IHM, "Id_IHM"); });
    child([&] { unit.WriteUShort(kTraceInside, code, f.NumGene, "NumGene"); });
    child([&] { unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(inputs), "Nb_e"); });
    child([&] { unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(outputs), "Nb_s"); });
    child([&] { unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(steps), "Nb_ps"); });
    child([&] { unit.WriteUShort(kTraceInside, code, static_cast<uint16_t>(parameters), "Nb_p"); });
    slot.Id_IHM = f.Id_IHM;
    slot.NumGene = f.NumGene;
    for (int i = 0; i < inputs; ++i) {
        child([&] { WriteEFct(unit, kTraceInside, code, &f.E_FCT[i]); });
        // An input without an output source keeps its zeroed summary, and WriteFonctionCompared
        // does not consult it while that holds.
        if (f.E_FCT[i].Cnx && f.E_FCT[i].Cnx->SourceS)
            slot.inputs[i] = OutputSummary(unit, f.E_FCT[i].Cnx->SourceS);
    }
    for (int i = 0; i < outputs; ++i) {
        child([&] { WriteSFct(unit, kTraceInside, code, &f.S_FCT[i]); });
        if (f.S_FCT[i].Cnx)
            slot.outputs[i] = OutputSummary(unit, f.S_FCT[i].Cnx);
    }
    for (int i = 0; i < steps; ++i) {
        child([&] { WritePsFct(unit, kTraceInside, code, &f.PS_FCT[i]); });
        if (f.PS_FCT[i].Cnx)
            slot.steps[i] = StepSummary(unit, f.PS_FCT[i].Cnx);
    }
    for (int i = 0; i < parameters; ++i) {
        child([&] { WritePFct(unit, kTraceInside, code, &f.P_FCT[i]); });
        if (f.P_FCT[i].Cnx)
            slot.parameters[i] = ParameterSummary(f.P_FCT[i].Cnx);
    }
    // The ten children from here to TypeDirective are fixed. With the six at the start they make
    // the 16 that ReadFonctionInto adds to the pin counts.
    child([&] { unit.WriteString(kTraceInside, code, HexWordsSeparated(f.ViDep, kInstanceMaxInternalVariables), "ViDep"); });
    child([&] { WriteBlocsAmonts(unit, kTraceInside, code, &f.BLOCS_AMONTS); });
    child([&] { unit.WriteByte(kTraceInside, code, f.Vers, "Vers"); });
    child([&] { unit.WriteByte(kTraceInside, code, f.Rel, "Rel"); });
    // Goes out as an unsigned 32-bit pattern, so -1 appears as 4294967295, and the reader casts it
    // back.
    child([&] { unit.WriteUInt(kTraceInside, code, static_cast<uint32_t>(f.Rang_gene), "Rang_gene"); });
    child([&] { unit.WriteByte(kTraceInside, code, f.Terminal, "Terminal"); });
    child([&] { unit.WriteByte(kTraceInside, code, f.Verif_sfc, "Verif_sfc"); });
    child([&] { unit.WriteByte(kTraceInside, code, f.Comp_traite, "Comp_traite"); });
    child([&] { unit.WriteByte(kTraceInside, code, f.Valid_gene, "Valid_gene"); });
    child([&] { unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(f.TypeDirective), "TypeDirective"); });
}

// Compares each pin with its summary: "..." when unchanged, else the pin in full.
void WriteFonctionCompared(CInstruAcqUnit& unit, int code, const BlockInstance& f, FunctionSummary& slot)
{
    CElementWriter writer(unit, kTraceInside, code, "FONCTION");
    if (!writer.IsOpen())
        return;
    writer.NextChild();
    unit.WriteUShort(kTraceInside, code, f.Id_IHM, "Id_IHM");
    // Stands where the full form has NumGene and the counts, as the last Data child stands for
    // ViDep and what follows. ReadFonctionInto wants NumGene here, so this form serves comparison
    // and cannot be read back.
    WriteRepeatedChild(writer, "Data");
    for (int i = 0; i < Count(f.Nb_e, kInstanceMaxInputs); ++i) {
        const E_CNX* cell = f.E_FCT[i].Cnx;
        // An input fed by a step output keeps no summary: it is always written in full.
        if (cell && cell->SourceS) {
            const PinSummary now = OutputSummary(unit, cell->SourceS);
            if (now == slot.inputs[i]) {
                WriteRepeatedChild(writer, "E_FCT");
                continue;
            }
            // Updated along with the full pin, so the next comparison is against the latest state
            // in the trace: after a stored 5, the values 6 and 6 give a full pin, then the mark.
            slot.inputs[i] = now;
        }
        writer.NextChild();
        WriteEFct(unit, kTraceInside, code, &f.E_FCT[i]);
    }
    for (int i = 0; i < Count(f.Nb_s, kInstanceMaxOutputs); ++i) {
        // An output without a connection has nothing to compare and is written in full.
        if (const S_CNX* record = f.S_FCT[i].Cnx) {
            const PinSummary now = OutputSummary(unit, record);
            if (now == slot.outputs[i]) {
                WriteRepeatedChild(writer, "S_FCT");
                continue;
            }
            slot.outputs[i] = now;
        }
        writer.NextChild();
        WriteSFct(unit, kTraceInside, code, &f.S_FCT[i]);
    }
    for (int i = 0; i < Count(f.Nb_ps, kInstanceMaxPs); ++i) {
        if (const PS_CNX* record = f.PS_FCT[i].Cnx) {
            const PinSummary now = StepSummary(unit, record);
            if (now == slot.steps[i]) {
                WriteRepeatedChild(writer, "PS_FCT");
                continue;
            }
            slot.steps[i] = now;
        }
        writer.NextChild();
        WritePsFct(unit, kTraceInside, code, &f.PS_FCT[i]);
    }
    for (int i = 0; i < Count(f.Nb_p, kInstanceMaxParameters); ++i) {
        if (const P_CNX* cell = f.P_FCT[i].Cnx) {
            const ParamSummary now = ParameterSummary(cell);
            if (now == slot.parameters[i]) {
                WriteRepeatedChild(writer, "P_FCT");
                continue;
            }
            slot.parameters[i] = now;
        }
        writer.NextChild();
        WritePFct(unit, kTraceInside, code, &f.P_FCT[i]);
    }
    WriteRepeatedChild(writer, "Data");
}

// The summaries stored under the tag, when there are any.
std::vector<FunctionSummary> StoredSummaries(CInstruAcqUnit& unit, int tag)
{
    const size_t size = unit.GetStoredSize(tag);
    // No data, or a size that is not a whole number of summaries, yields an empty vector, which
    // WriteGAppli takes as nothing to compare with.
    if (size == 0 || size % sizeof(FunctionSummary) != 0)
        return {};
    std::vector<FunctionSummary> summaries(size / sizeof(FunctionSummary));
    unit.ReadStored(tag, summaries.data(), size);
    return summaries;
}

bool GraphReadU8(const pugi::xml_node& node, const char* name, uint8_t& value)
{
    return IsElementNamed(node, name) && ReadUInt8(node, value);
}

bool GraphReadU16(const pugi::xml_node& node, const char* name, uint16_t& value)
{
    return IsElementNamed(node, name) && ReadUInt16(node, value);
}

// Link keys hold raw function pointers, so they must go before the function is freed, or
// LinkConnections would follow a dangling one.
void ForgetLinks(LinkMap& links, BlockInstance* record)
{
    std::erase_if(links, [record](const auto& link) { return link.first.function == record; });
}

bool ReadFonctionInto(const pugi::xml_node& node, BlockInstance& f, UpstreamBuffer& upstream, LinkMap& links)
{
    const std::vector<pugi::xml_node> c = ChildNodes(node);
    // The size test comes first so that c[0] to c[5] exist. The four counts have to be known
    // before the exact size can be worked out.
    if (c.size() <= 15 || !GraphReadU16(c[0], "Id_IHM", f.Id_IHM) || !GraphReadU16(c[1], "NumGene", f.NumGene) ||
        !GraphReadU8(c[2], "Nb_e", f.Nb_e) || !GraphReadU8(c[3], "Nb_s", f.Nb_s) || !GraphReadU8(c[4], "Nb_ps", f.Nb_ps) ||
        !GraphReadU16(c[5], "Nb_p", f.Nb_p))
        return false;
    upstream.Id_IHM = f.Id_IHM;
    // Checked before the pins are read, as they go into arrays of these fixed sizes.
    if (f.Nb_e > kInstanceMaxInputs || f.Nb_s > kInstanceMaxOutputs || f.Nb_ps > kInstanceMaxPs ||
        f.Nb_p > kInstanceMaxParameters)
        return false;
    // 6 leading and 10 trailing children frame the pins: 2 inputs, 1 output, no step and 3
    // parameters need 22. After this test the indexes below stay inside c.
    if (c.size() != static_cast<size_t>(f.Nb_e + f.Nb_s + f.Nb_ps + f.Nb_p) + 16)
        return false;
    size_t k = 6;
    // Reads the child at k, moves on, and files the pin under its connection number. Number 0
    // leaves no link.
    const auto pin = [&](const char* name, int list, int index, auto read) {
        uint32_t number = 0;
        if (!IsElementNamed(c[k], name) || !read(c[k++], number))
            return false;
        if (number != 0) {
            PinRef ref;
            InitPinRef(ref, &f, list, index);
            links[ref] = number;
        }
        return true;
    };
    for (int i = 0; i < f.Nb_e; ++i)
        if (!pin("E_FCT", kPinInputs, i, [&](auto& n, uint32_t& no) { return ReadEFctElement(n, f.E_FCT[i], no); }))
            return false;
    for (int i = 0; i < f.Nb_s; ++i)
        if (!pin("S_FCT", kPinOutputs, i, [&](auto& n, uint32_t& no) { return ReadSFctElement(n, f.S_FCT[i], no); }))
            return false;
    for (int i = 0; i < f.Nb_ps; ++i)
        if (!pin("PS_FCT", kPinSteps, i, [&](auto& n, uint32_t& no) { return ReadPsFctElement(n, f.PS_FCT[i], no); }))
            return false;
    // Parameters yield no connection number, so they bypass the pin helper and add no link.
    for (int i = 0; i < f.Nb_p; ++i, ++k)
        if (!IsElementNamed(c[k], "P_FCT") || !ReadPFctElement(c[k], f.P_FCT[i]))
            return false;
    uint32_t rank = 0;
    uint8_t directive = 0;
    // k now points at ViDep, ten children from the end.
    const bool ok = IsElementNamed(c[k], "ViDep") &&
                    ReadHexWordsSeparated(c[k], f.ViDep, kInstanceMaxInternalVariables, nullptr, nullptr) &&
                    IsElementNamed(c[k + 1], "BLOCS_AMONTS") && ReadBlocsAmontsElement(c[k + 1], upstream) &&
                    GraphReadU8(c[k + 2], "Vers", f.Vers) && GraphReadU8(c[k + 3], "Rel", f.Rel) &&
                    IsElementNamed(c[k + 4], "Rang_gene") && ReadUInt32(c[k + 4], rank) &&
                    GraphReadU8(c[k + 5], "Terminal", f.Terminal) && GraphReadU8(c[k + 6], "Verif_sfc", f.Verif_sfc) &&
                    GraphReadU8(c[k + 7], "Comp_traite", f.Comp_traite) && GraphReadU8(c[k + 8], "Valid_gene", f.Valid_gene) &&
                    GraphReadU8(c[k + 9], "TypeDirective", directive);
    f.Rang_gene = static_cast<int32_t>(rank);
    f.TypeDirective = directive;
    return ok;
}

}  // namespace

// --- Writers ----------------------------------------------------------------------------

void WriteIS41(CInstruAcqUnit& unit, int kind, int code, const ProgramTable* program, const char* name,
               std::optional<bool> gprs)
{
    CElementWriter writer(unit, kind, code, name ? name : "IS41");
    if (!writer.IsOpen() || !program)
        return;
    writer.NextChild();
    WriteConfiguration(unit, kTraceInside, code, reinterpret_cast<const uint8_t*>(&program->Header), nullptr, gprs);
    // Starts after the configuration, which therefore still follows the unit's own compare mode.
    CompareOff off(unit, IsDirectDataIn(unit, kind));
    // The extension table is passed with empty slots, so InfoExt holds a G_APPLI without
    // functions. The child itself must stay, because ReadIS41Element requires three.
    BlockInstance* const noExtensions[kExtensionFunctions] = {};
    const struct {
        const char* wrapper;
        BlockInstance* const* table;
        size_t count;
        bool extensions;
    } tables[] = {{"InfoExt", noExtensions, kExtensionFunctions, true},
                  {"TableGAppli", program->Instances, kProgramTableSlots, false}};
    for (const auto& t : tables) {
        writer.NextChild();
        // The scope ends with the loop pass, which closes InfoExt before TableGAppli begins. A
        // wrapper holds one G_APPLI, as ReadGAppliElement demands.
        CElementWriter wrapper(unit, kTraceInside, code, t.wrapper);
        wrapper.NextChild();
        WriteGAppli(unit, kTraceInside, code, t.table, t.count, t.extensions);
    }
}

void WriteGAppli(CInstruAcqUnit& unit, int kind, int code, BlockInstance* const* table, size_t count,
                 bool extensions, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "G_APPLI");
    if (!writer.IsOpen() || !table)
        return;
    CompareOff off(unit, IsDirectDataIn(unit, kind));
    // Two tags keep the summaries of the two tables from replacing each other.
    const int tag = extensions ? kTagExtensionSummary : kTagApplicationSummary;
    // Only the summaries up to the last function are kept: the others can only be empty.
    size_t used = 0;
    // With functions in slots 0 and 3, used becomes 4. The empty slots between keep a place, so
    // summary and table share one index.
    for (size_t i = 0; i < count; ++i)
        if (table[i])
            used = i + 1;

    std::vector<FunctionSummary> summaries;
    bool compared = false;
    if (unit.GetCompareMode()) {
        summaries = StoredSummaries(unit, tag);
        compared = !summaries.empty();
        // One function that is new, sits in another slot or has another identity sends the whole
        // table to the full form. Slots that have become empty do not count.
        for (size_t i = 0; compared && i < used; ++i)
            if (table[i])
                compared = i < summaries.size() && summaries[i].Id_IHM == table[i]->Id_IHM &&
                           summaries[i].NumGene == table[i]->NumGene;
    }
    // Old summaries are dropped for zeroed ones, as WriteFonctionFull fills in just the pins that
    // have a connection.
    if (!compared)
        summaries.assign(used, FunctionSummary{});
    summaries.resize(std::max(summaries.size(), used));
    for (size_t i = 0; i < used; ++i) {
        if (!table[i])
            continue;
        writer.NextChild();
        if (compared)
            WriteFonctionCompared(unit, code, *table[i], summaries[i]);
        else
            WriteFonctionFull(unit, code, *table[i], summaries[i]);
    }
    // A table that has become shorter loses the summaries past its last function. With no function
    // left, nothing is stored and the earlier copy stays.
    summaries.resize(used);
    if (unit.GetCompareMode() && !summaries.empty())
        StoreElementCopy(unit, tag, summaries.data(), summaries.size() * sizeof(FunctionSummary));
}

// --- Readers -------------------------------------------------------------------------------

bool ReadIS41Element(const pugi::xml_node& node, ProgramTable& program)
{
    const std::vector<pugi::xml_node> c = ChildNodes(node);
    if (c.size() != 3 || !IsElementNamed(c[0], "CONFIGURATION") ||
        !ReadConfigurationElement(c[0], reinterpret_cast<uint8_t*>(&program.Header)) ||
        !IsElementNamed(c[1], "InfoExt"))
        return false;
    // InfoExt is read to check its form and then freed whatever the outcome, so none of its
    // functions reach program.
    BlockInstance* extensions[kExtensionFunctions] = {};
    const bool extensionsRead = ReadGAppliElement(c[1], extensions, kExtensionFunctions);
    FreeFunctionRecords(extensions, kExtensionFunctions);
    return extensionsRead && IsElementNamed(c[2], "TableGAppli") &&
           ReadGAppliElement(c[2], program.Instances, kProgramTableSlots);
}

// Functions fill the table from slot 0 without gaps: those written from slots 0 and 3 return in 0
// and 1. After a successful read, slots past the last function are as the caller left them.
bool ReadGAppliElement(const pugi::xml_node& wrapper, BlockInstance** table, size_t capacity)
{
    const std::vector<pugi::xml_node> outer = ChildNodes(wrapper);
    if (outer.size() != 1 || !IsElementNamed(outer[0], "G_APPLI"))
        return false;
    const std::vector<pugi::xml_node> c = ChildNodes(outer[0]);
    if (c.size() > capacity)
        return false;
    const size_t n = c.size();
    std::vector<UpstreamBuffer> upstream(n);
    LinkMap links;
    for (size_t i = 0; i < n; ++i) {
        if (!IsElementNamed(c[i], "FONCTION") || !ReadFonctionElement(c[i], table[i], upstream[i], links)) {
            // Frees the i functions read so far. ReadFonctionElement has already released its own
            // record if it failed.
            FreeFunctionRecords(table, i);
            return false;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        // Waits until the functions have all been read, since an upstream block may come later in
        // the element. An unknown owner fails the whole read.
        BlockInstance* owner = FindFunctionRecord(n, table, upstream[i].Id_IHM);
        if (!owner) {
            FreeFunctionRecords(table, n);
            return false;
        }
        for (uint16_t e = 0; e < upstream[i].NbBlocs; ++e) {
            BlockInstance* source = FindFunctionRecord(n, table, upstream[i].entries[e].Id_IHM);
            UpstreamList& list = owner->BLOCS_AMONTS;
            // A source that is not in the table, or one more than the list can hold, is skipped
            // without failing the read.
            if (!source || list.NbBlocs >= kInstanceMaxUpstream)
                continue;
            list.Liens[list.NbBlocs++] = {source, upstream[i].entries[e].TypeLien, upstream[i].entries[e].TypeCoupure};
        }
    }
    LinkConnections(links);
    return true;
}

bool ReadFonctionElement(const pugi::xml_node& node, BlockInstance*& record, UpstreamBuffer& upstream,
                         LinkMap& links)
{
    // Zeroed memory leaves pointers not yet read null and the upstream count at 0, where
    // ReadGAppliElement starts appending. Memory from calloc must be released with std::free.
    auto* f = static_cast<BlockInstance*>(std::calloc(1, sizeof(BlockInstance)));
    if (!f)
        return false;
    if (!ReadFonctionInto(node, *f, upstream, links)) {
        // The order matters: links to the function go first, then what the record holds, then the
        // record itself.
        ForgetLinks(links, f);
        FreeFunctionRecord(f);
        std::free(f);
        return false;
    }
    record = f;
    return true;
}

void LinkConnections(const LinkMap& links)
{
    // Outputs and steps by connection number, the first one winning if a number occurs twice. This
    // pass must finish before inputs are resolved, as the map order may put an input ahead of its
    // source.
    std::map<uint32_t, PinRef> sources;
    for (const auto& [ref, number] : links)
        if (ref.list != kPinInputs)
            sources.try_emplace(number, ref);
    for (const auto& [ref, number] : links) {
        if (ref.list != kPinInputs)
            continue;
        const auto found = sources.find(number);
        E_CNX* input = ref.function->E_FCT[ref.index].Cnx;
        // An input whose number has no source stays unlinked, and this is not treated as an error.
        if (found == sources.end() || !input)
            continue;
        const PinRef& source = found->second;
        if (source.list == kPinOutputs) {
            S_CNX* output = source.function->S_FCT[source.index].Cnx;
            if (!output)
                continue;
            // Both directions are set: two inputs with number 7 get the same SourceS, and the
            // output's Nb_e grows by 2 while there is room. A second call with the same links
            // would append them again.
            input->SourceS = output;
            // A 65th consumer still reads its source; the list has room for 64.
            if (output->Nb_e < kInstanceMaxDestinations)
                output->Dest[output->Nb_e++] = input;
        } else {
            PS_CNX* step = source.function->PS_FCT[source.index].Cnx;
            if (!step)
                continue;
            // Steps are linked like outputs, through SourcePs. The pointer is set even when the
            // step's own list is full.
            input->SourcePs = step;
            if (step->Nb_e < kInstanceMaxDestinations)
                step->Dest[step->Nb_e++] = input;
        }
    }
}
