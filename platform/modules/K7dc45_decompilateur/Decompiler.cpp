#include "Decompiler.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "BlockModelRecord.h"
#include "CodeImage.h"

namespace decompiler {

namespace {

// What the walk needs of a type's model.
struct Shape {
    int inputs = 0, outputs = 0, ps = 0, internals = 0, parameters = 0;
    std::int32_t inputKind[kInstanceMaxInputs] = {};
    std::int32_t outputKind[kInstanceMaxOutputs] = {};
    std::int32_t psKind[kInstanceMaxPs] = {};
    std::uint8_t versionMajor = 0, versionMinor = 0;

    // Length of one instruction: type and number, then a word per input, output, PS and internal
    // variable, and a single word for all parameters together. One of each with two parameters
    // gives 2 + 1 + 1 + 1 + 1 + 1 = 7. The walk advances by this number, so it must agree with the
    // words AddBlock consumes.
    int Words() const { return 2 + inputs + outputs + ps + internals + (parameters ? 1 : 0); }
};

// A range test, so it depends on the bit kinds having consecutive values from kKindFlagBit to
// kKindToken. Link uses it to choose the address area of an input or output.
bool IsBitKind(std::int32_t kind)
{
    return kind >= kKindFlagBit && kind <= kKindToken;
}

// Types whose instance carries its own parameter count ("DISPLAY",
// "TIME_SW", "FBD_TEXTE", "DISPLAY32"): the image tells how many they have.
bool HasInstanceParameters(std::uint16_t type)
{
    return type == 7 || type == 29 || type == 98 || type == 125;
}

// Types that use the first parameter of the time switch feeding them: their
// first-parameter word is the time switch's, and they have no entries.
bool BorrowsTimeSwitch(std::uint16_t type)
{
    return type >= 350 && type <= 359;
}

// The shapes of the types met so far, asked of the block-model library once each.
class Shapes {
public:
    explicit Shapes(K5DC41_MODELE_LOGIQUE_FN models) : m_models(models) {}

    // Null when the library has no model of `type` or the model is out of bounds.
    const Shape* Get(std::uint16_t type, bool& outOfBounds)
    {
        outOfBounds = false;
        if (auto found = m_shapes.find(type); found != m_shapes.end())
            return &found->second;
        // One record serves all queries. It is cleared before each, so counts and kinds of the
        // previous type cannot show through where the library leaves a field unwritten.
        if (!m_record)
            m_record = std::make_unique<BlockModelRecord>();
        std::memset(m_record.get(), 0, sizeof(BlockModelRecord));
        if (m_models(kDc41GetModel, nullptr, &type, m_record.get()) != kDc41Ok)
            return nullptr;
        const BlockModelRecord& model = *m_record;
        // These counts later index the fixed arrays of Shape and of the instance, so they are
        // checked before anything is copied. The flag lets Run tell an unusable model from an
        // absent one.
        if (model.inputCount > kInstanceMaxInputs || model.outputCount > kInstanceMaxOutputs ||
            model.psCount > kInstanceMaxPs || model.parameterCount > kInstanceMaxParameters ||
            model.internalVariableCount > kInstanceMaxInternalVariables) {
            outOfBounds = true;
            return nullptr;
        }
        Shape shape;
        shape.inputs = model.inputCount;
        shape.outputs = model.outputCount;
        shape.ps = model.psCount;
        shape.internals = model.internalVariableCount;
        shape.parameters = model.parameterCount;
        for (int i = 0; i < shape.inputs; ++i)
            shape.inputKind[i] = model.inputs[i].kind;
        for (int i = 0; i < shape.outputs; ++i)
            shape.outputKind[i] = model.outputs[i].kind;
        for (int i = 0; i < shape.ps; ++i)
            shape.psKind[i] = model.ps[i].kind;
        shape.versionMajor = model.versionMajor;
        shape.versionMinor = model.versionMinor;
        // Map nodes do not move on later insertions, so the returned pointer stays valid as long
        // as this object. Failed lookups are not stored.
        return &m_shapes.emplace(type, shape).first->second;
    }

private:
    K5DC41_MODELE_LOGIQUE_FN m_models;
    std::unique_ptr<BlockModelRecord> m_record;
    std::map<std::uint16_t, Shape> m_shapes;
};

// Set values in parameter outputs are signed 16-bit numbers; other values
// keep the bytes the image holds.
std::int32_t PsValue(std::int32_t kind, std::int32_t stored)
{
    const bool twoBytes = kind == kKindWord || kind == kKindWordVar || kind == kKindWordAlt || kind == kKindWordParam;
    // The low 16 bits are taken as signed: a stored 65531 (0xFFFB) becomes -5.
    return twoBytes ? static_cast<std::int16_t>(stored & 0xFFFF) : stored;
}

class Builder {
public:
    Builder(ProgramTable& program, const CodeImage& image, const Routines& routines)
        : m_program(program), m_image(image), m_routines(routines)
    {
    }

