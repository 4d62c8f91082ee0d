/*
 * Chooses the initialisation instruction for a value from its kind and from whether its model
 * names a retention parameter and a source input. Outputs and internal variables each have a
 * function that maps the kind to a row of four cells; the two flags then pick the cell.
 * Unconnected inputs need no flags and use a plain switch. The tables are constant, so the
 * functions keep no state and can be called in any order.
 */
#include "OpCodes.h"

#include "BlockModelRecord.h"

namespace compiler {
namespace {

// Initialisation models, by type number.
enum : std::uint16_t {
    kInitConstA = 11,         // "INIT_CONST_A"
    kInitConstB = 12,         // "INIT_CONST_B"
    kInitConstC = 13,         // "INIT_CONST_C"
    kInitConstD = 14,         // "INIT_CONST_D"
    kInitConstMA = 15,        // "INIT_CONST_M_A"
    kInitConstMB = 16,        // "INIT_CONST_M_B"
    kInitConstMC = 17,        // "INIT_CONST_M_C"
    kInitConstMD = 18,        // "INIT_CONST_M_D"
    kInitVarA = 19,           // "INIT_VAR_A"
    kInitToken = 41,          // "INIT_JETON"
    kInitViConstU16 = 63,     // "INIT_VI_CONST_U16"
    kInitViConstMU16 = 64,    // "INIT_VI_CONST_M_U16"
    kInitSVarTor = 65,        // "INIT_S_VAR_TOR"
    kInitSVarMTor = 66,       // "INIT_S_VAR_M_TOR"
    kInitViS16VarS16 = 67,    // "INIT_VI_S16_VAR_S16"
    kInitViS16VarMS16 = 68,   // "INIT_VI_S16_VAR_M_S16"
    kInitViConstU32 = 69,     // "INIT_VI_CONST_U32"
    kInitViConstMU32 = 70,    // "INIT_VI_CONST_M_U32"
    kInitSVarS16 = 73,        // "INIT_S_VAR_S16"
    kInitSVarMS16 = 74,       // "INIT_S_VAR_M_S16"
    kInitSVarS32 = 126,       // "INIT_S_VAR_S32"
    kInitSVarMS32 = 127,      // "INIT_S_VAR_M_S32"
    kInitConstE = 128,        // "INIT_CONST_E"
    kInitViS32VarS32 = 129,   // "INIT_VI_S32_VAR_S32"
    kInitViS32VarMS32 = 130,  // "INIT_VI_S32_VAR_M_S32"
    kInitViConstMS32 = 132,   // "INIT_VI_CONST_M_S32"
    kInitConstME = 134,       // "INIT_CONST_M_E"
};

// Marks a combination without an instruction; no model listed above has number 0, so the value is
// free for this.
constexpr InitOperation kNone{};

// One row of an op-code table: the four columns neither, R, S, R and S.
struct Row {
    InitOperation cells[4];
};

constexpr InitOperation Plain(std::uint16_t op) { return {op, false, false}; }
constexpr InitOperation Retained(std::uint16_t op) { return {op, false, true}; }
constexpr InitOperation Copied(std::uint16_t op) { return {op, true, false}; }
constexpr InitOperation CopiedRetained(std::uint16_t op) { return {op, true, true}; }

// The arguments follow the column order of Column(), and each position fixes the flags of its
// cell. An argument of 0 leaves kNone there, so Standard(kInitToken, 0, 0, 0) fills the first cell
// alone.
constexpr Row Standard(std::uint16_t neither, std::uint16_t r, std::uint16_t s, std::uint16_t rs)
{
    return Row{{neither ? Plain(neither) : kNone, r ? Retained(r) : kNone, s ? Copied(s) : kNone,
                rs ? CopiedRetained(rs) : kNone}};
}

// Shared by outputs and internal variables: a token with a retention parameter or a source input
// gets op-code 0.
constexpr Row kTokenRow = Standard(kInitToken, 0, 0, 0);

// Retention adds 1 and a source adds 2, giving 0 to 3 in the order of `Row::cells`; reordering one
// means reordering the other.
constexpr int Column(bool retention, bool source)
{
    return (retention ? 1 : 0) + (source ? 2 : 0);
}

// Any kind not named here falls to the `bytes` row, so an output finds a row whatever its kind.
// The rows are static, which keeps the returned reference valid after the call.
const Row& OutputRow(std::int32_t kind)
{
    static constexpr Row bit = Standard(kInitConstA, kInitConstMA, kInitSVarTor, kInitSVarMTor);
    static constexpr Row dword = Standard(kInitConstE, kInitConstME, kInitSVarS32, kInitSVarMS32);
    static constexpr Row bytes = Standard(kInitConstB, kInitConstMB, kInitSVarS16, kInitSVarMS16);
    switch (kind) {
    case kKindFlagBit:
    case kKindBit:
        return bit;
    case kKindToken:
        return kTokenRow;
    case kKindDword:
        return dword;
    default:
        return bytes;
    }
}

// Unlike OutputRow, an unnamed kind gets an empty row, hence op-code 0 whatever the flags.
const Row& InternalRow(std::int32_t kind)
{
    static constexpr Row bit = Standard(kInitConstC, kInitConstMC, kInitVarA, 0);
    // A byte variable with a source input is set from its constant: the source is not used.
    static constexpr Row byte{{Plain(kInitConstD), Retained(kInitConstMD), Plain(kInitConstD), kNone}};
    static constexpr Row word = Standard(kInitViConstU16, kInitViConstMU16, kInitViS16VarS16, kInitViS16VarMS16);
    static constexpr Row dword = Standard(kInitViConstU32, kInitViConstMS32, kInitViS32VarS32, kInitViS32VarMS32);
    static constexpr Row dwordVar = Standard(kInitViConstU32, kInitViConstMU32, 0, 0);
    // Only the retained constant exists for this kind; the other three combinations give op-code
    // 0.
    static constexpr Row dwordAlt = Standard(0, kInitViConstMU32, 0, 0);
    static constexpr Row none{};
    switch (kind) {
    case kKindFlagBit:
    case kKindBit:
        return bit;
    case kKindToken:
        return kTokenRow;
    case kKindByte:
    case kKindByteVar:
        // This row is written cell by cell because Standard would mark the third cell as copied
        // from the source, while here the instruction carries the value.
        return byte;
    case kKindWord:
    case kKindWordVar:
    case kKindWordAlt:
        return word;
    case kKindDword:
        return dword;
    case kKindDwordVar:
        return dwordVar;
    case kKindDwordAlt:
        return dwordAlt;
    default:
        return none;
    }
}

} // namespace

// Gives the same result as OutputOperation with both flags false, for every kind; a change to the
// first column there should be weighed here too.
InitOperation ConstantOperation(std::int32_t kind)
{
    switch (kind) {
    case kKindFlagBit:
    case kKindBit:
        return Plain(kInitConstA);
    case kKindToken:
        return Plain(kInitToken);
    case kKindDword:
        return Plain(kInitConstE);
    default:
        return Plain(kInitConstB);
    }
}

// For example, kKindDword with retention and a source reads column 1 + 2 = 3: op-code 127, copied
// and retained.
InitOperation OutputOperation(std::int32_t kind, bool retention, bool source)
{
    return OutputRow(kind).cells[Column(retention, source)];
}

// For example, kKindWord with a source alone reads column 2: op-code 67, copied from the source.
// kKindBit with both flags reads column 3, which is empty, so the op-code is 0.
InitOperation InternalOperation(std::int32_t kind, bool retention, bool source)
{
    return InternalRow(kind).cells[Column(retention, source)];
}

} // namespace compiler
