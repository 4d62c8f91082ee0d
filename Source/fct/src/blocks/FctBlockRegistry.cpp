// The block classes of the library by type number, for the block factory,
// and the warnings about former types met while reading a document.
#include "fct/FctBlockTypes.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctFbdArith.h"
#include "fct/blocks/FctFbdDisplay.h"
#include "fct/blocks/FctFbdInOut.h"
#include "fct/blocks/FctFbdLogic.h"
#include "fct/blocks/FctFbdCamBloc.h"
#include "fct/blocks/FctFbdCounter.h"
#include "fct/blocks/FctFbdInAna.h"
#include "fct/blocks/FctFbdSystem.h"
#include "fct/blocks/FctFbdTimeSw.h"
#include "fct/blocks/FctFbdTimer.h"
#include "fct/blocks/FctFbdSfc.h"
#include "fct/blocks/FctFbdText.h"
#include "fct/blocks/FctFbdEvent.h"
#include "fct/blocks/FctFbdReseauModbus.h"
#include "fct/blocks/FctFbdReseauVariables.h"
#include "platform/MessageBox.h"

#include <memory>
#include <new>

namespace {

// Both warning texts take the former type number as their one placeholder, filled in by
// ShowFormerTypeWarning.
constexpr std::uint32_t kTextFormerDigitalInputs = 42021;
constexpr std::uint32_t kTextFormerAnalogueInputs = 42022;

// One row ties a type number to the function that makes an empty block of that class. Plain
// function pointers let the whole table be constexpr, so nothing has to run at start-up before it
// can be read.
struct BlockClass {
    std::uint16_t type;
    // May return null when memory runs out; the caller owns the block it gets.
    CFctBase* (*create)();
};

// The table instantiates this once per class, which gives classes with different constructors one
// common function signature to store.
template <class Block>
CFctBase* Create()
{
    // The nothrow form reports a failed allocation as null instead of an exception, so whoever
    // calls through the table must test the result.
    return new (std::nothrow) Block;
}

// Rows are grouped by kind of block, not sorted, so lookups scan the table. Each type number may
// stand in one row only: FindClass stops at the first match, while RegisterStandardBlocks would
// hand both rows to the factory. A new block class needs its row here to be registered, found and
// reset, since the three loops all run over this table.
constexpr BlockClass kBlockClasses[] = {
    // Timers, counters, time switch, cam, analogue inputs and system blocks.
    {1, &Create<CFctFbdAlt>},
    {5, &Create<CFctFbdCounter>},
    {6, &Create<CFctFbdTimerAc>},
    {8, &Create<CFctFbdTimerLi>},
    {10, &Create<CFctFbdHMeter>},
    {24, &Create<CFctFbdTimerBh>},
    {26, &Create<CFctFbdTimerBw>},
    {29, &Create<CFctFbdTimeSw>},
    {30, &Create<CFctFbdUpDownCounter>},
    {33, &Create<CFctFbdInAnaU>},
    {50, &Create<CFctFbdIn1Sec>},
    {53, &Create<CFctFbdBackLight>},
    {82, &Create<CFctFbdCamBloc>},
    {83, &Create<CFctFbdArchiveS>},
    {84, &Create<CFctFbdHSCounter>},
    {87, &Create<CFctFbdQu2Com>},
    {88, &Create<CFctFbdInAna10Bit>},
    {90, &Create<CFctFbdTotalisateur>},
    {91, &Create<CFctFbdTimerAc2>},
    {92, &Create<CFctFbdTimerLi2>},
    {93, &Create<CFctFbdTimerBh2>},
    {94, &Create<CFctFbdTotalisateur2>},
    {99, &Create<CFctFbdInAna12Bit>},
    {106, &Create<CFctFbdInAnaI>},
    // Logic, input/output and SFC blocks.
    {2, &Create<CFctFbdLogiAND>},
    {3, &Create<CFctFbdBooleen>},
    {21, &Create<CFctFbdLogiNAND>},
    {22, &Create<CFctFbdLogiNOR>},
    {23, &Create<CFctFbdLogiNot>},
    {25, &Create<CFctFbdLogiOR>},
    {27, &Create<CFctFbdSchmitt>},
    {28, &Create<CFctFbdSetReset>},
    {31, &Create<CFctFbdLogiXOR>},
    {35, &Create<CFctFbdInTor>},
    {37, &Create<CFctFbdOutPWM>},
    {38, &Create<CFctFbdOutTor>},
    {39, &Create<CFctFbdInCOn>},
    {40, &Create<CFctFbdInCOff>},
    {42, &Create<CFctFbdSfcResetInitStep>},
    {43, &Create<CFctFbdSfcInitStep>},
    {44, &Create<CFctFbdSfcStep>},
    {45, &Create<CFctFbdSfcStepDivOr>},
    {46, &Create<CFctFbdSfcConvOr2>},
    {47, &Create<CFctFbdSfcDivAnd2>},
    {48, &Create<CFctFbdSfcStepConvAnd>},
    {49, &Create<CFctFbdInConst>},
    {51, &Create<CFctFbdInBtA>},
    {52, &Create<CFctFbdInBtB>},
    {54, &Create<CFctFbdInBtEsc>},
    {55, &Create<CFctFbdInBtOk>},
    {56, &Create<CFctFbdInBtPlus>},
    {57, &Create<CFctFbdInBtMoins>},
    {59, &Create<CFctFbdInEteHiver>},
    {60, &Create<CFctFbdInInteger>},
    {61, &Create<CFctFbdOutInteger>},
    {89, &Create<CFctFbdOutAnaPwm>},
    {143, &Create<CFctFbdInEtatModule>},
    // Comparison, arithmetic and conversion, display and text blocks.
    {4, &Create<CFctFbdCompare>},
    {7, &Create<CFctFbdDisplay>},
    {9, &Create<CFctFbdGain>},
    {32, &Create<CFctFbdZoneCmp>},
    {58, &Create<CFctFbdMultiplex>},
    {80, &Create<CFctFbdAddSub>},
    {81, &Create<CFctFbdMulDiv>},
    {85, &Create<CFctFbdMotBit>},
    {86, &Create<CFctFbdBitMot>},
    {97, &Create<CFctFbdMinMax>},
    {98, &Create<CFctFbdText>},
    {119, &Create<CFctFbdAddSub32>},
    {120, &Create<CFctFbdMulDiv32>},
    {121, &Create<CFctFbdConv3216>},
    {122, &Create<CFctFbdConv1632>},
    {123, &Create<CFctFbdInConst32>},
    {124, &Create<CFctFbdCompare32>},
    {125, &Create<CFctFbdDisplay32>},
    {133, &Create<CFctFbdCounter32>},
    // Network, Modbus client, event and data-logging blocks.
    {100, &Create<CFctFbdInResBit>},
    {101, &Create<CFctFbdOutResBit>},
    {102, &Create<CFctFbdInResEntier>},
    {103, &Create<CFctFbdOutResEntier>},
    {107, &Create<CFctFbdInResBitCom1>},
    {108, &Create<CFctFbdOutResBitCom1>},
    {109, &Create<CFctFbdInResEntierCom1>},
    {110, &Create<CFctFbdOutResEntierCom1>},
    {111, &Create<CFctFbdInResBitCom2>},
    {112, &Create<CFctFbdOutResBitCom2>},
    {113, &Create<CFctFbdInResEntierCom2>},
    {114, &Create<CFctFbdOutResEntierCom2>},
    {115, &Create<CFctFbdInResBitCom3>},
    {116, &Create<CFctFbdOutResBitCom3>},
    {117, &Create<CFctFbdInResEntierCom3>},
    {118, &Create<CFctFbdOutResEntierCom3>},
    {135, &Create<CFctFbdInResBitCom3M>},
    {136, &Create<CFctFbdOutResBitCom3M>},
    {137, &Create<CFctFbdInResEntierCom3M>},
    {138, &Create<CFctFbdOutResEntierCom3M>},
    {139, &Create<CFctFbdInResBitCom0M>},
    {140, &Create<CFctFbdOutResBitCom0M>},
    {141, &Create<CFctFbdInResEntierCom0M>},
    {142, &Create<CFctFbdOutResEntierCom0M>},
    {105, &Create<CFctFbdEvent>},
    {144, &Create<CFctFbdDataLogging>},
};

// Gives null for a number without a class. The result points into the static table, so it stays
// valid and must not be freed.
const BlockClass* FindClass(std::uint16_t type)
{
    for (const BlockClass& entry : kBlockClasses) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

// The number is put into the text as a string, so the message names the former type the user will
// find in the document.
void ShowFormerTypeWarning(std::uint32_t text, std::uint16_t type)
{
    MessageBoxText(FormatText(LoadResString(text), {QString::number(type)}),
                   k52::platform::kMbIconExclamation | k52::platform::kMbOk);
}

}  // namespace

// Hands over the creation functions only; no block is made at this point.
void RegisterStandardBlocks()
{
    for (const BlockClass& entry : kBlockClasses)
        CFctGestFonction::RegisterFonctionClass(entry.type, entry.create);
}

// Two tables must agree: the type needs a row in the block type table and a class in
// kBlockClasses. A type missing from the first gives false even if the second has it.
bool HasStandardBlockClass(std::uint16_t type)
{
    const FctBlockTypeRow* row = FindFctBlockType(type);
    // A nonzero createdAs means that blocks of this type are made as another type, so the class is
    // looked up under that number. With createdAs 0, type 7 is looked up as 7; with createdAs 35
    // it would be looked up as 35.
    return row && FindClass(row->createdAs ? row->createdAs : type);
}

// Goes through a temporary block of each class to reach its model, family and catalogue texts. The
// block is deleted at the end of each turn, so only what the three calls change outside the object
// lasts beyond the loop.
void ResetStandardBlockTypes()
{
    for (const BlockClass& entry : kBlockClasses) {
        std::unique_ptr<CFctBase> block(entry.create());
        // A class whose block cannot be allocated is skipped and keeps its present settings; the
        // remaining classes are still reset.
        if (!block)
            continue;
        block->FreeModel();
        // The family comes from the type number of the row, not from the block.
        block->SetFamily(InitialFamilyOf(entry.type));
        block->SetCatalogueTexts({}, {}, {});
    }
}

// Shows at most one box for each kind of former type, however many such blocks were met, because
// the reading code leaves only a flag for each kind.
void ShowFormerTypeWarnings()
{
    const bool digital = CFctGestFonction::GetDigitalReplacementFlag();
    const bool analogue = CFctGestFonction::GetAnalogReplacementFlag();
    // Both flags are copied first and cleared before a box opens. A flag raised while a box is on
    // screen is then kept for the next call, and the same warning does not come up twice.
    CFctGestFonction::ClearReplacementFlags();
    if (digital)
        ShowFormerTypeWarning(kTextFormerDigitalInputs, kFctTypeFormerDigital);
    if (analogue)
        ShowFormerTypeWarning(kTextFormerAnalogueInputs, kFctTypeFormerAnalogue);
}