    std::int32_t Run(Shapes& shapes, std::uint16_t& detail)
    {
        std::memcpy(&m_program.Header, m_image.header, kCodeImageHeaderSize);
        int position = 0;
        // A zero type word ends the program, as does the end of the segment. The position + 2 test
        // below guards the read of the number word.
        while (position < kCodeSegmentWords && m_image.cyclic[position] != 0) {
            if (m_count >= kProgramTableSlots || position + 2 > kCodeSegmentWords)
                return kUnreadable;
            const std::uint32_t typeWord = m_image.cyclic[position];
            const std::uint32_t numberWord = m_image.cyclic[position + 1];
            if (typeWord > 0xFFFF || numberWord > 0xFFFF)
                return kUnreadable;
            const auto type = static_cast<std::uint16_t>(typeWord);
            bool outOfBounds = false;
            const Shape* shape = shapes.Get(type, outOfBounds);
            if (!shape) {
                if (outOfBounds)
                    return kUnreadable;
                detail = type;
                return kModelMissing;
            }
            // The whole instruction must fit before its operands are read. Each operand must also
            // fit 16 bits, because AddBlock narrows them and would otherwise silently cut off the
            // upper part.
            if (position + shape->Words() > kCodeSegmentWords)
                return kUnreadable;
            for (int i = 2; i < shape->Words(); ++i)
                if (m_image.cyclic[position + i] > 0xFFFF)
                    return kUnreadable;
            if (const std::int32_t result = AddBlock(type, static_cast<std::uint16_t>(numberWord), *shape,
                                                     &m_image.cyclic[position + 2]))
                return result;
            position += shape->Words();
        }
        // Runs after the walk because the parameter count of one block can depend on where the
        // entries of a later block begin.
        if (const std::int32_t result = ReadParameters())
            return result;
        // Runs last so that an input can also find an output of a block that comes after its own.
        Link();
        return kOk;
    }

private:
    // Makes an output, PS or parameter cell and marks it as created. Returns null when the
    // allocation fails, which the callers turn into kInternal.
    template <typename Cell>
    Cell* NewCell()
    {
        auto* cell = static_cast<Cell*>(m_routines.allocate(sizeof(Cell)));
        if (cell)
            cell->Etat = kCellStateCreated;
        return cell;
    }

