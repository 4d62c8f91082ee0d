// Building a loader request: the order, its destination, the link for a
// controller, the order's data and the zones the shared table names for it.
#include <algorithm>
#include <cstddef>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "CodeImage.h"
#include "CodePacker.h"
#include "Converter.h"
#include "MonitoringRecords.h"
#include "ProgramTable.h"
#include "ZoneAccess.h"

namespace dc49 {
namespace {

constexpr std::uint32_t kLoadPluginsOrder = 13;

bool IsController(std::uint32_t destination)
{
    return destination == 1 || destination == 5;
}

void SetLink(RequestChargeur& request, const CommLinkContext& link)
{
    Com_Type* comm = request.mutable_commparam();
    if (link.LinkKind == kCommLinkSerial) {
        comm->set_portcom(std::string(link.PortCom, strnlen(link.PortCom, kCommPortNameMax)));
    } else {
        comm->set_ipadress(link.IpAddress);
        comm->set_tcpport(link.TcpPort);
        if (link.TlsFlag && link.PeerName)
            comm->set_sslpeername(std::string(link.PeerName, strnlen(link.PeerName, kCommPeerNameMax)));
    }
    comm->set_conditioncomsouhaitees(link.ConditionComSouhaitees);
}

void Put(std::span<std::uint8_t> into, const std::uint8_t* from, std::size_t count)
{
    std::memcpy(into.data(), from, std::min(count, into.size()));
}

// The inputs an order was given, so that only their zones are carried.
struct Sources {
    bool program = false;
    bool table = false;
    bool carteFille = false;
    bool modbus = false;  // the daughter-board image has its Modbus maps
    bool labels = false;
    bool clock = false;
    bool parameters = false;
};

std::uint32_t ParamBytes(const DES_K7* device)
{
    if (!device)
        return sizeof(LoaderExchangeArea::zoneParam);
    const std::uint64_t bytes = std::uint64_t(device->Memoire.TailleZoneParam) *
                                std::max<std::uint32_t>(device->Memoire.VolAdrZoneParam, 1);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, sizeof(LoaderExchangeArea::zoneParam)));
}

// Bytes of the program's data bits that start the data zone.
std::uint32_t DataBitBytes(const DES_K7* device)
{
    return static_cast<std::uint32_t>((std::uint64_t(device->Memoire.TailleZoneVarProgBit) + 7) / 8);
}

// The parameter block of the monitoring library (12-byte entries of the
// compiler's parameter table, a kind of 0 ending it) into the parameter zone.
int PackParameterBlock(const std::uint8_t* block, std::uint8_t (&zone)[k52::packer::kParameterZoneBytes])
{
    std::vector<CodeParameterEntry> entries;
    for (std::uint32_t at = 0; at + sizeof(CodeParameterEntry) <= kMonitorParamBlockSize; at += sizeof(CodeParameterEntry)) {
        CodeParameterEntry entry;
        std::memcpy(&entry, block + at, sizeof entry);
        if (entry.kind == 0)
            break;
        entries.push_back(entry);
    }
    // Packed apart, so that a refused block leaves the zone as it was.
    std::array<std::uint8_t, k52::packer::kParameterZoneBytes> packed;
    const int result = k52::packer::PackParameters(entries, packed);
    if (result == k52::packer::kPacked)
        std::memcpy(zone, packed.data(), packed.size());
    return result;
}

// Whether an input of the order goes into the area: when the request carries
// its zone, and for the comparison of a read with the workshop's program.
// The comparison without a loader call (order 7) compares with the area as
// the last read left it, so it feeds nothing.
bool FeedsArea(std::uint32_t order, LoaderZone zone)
{
    return order == 5 || FindLoaderZone(order, LoaderZoneUse::RequestData, 1, zone) != nullptr;
}

