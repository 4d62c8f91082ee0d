// Logic blocks and the steps of the sequential function chart.
#include "BlockSupport.h"
#include "Blocks.h"

namespace simu::blocks::K52_BLOCK_VARIANT {
namespace {

enum class Gate { And, Nand, Or, Nor };

// Every input is read anyway: combined without branches, the gate costs no
// misprediction when its inputs change.
template <Gate gate>
void Gate4()
{
    const bool a = Read_Bit(0), b = Read_Bit(2), c = Read_Bit(4), d = Read_Bit(6);
    // One expression serves two gates: Nand is the And result inverted below, and Nor the Or
    // result.
    bool out = gate == Gate::And || gate == Gate::Nand ? (a & b & c & d) : (a | b | c | d);
    if (gate == Gate::Nand || gate == Gate::Nor)
        out = !out;
    Write_Bit(8, out);
}

}  // namespace

K52_BLOCK(And4) { Gate4<Gate::And>(); }
K52_BLOCK(Nand4) { Gate4<Gate::Nand>(); }
K52_BLOCK(Or4) { Gate4<Gate::Or>(); }
K52_BLOCK(Nor4) { Gate4<Gate::Nor>(); }
K52_BLOCK(Not) { Write_Bit(2, !Read_Bit(0)); }
K52_BLOCK(Xor) { Write_Bit(4, Read_Bit(0) != Read_Bit(2)); }

// Looks the output up in a 16-bit truth table held in the record. The inputs form its index, the
// first one lowest: with the first and third on, the index is 5 and bit 5 is the answer, so a
// table of 0x0020 gives 1. A record byte at +2 other than 1 inverts it.
K52_BLOCK(Boolean)
{
    const unsigned index = Read_Bit(0) + 2 * Read_Bit(2) + 4 * Read_Bit(4) + 8 * Read_Bit(6);
    bool out = (std::uint16_t(Read_Word_At(10, 0)) >> index) & 1;
    if (Read_Byte_At(10, 2) != 1)
        out = !out;
    Write_Bit(8, out);
}

// Toggles the output on a rising trigger, with reset taking precedence. The trigger is stored
// during reset too, so an edge that comes while reset is on is used up and does not toggle the
// output afterwards.
K52_BLOCK(Alt)
{
    const bool trigger = Read_Bit(0);
    const bool previous = Previous(6, trigger);
    bool out = Read_Bit(4);
    if (Read_Bit(2))
        out = false;
    else if (trigger && !previous)
        out = !out;
    Write_Edge_Bit(6, trigger);
    Write_Bit(4, out);
}

K52_BLOCK(SetReset)
{
    const bool set = Read_Bit(0), reset = Read_Bit(2);
    // With both inputs off nothing is written, and the output item itself holds the state.
    if (!set && !reset)
        return;
    // The record byte matters when both inputs are on: 1 lets set win, another value lets reset
    // win. With one input on, both expressions give the same result.
    Write_Bit(4, Read_Byte_At(6, 0) == 1 ? set : !reset);
}

// Gives a pulse of one run when the input changes. Mode 2 keeps rising edges, mode 3 falling
// edges, and other modes both.
K52_BLOCK(Pulse)
{
    const bool input = Read_Bit(0);
    const bool previous = Previous(4, input);
    const std::uint8_t mode = Read_Byte_At(6, 0);
    Write_Edge_Bit(4, input);
    const bool allowed = input ? mode != 3 : mode != 2;
    Write_Bit(2, input != previous && allowed);
}

// Steps: the token is the step's activity; "pass" hands it to the next step.
namespace {

// Leaving moves a held token on: token 1 with leaving on and nothing entering gives pass 1 and
// token 0. An entering token sets the token even while leaving is on, so pass and token are then
// both on. Initialise overrides this and passes nothing.
void PlainStep(bool initialToken)
{
    std::uint8_t in[5];
    Read_Bits(in, 5);  // leaving, entering, entering, initialise, token
    bool token = in[4], pass;
    if (in[3]) {
        token = initialToken;
        pass = false;
    } else {
        pass = in[0] && (in[1] || in[2] || token);
        token = in[1] || in[2] || (!in[0] && token);
    }
    Write_Bit(8, token);
    Write_Bit(10, pass);
}

}  // namespace

// The two steps differ only when initialise is on: this one takes the token, Step drops it.
K52_BLOCK(InitialStep) { PlainStep(true); }
K52_BLOCK(Step) { PlainStep(false); }

// Follows the same token rules as PlainStep, but its inputs come in another order, with initialise
// first, and initialise is copied to operand 12.
K52_BLOCK(ResetableInitialStep)
{
    std::uint8_t in[5];
    Read_Bits(in, 5);  // initialise, leaving, entering, entering, token
    bool token = in[4], pass;
    if (in[0]) {
        token = true;
        pass = false;
    } else {
        pass = in[1] && (in[2] || in[3] || token);
        token = in[2] || in[3] || (!in[1] && token);
    }
    Write_Bit(8, token);
    Write_Bit(10, pass);
    Write_Bit(12, in[0]);
}

// One step with two ways out. There is no priority between them: if both leaving inputs are on
// while the step is active, both passes are given. Reset clears the token and both passes.
K52_BLOCK(StepDivOr2)
{
    std::uint8_t in[6];
    Read_Bits(in, 6);  // leaving 1, leaving 2, entering, entering, reset, token
    bool token = false, pass1 = false, pass2 = false;
    if (!in[4]) {
        const bool active = in[2] || in[3] || in[5];
        pass1 = in[0] && active;
        pass2 = in[1] && active;
        token = in[2] || in[3] || (!in[0] && !in[1] && in[5]);
    }
    Write_Bit(10, token);
    Write_Bit(12, pass1);
    Write_Bit(14, pass2);
}

K52_BLOCK(ConvOr2)
{
    std::uint8_t in[4];
    Read_Bits(in, 4);
    Write_Bit(8, in[0] || in[1] || in[2] || in[3]);
}

K52_BLOCK(DivAnd2)
{
    const bool out = Read_Bit(0) || Read_Bit(2);
    Write_Bit(4, out);
    Write_Bit(6, out);
}

// Waits for two parallel branches to arrive. If branch 1 comes in one run and branch 2 several
// runs later, the bit at 18 remembers the first. Once both are present and the transition is on,
// the block gives its output and forgets both.
K52_BLOCK(StepConvAnd2)
{
    std::uint8_t in[6];
    Read_Bits(in, 6);  // transition, branch 1 inputs, branch 2 inputs, reset
    bool branch1 = false, branch2 = false, out = false;
    if (!in[5]) {
        branch1 = in[1] || in[2] || Read_Edge_Bit(18);
        branch2 = in[3] || in[4] || Read_Edge_Bit(20);
        if (branch1 && branch2 && in[0]) {
            out = true;
            branch1 = branch2 = false;
        }
    }
    Write_Bit(12, branch1);
    Write_Bit(14, branch2);
    Write_Bit(16, out);
    // These edge bits are what the next run reads back. The bits at 12 and 14 show the same state
    // but are not read here.
    Write_Edge_Bit(18, branch1);
    Write_Edge_Bit(20, branch2);
}

}  // namespace simu::blocks::K52_BLOCK_VARIANT