    // Builds one instance from its operand words, which must come in the order inputs, outputs,
    // PS, internal variables, first parameter: `words` moves on through all the loops. For the
    // operands 0, 1, 1, 5, 3 of a type with one of each, the input is at 0, the output at 1, the
    // PS at 1, ViDep[0] is 5 and the parameters start at 3.
    std::int32_t AddBlock(std::uint16_t type, std::uint16_t number, const Shape& shape, const std::uint32_t* words)
    {
        auto* block = static_cast<BlockInstance*>(m_routines.allocate(sizeof(BlockInstance)));
        if (!block)
            return kInternal;
        // Stored before any cell is made, so that a later allocation failure still leaves the
        // block where ReleaseProgram can reach it. Run has checked that a slot is left.
        m_program.Instances[m_count++] = block;
        // The top bit of the number word is the directive, the other 15 the block number: 0x8102
        // gives number 0x0102 and directive 1.
        block->Id_IHM = number & 0x7FFF;
        block->TypeDirective = number >> 15;
        block->NumGene = type;
        block->Vers = shape.versionMajor;
        block->Rel = shape.versionMinor;
        block->Verif_sfc = 1;
        m_inputReadsPs.emplace_back(shape.inputs, false);

        for (int i = 0; i < shape.inputs; ++i, ++words) {
            auto* cell = static_cast<E_CNX*>(m_routines.allocate(sizeof(E_CNX)));
            if (!cell)
                return kInternal;
            block->E_FCT[i] = {nullptr, shape.inputKind[i], 0, cell};
            cell->Verif = 1;
            // The flag says which area the address belongs to and is not part of it. It is kept
            // aside in m_inputReadsPs, since Link could not recover it from Dplct.
            cell->Dplct = static_cast<std::uint16_t>(*words & ~std::uint32_t{kCodeParameterAddressFlag});
            m_inputReadsPs.back()[i] = (*words & kCodeParameterAddressFlag) != 0;
            // Raised only once the cell is attached, so loops bounded by the count do not meet a
            // null cell. The other counts follow the same rule.
            block->Nb_e = static_cast<std::uint8_t>(i + 1);
        }
        for (int i = 0; i < shape.outputs; ++i, ++words) {
            auto* cell = NewCell<S_CNX>();
            if (!cell)
                return kInternal;
            block->S_FCT[i] = {nullptr, shape.outputKind[i], 0, cell};
            cell->SfcOk = 1;
            cell->Dplct = static_cast<std::uint16_t>(*words);
            block->Nb_s = static_cast<std::uint8_t>(i + 1);
        }
        for (int i = 0; i < shape.ps; ++i, ++words) {
            auto* cell = NewCell<PS_CNX>();
            if (!cell)
                return kInternal;
            block->PS_FCT[i] = {nullptr, shape.psKind[i], 0, cell};
            cell->SfcOk = 1;
            cell->DplctRem = static_cast<std::uint16_t>(*words);
            block->Nb_ps = static_cast<std::uint8_t>(i + 1);
        }
        for (int i = 0; i < shape.internals; ++i, ++words)
            block->ViDep[i] = static_cast<std::uint16_t>(*words);

        // Where the block's own entries of the parameter table begin, and how
        // many parameters it has (-1: as many as the table gives it).
        Entries entries;
        entries.borrower = BorrowsTimeSwitch(type);
        entries.parameters = HasInstanceParameters(type) ? -1 : shape.parameters;
        if (shape.parameters)
            entries.firstParameter = static_cast<int>(*words);
        // PS entries precede parameters in the table, so a block with both begins at its first PS.
        // With neither, first stays -1 and searches for the next block's start skip it.
        if (shape.ps)
            entries.first = block->PS_FCT[0].Cnx->DplctRem;
        else if (shape.parameters)
            entries.first = entries.firstParameter;
        m_entries.push_back(entries);
        return kOk;
    }

