/*
 * Decodes request and response bytes with the protobuf-c code and flattens them into a map of
 * text, so that a test can compare them without touching the C structs. Each reader unpacks the
 * bytes, adds an entry for each field that is present, then packs the same struct again into the
 * view. Absent fields leave no key, which keeps them distinct from fields present with a zero
 * value. The unpacked struct lives only inside the reader; the view holds copies and stays valid
 * after it is freed.
 */
#include "ProtobufCSide.h"

#include <memory>

#include "DC46_Msg.pb-c.h"

namespace {

// The explicit length keeps zero bytes inside the data, where a C string would stop at the first
// one. The bytes 41 00 42 in hexadecimal give "3:" followed by all three.
std::string Text(const ProtobufCBinaryData& data)
{
    return std::to_string(data.len) + ":" +
           std::string(reinterpret_cast<const char*>(data.data), data.len);
}

// A request zone is a submessage, absent when its pointer is null. Its announced length and its
// data are separate entries: a zone with len 20480 and no data gives only "ZoneProg.len" =
// "20480". The count inside the data entry is that of the bytes received and may differ from the
// announced one.
void AddZone(CMessageView& view, const char* name, const ZoneBytes* zone)
{
    if (!zone)
        return;
    view.fields[std::string(name) + ".len"] = std::to_string(zone->len);
    if (zone->has_data)
        view.fields[std::string(name) + ".data"] = Text(zone->data);
}

void AddBytes(CMessageView& view, const char* name, protobuf_c_boolean has, const ProtobufCBinaryData& data)
{
    if (has)
        view.fields[name] = Text(data);
}

// The flag decides, not the value: a present 0 is recorded as "0", an absent field not at all.
void AddNumber(CMessageView& view, const char* name, protobuf_c_boolean has, std::uint32_t value)
{
    if (has)
        view.fields[name] = std::to_string(value);
}

std::string Repack(const ProtobufCMessage* message)
{
    // The pack call writes without checking the room it has, so the buffer must have exactly the
    // size computed from the same, unchanged message.
    std::string bytes(protobuf_c_message_get_packed_size(message), '\0');
    protobuf_c_message_pack(message, reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes;
}

} // namespace

std::optional<CMessageView> ReadRequestWithProtobufC(const std::string& bytes)
{
    // The null allocator selects the library's default, and the deleter must pass the same one.
    // The pointer frees the whole tree, submessages and strings included, on every return.
    std::unique_ptr<RequestChargeur, void (*)(RequestChargeur*)> request(
        request_chargeur__unpack(nullptr, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())),
        [](RequestChargeur* r) { request_chargeur__free_unpacked(r, nullptr); });
    // Unpacking gives null for malformed bytes and also when a required field is missing.
    if (!request)
        return std::nullopt;
    CMessageView view;
    view.fields["Destinataire"] = std::to_string(request->destinataire);
    view.fields["Ordre"] = std::to_string(request->ordre);
    if (const ComType* comm = request->commparam) {
        // An optional string has no presence flag in the C struct; a null pointer marks it absent,
        // and building a std::string from null is undefined.
        if (comm->portcom)
            view.fields["commParam.PortCom"] = comm->portcom;
        AddNumber(view, "commParam.IPadress", comm->has_ipadress, comm->ipadress);
        AddNumber(view, "commParam.ConditionComSouhaitees", comm->has_conditioncomsouhaitees,
                  comm->conditioncomsouhaitees);
        if (comm->sslpeername)
            view.fields["commParam.SSLPeerName"] = comm->sslpeername;
        AddNumber(view, "commParam.TCPPort", comm->has_tcpport, comm->tcpport);
    }
    // The keys keep the spelling of the message file while the C members are lower case. The map
    // is case-sensitive, so a key must match that spelling exactly.
    AddZone(view, "DataCmdCr", request->datacmdcr);
    AddZone(view, "Binaire2Send", request->binaire2send);
    AddZone(view, "ZoneProg", request->zoneprog);
    AddZone(view, "ZoneInit", request->zoneinit);
    AddZone(view, "ZoneParam", request->zoneparam);
    AddZone(view, "ZoneMetier", request->zonemetier);
    AddZone(view, "ZoneContact", request->zonecontact);
    AddZone(view, "ZoneMessage", request->zonemessage);
    AddZone(view, "ZoneLabels", request->zonelabels);
    AddZone(view, "ZoneParamCF", request->zoneparamcf);
    AddZone(view, "ZoneTabConf", request->zonetabconf);
    AddNumber(view, "Endians", request->has_endians, request->endians);
    AddZone(view, "ZoneMetierSlot", request->zonemetierslot);
    AddNumber(view, "SizeZoneData", request->has_sizezonedata, request->sizezonedata);
    AddNumber(view, "AdresseDeplacement", request->has_adressedeplacement, request->adressedeplacement);
    if (request->nomdefichier)
        view.fields["NomDeFichier"] = request->nomdefichier;
    AddZone(view, "ZoneHeure", request->zoneheure);
    AddZone(view, "ZoneLangues", request->zonelangues);
    AddZone(view, "ZoneServerModbusTable", request->zoneservermodbustable);
    AddZone(view, "ZoneClientModbusTable", request->zoneclientmodbustable);
    // The library keeps fields it does not know when unpacking and writes them back here, so the
    // repacked bytes can show content that has no entry in the map.
    view.repacked = Repack(&request->base);
    return view;
}

