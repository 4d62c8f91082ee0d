/*
 * Maps a loader zone number to the storage that holds it, so that callers can loop over zones
 * instead of naming fields. The three lookups cover different sets of zones, and each answers an
 * uncovered one with an empty span or a null pointer. They hand out views or pointers into the
 * caller's object and copy nothing, so a result must not outlive that object.
 */
#include "ZoneAccess.h"

namespace dc49 {

// The span refers to the area's own memory, so writing through it changes the area. The Modbus
// tables are among the zones that get an empty span here.
std::span<std::uint8_t> AreaZone(LoaderExchangeArea& area, LoaderZone zone)
{
    switch (zone) {
    case LoaderZone::ZoneProg: return area.zoneProg;
    case LoaderZone::ZoneInit: return area.zoneInit;
    case LoaderZone::ZoneParam: return area.zoneParam;
    case LoaderZone::ZoneMetier: return area.zoneMetier;
    case LoaderZone::ZoneContact: return area.zoneContact;
    case LoaderZone::ZoneMessage: return area.zoneMessage;
    case LoaderZone::ZoneLabels: return area.zoneLabels;
    case LoaderZone::ZoneParamCF: return area.zoneParamCF;
    case LoaderZone::ZoneTabConf: return area.zoneTabConf;
    case LoaderZone::ZoneMetierSlot: return area.zoneMetierSlot;
    case LoaderZone::ZoneHeure: return area.zoneHeure;
    case LoaderZone::ZoneLangues: return area.zoneLangues;
    default: return {};
    }
}

ZoneBytes* MutableRequestZone(RequestChargeur& request, LoaderZone zone)
{
    switch (zone) {
    // The mutable_ accessors mark the field present even if nothing is then written to it, so ask
    // only for zones the request is meant to carry.
    case LoaderZone::DataCmdCr: return request.mutable_datacmdcr();
    case LoaderZone::Binaire2Send: return request.mutable_binaire2send();
    case LoaderZone::ZoneProg: return request.mutable_zoneprog();
    case LoaderZone::ZoneInit: return request.mutable_zoneinit();
    case LoaderZone::ZoneParam: return request.mutable_zoneparam();
    case LoaderZone::ZoneMetier: return request.mutable_zonemetier();
    case LoaderZone::ZoneContact: return request.mutable_zonecontact();
    case LoaderZone::ZoneMessage: return request.mutable_zonemessage();
    case LoaderZone::ZoneLabels: return request.mutable_zonelabels();
    case LoaderZone::ZoneParamCF: return request.mutable_zoneparamcf();
    case LoaderZone::ZoneTabConf: return request.mutable_zonetabconf();
    case LoaderZone::ZoneMetierSlot: return request.mutable_zonemetierslot();
    case LoaderZone::ZoneHeure: return request.mutable_zoneheure();
    case LoaderZone::ZoneLangues: return request.mutable_zonelangues();
    case LoaderZone::ZoneServerModbusTable: return request.mutable_zoneservermodbustable();
    case LoaderZone::ZoneClientModbusTable: return request.mutable_zoneclientmodbustable();
    default: return nullptr;
    }
}

const std::string* ResponseZone(const RespChargeur& response, LoaderZone zone)
{
// The has_ test keeps an absent zone (null) apart from one answered with no bytes (pointer to an
// empty string); the plain getter would return an empty string for both.
#define K52_ZONE(name, field) \
    case LoaderZone::name: return response.has_##field() ? &response.field() : nullptr
    switch (zone) {
        K52_ZONE(ZoneProg, zoneprog);
        K52_ZONE(ZoneInit, zoneinit);
        K52_ZONE(ZoneParam, zoneparam);
        K52_ZONE(ZoneMetier, zonemetier);
        K52_ZONE(ZoneContact, zonecontact);
        K52_ZONE(ZoneMessage, zonemessage);
        K52_ZONE(ZoneLabels, zonelabels);
        K52_ZONE(ZoneParamCF, zoneparamcf);
        K52_ZONE(ZoneTabConf, zonetabconf);
        K52_ZONE(ZoneMetierSlot, zonemetierslot);
        K52_ZONE(ZoneHeure, zoneheure);
        K52_ZONE(ZoneLangues, zonelangues);
        K52_ZONE(ZoneServerModbusTable, zoneservermodbustable);
        K52_ZONE(ZoneClientModbusTable, zoneclientmodbustable);
        K52_ZONE(DataCmdCrRet, datacmdcrret);
        K52_ZONE(ZoneData, zonedata);
        K52_ZONE(BinaireRecu, binairerecu);
        K52_ZONE(Mdp, mdp);
    default: return nullptr;
    }
#undef K52_ZONE
}

} // namespace dc49