    // The parameter count of a block that carries its own: its entries run
    // up to the first entry of the next block that has any. A block that
    // borrows a time switch's first parameter repeats its address: when this
    // block is that time switch, its own first entry is not the end.
    int InstanceParameterCount(int slot, int next) const
    {
        // Stays at the end of the table when no later block has entries, so the last such block
        // takes all that remains.
        int end = m_image.parameterCount;
        for (int later = slot + 1; later < m_count; ++later) {
            const Entries& following = m_entries[later];
            if (following.first < 0)
                continue;
            // Example: addresses 20, 21, 20 from index 3, for a time switch at 20 followed by its
            // borrower. The search for 20 starts at index 4 instead of 3, stops at index 5, and
            // gives 5 - 3 = 2 parameters. Without the extra step it would stop at once with none.
            end = next;
            if (following.borrower && following.first == m_entries[slot].firstParameter)
                ++end;
            while (end < m_image.parameterCount && m_image.parameters[end].address != following.first)
                ++end;
            break;
        }
        // Keeps the count within the limit that Get also sets for model counts, before P_FCT is
        // filled.
        return std::clamp(end - next, 0, kInstanceMaxParameters);
    }

    // Only attaches the cells and counts them; kinds, addresses and values are filled in by
    // ReadParameters.
    std::int32_t AddParameterCells(BlockInstance& block, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* cell = NewCell<P_CNX>();
            if (!cell)
                return kInternal;
            block.P_FCT[i].Cnx = cell;
            block.Nb_p = static_cast<std::uint16_t>(i + 1);
        }
        return kOk;
    }

    // The parameter table holds, block after block, one entry per PS then
    // one per parameter.
    std::int32_t ReadParameters()
    {
        const int count = m_image.parameterCount;
        if (count > kCodeParameterEntries)
            return kUnreadable;
        int next = 0;
        for (int slot = 0; slot < m_count; ++slot) {
            BlockInstance& block = *m_program.Instances[slot];
            const Entries& entries = m_entries[slot];
            // Tested before the parameter count is worked out, so InstanceParameterCount starts no
            // further than the end of the table.
            if (next + block.Nb_ps > count)
                return kUnreadable;
            const int parameters =
                entries.parameters >= 0 ? entries.parameters : InstanceParameterCount(slot, next + block.Nb_ps);
            if (const std::int32_t result = AddParameterCells(block, parameters))
                return result;
            // A borrower's one entry is the time switch's first parameter.
            const int own = entries.borrower ? std::min(parameters, 1) : parameters;
            if (next + block.Nb_ps + own > count)
                return kUnreadable;
            for (int i = 0; i < block.Nb_ps; ++i) {
                const CodeParameterEntry& entry = m_image.parameters[next++];
                PS_CNX& cell = *block.PS_FCT[i].Cnx;
                // The kind comes from the model, not from the table entry, and decides whether the
                // value is sign-extended. Initial and current value start equal.
                cell.ValInit = cell.ValCur = PsValue(block.PS_FCT[i].Type, entry.value);
            }
            for (int i = 0; i < own; ++i) {
                const CodeParameterEntry& entry = m_image.parameters[next++];
                block.P_FCT[i].Type = entry.kind;
                P_CNX& cell = *block.P_FCT[i].Cnx;
                cell.Dplct = entry.address;
                cell.ValInit = cell.ValCur = entry.value;
            }
        }
        // Each entry must have been taken by some block. Leftovers mean that the instructions and
        // the table disagree, and the image is refused.
        return next == count ? kOk : kUnreadable;
    }

