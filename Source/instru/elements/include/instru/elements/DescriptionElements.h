// The elements of a controller description (DES_K7, with its input and output
// tables DES_ES, memory zones DES_MEM_K7 and timing DES_TEMPS_K7) and of an
// extension description (DES_X_K5), over the records of DeviceRecords.h.
#pragma once

#include "DeviceRecords.h"
#include "instru/InstruAcqUnit.h"
#include "instru/elements/ScenarioReaders.h"

#include <pugixml.hpp>

inline constexpr int kTagDesK7 = 35;

void WriteDesK7(CInstruAcqUnit& unit, int kind, int code, const DES_K7* record, const char* name = nullptr);
void WriteDesEs(CInstruAcqUnit& unit, int kind, int code, const DES_ES* entry, const char* name = nullptr);
void WriteDesMemK7(CInstruAcqUnit& unit, int kind, int code, const DES_MEM_K7* block, const char* name = nullptr);
void WriteDesTempsK7(CInstruAcqUnit& unit, int kind, int code, const DES_TEMPS_K7* block,
                     const char* name = nullptr);
void WriteDesXK5(CInstruAcqUnit& unit, int kind, int code, const DES_X_K5* record, const char* name = nullptr);

// With a reading context and a copy store, a full read is kept under item 35
// and a "..." element reads the copy kept there (exactly one whole record).
bool ReadDesK7Element(const pugi::xml_node& node, DES_K7& record, const InstruReadContext* context = nullptr,
                      CInstruStorage* store = nullptr);
// TabEK7 or TabSK7: exactly `expected` DES_ES children into consecutive entries.
bool ReadDesEsList(const pugi::xml_node& node, DES_ES* first, size_t expected);
bool ReadDesEsElement(const pugi::xml_node& node, DES_ES& entry);
bool ReadDesMemK7Element(const pugi::xml_node& node, DES_MEM_K7& block);
bool ReadDesTempsK7Element(const pugi::xml_node& node, DES_TEMPS_K7& block);
bool ReadDesXK5Element(const pugi::xml_node& node, DES_X_K5& record);
