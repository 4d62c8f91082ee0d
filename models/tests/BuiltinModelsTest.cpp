// The built-in models as the block catalogue gives them: one sweep over every
// type number, then spot checks of each family. Expected values are written
// out by hand from the catalogue, never taken from the library's own table.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "ModLogFixture.h"

namespace modlog_test {
namespace {

// Pin, parameter and variable counts of every built-in type.
struct Counts {
    std::uint16_t type;
    int inputs, outputs, ps, parameters, internalVariables;
};

// Rows must stand in ascending type order, once each: the sweep walks them with one cursor and
// compares only the current row. A row placed after a higher type would stall the cursor, and
// every later type would count as unlisted. The missing numbers, 34, 36, 62, 87, 104 and 131, are
// expected to be absent.
constexpr Counts kCatalogueCounts[] = {
    // type, inputs, outputs, PS, parameters, internal variables
    {1, 2, 1, 0, 1, 1},
    {2, 4, 1, 0, 0, 0},
    {3, 4, 1, 0, 2, 0},
    {4, 3, 1, 0, 3, 0},
    {5, 3, 3, 1, 4, 3},
    {6, 2, 3, 2, 2, 3},
    {7, 2, 0, 0, 78, 0},
    {8, 1, 4, 3, 4, 3},
    {9, 2, 1, 0, 5, 0},
    {10, 2, 3, 2, 1, 3},
    {11, 0, 1, 0, 0, 0},
    {12, 0, 1, 0, 0, 0},
    {13, 0, 0, 0, 0, 1},
    {14, 0, 0, 0, 0, 1},
    {15, 0, 1, 0, 1, 0},
    {16, 0, 1, 0, 1, 0},
    {17, 0, 0, 0, 1, 1},
    {18, 0, 0, 0, 1, 1},
    {19, 1, 0, 0, 0, 1},
    {20, 1, 0, 0, 1, 1},
    {21, 4, 1, 0, 0, 0},
    {22, 4, 1, 0, 0, 0},
    {23, 1, 1, 0, 0, 0},
    {24, 2, 2, 1, 3, 3},
    {25, 4, 1, 0, 0, 0},
    {26, 1, 1, 0, 1, 1},
    {27, 4, 1, 0, 0, 0},
    {28, 2, 1, 0, 2, 0},
    {29, 0, 1, 0, 3, 0},
    {30, 5, 2, 0, 1, 2},
    {31, 2, 1, 0, 0, 0},
    {32, 4, 1, 0, 1, 0},
    {33, 0, 1, 0, 6, 0},
    {35, 0, 1, 0, 3, 1},
    {37, 1, 0, 0, 2, 0},
    {38, 1, 0, 0, 1, 0},
    {39, 0, 1, 0, 0, 0},
    {40, 0, 1, 0, 0, 0},
    {41, 0, 1, 0, 0, 0},
    {42, 4, 3, 0, 0, 0},
    {43, 4, 2, 0, 0, 0},
    {44, 4, 2, 0, 0, 0},
    {45, 5, 3, 0, 0, 0},
    {46, 4, 1, 0, 0, 0},
    {47, 2, 2, 0, 0, 0},
    {48, 6, 3, 0, 0, 2},
    {49, 0, 0, 1, 0, 0},
    {50, 0, 1, 0, 0, 1},
    {51, 0, 1, 0, 0, 0},
    {52, 0, 1, 0, 0, 0},
    {53, 1, 0, 0, 2, 2},
    {54, 0, 1, 0, 0, 0},
    {55, 0, 1, 0, 0, 0},
    {56, 0, 1, 0, 0, 0},
    {57, 0, 1, 0, 0, 0},
    {58, 3, 1, 0, 0, 0},
    {59, 0, 1, 0, 0, 0},
    {60, 0, 1, 0, 1, 0},
    {61, 1, 0, 0, 1, 0},
    {63, 0, 0, 0, 0, 1},
    {64, 0, 0, 0, 1, 1},
    {65, 1, 1, 0, 0, 0},
    {66, 1, 1, 0, 1, 0},
    {67, 1, 0, 0, 0, 1},
    {68, 1, 0, 0, 1, 1},
    {69, 0, 0, 0, 0, 1},
    {70, 0, 0, 0, 1, 1},
    {71, 1, 1, 0, 0, 0},
    {72, 1, 1, 0, 1, 0},
    {73, 1, 1, 0, 0, 0},
    {74, 1, 1, 0, 1, 0},
    {75, 0, 0, 0, 0, 1},
    {76, 0, 0, 0, 1, 1},
    {77, 1, 0, 0, 0, 1},
    {78, 1, 0, 0, 1, 1},
    {79, 0, 1, 0, 1, 0},
    {80, 4, 2, 0, 0, 0},
    {81, 4, 2, 0, 0, 0},
    {82, 3, 9, 0, 52, 2},
    {83, 4, 8, 0, 1, 1},
    {84, 2, 3, 1, 5, 1},
    {85, 1, 16, 0, 0, 0},
    {86, 16, 1, 0, 0, 0},
    {88, 0, 1, 0, 2, 0},
    {89, 1, 0, 0, 1, 0},
    {90, 2, 2, 1, 3, 3},
    {91, 4, 3, 0, 2, 3},
    {92, 4, 4, 0, 4, 3},
    {93, 3, 2, 0, 3, 3},
    {94, 3, 2, 0, 3, 3},
    {95, 0, 8, 0, 1, 0},
    {96, 8, 0, 0, 1, 0},
    {97, 2, 2, 0, 1, 0},
    {98, 6, 0, 0, 88, 0},
    {99, 0, 1, 0, 2, 0},
    {100, 0, 8, 0, 10, 0},
    {101, 8, 0, 0, 1, 0},
    {102, 0, 8, 0, 10, 0},
    {103, 8, 0, 0, 1, 0},
    {105, 4, 1, 0, 1, 1},
    {106, 0, 2, 0, 6, 0},
    {107, 0, 9, 0, 10, 0},
    {108, 9, 0, 0, 1, 0},
    {109, 0, 9, 0, 10, 0},
    {110, 9, 0, 0, 1, 0},
    {111, 0, 9, 0, 10, 0},
    {112, 9, 0, 0, 1, 0},
    {113, 0, 9, 0, 10, 0},
    {114, 9, 0, 0, 1, 0},
    {115, 0, 8, 0, 10, 0},
    {116, 8, 0, 0, 1, 0},
    {117, 0, 8, 0, 10, 0},
    {118, 8, 0, 0, 1, 0},
    {119, 4, 2, 0, 0, 0},
    {120, 4, 2, 0, 0, 0},
    {121, 1, 2, 0, 0, 0},
    {122, 2, 1, 0, 0, 0},
    {123, 0, 0, 1, 0, 0},
    {124, 3, 1, 0, 3, 0},
    {125, 2, 0, 0, 78, 0},
    {126, 1, 1, 0, 0, 0},
    {127, 1, 1, 0, 1, 0},
    {128, 0, 1, 0, 0, 0},
    {129, 1, 0, 0, 0, 1},
    {130, 1, 0, 0, 1, 1},
    {132, 0, 0, 0, 1, 1},
    {133, 4, 1, 0, 1, 1},
    {134, 0, 1, 0, 1, 0},
    {135, 1, 8, 0, 11, 5},
    {136, 9, 0, 0, 2, 3},
    {137, 1, 8, 0, 11, 3},
    {138, 9, 0, 0, 2, 3},
    {139, 1, 8, 0, 16, 5},
    {140, 9, 0, 0, 7, 3},
    {141, 1, 8, 0, 16, 3},
    {142, 9, 0, 0, 7, 3},
    {143, 0, 8, 0, 0, 0},
    {144, 10, 1, 0, 4, 4},
};

// A fixed-size field may be filled to its last byte, so the length is bounded by `size`: a 4-byte
// field holding ABCD with no terminator still reads as four characters.
std::string Name(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

// Takes the bound from the array type, so callers cannot pass a wrong size; a plain pointer does
// not match this overload.
template <std::size_t N>
std::string Name(const char (&field)[N])
{
    return Name(field, N);
}

// Looks at raw bytes, so padding and whatever follows a name's terminator must be zero too. A size
// of 0 gives true, which the parameter check below needs when a model uses every parameter slot.
bool AllZero(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// Accepts an unbroken range with one hole, kKindReserved. A kind added outside the two ends has to
// widen the bounds here, or the sweep rejects it.
bool IsKnownKind(std::int32_t kind)
{
    return kind >= kKindFlagBit && kind <= kKindWordParam && kind != kKindReserved;
}

// "I<n><side>..." or "O<n><side>..." with the sides the group allows, or "INV".
bool IsPinName(const std::string& name, char letter, const char* sides)
{
    // This name has no number and no side, so it would fail the digit test below; it is accepted
    // for either letter.
    if (name == "INV")
        return true;
    // Index of the side letter once the loop ends. It starts after the leading letter: "I3L_VOIE
    // A" stops at 2, where L is the side, and index 3 must be an underscore or the end. "IL" stops
    // at 1 and is refused for having no number.
    std::size_t digits = 1;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    // The size test must come first: "I1" has no side, and strchr would accept the terminator
    // found at that place. An empty name also stops there.
    return name.size() > digits && name[0] == letter && digits > 1
        && std::strchr(sides, name[digits]) && (name.size() == digits + 1 || name[digits + 1] == '_');
}

// Every type 1..190: exactly the catalogue's types answer, each with its own
// type code, the common values and the counts of its row; descriptors within
// the counts are named and typed, those beyond them are zero.
TEST_F(ModLogTest, SweepOfAllTypeNumbersMatchesTheCatalogue)
{
    // One record serves all types, so the zero checks also prove that a get wipes what the
    // previous one left: type 7 fills 78 parameters, type 8 only 4, and the other 74 must read
    // zero again.
    auto record = ZeroRecord<BlockModelRecord>();
    std::size_t row = 0;
    int found = 0;
    for (int type = 1; type <= 190; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        // The bound is tested first, because after type 144 the cursor stands one past the last
        // row.
        const bool listed = row < std::size(kCatalogueCounts) && kCatalogueCounts[row].type == type;
        const int result = GetModel(static_cast<std::uint16_t>(type), *record);
        if (!listed) {
            EXPECT_EQ(result, kDc41ModelAbsent);
            continue;
        }
        const Counts& expected = kCatalogueCounts[row++];
        // Ends the whole test, since the record would still hold the values of an earlier type.
        ASSERT_EQ(result, kDc41Ok);
        ++found;
        EXPECT_EQ(record->typeCode, type);
        EXPECT_EQ(record->origin, 1);
        EXPECT_EQ(record->instanceFlag, 1u);
        EXPECT_EQ(record->versionMajor, type == 48 ? 1 : 0);
        EXPECT_EQ(record->versionMinor, 0);
        EXPECT_EQ(record->option1 | record->option2 | record->option3, 0);
        EXPECT_FALSE(Name(record->name).empty());
        EXPECT_FALSE(Name(record->targetCode).empty());
        EXPECT_FALSE(Name(record->physicalConnection).empty());
        EXPECT_EQ(record->inputCount, expected.inputs);
        EXPECT_EQ(record->outputCount, expected.outputs);
        EXPECT_EQ(record->psCount, expected.ps);
        EXPECT_EQ(record->parameterCount, expected.parameters);
        EXPECT_EQ(record->internalVariableCount, expected.internalVariables);

        // Runs to the array's capacity, so that a descriptor written past the stated count shows
        // up: for type 2 with 4 inputs, index 4 and up must be zero.
        for (int i = 0; i < kBlockModelMaxInputs; ++i) {
            const auto& pin = record->inputs[i];
            if (i >= record->inputCount) {
                EXPECT_TRUE(AllZero(&pin, sizeof pin)) << "input " << i;
                continue;
            }
            EXPECT_TRUE(IsKnownKind(pin.kind)) << "input " << i;
            EXPECT_TRUE(IsPinName(Name(pin.name), 'I', "LU")) << Name(pin.name);
            EXPECT_EQ(pin.precision, 0);
        }
        for (int i = 0; i < kBlockModelMaxOutputs; ++i) {
            const auto& pin = record->outputs[i];
            if (i >= record->outputCount) {
                EXPECT_TRUE(AllZero(&pin, sizeof pin)) << "output " << i;
                continue;
            }
            EXPECT_TRUE(IsKnownKind(pin.kind)) << "output " << i;
            EXPECT_TRUE(IsPinName(Name(pin.name), 'O', "RD")) << Name(pin.name);
            // 1-based with 0 for none, so the count itself is the highest valid value: in type 5
            // the outputs refer to parameter 4 of 4.
            EXPECT_LE(pin.retentionParameter, record->parameterCount);
            EXPECT_LE(pin.sourceInput, record->inputCount);
        }
        for (int i = 0; i < kBlockModelMaxPs; ++i) {
            const auto& pin = record->ps[i];
            if (i >= record->psCount) {
                EXPECT_TRUE(AllZero(&pin, sizeof pin)) << "PS " << i;
                continue;
            }
            EXPECT_TRUE(IsKnownKind(pin.kind)) << "PS " << i;
            // PS pins share the output numbering, hence the letter O, and stand only on side R.
            EXPECT_TRUE(IsPinName(Name(pin.name), 'O', "R")) << Name(pin.name);
        }
        for (int i = 0; i < record->parameterCount; ++i) {
            const auto& parameter = record->parameters[i];
            EXPECT_TRUE(IsKnownKind(parameter.kind)) << "parameter " << i;
            const std::string name = Name(parameter.name);
            const std::string number = "P" + std::to_string(i + 1);
            // The underscore keeps numbers apart: a bare prefix test would take P10 for P1. "P1"
            // and "P1_ADRESSE" both pass for index 0.
            EXPECT_TRUE(name == number || name.starts_with(number + "_")) << name;
        }
        // The unused tail is checked in one piece, from the first parameter past the count to the
        // end of the array; it is empty when all are used.
        EXPECT_TRUE(AllZero(&record->parameters[record->parameterCount],
                            sizeof(BlockPinDescriptor) * (kBlockModelMaxParameters - record->parameterCount)));
        for (int i = 0; i < kBlockModelMaxInternalVariables; ++i) {
            const auto& variable = record->internalVariables[i];
            if (i >= record->internalVariableCount) {
                EXPECT_TRUE(AllZero(&variable, sizeof variable)) << "variable " << i;
                continue;
            }
            EXPECT_TRUE(IsKnownKind(variable.kind)) << "variable " << i;
            // Variable names follow no single pattern, as VAL_DECL and O2R_prec show, so only an
            // empty one fails.
            EXPECT_FALSE(Name(variable.name).empty());
            EXPECT_LE(variable.retentionParameter, record->parameterCount);
            EXPECT_LE(variable.sourceInput, record->inputCount);
        }
    }
    // The written-out total catches a row and its model being dropped together, which the loop
    // alone would accept as an absent type.
    EXPECT_EQ(found, 138);
    EXPECT_EQ(row, std::size(kCatalogueCounts));
    // Just below and just above the swept range, then high 16-bit numbers. The answer is absent,
    // not refused, because the registry holds the built-in models and is not empty.
    for (int type : {0, 191, 0xFB80, 0xFFFF})
        EXPECT_EQ(GetModel(static_cast<std::uint16_t>(type), *record), kDc41ModelAbsent) << type;
}

} // namespace
} // namespace modlog_test

namespace modlog_test {
namespace {

// Record-level values of one type.
struct RecordCheck {
    std::uint16_t type;
    const char* name;
    // Same counts as in kCatalogueCounts for these types, so a changed count has to be corrected
    // in both tables.
    int inputs, outputs, ps, parameters, variables;
    int immediate, marker;
    const char* target;
    const char* physical;
};

// Types 52 and 53 carry the same name, which is allowed because a model is found by its type
// number alone. The sweep only asks for non-empty texts; the exact name, target and physical
// connection are compared through this table.
const RecordCheck kRecordChecks[] = {
    {2, "AND4", 4, 1, 0, 0, 0, 0, 0, "Qu2DC51", "NON_CONNECTEE"},
    {12, "INIT_CONST_B", 0, 1, 0, 0, 0, 1, 0, "TOUS", "NON_CONNECTEE"},       // one output
    {69, "INIT_VI_CONST_U32", 0, 0, 0, 0, 1, 1, 0, "TOUS", "NON_CONNECTEE"},  // one variable
    {19, "INIT_VAR_A", 1, 0, 0, 0, 1, 0, 0, "TOUS", "NON_CONNECTEE"},
    {52, "IN_BT_B", 0, 1, 0, 0, 0, 0, 0, "Qu2DC51", "NON_CONNECTEE"},
    {53, "IN_BT_B", 1, 0, 0, 2, 2, 0, 1, "Qu2DC51", "NON_CONNECTEE"},
    {98, "FBD_TEXTE", 6, 0, 0, 88, 0, 0, 1, "Qu2DC55", "NON_CONNECTEE"},
    {100, "XB_IN", 0, 8, 0, 10, 0, 0, 1, "K7DC51", "NON_CONNECTEE"},
    {37, "OUT_PWM", 1, 0, 0, 2, 0, 0, 1, "Qu2DC51", "PWM"},
    {99, "IN_ANA_12_BITS", 0, 1, 0, 2, 0, 0, 0, "Qu2DC51", "ANALOG_12_BITS"},
    {60, "INTEGER_IN", 0, 1, 0, 1, 0, 0, 0, "Qu2DC51", "BUSINTS16"},
    {85, "MOT->BITS", 1, 16, 0, 0, 0, 0, 0, "Qu2DC51", "NON_CONNECTEE"},
    {42, "RESETABLE_INITIAL_STEP", 4, 3, 0, 0, 0, 0, 0, "Qu2DC51", "NON_CONNECTEE"},
    {144, "DATA_LOGGING", 10, 1, 0, 4, 4, 0, 1, "K7DC51", "NON_CONNECTEE"},
};

TEST_F(ModLogTest, RecordValuesOfEachFamily)
{
    for (const RecordCheck& check : kRecordChecks) {
        SCOPED_TRACE("type " + std::to_string(check.type));
        const auto record = Model(check.type);
        // The fields are read through this pointer, so a failed get ends the test and the rows
        // after it are not compared.
        ASSERT_TRUE(record);
        EXPECT_EQ(Name(record->name), check.name);
        EXPECT_EQ(record->inputCount, check.inputs);
        EXPECT_EQ(record->outputCount, check.outputs);
        EXPECT_EQ(record->psCount, check.ps);
        EXPECT_EQ(record->parameterCount, check.parameters);
        EXPECT_EQ(record->internalVariableCount, check.variables);
        EXPECT_EQ(record->immediateFlag, check.immediate);
        EXPECT_EQ(record->marker, check.marker);
        EXPECT_EQ(Name(record->targetCode), check.target);
        EXPECT_EQ(Name(record->physicalConnection), check.physical);
    }
}

// Says which array of the record `index` points into, and so which fields the test reads.
enum class Group { Input, Output, Ps, Parameter, Variable };

// One descriptor: name, kind, default or initial value, and for outputs and
// variables the retention parameter and the source input (1-based, 0 none).
struct DescriptorCheck {
    std::uint16_t type;
    Group group;
    // Position in the group's array, which the number in the name need not follow: in type 5,
    // output 1 is O3R because O2R is ps[0].
    int index; // 0-based, in descriptor order
    const char* name;
    std::int32_t kind;
    // Compared with defaultValue for inputs, PS and parameters, and with initialValue for outputs
    // and variables.
    std::int32_t value;
    // Left out of a row, this still asserts 0. It must stay 0 for inputs, PS and parameters, where
    // the test reads no retention.
    int retention = 0;
    // A row that names a source has to spell out the retention before it, as VI1 of type 1 does
    // with 0, 1.
    int source = 0;
};

// Order within a type is free, but keeping its rows together spares reloading the record. The
// FBD_TEXTE rows pin both ends of a repeated run: P4 at index 3 and P75 at index 74 make 74 - 3 +
// 1 = 72 parameters, and P3 and P76 beside them have other values, so a run one too short or too
// long fails.
const DescriptorCheck kDescriptorChecks[] = {
    // AND4: four bit inputs that read 1 when unconnected.
    {2, Group::Input, 0, "I1L", 2, 1},
    {2, Group::Input, 3, "I4L", 2, 1},
    {2, Group::Output, 0, "O1R", 2, 0},
    // COUNTER: outputs kept by parameter 4, PS between them in the numbering.
    {5, Group::Input, 2, "I3L_REMISE A ZERO", 2, 0},
    {5, Group::Output, 0, "O1R_SORTIE", 2, 0, 4},
    {5, Group::Output, 1, "O3R_VALEUR COURANTE COMPTAGE", 5, 0, 4},
    {5, Group::Ps, 0, "O2R_VALEUR DE PRESELECTION", 5, 0},
    {5, Group::Variable, 0, "VI1", 2, 1},
    {5, Group::Variable, 2, "VI3", 7, 0},
    {5, Group::Parameter, 0, "P1", 5, 1},
    {5, Group::Parameter, 3, "P4_RECUP_COUPURE_SECT", 1, 1},
    // ALT: output kept by parameter 1, variable initialised from input 1.
    {1, Group::Output, 0, "O1R", 2, 0, 1},
    {1, Group::Variable, 0, "VI1", 2, 0, 0, 1},
    {1, Group::Parameter, 0, "P1_RECUP_COUPURE_SECT", 1, 1},
    // DELAY: the label runs to the end, underscores included.
    {6, Group::Output, 2, "O5R_VALEUR COURANTE RETARD ARRET x 0.1 S", 5, 0, 1},
    {6, Group::Ps, 1, "O4R_VALEUR CONSIGNE RETARD ARRET_x 0.1 S", 5, 0},
    {6, Group::Variable, 2, "VI3", 7, 0, 1},
    // FLICKER: unlabelled exception numbering, PS defaults.
    {8, Group::Output, 3, "O7R", 5, 0, 2},
    {8, Group::Ps, 0, "O2R", 5, 1},
    {8, Group::Ps, 2, "O6R", 5, 0},
    // GAIN: the extreme defaults.
    {9, Group::Parameter, 1, "P2", 5, 1},
    {9, Group::Parameter, 2, "P3", 5, 0},
    {9, Group::Parameter, 3, "P4", 5, 32767},
    {9, Group::Parameter, 4, "P5", 5, -32768},
    // MULTIPLEXER: I3L comes second in descriptor order.
    {58, Group::Input, 0, "I1L_COMMANDE", 2, 0},
    {58, Group::Input, 1, "I3L_VOIE A", 5, 0},
    {58, Group::Input, 2, "I2L_VOIE B", 5, 0},
    // FBD_TEXTE: the run of 72 parameters and what follows it.
    {98, Group::Parameter, 0, "P1", 8, 64},
    {98, Group::Parameter, 2, "P3", 8, 72},
    {98, Group::Parameter, 3, "P4", 8, 8208},
    {98, Group::Parameter, 74, "P75", 8, 8208},
    {98, Group::Parameter, 75, "P76", 8, 128},
    {98, Group::Parameter, 86, "P87", 8, 20},
    {98, Group::Parameter, 87, "P88", 8, 0},
    // XB_IN: an exchange block of the K7DC51 target.
    {100, Group::Output, 7, "O8R", 2, 0, 2},
    {100, Group::Parameter, 0, "P1_ADRESSE", 7, 0},
    {100, Group::Parameter, 1, "P2_RECUP_COUPURE_SECT", 1, 1},
    {100, Group::Parameter, 9, "P10", 1, 0},
    // Physical points and their labelled parameters.
    {37, Group::Parameter, 1, "P2_GAIN_DEN", 5, 100},
    {106, Group::Parameter, 1, "P2", 14, 256},
    // Initialisation instructions: the single operand.
    {12, Group::Output, 0, "O1R", 5, 0},
    {69, Group::Variable, 0, "VI1", 9, 0},
    {11, Group::Output, 0, "O1R", 2, 0},
    // Steps: "INV" carries no number or side.
    {44, Group::Input, 0, "I1L", 2, 0},
    {44, Group::Input, 2, "I2U", 3, 0},
    {44, Group::Input, 3, "INV", 2, 0},
    {44, Group::Output, 1, "O1D", 3, 0},
    {42, Group::Input, 2, "I1U_ENTREE 1 D'ETAPE", 3, 0},
    {42, Group::Output, 0, "O1R_SORTIE D'ETAPE", 2, 1},
    {42, Group::Output, 2, "INV", 2, 0},
    {48, Group::Input, 5, "INV", 2, 0},
    {48, Group::Output, 2, "O1D_SORTIE DE TRANSITION DE CONVERGENCE EN ET", 3, 0},
    {48, Group::Variable, 1, "O2R_prec", 2, 0},
    // Modbus exchange: labelled parameters after an unlabelled run.
    {139, Group::Parameter, 10, "P11", 5, 10},
    {139, Group::Parameter, 11, "P12_ESCLV_DEST", 7, 0},
    {139, Group::Parameter, 13, "P14_QUANTITY", 8, 0},
    {139, Group::Parameter, 15, "P16_TYPE_DESTINATAIRE", 1, 0},
    // 52 against 53: same name, told apart by type code.
    {52, Group::Output, 0, "O1R", 2, 0},
    {53, Group::Input, 0, "I1L_RETROECLAIRAGE", 2, 1},
    {53, Group::Parameter, 0, "P1_TOUCHES_ACTIVES", 7, 63},
    {53, Group::Parameter, 1, "P2_MINUTERIE", 7, 30},
    {53, Group::Variable, 0, "VI1_TREF", 8, 0},
    // ARCHIVE_S: initial value and retention together.
    {83, Group::Output, 3, "O4R_JOUR", 5, 1, 1},
    {83, Group::Variable, 0, "VI1", 2, 0, 0, 1},
    // TOTALISATEUR: a 16-bit variable kept by parameter 3.
    {90, Group::Variable, 2, "VI3", 8, 0, 3},
    {90, Group::Ps, 0, "O2R", 5, 0},
    // Data logging: named variables.
    {144, Group::Input, 9, "I10L_TOR", 2, 0},
    {144, Group::Variable, 3, "VAL_DECL", 2, 0},
};

TEST_F(ModLogTest, DescriptorsOfEachFamily)
{
    std::unique_ptr<BlockModelRecord> record;
    // Type of the record now held. No built-in model has type 0, and the empty pointer forces the
    // first load anyway.
    std::uint16_t loaded = 0;
    for (const DescriptorCheck& check : kDescriptorChecks) {
        SCOPED_TRACE("type " + std::to_string(check.type) + " descriptor " + check.name);
        if (!record || loaded != check.type) {
            record = Model(check.type);
            loaded = check.type;
        }
        // Stops before a null record is indexed. `check.index` must lie within the group's array,
        // as nothing below tests it, so a new row has to respect the array sizes.
        ASSERT_TRUE(record);
        std::string name;
        std::int32_t kind = 0, value = 0;
        // Set afresh for each row, so groups without these fields compare 0 and not a value from
        // the row before.
        int retention = 0, source = 0;
        switch (check.group) {
        case Group::Input:
        case Group::Ps:
        // The three groups are read through the same descriptor fields, so one reference can stand
        // for whichever array the row picks; outputs and variables have further fields and need
        // their own cases.
        case Group::Parameter: {
            const auto& pin = check.group == Group::Input ? record->inputs[check.index]
                            : check.group == Group::Ps  ? record->ps[check.index]
                                                        : record->parameters[check.index];
            name = Name(pin.name);
            kind = pin.kind;
            value = pin.defaultValue;
            break;
        }
        case Group::Output: {
            const auto& pin = record->outputs[check.index];
            name = Name(pin.name);
            kind = pin.kind;
            value = pin.initialValue;
            retention = pin.retentionParameter;
            source = pin.sourceInput;
            break;
        }
        case Group::Variable: {
            const auto& variable = record->internalVariables[check.index];
            name = Name(variable.name);
            kind = variable.kind;
            value = variable.initialValue;
            retention = variable.retentionParameter;
            source = variable.sourceInput;
            break;
        }
        }
        // Non-fatal checks: one bad row reports all its wrong fields, and the rows after it still
        // run.
        EXPECT_EQ(name, check.name);
        EXPECT_EQ(kind, check.kind);
        EXPECT_EQ(value, check.value);
        EXPECT_EQ(retention, check.retention);
        EXPECT_EQ(source, check.source);
    }
}

} // namespace
} // namespace modlog_test
