/*
 * Lays a panel's cells and two status words out as one flat buffer that starts zeroed, so a byte
 * not written stays 0. It keeps no state and checks no pointer, so the caller must supply 72
 * readable bytes in both arrays.
 */
#include "SimulatorScreen.h"

#include <cstring>

#include "LoaderOrderZones.h"
#include "SimuInterface.h"

namespace loader {

namespace {

constexpr std::uint32_t kScreenCells = 72;
// The cells fill bytes 0 to 143, so byte 144 stays 0 before this word at 145 to 148.
constexpr std::uint32_t kPanelStatusAt = 145;
constexpr std::uint32_t kStatusAt = 149;

void PutRecordWord(std::vector<std::uint8_t>& out, std::uint32_t at, const std::uint8_t* record, std::uint32_t field)
{
    std::uint32_t value;
    std::memcpy(&value, record + field, sizeof value);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> SimulatedScreen(const std::uint8_t* banks, const std::uint8_t* codes,
                                          const std::uint8_t* record)
{
    std::vector<std::uint8_t> out(LoaderZoneSize::kScreen, 0);
    for (std::uint32_t cell = 0; cell < kScreenCells; ++cell) {
        out[2 * cell] = banks[cell];
        out[2 * cell + 1] = codes[cell];
    }
    PutRecordWord(out, kPanelStatusAt, record, simu::kPanelStatus);
    PutRecordWord(out, kStatusAt, record, simu::kStatus);
    return out;
}

} // namespace loader