// Works as the request reader does, but zones in a response are plain bytes with a presence flag.
// A program zone thus appears under "ZoneProg", not under "ZoneProg.len" and "ZoneProg.data".
std::optional<CMessageView> ReadResponseWithProtobufC(const std::string& bytes)
{
    std::unique_ptr<RespChargeur, void (*)(RespChargeur*)> response(
        resp_chargeur__unpack(nullptr, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())),
        [](RespChargeur* r) { resp_chargeur__free_unpacked(r, nullptr); });
    if (!response)
        return std::nullopt;
    CMessageView view;
    view.fields["CR"] = std::to_string(response->cr);
    view.fields["Ordre"] = std::to_string(response->ordre);
    AddBytes(view, "ZoneTabConf", response->has_zonetabconf, response->zonetabconf);
    AddBytes(view, "ZoneProg", response->has_zoneprog, response->zoneprog);
    AddBytes(view, "ZoneInit", response->has_zoneinit, response->zoneinit);
    AddBytes(view, "ZoneParam", response->has_zoneparam, response->zoneparam);
    AddBytes(view, "ZoneMetier", response->has_zonemetier, response->zonemetier);
    AddBytes(view, "ZoneContact", response->has_zonecontact, response->zonecontact);
    AddBytes(view, "ZoneMessage", response->has_zonemessage, response->zonemessage);
    AddBytes(view, "ZoneLabels", response->has_zonelabels, response->zonelabels);
    AddBytes(view, "ZoneParamCF", response->has_zoneparamcf, response->zoneparamcf);
    AddNumber(view, "Erreur", response->has_erreur, response->erreur);
    // The identity is a submessage: its three numbers appear together or not at all.
    if (const IdVer* id = response->id) {
        view.fields["Id.num_DC"] = std::to_string(id->num_dc);
        view.fields["Id.version"] = std::to_string(id->version);
        view.fields["Id.indice"] = std::to_string(id->indice);
    }
    AddBytes(view, "DataCmdCrRet", response->has_datacmdcrret, response->datacmdcrret);
    AddBytes(view, "ZoneMetierSlot", response->has_zonemetierslot, response->zonemetierslot);
    AddBytes(view, "ZoneData", response->has_zonedata, response->zonedata);
    AddBytes(view, "binaireRecu", response->has_binairerecu, response->binairerecu);
    AddBytes(view, "ZoneHeure", response->has_zoneheure, response->zoneheure);
    AddBytes(view, "ZoneLangues", response->has_zonelangues, response->zonelangues);
    AddBytes(view, "ZoneServerModbusTable", response->has_zoneservermodbustable,
             response->zoneservermodbustable);
    AddBytes(view, "ZoneClientModbusTable", response->has_zoneclientmodbustable,
             response->zoneclientmodbustable);
    AddBytes(view, "MDP", response->has_mdp, response->mdp);
    AddNumber(view, "PresenceMDP", response->has_presencemdp, response->presencemdp);
    view.repacked = Repack(&response->base);
    return view;
}
