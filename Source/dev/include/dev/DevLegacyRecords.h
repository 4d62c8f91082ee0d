// Description records of older project files, moved into the current layouts.
//
// Each reader takes the old record whole (its size checked by the caller) and
// moves its fields into the current record; fields that it does not set stay
// as they were in the controller record, and become zero in the extension record.
#pragma once

#include "DeviceRecords.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace k52::dev {

inline constexpr std::size_t kControllerRecordSizeV34 = 27804;  // also format 18
inline constexpr std::size_t kControllerRecordSizeV37 = 27812;  // also format 35
inline constexpr std::size_t kControllerRecordSizeV38 = 22540;
inline constexpr std::size_t kExtensionRecordSizeV19 = 11856;
inline constexpr std::size_t kExtensionRecordSizeV63 = 11860;
inline constexpr std::size_t kProgPropertiesSizeV514 = 514;
// The program-table header bytes that the old program properties reach.
inline constexpr std::size_t kProgramHeaderMinimumSize = 234;

// The reader of a controller record for a file's family byte and format version.
enum class ControllerRecordLayout { V18, V34, V35, V37, V38, Current };
ControllerRecordLayout ControllerLayoutFor(std::uint8_t family, std::uint8_t version);
std::size_t ControllerRecordSize(ControllerRecordLayout layout);
// Moves an old record of `layout` (exactly its size) into `record`, clearing
// the versions that layout lacks.
void MoveControllerRecord(ControllerRecordLayout layout, std::span<const std::uint8_t> old, DES_K7& record);

void ClearBootLoadVersion(DES_K7& record);
void ClearFirmwareVersion(DES_K7& record);

enum class ExtensionRecordLayout { V19, V63, Current };
ExtensionRecordLayout ExtensionLayoutFor(std::uint8_t family, std::uint8_t version);
std::size_t ExtensionRecordSize(ExtensionRecordLayout layout);
void MoveExtensionRecord(ExtensionRecordLayout layout, std::span<const std::uint8_t> old, DES_X_K5& record);

// Moves the old 514-byte program-properties record into the header of the
// program table; the other header bytes keep their values. A header shorter
// than kProgramHeaderMinimumSize is left alone.
void MoveProgPropertiesV514(std::span<const std::uint8_t, kProgPropertiesSizeV514> old,
                            std::span<std::uint8_t> header);

}  // namespace k52::dev