// Copies the inputs of the order into the area zones they feed.
std::int32_t TakeInputs(LoaderExchangeArea& area, std::uint32_t order, std::uint32_t destination,
                        const EncodeInputs& in, Sources& given)
{
    if (in.device) {
        area.converterBytes[layout::kByteOrderByte] = in.device->Memoire.Endian == 1 ? 1 : 2;
        // The paged parameter read (order 73) goes over the controller's parameter zone.
        area.pageCount = (ParamBytes(in.device) + layout::kParamPageBytes - 1) / layout::kParamPageBytes;
        const std::uint32_t bitBytes = DataBitBytes(in.device);
        for (std::size_t b = 0; b < 4; ++b)
            area.converterBytes[layout::kDataBitBytes + b] = static_cast<std::uint8_t>(bitBytes >> (8 * b));
    }
    if (!in.programImage && (order == 5 || order == 9 || order == 70))
        return kDc49BadArgument;  // a program write or comparison without its program
    if (order == kLoadPluginsOrder) {
        const std::int32_t result = FillPluginZones(area, static_cast<const std::uint8_t*>(in.metierTable));
        if (result != kDc49Ok)
            return result;
    }
    if (in.programImage) {
        if (order == 70) {
            std::memcpy(area.zoneTabConf, in.programImage, kConfigurationTableBytes);
            given.table = true;
        } else if (order == 9) {
            // The simulator reads the cycle in milliseconds, the controller as a
            // multiple of its base cycle.
            const std::uint32_t cycleBase =
                destination == 3 && in.device ? in.device->Temps.IncrementCycleBaseK7 : 0;
            if (const std::int32_t result = PackIntoArea(area, in.programImage, in.modelLibrary, cycleBase);
                result != kDc49Ok)
                return result;
            given.program = true;
        } else if (order == 5) {
            // Packed once the answer brings the controller's plug-in directory
            // (DecodeResponse): the directory known now may be another
            // controller's, or predate a library loaded or erased since.
            std::memcpy(area.programImage, in.programImage, kProgramImageBytes);
        }
    }
    if (in.carteFille && FeedsArea(order, LoaderZone::ZoneParamCF)) {
        std::memcpy(&area.carteFille, in.carteFille, offsetof(CarteFilleData, alignment));
        RecipientsToWire(in.carteFille->contacts, area.zoneContact);
        MessagesToWire(in.carteFille->messages, area.zoneMessage);
        Put(area.zoneParamCF, in.carteFille->paramCF, sizeof in.carteFille->paramCF);
        given.carteFille = true;
        given.modbus = in.carteFille->firstMap && in.carteFille->secondMap;
        // The area keeps what was sent, for the comparison of what comes back.
        if (given.modbus && area.carteFille.firstMap && area.carteFille.secondMap) {
            CopyCarteFilleMap(*in.carteFille->firstMap, *area.carteFille.firstMap);
            CopyCarteFilleMap(*in.carteFille->secondMap, *area.carteFille.secondMap);
        }
    }
    if (in.labelTable && FeedsArea(order, LoaderZone::ZoneLabels)) {
        std::memcpy(area.labelTable, in.labelTable, kLabelTableBytes);
        std::memcpy(area.zoneLabels, in.labelTable, sizeof area.zoneLabels);
        given.labels = true;
    }
    if (in.clock && FeedsArea(order, LoaderZone::ZoneHeure)) {
        std::memcpy(area.zoneHeure, in.clock, sizeof area.zoneHeure);
        given.clock = true;
    }
    if (in.parameters && FeedsArea(order, LoaderZone::ZoneParam)) {
        if (PackParameterBlock(in.parameters, area.zoneParam) != k52::packer::kPacked)
            return kDc49BadArgument;
        given.parameters = true;
    }
    return kDc49Ok;
}

// Whether a data zone of the order goes out: whole images always carry the
// area's zones, other orders only the zones whose input they were given.
bool Carried(std::uint32_t order, LoaderZone zone, const Sources& given)
{
    if (order == 62 || order == kLoadPluginsOrder)
        return true;
    switch (zone) {
    case LoaderZone::ZoneContact:
    case LoaderZone::ZoneMessage:
    case LoaderZone::ZoneParamCF: return given.carteFille;
    case LoaderZone::ZoneServerModbusTable:
    case LoaderZone::ZoneClientModbusTable: return given.modbus;
    case LoaderZone::ZoneLabels: return given.labels;
    case LoaderZone::ZoneHeure: return given.clock;
    case LoaderZone::ZoneTabConf: return given.table || given.program;
    case LoaderZone::ZoneParam: return given.parameters || given.program;
    case LoaderZone::ZoneInit:
    case LoaderZone::ZoneProg: return given.program;
    default: return true;
    }
}

// A program read asks for the daughter-board zones and the label table only
// when it was given them to fill: a controller without a daughter board holds
// none, and reading its erased memory would make a comparison fail.
bool ReadsBack(std::uint32_t order, LoaderZone zone, const EncodeInputs& in)
{
    if (order != 5 && order != 6)
        return true;
    switch (zone) {
    case LoaderZone::ZoneContact:
    case LoaderZone::ZoneMessage:
    case LoaderZone::ZoneParamCF: return in.carteFille != nullptr;
    case LoaderZone::ZoneLabels: return in.labelTable != nullptr;
    default: return true;
    }
}

