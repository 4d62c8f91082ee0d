/*
 * Decides from the block type's number range whether the controller's settings permit it. Some
 * ranges depend on bytes of the program table, others on the I/O kind of the controller or of the
 * extension at position 2 or 3; a type in no listed range is allowed.
 */
#include "FctPaletteRules.h"

#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

namespace {

constexpr std::size_t kModbusActiveByte = 559;
constexpr std::size_t kModbusModeByte = 563;
constexpr std::size_t kNetworkOptionByte = 585;
constexpr std::uint8_t kModbusServerMode = 128;

bool IsNetworkIoKind(std::int32_t kind)
{
    return kind == 2 || kind == 3;
}

}  // namespace

bool IsTypeAllowedByController(std::uint16_t type, const CDevVexa* controller, const ProgramTable* table)
{
    if (!controller)
        return true;
    auto byteAt = [table](std::size_t offset) -> std::uint8_t {
        // Offsets count from the table's Header. Without a table each byte reads as 0, which
        // refuses types 100 to 103 and 135 to 142.
        return table ? reinterpret_cast<const std::uint8_t*>(&table->Header)[offset] : 0;
    };
    auto extensionIsNetworked = [controller](int position) {
        const CDevExtension* extension = controller->FindExtensionAt(position);
        return extension && IsNetworkIoKind(extension->GetIoKind());
    };
    if (type >= 100 && type <= 103)
        return byteAt(kModbusActiveByte) != 0 && byteAt(kModbusModeByte) < kModbusServerMode;
    if (type >= 107 && type <= 110)
        return extensionIsNetworked(2);
    if (type >= 111 && type <= 114)
        return extensionIsNetworked(3);
    if (type >= 115 && type <= 118)
        return IsNetworkIoKind(controller->GetIoKind());
    if (type >= 135 && type <= 138)
        return controller->IsEthernetVariant() && byteAt(kNetworkOptionByte) != 0;
    // The counterpart of 100 to 103: a mode byte of 127 allows those, 128 allows these, never
    // both.
    if (type >= 139 && type <= 142)
        return byteAt(kModbusActiveByte) != 0 && byteAt(kModbusModeByte) >= kModbusServerMode;
    return true;
}
