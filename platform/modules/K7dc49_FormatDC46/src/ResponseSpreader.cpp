// Spreading a loader response: every zone checked against its place, the
// area zones and the order's outputs filled, the order's own codes answered.
#include <algorithm>
#include <cstring>
#include <string>

#include "ControllerStateWord.h"
#include "Converter.h"
#include "SimulatorTarget.h"
#include "TargetTables.h"
#include "ZoneAccess.h"

namespace dc49 {
namespace {

std::span<const std::uint8_t> AsBytes(const std::string& zone)
{
    return {reinterpret_cast<const std::uint8_t*>(zone.data()), zone.size()};
}

std::uint32_t LoadLe32(const std::uint8_t* at)
{
    return at[0] | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// Copies `from` into `to` and zeroes the rest; false when it does not fit.
bool Fill(std::span<std::uint8_t> to, const std::string& from)
{
    if (from.size() > to.size())
        return false;
    std::memcpy(to.data(), from.data(), from.size());
    std::memset(to.data() + from.size(), 0, to.size() - from.size());
    return true;
}

// The parameters a whole read brought from byte `first` on (a full data
// read, the pages of a paged read): the refresh of a monitored controller
// compares its parameters with them.
void RememberParameters(LoaderExchangeArea& area, std::uint32_t first, const std::string* zone)
{
    if (!zone || first > sizeof area.knownParams || zone->size() > sizeof area.knownParams - first)
        return;
    std::memcpy(area.knownParams + first, zone->data(), zone->size());
    const auto end = static_cast<std::uint32_t>(first + zone->size());
    // A read from the zone's start begins what is known anew; the next
    // page adds to it.
    if (first == 0 || first <= area.knownParamBytes)
        area.knownParamBytes = first == 0 ? end : std::max(area.knownParamBytes, end);
}

// The parameters a refresh read differ from those last read whole: a value
// changed on the controller itself (its front panel) since. A whole read
// covers the controller's parameter zone; a refresh without the program's
// sizes reads past it, bytes that hold no parameter.
bool ParametersChanged(const LoaderExchangeArea& area, const std::string& zone)
{
    const std::size_t compared = std::min<std::size_t>(zone.size(), area.knownParamBytes);
    return area.knownParamBytes == 0 || std::memcmp(area.knownParams, zone.data(), compared) != 0;
}

// The daughter-board and label zones read back equal to those the workshop
// gave: 40; another: 41.
std::int32_t CompareSettings(LoaderExchangeArea& area, const RespChargeur& response)
{
    auto same = [&](LoaderZone zone) {
        const std::string* got = ResponseZone(response, zone);
        if (!got)
            return true;  // not read back: nothing to compare
        std::span<const std::uint8_t> local = AreaZone(area, zone);
        return got->size() <= local.size() && std::memcmp(got->data(), local.data(), got->size()) == 0 &&
               std::all_of(local.begin() + got->size(), local.end(), [](std::uint8_t b) { return b == 0; });
    };
    for (LoaderZone zone : {LoaderZone::ZoneContact, LoaderZone::ZoneMessage, LoaderZone::ZoneParamCF,
                            LoaderZone::ZoneLabels})
        if (!same(zone))
            return kDc49OtherParameters;
    return kDc49SameProgram;
}

// Whether the answer brought back any of the program's zones.
bool ReadsProgram(const RespChargeur& response)
{
    return ResponseZone(response, LoaderZone::ZoneProg) || ResponseZone(response, LoaderZone::ZoneInit) ||
           ResponseZone(response, LoaderZone::ZoneParam);
}

// The daughter-board zones read back into the area's record, then the caller's.
void PublishCarteFille(LoaderExchangeArea& area, CarteFilleData* out)
{
    RecipientsFromWire(area.zoneContact, area.carteFille.contacts);
    MessagesFromWire(area.zoneMessage, area.carteFille.messages);
    std::memcpy(area.carteFille.paramCF, area.zoneParamCF, sizeof area.zoneParamCF);
    if (out)
        std::memcpy(out, &area.carteFille, offsetof(CarteFilleData, alignment));
}

// One zone of the daughter-board read back alone (orders 76 and 79): the
// other zones of the record and of the caller's image stay as they are.
void PublishMessages(LoaderExchangeArea& area, CarteFilleData* out)
{
    MessagesFromWire(area.zoneMessage, area.carteFille.messages);
    if (out && out != &area.carteFille)
        std::memcpy(out->messages, area.carteFille.messages, sizeof out->messages);
}

void PublishParamCF(LoaderExchangeArea& area, CarteFilleData* out)
{
    std::memcpy(area.carteFille.paramCF, area.zoneParamCF, sizeof area.zoneParamCF);
    if (out && out != &area.carteFille)
        std::memcpy(out->paramCF, area.zoneParamCF, sizeof area.zoneParamCF);
}

// The caller's daughter-board zones differ from those the area holds.
bool CarteFilleDiffers(const LoaderExchangeArea& area, const CarteFilleData& image)
{
    std::uint8_t contacts[kCarteFilleContactBytes];
    std::uint8_t messages[kCarteFilleMessageBytes];
    RecipientsToWire(image.contacts, contacts);
    MessagesToWire(image.messages, messages);
    return std::memcmp(contacts, area.zoneContact, sizeof contacts) ||
           std::memcmp(messages, area.zoneMessage, sizeof messages) ||
           std::memcmp(image.paramCF, area.zoneParamCF, sizeof area.zoneParamCF);
}

// The Modbus tables of a program read, checked whole before anything is written.
struct ModbusRead {
    bool servers = false;  // the answer holds the server table
    bool clients = false;
    CarteFilleServerMap serverMap;
    CarteFilleClientMap clientMap;
};

bool ReadModbus(const LoaderExchangeArea& area, std::uint32_t order, std::uint32_t destination,
                const RespChargeur& response, ModbusRead& read)
{
    if (!FindLoaderZone(order, LoaderZoneUse::Response, destination, LoaderZone::ZoneServerModbusTable))
        return true;  // the order brings no table back
    const bool little = ControllerIsLittleEndian(area);
    const std::string* servers = ResponseZone(response, LoaderZone::ZoneServerModbusTable);
    const std::string* clients = ResponseZone(response, LoaderZone::ZoneClientModbusTable);
    read.servers = servers != nullptr;
    read.clients = clients != nullptr;
    return (!servers || ReadServerTable(AsBytes(*servers), little, read.serverMap)) &&
           (!clients || ReadClientTable(AsBytes(*clients), little, read.clientMap));
}

bool AreaHasMaps(const LoaderExchangeArea& area)
{
    return area.carteFille.firstMap && area.carteFille.secondMap;
}

bool HasMaps(const CarteFilleData* image)
{
    return image && image->firstMap && image->secondMap;
}

// Tables read back that differ from what the area holds (what was sent).
bool ModbusDiffers(const LoaderExchangeArea& area, const ModbusRead& read)
{
    if (!AreaHasMaps(area))
        return false;
    return (read.servers && !SameServers(read.serverMap, *area.carteFille.firstMap)) ||
           (read.clients && !SameClients(read.clientMap, *area.carteFille.secondMap));
}

// What was read becomes the area's maps (a table not read back is empty),
// then the caller's.
void PublishModbus(LoaderExchangeArea& area, ModbusRead& read, CarteFilleData* out)
{
    const CarteFilleServerMap* servers = &read.serverMap;
    const CarteFilleClientMap* clients = &read.clientMap;
    if (AreaHasMaps(area)) {
        *area.carteFille.firstMap = std::move(read.serverMap);
        *area.carteFille.secondMap = std::move(read.clientMap);
        servers = area.carteFille.firstMap;
        clients = area.carteFille.secondMap;
    }
    if (HasMaps(out) && out != &area.carteFille) {
        CopyCarteFilleMap(*servers, *out->firstMap);
        CopyCarteFilleMap(*clients, *out->secondMap);
    }
}

void PublishLabels(LoaderExchangeArea& area, std::uint8_t* out)
{
    std::memcpy(area.labelTable, area.zoneLabels, sizeof area.zoneLabels);
    if (out)
        std::memcpy(out, area.zoneLabels, sizeof area.zoneLabels);
}

// The plug-in list from the directory: one entry per library, its number
// being the value of its first directory entry.
void ListMetier(const LoaderExchangeArea& area, std::uint8_t* list)
{
    const bool little = ControllerIsLittleEndian(area);
    std::memset(list, 0, layout::kMetierListHeader + layout::kMetierListMax * layout::kMetierListEntry);
    std::uint32_t count = 0;
    for (std::uint32_t slot = 0; slot < LoaderZoneSize::kMetierEntries && count < layout::kMetierListMax; ++slot) {
        const std::uint8_t* p = area.zoneMetier + 2 * slot;
        const std::uint16_t value = static_cast<std::uint16_t>(little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
        if (value == 0 || value == 0xFFFF)
            continue;
        std::uint8_t* entry = list + layout::kMetierListHeader + count * layout::kMetierListEntry;
        entry[0] = static_cast<std::uint8_t>(value);
        entry[1] = static_cast<std::uint8_t>(value >> 8);
        ++count;
    }
    list[0] = static_cast<std::uint8_t>(count);
}

} // namespace

std::int32_t DecodeResponse(LoaderExchangeArea& area, std::uint32_t order, std::uint32_t destination,
                            const std::uint8_t* bytes, std::uint32_t length, const DecodeOutputs& out)
{
    RespChargeur response;
    if (bytes) {
        // Parsed partially then checked, so that a bad answer is our 96 and
        // not a line of the protobuf log.
        if (length > static_cast<std::uint32_t>(INT32_MAX) ||
            !response.ParsePartialFromArray(bytes, static_cast<int>(length)) || !response.IsInitialized())
            return kDc49Undecodable;
    } else if (order != 7) {
        return kDc49Undecodable;
    }

    if (order == 7) {
        // Compare the given inputs with what the last read left in the area.
        std::int32_t result = kDc49SameProgram;
        if (out.programImage) {
            result = CompareWithArea(area, out.programImage, out.modelLibrary);
            if (result != kDc49SameProgram)
                return result;
        }
        if (out.carteFille && CarteFilleDiffers(area, *out.carteFille))
            result = kDc49OtherParameters;
        if (out.labelTable && std::memcmp(out.labelTable, area.zoneLabels, sizeof area.zoneLabels))
            result = kDc49OtherParameters;
        if (HasMaps(out.carteFille) && AreaHasMaps(area) &&
            (!SameServers(*out.carteFille->firstMap, *area.carteFille.firstMap) ||
             !SameClients(*out.carteFille->secondMap, *area.carteFille.secondMap)))
            result = kDc49OtherParameters;
        return result;
    }

    // Every zone must fit its place before anything is written.
    bool fits = true;
    ForEachLoaderZone(order, LoaderZoneUse::Response, destination, [&](const LoaderZoneRule& rule) {
        const std::string* got = ResponseZone(response, rule.zone);
        const std::span<std::uint8_t> place = AreaZone(area, rule.zone);
        if (got && !place.empty() && got->size() > place.size())
            fits = false;
    });
    ModbusRead modbus;
    if (!fits || !ReadModbus(area, order, destination, response, modbus))
        return kDc49Undecodable;

    // The settings the workshop gave are compared before the answer replaces
    // them in the area; the program once the area holds the answer's zones.
    std::int32_t comparison = order == 5 ? CompareSettings(area, response) : 0;
    if (comparison == kDc49SameProgram && ModbusDiffers(area, modbus))
        comparison = kDc49OtherParameters;

    ForEachLoaderZone(order, LoaderZoneUse::Response, destination, [&](const LoaderZoneRule& rule) {
        // A plug-in's version record is no directory: it goes to the list only.
        const std::span<std::uint8_t> place = order == 11 ? std::span<std::uint8_t>() : AreaZone(area, rule.zone);
        if (place.empty())
            return;
        const std::string* got = ResponseZone(response, rule.zone);
        Fill(place, got ? *got : std::string());
    });

    const bool little = ControllerIsLittleEndian(area);
    const std::string* data = ResponseZone(response, LoaderZone::DataCmdCrRet);
    // Reads of the target fill the monitoring tables of the area, then the caller's copy.
    TargetData& target = *reinterpret_cast<TargetData*>(area.targetData);
    const auto putParameters = [&](std::uint32_t first, const std::string* zone) {
        if (!zone)
            return true;
        if (first > kTargetParamEntries || zone->size() > kTargetParamEntries - first)
            return false;
        PutParameters(target, first, AsBytes(*zone));
        return true;
    };
    const auto putData = [&](const std::string* zone) {
        if (!zone)
            return true;
        if (zone->size() > kTargetDataBytes)
            return false;
        PutDataZone(target, AsBytes(*zone), LoadLe32(area.converterBytes + layout::kDataBitBytes));
        return true;
    };
    const auto publishTarget = [&] {
        if (out.targetData && out.targetData != area.targetData)
            std::memcpy(out.targetData, area.targetData, kTargetDataBytes);
    };

    // On the simulator the loader only checks that monitoring runs: the values
    // and parameters are the simulated controller's memory.
    if (destination == 3 && response.cr() == 0 && (order == 16 || order == 17 || order == 19 || order == 20)) {
        if (order == 17 && !WriteSimulatorParameters(area.zoneParam))
            return kDc49Undecodable;
        if (!ReadSimulatorTarget(target))
            return kDc49Undecodable;
        publishTarget();
        return static_cast<std::int32_t>(response.cr());
    }

    switch (order) {
    case 1:
        if (!data || data->size() < 4)
            return kDc49Undecodable;
        return (DecodeControllerStateWord(reinterpret_cast<const std::uint8_t*>(data->data()), !little) &
                kStateWordRunning)
                   ? 21
                   : 22;
    case 5:
    case 6: {
        // The workshop's program, which the request left in the area, packed
        // against the plug-in directory read with the controller's, as the
        // comparison after a read packs it.
        if (order == 5 && ReadsProgram(response)) {
            const std::int32_t program = CompareWithArea(area, area.programImage, out.modelLibrary);
            if (program != kDc49SameProgram)
                comparison = program;
        }
        // What was read becomes the area's program image, then the caller's;
        // a comparison's caller gave its own settings to compare, which what
        // the controller holds must not replace.
        const DecodeOutputs caller = order == 6 ? out : DecodeOutputs{};
        const std::int32_t unpacked = UnpackFromArea(area, out.modelLibrary);
        if (caller.programImage)
            std::memcpy(caller.programImage, area.programImage, kProgramImageBytes);
        PublishCarteFille(area, caller.carteFille);
        PublishModbus(area, modbus, caller.carteFille);
        if (ResponseZone(response, LoaderZone::ZoneLabels))
            PublishLabels(area, caller.labelTable);
        // A comparison stands on the zones, whether or not they unpack.
        if (order == 5)
            return comparison;
        return unpacked != kDc49Ok ? unpacked : static_cast<std::int32_t>(response.cr());
    }
    case 33:
    case 69:
        std::memset(area.programImage, 0, kProgramImageBytes);
        std::memcpy(area.programImage, area.zoneTabConf, kConfigurationTableBytes);
        if (out.programImage)
            std::memcpy(out.programImage, area.programImage, kProgramImageBytes);
        break;
    case 10:
        if (!out.metierList)
            return kDc49BadArgument;
        ListMetier(area, out.metierList);
        break;
    case 11: {
        if (!out.metierList)
            return kDc49BadArgument;
        const std::string* record = ResponseZone(response, LoaderZone::ZoneMetier);
        if (out.addressOffset < 0 || std::uint32_t(out.addressOffset) >= out.metierList[0] || !record ||
            record->size() < 6)
            return kDc49Undecodable;
        std::uint8_t* entry = out.metierList + layout::kMetierListHeader + out.addressOffset * layout::kMetierListEntry;
        entry[4] = static_cast<std::uint8_t>((*record)[4]);
        entry[5] = static_cast<std::uint8_t>((*record)[5]);
        break;
    }
    case 14:
        // A new monitoring knows nothing of the controller's parameters yet.
        area.knownParamBytes = 0;
        break;
    case 16:
    case 17:
        if (!putParameters(0, ResponseZone(response, LoaderZone::ZoneParam)))
            return kDc49Undecodable;
        publishTarget();
        break;
    case 72: {
        // The monitoring reads the parameters whole (order 73) only when
        // they changed since it last did: its image keeps them otherwise.
        const std::string* parameters = ResponseZone(response, LoaderZone::ZoneParam);
        if (!putParameters(0, parameters))
            return kDc49Undecodable;
        publishTarget();
        if (response.cr() == 0 && parameters && ParametersChanged(area, *parameters))
            return kDc49ParamsChanged;
        break;
    }
    case 19:
    case 20: {
        const std::string* parameters = order == 19 ? ResponseZone(response, LoaderZone::ZoneParam) : nullptr;
        if (!putParameters(0, parameters) || !putData(ResponseZone(response, LoaderZone::ZoneData)))
            return kDc49Undecodable;
        if (response.cr() == 0)
            RememberParameters(area, 0, parameters);
        publishTarget();
        break;
    }
    case 73: {
        const std::uint32_t first = area.pageIndex * layout::kParamPageBytes;
        const std::string* page = ResponseZone(response, LoaderZone::ZoneParam);
        if (area.pageIndex >= kTargetParamEntries / layout::kParamPageBytes || !putParameters(first, page))
            return kDc49Undecodable;
        publishTarget();
        if (response.cr() != 0)
            break;
        RememberParameters(area, first, page);
        return kDc49WholeTarget;
    }
    case 23:
        if (out.screen) {
            std::memset(out.screen, 0, layout::kScreenBytes);
            if (data)
                std::memcpy(out.screen, data->data(), std::min<std::size_t>(data->size(), layout::kScreenBytes));
        }
        break;
    case 29: {
        // The clock record only: the target data's tables hold no clock.
        const std::string* clock = ResponseZone(response, LoaderZone::BinaireRecu);
        if (clock && clock->size() > layout::kClockAnswerBytes)
            return kDc49Undecodable;
        if (clock && out.clock) {
            std::memset(out.clock, 0, layout::kClockAnswerBytes);
            std::memcpy(out.clock, clock->data(), clock->size());
        }
        break;
    }
    case 76: PublishMessages(area, out.carteFille); break;
    case 79: PublishParamCF(area, out.carteFille); break;
    case 78: PublishLabels(area, out.labelTable); break;
    default: break;
    }
    return static_cast<std::int32_t>(response.cr());
}

} // namespace dc49
