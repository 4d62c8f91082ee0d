// The two storage passes: outputs, PS, parameters and internal variables of
// every block first, then the inputs, which read the addresses of their
// sources or of constants.
#include <algorithm>

#include "Generation.h"
#include "ValueKinds.h"

namespace compiler {
namespace {

constexpr std::uint16_t kTypeDisplay = 7;       // "DISPLAY"
constexpr std::uint16_t kTypeTimeSwitch = 29;   // "TIME_SW"
constexpr std::uint16_t kTypeText = 98;         // "FBD_TEXTE"
constexpr std::uint16_t kTypeDisplay32 = 125;   // "DISPLAY32"
constexpr std::uint16_t kFirstTimeSwitchUser = 350;
constexpr std::uint16_t kLastTimeSwitchUser = 359;
constexpr std::uint32_t kParameterAreaSize = kCodeParameterEntries; // bytes
constexpr std::uint32_t kLastAddress = 0xFFFF;

// Types whose instance carries its own parameter count, kinds and values.
bool HasInstanceParameters(std::uint16_t type)
{
    return type == kTypeDisplay || type == kTypeTimeSwitch || type == kTypeText || type == kTypeDisplay32;
}

// Types that use the first parameter of the "TIME_SW" feeding their first input.
bool BorrowsTimeSwitch(std::uint16_t type)
{
    return type >= kFirstTimeSwitchUser && type <= kLastTimeSwitchUser;
}

// Takes `units` addresses from an area's counter.
int Take(std::uint32_t& counter, std::uint32_t units, std::uint16_t& address)
{
    if (counter + units > kLastAddress)
        return kDc42ImageOverflow;
    address = static_cast<std::uint16_t>(counter);
    counter += units;
    return kDc42Ok;
}

// Data or internal storage of a value by its kind: bit areas count one
// address per value, byte areas the value's size.
int TakeValue(std::uint32_t& bits, std::uint32_t& bytes, std::int32_t kind, std::uint16_t& address)
{
    return IsBitKind(kind) ? Take(bits, 1, address) : Take(bytes, static_cast<std::uint32_t>(ValueSize(kind)), address);
}

Operand InitialValue(std::int32_t kind, std::int32_t value, bool hasValue)
{
    Operand operand;
    operand.kind = kind;
    operand.hasValue = hasValue;
    operand.value = hasValue ? AssembleValue(value, kind) : 0;
    return operand;
}

// An output or internal variable of the model: its value, retention and
// source input as the model gives them.
template <typename Descriptor>
Operand ModelValue(const Descriptor& descriptor, bool noInitialisation)
{
    Operand operand =
        InitialValue(descriptor.kind, descriptor.initialValue, descriptor.initialValue != kBlockModelNoValue);
    operand.retention = descriptor.retentionParameter;
    operand.source = descriptor.sourceInput;
    operand.noInitialisation = noInitialisation;
    return operand;
}

// A block with a token output whose "INV" input is linked gets no
// initialisation of its outputs and internal variables (its chain's reset
// step drives them).
bool SkipsInitialisation(const BlockInstance& block, const BlockModelRecord& model, int inputs, int outputs)
{
    bool tokenOutput = false;
    for (int i = 0; i < outputs && !tokenOutput; ++i)
        tokenOutput = model.outputs[i].kind == kKindToken;
    if (!tokenOutput)
        return false;
    for (int i = 0; i < inputs; ++i) {
        const InputEntry& entry = block.E_FCT[i];
        if (NameStartsWith(entry.Nom, "INV") && entry.Cnx && entry.Cnx->SourceS)
            return true;
    }
    return false;
}

// The PS and parameters of one block, as their kinds and values are read.
class ParameterSource {
public:
    ParameterSource(const BlockInstance& block, const BlockModelRecord& model)
        : block_(block), model_(model), fromInstance_(HasInstanceParameters(model.typeCode))
    {
    }

