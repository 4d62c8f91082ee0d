// Which zones each loader order carries: the one table that the format
// converter (which builds each RequestChargeur and spreads each RespChargeur)
// and the loader (which reads the request and allocates the response) share.
//
// Request rows: the zones the converter puts into the request. `RequestData`
// zones carry bytes (their `len` is the byte count); `RequestLength` zones only
// announce how many bytes to read back (no `data`) and are always announced.
// A data zone goes out only when the converter has its source: the
// daughter-board zones (ZoneContact, ZoneMessage, ZoneParamCF) when a
// daughter-board image is given, the Modbus tables when that image has its
// Modbus maps, ZoneLabels when a label table is given, the
// program zones with a program image; a file export (62) and a plug-in load
// (13) always carry the exchange area's zones.
//
// Response rows: the zones the loader allocates before the order's handler
// runs, by destination, with their length rule. A row that is not `packed`
// is a work buffer the handler fills but never marks present.
//
// Only the low 8 bits of the order and of the destination select rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The zones of both messages, by their field names.
enum class LoaderZone : std::uint8_t {
    DataCmdCr,
    Binaire2Send,
    ZoneProg,
    ZoneInit,
    ZoneParam,
    ZoneMetier,
    ZoneContact,
    ZoneMessage,
    ZoneLabels,
    ZoneParamCF,
    ZoneTabConf,
    ZoneMetierSlot,
    ZoneHeure,
    ZoneLangues,
    ZoneServerModbusTable,
    ZoneClientModbusTable,
    // Response only.
    DataCmdCrRet,
    ZoneData,
    BinaireRecu,
    Mdp,
};

enum class LoaderZoneUse : std::uint8_t { RequestData, RequestLength, Response };

// Destination groups of the loader: controller (1 and 5), simulator (3),
// binary image file (6), XML application file (7).
enum LoaderDestinationBits : std::uint8_t {
    kLoaderToController = 1,
    kLoaderToSimulator = 2,
    kLoaderToImageFile = 4,
    kLoaderToXmlFile = 8,
    kLoaderToEvery = 15,
};

inline constexpr std::uint8_t LoaderDestinationBit(std::uint32_t destination)
{
    switch (destination & 0xFF) {
    case 1:
    case 5: return kLoaderToController;
    case 3: return kLoaderToSimulator;
    case 6: return kLoaderToImageFile;
    case 7: return kLoaderToXmlFile;
    default: return 0;
    }
}

enum class LoaderZoneLength : std::uint8_t {
    Fixed,            // `bytes`
    FromOrder,        // set by the order's own arguments (data length, page size)
    RequestLen,       // the `len` of the request's zone of the same name
    TwiceRequestLen,  // twice the `len` of the request's zone of the same name
    DataCmdCrLen,     // the `len` of the request's DataCmdCr
    SizeZoneData,     // the request's SizeZoneData
};

enum class LoaderZoneCondition : std::uint8_t {
    Always,
    IfRequestHasIt,           // the request carries the zone of the same name
    IfRequestHasDaughterTrio, // the request carries ZoneContact, ZoneMessage and ZoneParamCF
};

struct LoaderZoneRule {
    std::uint8_t order;
    LoaderZoneUse use;
    LoaderZone zone;
    std::uint8_t destinations = kLoaderToEvery;
    LoaderZoneLength length = LoaderZoneLength::Fixed;
    std::uint32_t bytes = 0;       // the length of a Fixed rule
    LoaderZoneCondition condition = LoaderZoneCondition::Always;
    bool packed = true;            // response rows: marked present by the handler
    std::uint32_t capacity = 0;    // response rows: buffer size when larger than `bytes`
};

