// The elements of the daughter-board configuration image (PROG_CARTE_FILLE:
// recipients, messages, e-mail, FTP and data-log settings, Modbus client and
// server maps) over CarteFilleData, and of the network label table
// (ZONE_LABEL) over its 53282-byte image.
#pragma once

#include "CarteFilleRecords.h"
#include "LoaderExchangeArea.h"
#include "instru/InstruAcqUnit.h"

#include <pugixml.hpp>

inline constexpr int kTagProgCarteFille = 57;
inline constexpr int kTagZoneContact = 58;
inline constexpr int kTagZoneMessage = 60;
inline constexpr int kTagSmtpServer = 62;
inline constexpr int kTagZoneLabel = 65;
inline constexpr int kTagFtpServer = 67;
inline constexpr int kTagDatalogServer = 68;

void WriteProgCarteFille(CInstruAcqUnit& unit, int kind, int code, const CarteFilleData* image,
                         const char* name = nullptr);
void WriteZoneContact(CInstruAcqUnit& unit, int kind, int code, const RecipientZone* zone, const char* name = nullptr);
void WriteZoneMessage(CInstruAcqUnit& unit, int kind, int code, const MessageZone* zone, const char* name = nullptr);
void WriteSmtpServer(CInstruAcqUnit& unit, int kind, int code, const SmtpSettings* block, const char* name = nullptr);
void WriteFtpServer(CInstruAcqUnit& unit, int kind, int code, const FtpSettings* block, const char* name = nullptr);
void WriteDatalogServer(CInstruAcqUnit& unit, int kind, int code, const DatalogSettings* block,
                        const char* name = nullptr);
void WriteModbusClients(CInstruAcqUnit& unit, int kind, int code, const CarteFilleClientMap* map,
                        const char* name = nullptr);
void WriteModbusServers(CInstruAcqUnit& unit, int kind, int code, const CarteFilleServerMap* map,
                        const char* name = nullptr);
// The label table's image (CFctLabelTable::kSize bytes).
void WriteZoneLabel(CInstruAcqUnit& unit, int kind, int code, const uint8_t* table, const char* name = nullptr);

// Reads into the image's zones and into the maps it points at (a map the
// image lacks takes no entry).
bool ReadProgCarteFilleElement(const pugi::xml_node& node, CarteFilleData& image);
bool ReadZoneContactElement(const pugi::xml_node& node, RecipientZone& zone);
bool ReadZoneMessageElement(const pugi::xml_node& node, MessageZone& zone);
bool ReadSmtpServerElement(const pugi::xml_node& node, SmtpSettings& block);
bool ReadFtpServerElement(const pugi::xml_node& node, FtpSettings& block);
bool ReadDatalogServerElement(const pugi::xml_node& node, DatalogSettings& block);
bool ReadModbusClientsElement(const pugi::xml_node& node, CarteFilleClientMap& map);
bool ReadModbusServersElement(const pugi::xml_node& node, CarteFilleServerMap& map);
bool ReadZoneLabelElement(const pugi::xml_node& node, uint8_t* table);

// "a.b.c.d" with a first in the most significant byte; 0 for any other text.
uint32_t ParseDottedAddress(const QString& text);