    int parameterCount() const
    {
        if (BorrowsTimeSwitch(block_.NumGene))
            return 0; // allocated by the borrowing rule
        return fromInstance_ ? std::min<int>(block_.Nb_p, kInstanceMaxParameters)
                             : std::min<int>(model_.parameterCount, kBlockModelMaxParameters);
    }

    std::int32_t PsKind(int i) const { return model_.ps[i].kind; }
    std::int32_t ParameterKind(int i) const
    {
        return fromInstance_ ? block_.P_FCT[i].Type : model_.parameters[i].kind;
    }

    // A PS's value is its record's; none when the model has none.
    Operand Ps(int i) const
    {
        const BlockPinDescriptor& descriptor = model_.ps[i];
        const PS_CNX* record = block_.PS_FCT[i].Cnx;
        return InitialValue(descriptor.kind, record ? record->ValInit : descriptor.defaultValue,
                            descriptor.defaultValue != kBlockModelNoValue);
    }

    Operand Parameter(int i) const
    {
        const bool inModel = i < std::min<int>(model_.parameterCount, kBlockModelMaxParameters);
        const std::int32_t fallback = inModel ? model_.parameters[i].defaultValue : 0;
        const P_CNX* cell = block_.P_FCT[i].Cnx;
        const bool hasValue = !inModel || model_.parameters[i].defaultValue != kBlockModelNoValue;
        return InitialValue(ParameterKind(i), cell ? cell->ValInit : fallback, hasValue);
    }

private:
    const BlockInstance& block_;
    const BlockModelRecord& model_;
    bool fromInstance_;
};

int AddToPool(GenerationState& state, const Operand& operand)
{
    if (state.poolUsed >= GenerationState::kPoolSize)
        return kDc42ImageOverflow;
    state.pool[static_cast<std::size_t>(state.poolUsed++)] = operand;
    return kDc42Ok;
}

// Moves the parameter counter to the next page when the block's PS and
// parameters, `bytes` long, would cross a page end.
int AlignParameters(std::uint32_t& counter, std::uint32_t bytes, std::uint16_t pageSize)
{
    if (counter + bytes > kParameterAreaSize)
        return kDc42ImageOverflow;
    if (bytes == 0 || pageSize == 0)
        return kDc42Ok;
    const std::uint32_t pageEnd = (counter / pageSize + 1) * pageSize;
    if (counter + bytes - 1 >= pageEnd) {
        counter = pageEnd;
        if (counter + bytes > kParameterAreaSize)
            return kDc42ImageOverflow;
    }
    return kDc42Ok;
}

int AllocatePsAndParameters(const GenerationContext& context, GenerationState& state, BlockGeneration& generation,
                            const ParameterSource& source)
{
    BlockInstance& block = *generation.block;
    const int parameters = source.parameterCount();
    std::uint32_t bytes = 0;
    for (int i = 0; i < generation.ps; ++i) {
        if (const int refused = CheckParameterKind(source.PsKind(i)))
            return refused;
        bytes += static_cast<std::uint32_t>(ValueSize(source.PsKind(i)));
    }
    for (int i = 0; i < parameters; ++i) {
        if (const int refused = CheckParameterKind(source.ParameterKind(i)))
            return refused;
        bytes += static_cast<std::uint32_t>(ValueSize(source.ParameterKind(i)));
    }
    std::uint32_t& counter = state.counters.parameters;
    if (const int overflow = AlignParameters(counter, bytes, context.pageSize))
        return overflow;

    generation.firstPs = static_cast<std::uint32_t>(state.poolUsed);
    for (int i = 0; i < generation.ps; ++i) {
        Operand operand = source.Ps(i);
        operand.address = static_cast<std::uint16_t>(counter);
        counter += static_cast<std::uint32_t>(ValueSize(operand.kind));
        if (PS_CNX* record = block.PS_FCT[i].Cnx)
            record->DplctRem = operand.address;
        if (const int full = AddToPool(state, operand))
            return full;
    }
    for (int i = 0; i < parameters; ++i) {
        Operand operand = source.Parameter(i);
        operand.address = static_cast<std::uint16_t>(counter);
        counter += static_cast<std::uint32_t>(ValueSize(operand.kind));
        if (P_CNX* cell = block.P_FCT[i].Cnx)
            cell->Dplct = operand.address;
        if (const int full = AddToPool(state, operand))
            return full;
    }
    generation.parameters = static_cast<std::uint16_t>(parameters);
    return kDc42Ok;
}

// The first input of a type 350 to 359 must read the output of a "TIME_SW"
// generated before it, of the input's kind; the block's first parameter is
// then that "TIME_SW"'s first parameter.
int BorrowTimeSwitchParameter(const GenerationContext& context, GenerationState& state, BlockGeneration& generation,
                              const BlockModelRecord& model)
{
    BlockInstance& block = *generation.block;
    const E_CNX* cell = generation.inputs > 0 ? block.E_FCT[0].Cnx : nullptr;
    if (!cell || !cell->SourceS)
        return kDc42TimeSwitchLink;
    const int position = state.PositionOf(context.index.OwnerOfSource(cell->SourceS));
    if (position < 0 || &state.blocks[static_cast<std::size_t>(position)] == &generation)
        return kDc42TimeSwitchLink;
    const BlockGeneration& timeSwitch = state.blocks[static_cast<std::size_t>(position)];
    const BlockInstance& switchBlock = *timeSwitch.block;
    // "TIME_SW" has a single output.
    if (timeSwitch.typeCode != kTypeTimeSwitch || timeSwitch.outputs < 1 || switchBlock.S_FCT[0].Cnx != cell->SourceS ||
        state.outputs[static_cast<std::size_t>(position)][0].kind != model.inputs[0].kind || timeSwitch.parameters < 1)
        return kDc42TimeSwitchLink;
    if (model.parameterCount == 0)
        return kDc42Ok;

    Operand operand = state.pool[timeSwitch.firstParameter()];
    const P_CNX* switchCell = switchBlock.P_FCT[0].Cnx;
    const std::int32_t value = switchCell ? switchCell->ValInit : kBlockModelNoValue;
    operand.hasValue = value != kBlockModelNoValue;
    operand.value = operand.hasValue ? AssembleValue(value, operand.kind) : 0;
    if (P_CNX* own = block.P_FCT[0].Cnx)
        own->Dplct = operand.address;
    if (const int full = AddToPool(state, operand))
        return full;
    generation.parameters = 1;
    return kDc42Ok;
}

} // namespace

int AllocateBlockStorage(const GenerationContext& context, GenerationState& state, int position,
                         const BlockModelRecord& model)
{
    const auto at = static_cast<std::size_t>(position);
    BlockGeneration& generation = state.blocks[at];
    BlockInstance& block = *generation.block;
    generation.typeCode = model.typeCode;
    generation.inputs = std::min<std::uint8_t>(model.inputCount, kInstanceMaxInputs);
    generation.outputs = std::min<std::uint8_t>(model.outputCount, kInstanceMaxOutputs);
    generation.ps = std::min<std::uint8_t>(model.psCount, kInstanceMaxPs);
    generation.internals = std::min<std::uint8_t>(model.internalVariableCount, kInstanceMaxInternalVariables);
    generation.hasParameters = model.parameterCount > 0;
    const bool noInitialisation = SkipsInitialisation(block, model, generation.inputs, generation.outputs);
    StorageCounters& counters = state.counters;

    // Inputs: their kinds and unconnected values, for the second pass.
    for (int i = 0; i < generation.inputs; ++i) {
        const BlockPinDescriptor& descriptor = model.inputs[i];
        if (const int refused = CheckValueKind(descriptor.kind))
            return refused;
        state.inputs[at][static_cast<std::size_t>(i)] = InitialValue(descriptor.kind, descriptor.defaultValue, true);
    }

    for (int i = 0; i < generation.outputs; ++i) {
        const BlockOutputDescriptor& descriptor = model.outputs[i];
        if (const int refused = CheckValueKind(descriptor.kind))
            return refused;
        Operand operand = ModelValue(descriptor, noInitialisation);
        if (const int overflow = TakeValue(counters.dataBits, counters.dataBytes, operand.kind, operand.address))
            return overflow;
        if (S_CNX* record = block.S_FCT[i].Cnx)
            record->Dplct = operand.address;
        state.outputs[at][static_cast<std::size_t>(i)] = operand;
    }

    const ParameterSource parameters(block, model);
    if (const int refused = AllocatePsAndParameters(context, state, generation, parameters))
        return refused;
    if (BorrowsTimeSwitch(block.NumGene)) {
        if (const int refused = BorrowTimeSwitchParameter(context, state, generation, model))
            return refused;
    }

    for (int i = 0; i < generation.internals; ++i) {
        const BlockInternalVariableDescriptor& descriptor = model.internalVariables[i];
        if (const int refused = CheckValueKind(descriptor.kind))
            return refused;
        Operand operand = ModelValue(descriptor, noInitialisation);
        if (const int overflow = TakeValue(counters.internalBits, counters.internalBytes, operand.kind, operand.address))
            return overflow;
        block.ViDep[i] = operand.address;
        state.internals[at][static_cast<std::size_t>(i)] = operand;
    }
    return kDc42Ok;
}

namespace {

// The operand of the output or PS record feeding an input, or null when its
// block is not generated or the record is not one of its model's pins.
const Operand* SourceOperand(const GenerationContext& context, const GenerationState& state, const E_CNX& cell)
{
    const void* record = SourceOf(cell);
    const int position = state.PositionOf(context.index.OwnerOfSource(record));
    if (position < 0)
        return nullptr;
    const auto at = static_cast<std::size_t>(position);
    const BlockGeneration& source = state.blocks[at];
    if (cell.SourceS) {
        for (int i = 0; i < source.outputs; ++i) {
            if (source.block->S_FCT[i].Cnx == cell.SourceS)
                return &state.outputs[at][static_cast<std::size_t>(i)];
        }
        return nullptr;
    }
    for (int i = 0; i < source.ps; ++i) {
        if (source.block->PS_FCT[i].Cnx == cell.SourcePs)
            return &state.pool[source.firstPs + static_cast<std::uint32_t>(i)];
    }
    return nullptr;
}

// The address of a constant of the input's kind and value: an existing one,
// or a new one owned by the input.
int ConstantAddress(GenerationState& state, Operand& input)
{
    for (int c = 0; c < state.constantCount; ++c) {
        const SharedConstant& constant = state.constants[static_cast<std::size_t>(c)];
        if (constant.kind == input.kind && constant.value == input.value) {
            input.address = constant.address;
            return kDc42Ok;
        }
    }
    if (const int overflow = TakeValue(state.counters.dataBits, state.counters.dataBytes, input.kind, input.address))
        return overflow;
    input.ownsConstant = true;
    state.constants[static_cast<std::size_t>(state.constantCount++)] = {input.kind, input.value, input.address};
    return kDc42Ok;
}

} // namespace

int AllocateInputs(const GenerationContext& context, GenerationState& state, int position)
{
    const auto at = static_cast<std::size_t>(position);
    const BlockGeneration& generation = state.blocks[at];
    for (int i = 0; i < generation.inputs; ++i) {
        Operand& input = state.inputs[at][static_cast<std::size_t>(i)];
        E_CNX* cell = generation.block->E_FCT[i].Cnx;
        std::uint16_t cellAddress = 0;
        if (cell && SourceOf(*cell)) {
            const Operand* source = SourceOperand(context, state, *cell);
            if (!source)
                return kDc42LinkNotFound;
            input.kind = source->kind;
            input.value = 0;
            cellAddress = source->address;
            input.address = cell->SourceS ? source->address
                                          : static_cast<std::uint16_t>(source->address | kCodeParameterAddressFlag);
        } else {
            if (const int overflow = ConstantAddress(state, input))
                return overflow;
            cellAddress = input.address;
        }
        if (cell)
            cell->Dplct = cellAddress;
    }
    return kDc42Ok;
}

} // namespace compiler