// Sizes of the zones as the workshop's exchange area holds them.
namespace LoaderZoneSize {
inline constexpr std::uint32_t kProg = 20480;
inline constexpr std::uint32_t kInit = 20480;
inline constexpr std::uint32_t kParam = 16384;
inline constexpr std::uint32_t kMetier = 544;          // 272 directory entries of 16 bits
inline constexpr std::uint32_t kMetierEntries = 272;
inline constexpr std::uint32_t kMetierSlot = 69632;    // 272 plug-in records of 256 bytes
inline constexpr std::uint32_t kHeure = 6;
inline constexpr std::uint32_t kLangues = 10;
inline constexpr std::uint32_t kTabConf = 847;
inline constexpr std::uint32_t kContact = 4003;
inline constexpr std::uint32_t kMessage = 15959;
inline constexpr std::uint32_t kParamCF = 459;
inline constexpr std::uint32_t kLabels = 34338;
inline constexpr std::uint32_t kServerModbusTable = 512;   // 16 servers of 32 bytes
inline constexpr std::uint32_t kClientModbusTable = 1280;  // 64 client requests of 20 bytes
inline constexpr std::uint32_t kScreen = 153;          // LIRE_ECRAN answer
inline constexpr std::uint32_t kDatalogInfo = 16;      // order 77 answer
} // namespace LoaderZoneSize