    // An input reads the value at its address: the output (by the area of
    // its kind) or parameter output that owns that address is its source.
    // Inputs whose address no output owns read constants.
    void Link()
    {
        // Separate maps, because the same number names different values in different areas: a bit
        // output and a PS can both be at address 1. If two outputs of one area share an address,
        // the later one replaces the earlier.
        std::map<std::uint16_t, S_CNX*> bitOutputs, byteOutputs;
        std::map<std::uint16_t, PS_CNX*> psOutputs;
        for (int slot = 0; slot < m_count; ++slot) {
            BlockInstance& block = *m_program.Instances[slot];
            for (int i = 0; i < block.Nb_s; ++i)
                (IsBitKind(block.S_FCT[i].Type) ? bitOutputs : byteOutputs)[block.S_FCT[i].Cnx->Dplct] =
                    block.S_FCT[i].Cnx;
            for (int i = 0; i < block.Nb_ps; ++i)
                psOutputs[block.PS_FCT[i].Cnx->DplctRem] = block.PS_FCT[i].Cnx;
        }
        for (int slot = 0; slot < m_count; ++slot) {
            BlockInstance& block = *m_program.Instances[slot];
            for (int i = 0; i < block.Nb_e; ++i) {
                E_CNX* input = block.E_FCT[i].Cnx;
                // A flagged input is looked up among the PS only. If none has its address it stays
                // without a source and is not tried against the ordinary outputs.
                if (m_inputReadsPs[slot][i]) {
                    if (auto found = psOutputs.find(input->Dplct); found != psOutputs.end())
                        Connect(*found->second, input, input->SourcePs, found->second);
                    continue;
                }
                auto& outputs = IsBitKind(block.E_FCT[i].Type) ? bitOutputs : byteOutputs;
                if (auto found = outputs.find(input->Dplct); found != outputs.end())
                    Connect(*found->second, input, input->SourceS, found->second);
            }
        }
    }

    template <typename Source>
    static void Connect(Source& source, E_CNX* input, Source*& sourceField, Source* sourceCell)
    {
        // With the destination list full, neither side is changed, so an input that has a source
        // is also listed in that source's Dest.
        if (source.Nb_e >= kInstanceMaxDestinations)
            return;
        source.Dest[source.Nb_e++] = input;
        sourceField = sourceCell;
    }

    ProgramTable& m_program;
    const CodeImage& m_image;
    const Routines& m_routines;
    struct Entries {
        int first = -1;            // address of the block's first entry; -1: it has none
        int firstParameter = -1;   // the first-parameter word of its instruction
        int parameters = 0;        // -1: the instance's own count
        bool borrower = false;
    };

    int m_count = 0;
    // By slot, then input: whether the input's word carried the parameter address flag.
    std::vector<std::vector<bool>> m_inputReadsPs;
    std::vector<Entries> m_entries;
};

}  // namespace

// Goes over the full pin arrays rather than the counts, so unused entries must be null: this
// relies on the allocate routine returning zeroed memory. Source and Dest pointers are not
// followed, since those cells belong to the entries of their own blocks. Clearing the slot makes a
// second call harmless.
void ReleaseProgram(ProgramTable& program, Dc45ReleaseFn release)
{
    const auto free = [release](void* cell) {
        if (cell)
            release(cell);
    };
    for (BlockInstance*& block : program.Instances) {
        if (!block)
            continue;
        for (const InputEntry& entry : block->E_FCT)
            free(entry.Cnx);
        for (const OutputEntry& entry : block->S_FCT)
            free(entry.Cnx);
        for (const PsEntry& entry : block->PS_FCT)
            free(entry.Cnx);
        for (const ParamEntry& entry : block->P_FCT)
            free(entry.Cnx);
        free(block);
        block = nullptr;
    }
}

std::int32_t Decompile(ProgramTable& program, const std::uint8_t* binary, K5DC41_MODELE_LOGIQUE_FN models,
                       std::uint16_t& detail, const Routines& routines)
{
    detail = 0;
    std::uint32_t count = 0;
    // Copied rather than cast, so the binary needs no particular alignment.
    std::memcpy(&count, binary, sizeof count);
    // Only the exact image size is accepted. This return comes before anything is allocated or
    // written to the program.
    if (count != sizeof(CodeImage))
        return kUnreadable;
    auto image = std::make_unique<CodeImage>();
    std::memcpy(image.get(), binary + sizeof count, sizeof(CodeImage));

    Shapes shapes(models);
    Builder builder(program, *image, routines);
    const std::int32_t result = builder.Run(shapes, detail);
    // The header was copied at the start of Run, so it is cleared along with the blocks.
    if (result != kOk) {
        ReleaseProgram(program, routines.release);
        std::memset(&program.Header, 0, sizeof program.Header);
    }
    return result;
}

}  // namespace decompiler
