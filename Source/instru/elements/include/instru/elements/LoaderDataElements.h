// The elements of what the loader exchanges with a controller: a binary block
// (BIN_K7) and a binary image's header and information (HEADER_BINAIRE,
// INFO_BINAIRE), the controller's screen (AFFICHER), clock (HEURE_DATE with
// HORLOGE and HEURE_ETE) and data tables (DATA_CIBLE).
#pragma once

#include "instru/InstruAcqUnit.h"
#include "instru/elements/ScenarioReaders.h"

#include <pugixml.hpp>

#include <cstdint>
#include <vector>

inline constexpr int kTagDataCible = 1;
inline constexpr int kTagHeureDate = 6;
inline constexpr int kTagAfficher = 45;
inline constexpr int kTagHeaderBinaire = 55;
inline constexpr int kTagInfoBinaire = 56;

inline constexpr uint32_t kHeaderBinaireBytes = 8;
inline constexpr uint32_t kAfficherBytes = 153;  // the screen as the loader hands it: bytes 0 to 152
inline constexpr uint32_t kHeureDateBytes = 14;
inline constexpr uint32_t kDataCibleBytes = 92160;
// A binary block read from a scenario never grows beyond this.
inline constexpr uint32_t kBinK7MaxBytes = 1000000;

void WriteBinK7(CInstruAcqUnit& unit, int kind, int code, const uint8_t* bytes, uint32_t count,
                const char* name = nullptr);
void WriteInfoBinaire(CInstruAcqUnit& unit, int kind, int code, const uint8_t* bytes, uint32_t count,
                      const char* name = nullptr);
void WriteHeaderBinaire(CInstruAcqUnit& unit, int kind, int code, const uint8_t* header, const char* name = nullptr);
void WriteAfficher(CInstruAcqUnit& unit, int kind, int code, const uint8_t* screen, const char* name = nullptr);
void WriteHeureDate(CInstruAcqUnit& unit, int kind, int code, const uint8_t* clock, const char* name = nullptr);
void WriteHorloge(CInstruAcqUnit& unit, int kind, int code, const uint8_t* clock, const char* name = nullptr);
void WriteHeureEte(CInstruAcqUnit& unit, int kind, int code, const uint8_t* summer, const char* name = nullptr);
void WriteDataCible(CInstruAcqUnit& unit, int kind, int code, const uint8_t* tables, const char* name = nullptr);

// NbData 0 reads as an empty block; at most kBinK7MaxBytes bytes.
bool ReadBinK7Element(const pugi::xml_node& node, std::vector<uint8_t>& bytes);
bool ReadDataCibleElement(const pugi::xml_node& node, uint8_t* tables, const InstruReadContext* context = nullptr,
                          CInstruStorage* store = nullptr);
bool ReadHeureDateElement(const pugi::xml_node& node, uint8_t* clock, const InstruReadContext* context = nullptr,
                          CInstruStorage* store = nullptr);
bool ReadHorlogeElement(const pugi::xml_node& node, uint8_t* clock);
bool ReadHeureEteElement(const pugi::xml_node& node, uint8_t* summer);