namespace LoaderZoneTableDetail {
using Z = LoaderZone;
using U = LoaderZoneUse;
using L = LoaderZoneLength;
using C = LoaderZoneCondition;
namespace S = LoaderZoneSize;

constexpr LoaderZoneRule Data(std::uint8_t order, Z zone)
{
    return {order, U::RequestData, zone, kLoaderToEvery, L::FromOrder};
}
constexpr LoaderZoneRule Read(std::uint8_t order, Z zone, std::uint32_t bytes)
{
    return {order, U::RequestLength, zone, kLoaderToEvery, bytes ? L::Fixed : L::FromOrder, bytes};
}
constexpr LoaderZoneRule Answer(std::uint8_t order, std::uint8_t destinations, Z zone, L length,
                                std::uint32_t bytes = 0, C condition = C::Always)
{
    return {order, U::Response, zone, destinations, length, bytes, condition};
}

inline constexpr LoaderZoneRule kRules[] = {
    // 1 ETAT, 2 IDENTITE_CIBLE
    Answer(1, kLoaderToController, Z::DataCmdCrRet, L::Fixed, 4),
    Answer(2, kLoaderToController, Z::DataCmdCrRet, L::Fixed, 361),
    // 3 EXISTE_PASSWD, 4 VERIF_PASSWD (PresenceMDP 0 comes with MDP)
    Answer(3, kLoaderToController, Z::Mdp, L::Fixed, 8),
    Answer(3, kLoaderToController, Z::DataCmdCrRet, L::Fixed, 2),
    Data(4, Z::DataCmdCr),
    Answer(4, kLoaderToController, Z::Mdp, L::Fixed, 8),
    Answer(4, kLoaderToController, Z::DataCmdCrRet, L::Fixed, 2),
    // 5 LIRE_ET_COMPARER, 6 LIRE_PROGRAMME: the same reads
#define K52_PROGRAM_READ(order)                                                             \
    Read(order, Z::ZoneTabConf, S::kTabConf), Read(order, Z::ZoneMetier, S::kMetier),       \
        Read(order, Z::ZoneProg, S::kProg), Read(order, Z::ZoneInit, S::kInit),             \
        Read(order, Z::ZoneParam, S::kParam), Read(order, Z::ZoneContact, S::kContact),     \
        Read(order, Z::ZoneMessage, S::kMessage), Read(order, Z::ZoneParamCF, S::kParamCF), \
        Read(order, Z::ZoneLabels, S::kLabels),                                             \
        Read(order, Z::ZoneClientModbusTable, S::kClientModbusTable),                       \
        Read(order, Z::ZoneServerModbusTable, S::kServerModbusTable),                       \
        Answer(order, kLoaderToController, Z::ZoneTabConf, L::RequestLen),                  \
        Answer(order, kLoaderToController, Z::ZoneMetier, L::RequestLen),                   \
        Answer(order, kLoaderToController, Z::ZoneProg, L::RequestLen),                     \
        Answer(order, kLoaderToController, Z::ZoneInit, L::RequestLen),                     \
        Answer(order, kLoaderToController, Z::ZoneParam, L::RequestLen),                    \
        Answer(order, kLoaderToController, Z::ZoneContact, L::RequestLen, 0,                \
               C::IfRequestHasDaughterTrio),                                                \
        Answer(order, kLoaderToController, Z::ZoneMessage, L::RequestLen, 0,                \
               C::IfRequestHasDaughterTrio),                                                \
        Answer(order, kLoaderToController, Z::ZoneParamCF, L::RequestLen, 0,                \
               C::IfRequestHasDaughterTrio),                                                \
        Answer(order, kLoaderToController, Z::ZoneClientModbusTable, L::RequestLen, 0,      \
               C::IfRequestHasIt),                                                          \
        Answer(order, kLoaderToController, Z::ZoneServerModbusTable, L::RequestLen, 0,      \
               C::IfRequestHasIt),                                                          \
        Answer(order, kLoaderToController, Z::ZoneLabels, L::RequestLen, 0, C::IfRequestHasIt)
    K52_PROGRAM_READ(5),
    K52_PROGRAM_READ(6),
#undef K52_PROGRAM_READ
    // 8 EFFACER_PROGRAMME: the table is read, changed and written back in a work
    // buffer; the directory is cleared over its length; default daughter-board
    // and labels go with the erase flags.
    Read(8, Z::ZoneTabConf, S::kTabConf),
    Read(8, Z::ZoneMetier, S::kMetier),
    Data(8, Z::ZoneContact),
    Data(8, Z::ZoneMessage),
    Data(8, Z::ZoneParamCF),
    Data(8, Z::ZoneLabels),
    {8, U::Response, Z::ZoneTabConf, kLoaderToController, L::RequestLen, 0, C::Always, false},
    // 9 ECRIRE_PROGRAMME
    Data(9, Z::ZoneInit),
    Data(9, Z::ZoneProg),
    Data(9, Z::ZoneParam),
    Data(9, Z::ZoneContact),
    Data(9, Z::ZoneMessage),
    Data(9, Z::ZoneParamCF),
    Data(9, Z::ZoneLabels),
    Data(9, Z::ZoneTabConf),
    Data(9, Z::ZoneClientModbusTable),
    Data(9, Z::ZoneServerModbusTable),
    // 10 LISTER_METIER, 11 VERSION_FONCTION_METIER (its ZoneMetier len is the
    // byte offset of the plug-in's record: number x factor)
    Read(10, Z::ZoneMetier, S::kMetier),
    Answer(10, kLoaderToController, Z::ZoneMetier, L::RequestLen),
    Read(11, Z::ZoneMetier, 0),
    Answer(11, kLoaderToController, Z::ZoneMetier, L::Fixed, 64),
    // 13 CHARGER_METIER
    Data(13, Z::ZoneMetierSlot),
    Data(13, Z::ZoneMetier),
    // 16 LIRE_PARAMS, 17 ECRIRE_PARAMS (AdresseDeplacement with it)
    Read(16, Z::ZoneMetier, S::kMetier),
    Read(16, Z::ZoneProg, S::kProg),
    Read(16, Z::ZoneParam, S::kParam),
    Answer(16, kLoaderToController, Z::ZoneMetier, L::RequestLen),
    Answer(16, kLoaderToController, Z::ZoneProg, L::RequestLen),
    Answer(16, kLoaderToController, Z::ZoneParam, L::RequestLen),
    Data(17, Z::ZoneParam),
    Answer(17, kLoaderToController, Z::ZoneParam, L::RequestLen),
    // 18 DC46_RUN_SIMU: the simulated inputs
    Data(18, Z::DataCmdCr),
    // 19 LIRE_DONNEES, 20 LIRE_DONNEES_MONITORING (with SizeZoneData)
    Read(19, Z::ZoneParam, S::kParam),
    Answer(19, kLoaderToController, Z::ZoneData, L::SizeZoneData),
    Answer(19, kLoaderToController, Z::ZoneParam, L::RequestLen),
    Answer(20, kLoaderToController, Z::ZoneData, L::SizeZoneData),
    // 21 FORCAGE, 22 FORCE_BOUTON
    Data(21, Z::DataCmdCr),
    Data(22, Z::DataCmdCr),
    // 23 LIRE_ECRAN: the controller answers as many bytes as DataCmdCr announces
    Read(23, Z::DataCmdCr, S::kScreen),
    {23, U::Response, Z::DataCmdCrRet, kLoaderToSimulator, L::Fixed, 150, C::Always, true, 156},
    Answer(23, kLoaderToController, Z::DataCmdCrRet, L::DataCmdCrLen),
    // 24 CHARGEMENT_FW_BASE and the other firmware loads: the image, and the
    // option byte where the order takes one
    Data(24, Z::DataCmdCr),
    Data(24, Z::Binaire2Send),
    // 29 LIRE_HEURE reads the 14-byte clock record: time (7 bytes), summer-
    // time rules (6), drift (1); 30, 48, 49 write one of those parts each
    Answer(29, kLoaderToController | kLoaderToSimulator, Z::BinaireRecu, L::Fixed, 14),
    Data(30, Z::Binaire2Send),
    Data(48, Z::Binaire2Send),
    Data(49, Z::Binaire2Send),
    // 33 LIRE_CONF_PROG
    Read(33, Z::ZoneTabConf, S::kTabConf),
    Answer(33, kLoaderToController, Z::ZoneTabConf, L::RequestLen),
    // 34..37 simulated time and cycles
    Data(34, Z::DataCmdCr),
    Answer(35, kLoaderToSimulator, Z::DataCmdCrRet, L::Fixed, 1),
    Data(36, Z::DataCmdCr),
    Answer(37, kLoaderToSimulator, Z::DataCmdCrRet, L::Fixed, 1),
    // 38 EFFACER_METIER; 40 EFFACER_SLOT (ZoneMetier len: directory entries)
    Read(38, Z::ZoneMetier, S::kMetier),
    Data(40, Z::DataCmdCr),
    Read(40, Z::ZoneMetier, S::kMetierEntries),
    // 42 MODIFIER_LANGUE, 43 TESTER_LANGUE
    Data(42, Z::DataCmdCr),
    {42, U::Response, Z::ZoneLangues, kLoaderToController | kLoaderToXmlFile, L::Fixed,
     S::kLangues, C::Always, false},
    Data(43, Z::DataCmdCr),
    // 46 STATUS, 47 LIRE_VIR_BOOT
    Answer(46, kLoaderToController, Z::DataCmdCrRet, L::Fixed, 4),
    Answer(47, kLoaderToController, Z::DataCmdCrRet, L::Fixed, 3),
    // 53 CALCUL_CHECKSUM (ZoneMetier len: directory entries)
    Read(53, Z::ZoneMetier, S::kMetierEntries),
    Answer(53, kLoaderToController, Z::ZoneMetier, L::TwiceRequestLen),
    // 57 DEBUT_CONNECTION, 58 FIN_CONNECTION
    Data(57, Z::DataCmdCr),
    Data(58, Z::DataCmdCr),
    // 59 GAMME_PRODUIT_K52
    Answer(59, kLoaderToController, Z::DataCmdCrRet, L::Fixed, 21),
    // 60 CHARGEMENT_BOOTLOADER_BASE, 61 LIRE_VIR_BOOTLOADER
    Data(60, Z::Binaire2Send),
    Answer(61, kLoaderToController, Z::DataCmdCrRet, L::Fixed, 3),
    // 62 ENREGISTRER_FICHIER: the twelve zones of the image and XML files
    // (with NomDeFichier)
    Data(62, Z::ZoneInit),
    Data(62, Z::ZoneProg),
    Data(62, Z::ZoneParam),
    Data(62, Z::ZoneMetierSlot),
    Data(62, Z::ZoneMetier),
    Data(62, Z::ZoneTabConf),
    Data(62, Z::ZoneHeure),
    Data(62, Z::ZoneLangues),
    Data(62, Z::ZoneMessage),
    Data(62, Z::ZoneContact),
    Data(62, Z::ZoneParamCF),
    Data(62, Z::ZoneLabels),
    // 63..67 daughter-board and extension firmware, extension boot identity
    Data(63, Z::DataCmdCr),
    Data(63, Z::Binaire2Send),
    Data(64, Z::Binaire2Send),
    Data(65, Z::DataCmdCr),
    Data(65, Z::Binaire2Send),
    Data(66, Z::DataCmdCr),
    Answer(66, kLoaderToEvery, Z::DataCmdCrRet, L::Fixed, 361),
    Data(67, Z::DataCmdCr),
    Data(67, Z::Binaire2Send),
    // 69 LIRE_TABCONF, 70 ECRIRE_TABCONF
    Read(69, Z::ZoneTabConf, S::kTabConf),
    Answer(69, kLoaderToController, Z::ZoneTabConf, L::RequestLen),
    Data(70, Z::ZoneTabConf),
    // 72, 73 parameter reads (73: one page at AdresseDeplacement)
    Read(72, Z::ZoneParam, S::kParam),
    Answer(72, kLoaderToController, Z::ZoneParam, L::RequestLen),
    Read(73, Z::ZoneParam, 0),
    Answer(73, kLoaderToController, Z::ZoneParam, L::RequestLen),
    // 75..79 data log, messages, labels, daughter-board parameters
    Answer(75, kLoaderToEvery, Z::ZoneData, L::SizeZoneData),
    Read(76, Z::ZoneMessage, S::kMessage),
    Answer(76, kLoaderToEvery, Z::ZoneMessage, L::RequestLen),
    Read(77, Z::DataCmdCr, S::kDatalogInfo),
    Answer(77, kLoaderToEvery, Z::DataCmdCrRet, L::DataCmdCrLen),
    Read(78, Z::ZoneLabels, S::kLabels),
    Answer(78, kLoaderToEvery, Z::ZoneLabels, L::RequestLen, 0, C::IfRequestHasIt),
    Read(79, Z::ZoneParamCF, S::kParamCF),
    Answer(79, kLoaderToEvery, Z::ZoneParamCF, L::RequestLen, 0, C::IfRequestHasIt),
    // 80, 81 image loads, 82 firmware load with its option byte
    Data(80, Z::Binaire2Send),
    Data(81, Z::Binaire2Send),
    Data(82, Z::DataCmdCr),
    Data(82, Z::Binaire2Send),
};
} // namespace LoaderZoneTableDetail