std::uint32_t DataAreaBytes(const DES_K7* device)
{
    if (!device)
        return 0;
    const DES_MEM_K7& m = device->Memoire;
    const std::uint64_t bytes = (std::uint64_t(m.TailleZoneVarProgBit) + 7) / 8 +
                                std::uint64_t(m.TailleZoneVarProgMot) * m.VolAdrZoneVarProgMot +
                                (std::uint64_t(m.TailleZoneVarIntBit) + 7) / 8 +
                                std::uint64_t(m.TailleZoneVarIntMot) * m.VolAdrZoneVarIntMot;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, kTargetDataBytes));
}

// The sizes of the program the controller holds, from the configuration
// table the area holds (the program last written, compared or read); none
// when that table carries no program.
std::optional<CodeSizes> ProgramSizes(const LoaderExchangeArea& area)
{
    if (area.zoneTabConf[layout::kProgramMarkOffset] != layout::kProgramMark)
        return std::nullopt;
    CodeSizes sizes;
    std::memcpy(&sizes, area.zoneTabConf + offsetof(ProgramTableHeader, TailleProg), sizeof sizes);
    return sizes;
}

// What a monitoring read of the data zone needs: the program's data bits,
// and its data bytes, which follow the controller's whole bit area. Without a
// program, the controller's whole data zone.
std::uint32_t MonitoredDataBytes(const LoaderExchangeArea& area, const DES_K7* device)
{
    const std::uint32_t whole = DataAreaBytes(device);
    const std::optional<CodeSizes> sizes = ProgramSizes(area);
    if (!device || !sizes)
        return whole;
    const std::uint32_t needed = sizes->TailleMotProg == 0 ? (std::uint32_t(sizes->TailleBitProg) + 7) / 8
                                                           : DataBitBytes(device) + sizes->TailleMotProg;
    return std::min(needed, whole);
}

// What a monitoring read of the parameter zone needs: the program's
// parameter bytes; without a program, the zone's `whole` length.
std::uint32_t MonitoredParamBytes(const LoaderExchangeArea& area, std::uint32_t whole)
{
    const std::optional<CodeSizes> sizes = ProgramSizes(area);
    return sizes ? std::min<std::uint32_t>(sizes->TailleParam, whole) : whole;
}

// The parts of the 14-byte clock record (as order 29 reads it) that the clock
// writes send: the time, the summer-time rules, the drift correction.
struct ClockRecordPart {
    std::uint32_t offset;
    std::uint32_t bytes;
};
std::optional<ClockRecordPart> ClockPart(std::uint32_t order)
{
    switch (order) {
    case 30: return ClockRecordPart{0, 7};
    case 48: return ClockRecordPart{7, 6};
    case 49: return ClockRecordPart{13, 1};
    default: return std::nullopt;
    }
}

// The slot record offset of a plug-in named by its number, from the
// directory the last plug-in listing left in the area.
bool MetierRecordOffset(const LoaderExchangeArea& area, std::uint32_t number, std::uint32_t& offset)
{
    const bool little = ControllerIsLittleEndian(area);
    for (std::uint32_t slot = 0; slot < LoaderZoneSize::kMetierEntries; ++slot) {
        const std::uint8_t* p = area.zoneMetier + 2 * slot;
        const std::uint32_t value = little ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
        if (value == number && value != 0 && value != 0xFFFF) {
            offset = slot * layout::kMetierSlotRecord;
            return true;
        }
    }
    return false;
}

} // namespace

bool ControllerIsLittleEndian(const LoaderExchangeArea& area)
{
    return area.converterBytes[layout::kByteOrderByte] != 2;
}

