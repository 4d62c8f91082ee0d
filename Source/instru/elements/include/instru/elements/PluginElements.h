// The elements of plug-in (metier) blocks: a controller's plug-in list
// FONC_MET/METIER over the plug-in table of PluginTable.h, the older
// generation's FONC_MET_K3/METIER_K3 (written only), and a block's parameter
// description FCTMET_DES_PARAM over ParamBlock.
#pragma once

#include "BlockInstance.h"
#include "instru/InstruAcqUnit.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

// The plug-in table (kPluginTableBytes). NbFct is the number of METIER written:
// the list ends at the first entry without its presence mark.
void WriteFoncMet(CInstruAcqUnit& unit, int kind, int code, const uint8_t* table, const char* name = nullptr);
void WriteMetier(CInstruAcqUnit& unit, int kind, int code, const uint8_t* entry, const char* name = nullptr);
// The loader's plug-in list: a count byte, then 8-byte entries from byte 4, of `size` bytes.
void WriteFoncMetK3(CInstruAcqUnit& unit, int kind, int code, const uint8_t* list, size_t size,
                    const char* name = nullptr);
void WriteFctMetDesParam(CInstruAcqUnit& unit, int kind, int code, const ParamBlock* block,
                         const char* name = nullptr);

// Into a plug-in table of kPluginTableBytes; the library handles are never written.
bool ReadFoncMetElement(const pugi::xml_node& node, uint8_t* table);
bool ReadMetierElement(const pugi::xml_node& node, uint8_t* entry);
// Children by name in any order; the entries' names stay as the caller set them.
bool ReadFctMetDesParamElement(const pugi::xml_node& node, ParamBlock& block);
bool ReadFctMetParamElement(const pugi::xml_node& node, ParamBlockEntry& entry, bool output);