// Every row of the table, in order.
inline constexpr std::span<const LoaderZoneRule> LoaderZoneRules()
{
    return LoaderZoneTableDetail::kRules;
}

// Calls `visit(rule)` for each row of `order` with the given use that applies
// to `destination` (request rows apply to every destination).
template <class Visit>
constexpr void ForEachLoaderZone(std::uint32_t order, LoaderZoneUse use,
                                 std::uint32_t destination, Visit&& visit)
{
    const auto orderByte = static_cast<std::uint8_t>(order & 0xFF);
    const std::uint8_t destinationBit = LoaderDestinationBit(destination);
    for (const LoaderZoneRule& rule : LoaderZoneRules()) {
        if (rule.order != orderByte || rule.use != use)
            continue;
        if (use == LoaderZoneUse::Response && !(rule.destinations & destinationBit))
            continue;
        visit(rule);
    }
}

// The row of `zone` for `order`, `use` and `destination`, or null.
constexpr const LoaderZoneRule* FindLoaderZone(std::uint32_t order, LoaderZoneUse use,
                                               std::uint32_t destination, LoaderZone zone)
{
    const LoaderZoneRule* found = nullptr;
    ForEachLoaderZone(order, use, destination, [&](const LoaderZoneRule& rule) {
        if (!found && rule.zone == zone)
            found = &rule;
    });
    return found;
}
