// Blocks that talk to the front panel or report the controller's status.
#include <algorithm>
#include <iterator>

#include "BlockSupport.h"
#include "Blocks.h"
#include "Panel.h"

namespace simu::blocks::K52_BLOCK_VARIANT {
namespace {

// Panel states that show the program's own screens.
constexpr std::uint16_t kProgramScreens[] = {0,   282, 283, 285, 287, 289, 291, 293, 295,
                                             297, 299, 300, 302, 303, 304, 333, 334, 335,
                                             336, 337, 338, 341, 343, 345, 347};

void Key(std::uint8_t bit)
{
    const std::uint8_t keys = R8(kStepKeys);
    if (keys != Combi_touche)
        return;
    const bool onProgramScreen =
        std::find(std::begin(kProgramScreens), std::end(kProgramScreens), Etat_courant) !=
        std::end(kProgramScreens);
    Write_Bit(0, onProgramScreen && (keys & bit));
}

// The operand at `k` holds the offset of the block's record in the parameter
// zone; a record that does not start inside it is not registered.
bool RecordInZone(std::uint8_t k) { return Operand_Word(k) < kParameterZoneSize; }

}  // namespace

K52_BLOCK(Display)
{
    if (Read_Bit(0) && RecordInZone(4))
        Panel().Register_Display_Block(Position() + 4);
}

K52_BLOCK(Text)
{
    if (Read_Bit(0) && !Read_Bit(2) && RecordInZone(12)) {
        const std::uint8_t blockNumber = Flash()[Position() - 2];
        Panel().Register_Text_Block(Position() + 12, blockNumber);
    }
}

K52_BLOCK(KeyA) { Key(0x20); }
K52_BLOCK(KeyB) { Key(0x10); }
K52_BLOCK(KeyEsc) { Key(0x02); }
K52_BLOCK(KeyOk) { Key(0x01); }
K52_BLOCK(KeyPlus) { Key(0x04); }
K52_BLOCK(KeyMinus) { Key(0x08); }

K52_BLOCK(Backlight) { IS204_Backlight[0] = Read_Bit(0); }

K52_BLOCK(SummerTime) { Write_Bit(0, R32(kSummerState) == 0); }

K52_BLOCK(ModuleStatus)
{
    const bool second = R8(kSecondCycle) == 1;
    Write_Bit(0, StatusHas(kFault));
    Write_Bit(2, StatusHas(kMonitor));
    Write_Bit(4, StatusHas(kPanelEdit));
    Write_Bit(6, second && !WarmStart());
    Write_Bit(8, second && WarmStart());
    Write_Bit(14, R8(kModuleStatusFlag) == 1);
    Write_Bit(10, !Read_Bit(10));
    Write_Word(12, ErrorCode() & 0xFFFF);
}

}  // namespace simu::blocks::K52_BLOCK_VARIANT
