/*
 * Gives order handlers length-checked access to the zones of a decoded request and builds the
 * packed reply. AllocateResponse comes first and sizes the reply zones from the order's rules and
 * the request; handlers then fill them and flag them with MarkPresent, and Pack serialises only
 * the flagged ones. An identity call goes straight to Pack. The reply message borrows the zone
 * buffers instead of copying them, so they must stay unchanged until packing ends.
 */
#include "OrderContext.h"

#include <dlfcn.h>

#include <cstring>

namespace loader {
namespace {

// Points at one zone's has-flag and data inside the reply message. Both stay null for zones that
// exist only in requests, such as DataCmdCr, and Pack skips those.
struct RespField {
    protobuf_c_boolean* has = nullptr;
    ProtobufCBinaryData* data = nullptr;
};

RespField FieldOf(RespChargeur& r, LoaderZone zone)
{
    switch (zone) {
    case LoaderZone::ZoneProg: return {&r.has_zoneprog, &r.zoneprog};
    case LoaderZone::ZoneInit: return {&r.has_zoneinit, &r.zoneinit};
    case LoaderZone::ZoneParam: return {&r.has_zoneparam, &r.zoneparam};
    case LoaderZone::ZoneMetier: return {&r.has_zonemetier, &r.zonemetier};
    case LoaderZone::ZoneContact: return {&r.has_zonecontact, &r.zonecontact};
    case LoaderZone::ZoneMessage: return {&r.has_zonemessage, &r.zonemessage};
    case LoaderZone::ZoneLabels: return {&r.has_zonelabels, &r.zonelabels};
    case LoaderZone::ZoneParamCF: return {&r.has_zoneparamcf, &r.zoneparamcf};
    case LoaderZone::ZoneTabConf: return {&r.has_zonetabconf, &r.zonetabconf};
    case LoaderZone::ZoneMetierSlot: return {&r.has_zonemetierslot, &r.zonemetierslot};
    case LoaderZone::ZoneHeure: return {&r.has_zoneheure, &r.zoneheure};
    case LoaderZone::ZoneLangues: return {&r.has_zonelangues, &r.zonelangues};
    case LoaderZone::ZoneServerModbusTable: return {&r.has_zoneservermodbustable, &r.zoneservermodbustable};
    case LoaderZone::ZoneClientModbusTable: return {&r.has_zoneclientmodbustable, &r.zoneclientmodbustable};
    case LoaderZone::DataCmdCrRet: return {&r.has_datacmdcrret, &r.datacmdcrret};
    case LoaderZone::ZoneData: return {&r.has_zonedata, &r.zonedata};
    case LoaderZone::BinaireRecu: return {&r.has_binairerecu, &r.binairerecu};
    case LoaderZone::Mdp: return {&r.has_mdp, &r.mdp};
    default: return {};
    }
}

} // namespace

OrderContext::OrderContext(const RequestChargeur& request, ProgressFn progress, void* commLib, void* simuLib)
    : request_(request), progress_(progress), simuLib_(simuLib)
{
    // comm_ stays null when the handle is null or the library lacks the symbol, and Comm() then
    // returns null.
    if (commLib)
        comm_ = reinterpret_cast<K52CommEntry>(dlsym(commLib, "K52_COMM"));
}

const ZoneBytes* OrderContext::In(LoaderZone zone) const
{
    const RequestChargeur& r = request_;
    switch (zone) {
    case LoaderZone::DataCmdCr: return r.datacmdcr;
    case LoaderZone::Binaire2Send: return r.binaire2send;
    case LoaderZone::ZoneProg: return r.zoneprog;
    case LoaderZone::ZoneInit: return r.zoneinit;
    case LoaderZone::ZoneParam: return r.zoneparam;
    case LoaderZone::ZoneMetier: return r.zonemetier;
    case LoaderZone::ZoneContact: return r.zonecontact;
    case LoaderZone::ZoneMessage: return r.zonemessage;
    case LoaderZone::ZoneLabels: return r.zonelabels;
    case LoaderZone::ZoneParamCF: return r.zoneparamcf;
    case LoaderZone::ZoneTabConf: return r.zonetabconf;
    case LoaderZone::ZoneMetierSlot: return r.zonemetierslot;
    case LoaderZone::ZoneHeure: return r.zoneheure;
    case LoaderZone::ZoneLangues: return r.zonelangues;
    case LoaderZone::ZoneServerModbusTable: return r.zoneservermodbustable;
    case LoaderZone::ZoneClientModbusTable: return r.zoneclientmodbustable;
    default: return nullptr;
    }
}

std::uint32_t OrderContext::Len(LoaderZone zone) const
{
    const ZoneBytes* z = In(zone);
    return z ? z->len : 0;
}

// Tests the bytes really received, not the declared length: with len 100 but 40 bytes of data, a
// need of 100 gives null and a need of 40 gives the data.
const std::uint8_t* OrderContext::Data(LoaderZone zone, std::uint32_t need) const
{
    const ZoneBytes* z = In(zone);
    if (!z || !z->has_data || z->data.len < need)
        return nullptr;
    // An empty field can decode to a null pointer. Returning kEmpty keeps null reserved for
    // refusal, so a zero-length zone still passes; the byte only serves as a non-null address.
    static const std::uint8_t kEmpty = 0;
    return z->data.data ? z->data.data : &kEmpty;
}

int OrderContext::CmdByte(std::uint32_t index) const
{
    // The index must lie within both the received and the declared length. With two bytes received
    // but a declared length of 1, index 0 gives the byte and index 1 gives -1.
    const std::uint8_t* data = Data(LoaderZone::DataCmdCr, index + 1);
    return data && Len(LoaderZone::DataCmdCr) > index ? data[index] : -1;
}

std::int32_t OrderContext::AllocateResponse()
{
    // Every declared length is bounded before anything is sized by it.
    for (std::size_t i = 0; i <= static_cast<std::size_t>(LoaderZone::ZoneClientModbusTable); ++i)
        if (Len(static_cast<LoaderZone>(i)) > kMaxZoneLength)
            return kBadArgument;
    // This size is a bare number rather than a zone, so the loop above does not cover it; the
    // limit is 3073 * 2048 = 6,293,504 bytes.
    if (request_.has_sizezonedata && request_.sizezonedata > kMaxDataAreaLength)
        return kBadArgument;

    std::int32_t result = kOk;
    const bool daughterTrio =
        Has(LoaderZone::ZoneContact) && Has(LoaderZone::ZoneMessage) && Has(LoaderZone::ZoneParamCF);
    // A return inside the lambda skips one zone, not the whole walk. Nothing sets result back to
    // kOk, so one bad zone fails the order even if later zones are allocated.
    ForEachLoaderZone(request_.ordre, LoaderZoneUse::Response, request_.destinataire,
                      [&](const LoaderZoneRule& rule) {
        if (rule.condition == LoaderZoneCondition::IfRequestHasIt && !Has(rule.zone))
            return;
        if (rule.condition == LoaderZoneCondition::IfRequestHasDaughterTrio && !daughterTrio)
            return;
        std::uint32_t length = rule.bytes;
        switch (rule.length) {
        case LoaderZoneLength::RequestLen:
        case LoaderZoneLength::TwiceRequestLen:
            if (!Has(rule.zone)) {
                result = kBadArgument;
                return;
            }
            // Lengths were capped at 1,000,000 above, so doubling reaches 2,000,000 at most and
            // cannot overflow.
            length = Len(rule.zone) * (rule.length == LoaderZoneLength::TwiceRequestLen ? 2 : 1);
            break;
        case LoaderZoneLength::DataCmdCrLen:
            if (!Has(LoaderZone::DataCmdCr)) {
                result = kBadArgument;
                return;
            }
            length = Len(LoaderZone::DataCmdCr);
            break;
        case LoaderZoneLength::SizeZoneData: length = request_.sizezonedata; break;
        default: break;
        }
        OutZone& out = Out(rule.zone);
        // Shrinking a vector keeps its storage, so the zone can later grow to rule.capacity
        // without moving. With length 10 and capacity 64, it reports 10 bytes and has room for 64.
        out.bytes.assign(std::max(length, rule.capacity), 0);
        out.bytes.resize(length);
        out.allocated = true;
        out.packable = rule.packed;
        // An order with a password zone reports a presence value even if its handler never sets
        // one.
        if (rule.zone == LoaderZone::Mdp)
            SetPresence(0);
    });
    return result;
}

void OrderContext::MarkPresent(LoaderZone zone)
{
    // Zones that were not allocated or are not packable are ignored silently, so handlers may call
    // this without testing first.
    OutZone& out = Out(zone);
    if (out.allocated && out.packable)
        out.present = true;
}

std::int32_t OrderContext::Pack(std::uint8_t* buffer, std::uint32_t* length, bool identity) const
{
    RespChargeur response = RESP_CHARGEUR__INIT;
    // Stays 0 even when the order failed; the outcome travels as the entry point's return value.
    response.cr = 0;
    response.ordre = request_.ordre;
    // Declared outside the branch because response.id points at it until packing is done.
    IdVer id = ID_VER__INIT;
    if (identity) {
        id.num_dc = 46;
        id.version = 2;
        id.indice = 0;
        response.id = &id;
    }
    for (std::size_t i = 0; i < kZoneCount; ++i) {
        const OutZone& out = out_[i];
        if (!out.present)
            continue;
        RespField field = FieldOf(response, static_cast<LoaderZone>(i));
        if (!field.has)
            continue;
        *field.has = 1;
        field.data->len = out.bytes.size();
        field.data->data = const_cast<std::uint8_t*>(out.bytes.data());
    }
    if (hasPresenceMdp_) {
        response.has_presencemdp = 1;
        response.presencemdp = presenceMdp_;
    }
    // The pack call does not check the buffer's size, so the size is compared first. On entry
    // length holds the capacity, on return the bytes written, or 0 on failure.
    const std::size_t size = resp_chargeur__get_packed_size(&response);
    if (!buffer || size > *length) {
        *length = 0;
        return kBadArgument;
    }
    *length = static_cast<std::uint32_t>(resp_chargeur__pack(&response, buffer));
    return kOk;
}

} // namespace loader
