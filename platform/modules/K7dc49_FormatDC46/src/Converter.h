// The format converter: loader requests built from a loader order's inputs
// and the exchange area, loader responses spread over the area and the
// order's outputs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "FormatEntries.h"
#include "LoaderOrderZones.h"

namespace dc49 {

struct EncodeInputs {
    const void* metierTable = nullptr;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataLength = 0;
    const DES_K7* device = nullptr;
    const std::uint8_t* programImage = nullptr;  // order 70: the configuration table
    const CarteFilleData* carteFille = nullptr;
    const std::uint8_t* labelTable = nullptr;
    const std::uint8_t* targetData = nullptr;
    const std::uint8_t* clock = nullptr;
    const std::uint8_t* parameters = nullptr;
    const LoaderBinaryImage* binary = nullptr;
    void* modelLibrary = nullptr;  // K7dc41_ModLog: the models the code packer walks with
};

struct DecodeOutputs {
    std::uint8_t* programImage = nullptr;
    std::uint8_t* metierList = nullptr;
    std::uint8_t* targetData = nullptr;
    CarteFilleData* carteFille = nullptr;
    std::uint8_t* labelTable = nullptr;
    std::uint8_t* screen = nullptr;
    std::uint8_t* clock = nullptr;
    std::int32_t addressOffset = 0;
    void* modelLibrary = nullptr;
};

std::int32_t EncodeRequest(LoaderExchangeArea& area, const CommLinkContext* link,
                           std::uint32_t order, std::uint32_t destination,
                           const EncodeInputs& inputs, std::uint8_t* request,
                           std::uint32_t* requestLength);

std::int32_t DecodeResponse(LoaderExchangeArea& area, std::uint32_t order,
                            std::uint32_t destination, const std::uint8_t* response,
                            std::uint32_t responseLength, const DecodeOutputs& outputs);

// Our own layout of what the area holds for the converter.
namespace layout {
// converterBytes[0]: the controller's byte order as last described
// (0 unknown, 1 little-endian, 2 big-endian).
inline constexpr std::size_t kByteOrderByte = 0;
// converterBytes[4..7]: the bytes of data bits that start the data zone of
// a data read, as the controller was last described (little-endian).
inline constexpr std::size_t kDataBitBytes = 4;
// The paged parameter read moves this many bytes per page.
inline constexpr std::uint32_t kParamPageBytes = 2048;
// The byte of the configuration table by which a controller says it holds a
// program, and that mark.
inline constexpr std::size_t kProgramMarkOffset = 250;
inline constexpr std::uint8_t kProgramMark = 0x55;
// The plug-in list: a count byte, then 8-byte entries from byte 4 (number,
// then bytes 4 and 5 the controller's version and release of the library).
inline constexpr std::uint32_t kMetierListHeader = 4;
inline constexpr std::uint32_t kMetierListEntry = 8;
inline constexpr std::uint32_t kMetierListMax = 255;
// The plug-in slot records of ZoneMetierSlot.
inline constexpr std::uint32_t kMetierSlotRecord = 256;
// The screen answer of order 23 and the clock answer of order 29.
inline constexpr std::uint32_t kScreenBytes = 153;
inline constexpr std::uint32_t kClockAnswerBytes = 14;
// The Modbus tables (ModbusTables.cpp): 16 servers of 32 bytes, 64 client
// requests of 20 bytes (one per group of the Modbus exchange area).
inline constexpr std::uint32_t kModbusServerEntry = 32;
inline constexpr std::uint32_t kModbusServerEntries = 16;
inline constexpr std::uint32_t kModbusClientEntry = 20;
inline constexpr std::uint32_t kModbusClientEntries = 64;
static_assert(kModbusServerEntry * kModbusServerEntries == LoaderZoneSize::kServerModbusTable);
static_assert(kModbusClientEntry * kModbusClientEntries == LoaderZoneSize::kClientModbusTable);
} // namespace layout

// True when 16- and 32-bit words of the controller's memory are little-endian.
bool ControllerIsLittleEndian(const LoaderExchangeArea& area);

// The code image packed into the area's ZoneInit, ZoneProg, ZoneParam and
// ZoneTabConf (cycle in milliseconds when `cycleBaseMs` is not 0).
std::int32_t PackIntoArea(LoaderExchangeArea& area, const std::uint8_t* image, void* modelLibrary,
                          std::uint32_t cycleBaseMs);
// The area's packed zones back into its program image.
std::int32_t UnpackFromArea(LoaderExchangeArea& area, void* modelLibrary);
// The area's program zones compared with those of `image`: 40, 41 or 42.
std::int32_t CompareWithArea(LoaderExchangeArea& area, const std::uint8_t* image, void* modelLibrary);

// The plug-in table (PluginTable.h) laid out as the area's ZoneMetierSlot and
// ZoneMetier, in the controller's byte order; a table that does not fit the
// 272 slots, or with a binary too long or a number 0 or 0xFFFF, changes
// nothing and is refused.
std::int32_t FillPluginZones(LoaderExchangeArea& area, const std::uint8_t* table);

// The daughter-board's recipient zone (4123 bytes of the image) and message
// zone (16040 bytes) as the controller holds them, and back: its records keep
// a recipient's status and a message's kind in one byte.
void RecipientsToWire(const std::uint8_t* image, std::span<std::uint8_t, kCarteFilleContactBytes> wire);
void RecipientsFromWire(std::span<const std::uint8_t, kCarteFilleContactBytes> wire, std::uint8_t* image);
void MessagesToWire(const std::uint8_t* image, std::span<std::uint8_t, kCarteFilleMessageBytes> wire);
void MessagesFromWire(std::span<const std::uint8_t, kCarteFilleMessageBytes> wire, std::uint8_t* image);

// The Modbus maps of the daughter-board configuration as the controller's
// tables, in its byte order; more entries than a table holds: 15.
std::int32_t BuildServerTable(const CarteFilleServerMap& servers, bool little, std::vector<std::uint8_t>& table);
std::int32_t BuildClientTable(const CarteFilleClientMap& clients, bool little, std::vector<std::uint8_t>& table);
// A table read back into an empty map; false (the map then holds part of it)
// when it is longer than the table, not made of whole entries or names a key
// twice.
bool ReadServerTable(std::span<const std::uint8_t> table, bool little, CarteFilleServerMap& servers);
bool ReadClientTable(std::span<const std::uint8_t> table, bool little, CarteFilleClientMap& clients);
// Same keys with the same records.
bool SameServers(const CarteFilleServerMap& a, const CarteFilleServerMap& b);
bool SameClients(const CarteFilleClientMap& a, const CarteFilleClientMap& b);

} // namespace dc49