std::int32_t EncodeRequest(LoaderExchangeArea& area, const CommLinkContext* link,
                           std::uint32_t order, std::uint32_t destination,
                           const EncodeInputs& in, std::uint8_t* out, std::uint32_t* outLength)
{
    if (!out || !outLength)
        return kDc49BadArgument;
    Sources given;
    if (const std::int32_t result = TakeInputs(area, order, destination, in, given); result != kDc49Ok)
        return result;

    area.metierFactor = 1;

    RequestChargeur request;
    request.set_destinataire(destination);
    request.set_ordre(order);
    if (IsController(destination) && link)
        SetLink(request, *link);
    if (area.converterBytes[layout::kByteOrderByte] != 0)
        request.set_endians(ControllerIsLittleEndian(area) ? ENDIAN_LITTLE : ENDIAN_BIG);

    std::int32_t result = kDc49Ok;
    ForEachLoaderZone(order, LoaderZoneUse::RequestData, destination, [&](const LoaderZoneRule& rule) {
        if (rule.zone == LoaderZone::DataCmdCr) {
            ZoneBytes* zone = request.mutable_datacmdcr();
            zone->set_len(in.dataLength);
            if (in.data && in.dataLength)
                zone->set_data(in.data, in.dataLength);
            return;
        }
        if (rule.zone == LoaderZone::Binaire2Send && ClockPart(order)) {
            // A clock write sends its part of the clock record read by order 29.
            const ClockRecordPart part = *ClockPart(order);
            if (!in.clock) {
                result = kDc49BadArgument;
                return;
            }
            request.mutable_binaire2send()->set_len(part.bytes);
            request.mutable_binaire2send()->set_data(in.clock + part.offset, part.bytes);
            return;
        }
        if (rule.zone == LoaderZone::Binaire2Send) {
            if (!in.binary || (!in.binary->bytes && in.binary->byteCount)) {
                result = kDc49BadArgument;
                return;
            }
            request.mutable_binaire2send()->set_len(in.binary->byteCount);
            request.mutable_binaire2send()->set_data(in.binary->bytes, in.binary->byteCount);
            return;
        }
        if (!Carried(order, rule.zone, given))
            return;
        if (rule.zone == LoaderZone::ZoneServerModbusTable || rule.zone == LoaderZone::ZoneClientModbusTable) {
            std::vector<std::uint8_t> table;
            const bool little = ControllerIsLittleEndian(area);
            const std::int32_t built = rule.zone == LoaderZone::ZoneServerModbusTable
                                           ? BuildServerTable(*in.carteFille->firstMap, little, table)
                                           : BuildClientTable(*in.carteFille->secondMap, little, table);
            if (built != kDc49Ok) {
                result = built;
                return;
            }
            ZoneBytes* zone = MutableRequestZone(request, rule.zone);
            zone->set_len(static_cast<std::uint32_t>(table.size()));
            zone->set_data(table.data(), table.size());
            return;
        }
        std::span<const std::uint8_t> bytes = AreaZone(area, rule.zone);
        if (rule.zone == LoaderZone::ZoneParam && order == 17)
            bytes = bytes.first(ParamBytes(in.device));
        ZoneBytes* zone = MutableRequestZone(request, rule.zone);
        zone->set_len(static_cast<std::uint32_t>(bytes.size()));
        zone->set_data(bytes.data(), bytes.size());
    });
    if (result != kDc49Ok)
        return result;

    ForEachLoaderZone(order, LoaderZoneUse::RequestLength, destination, [&](const LoaderZoneRule& rule) {
        if (!ReadsBack(order, rule.zone, in))
            return;
        std::uint32_t length = rule.bytes;
        if (rule.length == LoaderZoneLength::FromOrder) {
            if (order == 11) {
                // The bridge gives the plug-in's number (times the factor of 1
                // we set); the loader wants its slot record's offset.
                if (!MetierRecordOffset(area, in.dataLength, length))
                    result = kDc49BadArgument;
            } else if (order == 73) {
                length = layout::kParamPageBytes;
            }
        }
        // The refresh of a monitored controller reads the parameters its
        // program has, not the whole zone.
        if (order == 72 && rule.zone == LoaderZone::ZoneParam && IsController(destination))
            length = MonitoredParamBytes(area, length);
        MutableRequestZone(request, rule.zone)->set_len(length);
    });
    if (result != kDc49Ok)
        return result;

    switch (order) {
    case 19: request.set_sizezonedata(DataAreaBytes(in.device)); break;
    case 20: request.set_sizezonedata(MonitoredDataBytes(area, in.device)); break;
    case 62:
        if (!in.data)
            return kDc49BadArgument;
        request.set_nomdefichier(std::string(reinterpret_cast<const char*>(in.data),
                                             strnlen(reinterpret_cast<const char*>(in.data), in.dataLength)));
        break;
    case 73: request.set_adressedeplacement(area.pageIndex * layout::kParamPageBytes); break;
    case 75: request.set_sizezonedata(area.ordre75Parameter); break;
    default: break;
    }

    const std::size_t size = request.ByteSizeLong();
    if (size > *outLength)
        return kDc49BadArgument;
    if (!request.SerializeToArray(out, static_cast<int>(size)))
        return kDc49BadArgument;
    *outLength = static_cast<std::uint32_t>(size);
    return kDc49Ok;
}

} // namespace dc49
