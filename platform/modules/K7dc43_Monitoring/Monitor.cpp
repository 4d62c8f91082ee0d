/*
 * Packs a program's current parameter values into a block, spreads values read from the target
 * over the program's cells, and unpacks a raw screen. Monitor picks the work by command, checks
 * the pointers that command needs and casts them; the functions it then calls rely on that check
 * and test nothing but the cells. No state is kept here between calls: results go into the
 * caller's buffers and records.
 */
#include "Monitor.h"

#include <algorithm>
#include <cstring>

#include "BlockModelRecord.h"
#include "K52Entries.h"

namespace monitoring {

namespace {

constexpr std::uint16_t kComponent = 43;
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kIndex = 0;

// Decides which table an output is read from: kinds 1 to 3 use Bit and ValBit, other kinds Mot and
// ValMot.
bool IsBitKind(std::int32_t kind)
{
    return kind >= 1 && kind <= 3;
}

// Calls `visit` for each used slot, the slots being contiguous from the first.
template <typename Program, typename Visit>
void ForEachBlock(Program& program, Visit visit)
{
    // The first null slot ends the walk, so a block after a gap would not be visited. The bound is
    // tested first, which keeps a full table from being read past its end.
    for (int slot = 0; slot < kProgramTableSlots && program.Instances[slot]; ++slot)
        visit(*program.Instances[slot]);
}

// A table entry holds the 32 bits that start at its address: the value is
// the part its kind stores there (bit kinds of parameters take a byte).
std::int32_t OfKind(std::uint32_t stored, std::int32_t kind)
{
    // From a stored 0x00012345 a word kind yields 0x2345 (9029), a dword kind the whole 74565, and
    // other kinds 0x45 (69). Words and bytes are zero-extended, so a stored 0xFFFF reads as 65535
    // for a word; only dwords can come out negative.
    switch (kind) {
    case kKindWord: case kKindWordVar: case kKindWordAlt: case kKindWordParam:
        return static_cast<std::int32_t>(stored & 0xFFFFu);
    case kKindDword: case kKindDwordVar: case kKindDwordAlt:
        return static_cast<std::int32_t>(stored);
    default:
        return static_cast<std::int32_t>(stored & 0xFFu);
    }
}

// Instance counts are held to the size of the array they index, so an oversized count cannot run a
// loop past its end; zero or less gives no iterations.
int Bounded(int count, int capacity)
{
    return std::clamp(count, 0, capacity);
}

// The value of parameter address `address`, when the target sent it.
bool ParamValue(const TargetData& data, std::int32_t kind, std::uint16_t address, std::int32_t& value)
{
    // The range test must precede the look at ValParam. On false, `value` keeps what it held, so
    // callers use it only after true.
    if (address >= kTargetParamEntries || !data.ValParam[address])
        return false;
    value = OfKind(data.Param[address], kind);
    return true;
}

bool OutputValue(const TargetData& data, std::int32_t kind, std::uint16_t address, std::int32_t& value)
{
    if (IsBitKind(kind)) {
        if (address >= kTargetBitEntries || !data.ValBit[address])
            return false;
        // Any non-zero bit entry is stored as exactly 1.
        value = data.Bit[address] ? 1 : 0;
        return true;
    }
    if (address >= kTargetWordEntries || !data.ValMot[address])
        return false;
    value = OfKind(data.Mot[address], kind);
    return true;
}

void ApplyToParameters(BlockInstance& block, const TargetData& data, bool programmed)
{
    std::int32_t value = 0;
    for (int i = 0; i < Bounded(block.Nb_ps, kInstanceMaxPs); ++i) {
        PS_CNX* cell = block.PS_FCT[i].Cnx;
        // Parameter outputs are matched by DplctRem, the field FillParamBlock sends as their
        // address, so a value written and read back meets the same cell.
        if (cell && ParamValue(data, block.PS_FCT[i].Type, cell->DplctRem, value)) {
            cell->ValCur = value;
            // ValInit follows the target only in a programmed read; otherwise it keeps the
            // programmed value while ValCur moves.
            if (programmed)
                cell->ValInit = value;
        }
    }
    for (int i = 0; i < Bounded(block.Nb_p, kInstanceMaxParameters); ++i) {
        P_CNX* cell = block.P_FCT[i].Cnx;
        if (cell && ParamValue(data, block.P_FCT[i].Type, cell->Dplct, value)) {
            cell->ValCur = value;
            if (programmed)
                cell->ValInit = value;
        }
    }
}

void ApplyToOutputs(BlockInstance& block, const TargetData& data)
{
    std::int32_t value = 0;
    for (int i = 0; i < Bounded(block.Nb_s, kInstanceMaxOutputs); ++i) {
        S_CNX* cell = block.S_FCT[i].Cnx;
        if (cell && OutputValue(data, block.S_FCT[i].Type, cell->Dplct, value))
            cell->Val = value;
    }
}

}  // namespace

void FillParamBlock(const ProgramTable& program, std::uint8_t* block)
{
    // The caller's buffer must hold kMonitorParamBlockSize bytes; clearing it first leaves nothing
    // old after the last entry.
    std::memset(block, 0, kMonitorParamBlockSize);
    int count = 0;
    const auto add = [&](std::int32_t kind, std::uint16_t address, std::int32_t value) {
        // Once the block is full, further entries are dropped and the caller gets no sign of it.
        if (count >= kMonitorParamEntries)
            return;
        const MonitorParamEntry entry{kind, address, 0, value};
        // Copied as bytes because the block is a plain byte buffer; entry 2 starts at 2 * sizeof
        // entry.
        std::memcpy(block + count * sizeof entry, &entry, sizeof entry);
        ++count;
    };
    ForEachBlock(program, [&](const BlockInstance& instance) {
        for (int i = 0; i < Bounded(instance.Nb_ps, kInstanceMaxPs); ++i)
            if (const PS_CNX* cell = instance.PS_FCT[i].Cnx)
                add(instance.PS_FCT[i].Type, cell->DplctRem, cell->ValCur);
        for (int i = 0; i < Bounded(instance.Nb_p, kInstanceMaxParameters); ++i)
            if (const P_CNX* cell = instance.P_FCT[i].Cnx)
                add(instance.P_FCT[i].Type, cell->Dplct, cell->ValCur);
    });
}

void ApplyTargetData(ProgramTable& program, const TargetData& data, Update update)
{
    ForEachBlock(program, [&](BlockInstance& block) {
        // The two conditions overlap on CurrentValues, which updates both groups; each of the
        // other two values fails one of them.
        if (update != Update::OutputsOnly)
            ApplyToParameters(block, data, update == Update::Programmed);
        if (update != Update::Programmed)
            ApplyToOutputs(block, data);
    });
}

void DecodeScreen(const RawScreen& raw, ScreenRecord& screen)
{
    std::memset(&screen, 0, sizeof screen);
    // The first byte of a cell is the high one: 0x01 and 0x42 become 0x0142.
    for (int cell = 0; cell < 72; ++cell)
        screen.Ecran[cell] = static_cast<std::uint16_t>(raw.Cells[cell][0] << 8 | raw.Cells[cell][1]);
    screen.Curseur = raw.Cursor;
    // Status feeds two fields, bit 0 alone here and the whole low byte in Etat: 0x105 gives
    // RunSegt 1 and Etat 5.
    screen.RunSegt = (raw.Status & 1u) ? 1 : 0;
    screen.Icones = raw.ScreenWord;
    screen.Etat = static_cast<std::uint8_t>(raw.Status & 0xFFu);
}

std::int32_t Monitor(std::uint32_t command, DllIdentity* identity, void* application, void* parameterBlock,
                     const void* rawScreen, void* screen, void* targetData)
{
    auto* program = static_cast<ProgramTable*>(application);
    const auto* data = static_cast<const TargetData*>(targetData);
    switch (command) {
    case kDc43Identity:
        if (!identity)
            return kInternal;
        FillDllIdentity(identity, kComponent, kVersion, kIndex);
        return kOk;
    // There is nothing to set up, so this succeeds whatever the arguments.
    case kDc43Init:
        return kOk;
    case kDc43WriteParam:
        if (!program || !parameterBlock)
            return kInternal;
        FillParamBlock(*program, static_cast<std::uint8_t*>(parameterBlock));
        return kOk;
    case kDc43ReadParam:
    case kDc43ReadDataParam:
    case kDc43ReadDataWithoutParam:
        if (!program || !data)
            return kInternal;
        ApplyTargetData(*program, *data,
                        command == kDc43ReadParam       ? Update::Programmed
                        : command == kDc43ReadDataParam ? Update::CurrentValues
                                                        : Update::OutputsOnly);
        return kOk;
    case kDc43ReadScreen:
        if (!rawScreen || !screen)
            return kInternal;
        DecodeScreen(*static_cast<const RawScreen*>(rawScreen), *static_cast<ScreenRecord*>(screen));
        return kOk;
    // An unknown command gives the same result as a missing argument; the caller cannot tell them
    // apart.
    default:
        return kInternal;
    }
}

}  // namespace monitoring
