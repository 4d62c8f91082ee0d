// The loader bridge's exchange area: the memory the bridge shares with the
// format converter K7dc49_FormatDC46. The converter reads it when it builds a
// loader request and fills it when it spreads a loader response; both sides
// address it by the offsets pinned below.
//
// It lives only in memory between our own modules. Every field sits at its
// natural alignment, so the record needs no packing; the daughter-board
// record holds its two maps through native pointers (see CarteFilleData).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "CarteFilleRecords.h"
#include "K52Layout.h"

// The Modbus tables of the daughter-board configuration: ordered maps from a
// 32-bit key to a record the map owns (servers by id, client requests by
// block id).
template <class Record>
using CarteFilleMap = std::map<std::uint32_t, std::unique_ptr<Record>>;
using CarteFilleServerMap = CarteFilleMap<ModbusServerRecord>;
using CarteFilleClientMap = CarteFilleMap<ModbusClientRecord>;

// Replaces the records of `to` by copies of those of `from`, under the same keys.
template <class Record>
void CopyCarteFilleMap(const CarteFilleMap<Record>& from, CarteFilleMap<Record>& to)
{
    if (&from == &to)
        return;
    to.clear();
    for (const auto& [key, record] : from)
        if (record)
            to.emplace(key, std::make_unique<Record>(*record));
}

// The flat image of the communication daughter-board configuration: three
// byte zones, then the configuration's two Modbus maps. The record only holds
// the maps: whoever makes a record with maps creates them and deletes them.
// The byte zones are what the converter exchanges with the loader:
// ZoneContact is `contacts` and ZoneMessage `messages` with each record's
// 32-bit status or kind in one byte (4003 and 15959 bytes), ZoneParamCF the
// whole of `paramCF`; the maps travel as ZoneServerModbusTable and
// ZoneClientModbusTable.
struct CarteFilleData {
    std::uint8_t contacts[4123];
    std::uint8_t messages[16040];  // 27 message records of 593 bytes, then their tail
    std::uint8_t paramCF[459];
    std::uint8_t alignment[2];
    CarteFilleServerMap* firstMap;   // Modbus servers; null: the image has no Modbus part
    CarteFilleClientMap* secondMap;  // Modbus client requests; null: none
    std::uint8_t reserved[32 - 2 * sizeof(void*)];
};

K52_RECORD_SIZE(CarteFilleData, 20656);
K52_RECORD_OFFSET(CarteFilleData, messages, 4123);
K52_RECORD_OFFSET(CarteFilleData, paramCF, 20163);
K52_RECORD_OFFSET(CarteFilleData, firstMap, 20624);

inline constexpr std::uint32_t kCarteFilleContactBytes = 4003;
inline constexpr std::uint32_t kCarteFilleMessageBytes = 15959;

// Sizes of the images the exchange area exchanges with the workshop.
inline constexpr std::uint32_t kProgramImageBytes = 361300;  // configuration and program image
inline constexpr std::uint32_t kLabelTableBytes = 53282;     // network label table image
inline constexpr std::uint32_t kTargetDataBytes = 92160;
inline constexpr std::uint32_t kConfigurationTableBytes = 847;

struct LoaderExchangeArea {
    std::uint8_t converterBytes[120];   // the converter's own, zero at construction
    std::uint32_t constantOne;          // set to 1 at construction
    std::uint8_t reserved124[4];
    std::uint16_t metierFactor;         // plug-in number x factor = its record's offset (order 11)
    std::uint8_t reserved130[110];
    std::uint8_t targetData[kTargetDataBytes];  // bits, words and parameters read from the target
    std::uint8_t reserved92400[2205];
    std::uint8_t transferPermission;    // 1 allows one program read, compare or write
    std::uint8_t reserved94606[2];
    std::uint32_t pageIndex;            // paged read (order 73)
    std::uint32_t pageCount;            // written by the converter
    std::uint8_t reserved94616[57732];
    // The controller's parameter zone as the last whole read of a monitoring
    // saw it, its first `knownParamBytes` bytes (the converter's own).
    std::uint32_t knownParamBytes;
    std::uint8_t knownParams[16384];
    std::uint8_t programImage[kProgramImageBytes];
    std::uint8_t zone28672[28672];
    std::uint8_t zone370[370];
    std::uint8_t zone16384[16384];
    std::uint8_t labelTable[kLabelTableBytes];
    CarteFilleData carteFille;
    std::uint8_t zoneInit[20480];
    std::uint8_t zoneProg[20480];
    std::uint8_t zoneParam[16384];
    std::uint8_t zoneMetier[544];
    std::uint8_t zoneHeure[6];          // a 32-bit and a 16-bit word
    std::uint8_t zoneLangues[10];       // first byte: the workshop's language before a file export
    std::uint8_t zoneMetierSlot[69632];
    std::uint8_t zoneTabConf[kConfigurationTableBytes];
    std::uint8_t zoneContact[4003];
    std::uint8_t zoneMessage[15959];
    std::uint8_t zoneParamCF[459];
    std::uint8_t zoneLabels[34338];
    std::uint8_t reserved832542[6];
    std::uint32_t ordre75Parameter;     // parameter of order 75
};

K52_RECORD_SIZE(LoaderExchangeArea, 832552);
K52_RECORD_OFFSET(LoaderExchangeArea, constantOne, 120);
K52_RECORD_OFFSET(LoaderExchangeArea, reserved124, 124);
K52_RECORD_OFFSET(LoaderExchangeArea, metierFactor, 128);
K52_RECORD_OFFSET(LoaderExchangeArea, reserved130, 130);
K52_RECORD_OFFSET(LoaderExchangeArea, targetData, 240);
K52_RECORD_OFFSET(LoaderExchangeArea, reserved92400, 92400);
K52_RECORD_OFFSET(LoaderExchangeArea, transferPermission, 94605);
K52_RECORD_OFFSET(LoaderExchangeArea, pageIndex, 94608);
K52_RECORD_OFFSET(LoaderExchangeArea, pageCount, 94612);
K52_RECORD_OFFSET(LoaderExchangeArea, reserved94616, 94616);
K52_RECORD_OFFSET(LoaderExchangeArea, knownParamBytes, 152348);
K52_RECORD_OFFSET(LoaderExchangeArea, knownParams, 152352);
K52_RECORD_OFFSET(LoaderExchangeArea, programImage, 168736);
K52_RECORD_OFFSET(LoaderExchangeArea, zone28672, 530036);
K52_RECORD_OFFSET(LoaderExchangeArea, zone370, 558708);
K52_RECORD_OFFSET(LoaderExchangeArea, zone16384, 559078);
K52_RECORD_OFFSET(LoaderExchangeArea, labelTable, 575462);
K52_RECORD_OFFSET(LoaderExchangeArea, carteFille, 628744);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneInit, 649400);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneProg, 669880);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneParam, 690360);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneMetier, 706744);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneHeure, 707288);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneLangues, 707294);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneMetierSlot, 707304);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneTabConf, 776936);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneContact, 777783);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneMessage, 781786);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneParamCF, 797745);
K52_RECORD_OFFSET(LoaderExchangeArea, zoneLabels, 798204);
K52_RECORD_OFFSET(LoaderExchangeArea, reserved832542, 832542);
K52_RECORD_OFFSET(LoaderExchangeArea, ordre75Parameter, 832548);
