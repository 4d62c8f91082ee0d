// The elements of the compiler's output: IS42 (configuration, initialisation
// and cyclic segments, parameter descriptions PARAM/DATADES) over the code
// image of CodeImage.h, and IS88 over its result record.
#pragma once

#include "CodeImage.h"
#include "instru/InstruAcqUnit.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

// `gprs` as for CONFIGURATION: the daughter-board parameters' mask.
void WriteIS42(CInstruAcqUnit& unit, int kind, int code, const CodeImage* image, const char* name = nullptr,
               std::optional<bool> gprs = {});
// A parameter-description block of `size` bytes: u16 count at 0, 12-byte
// entries from 4; the count is bounded by what the block holds.
void WriteParam(CInstruAcqUnit& unit, int kind, int code, const uint8_t* block, size_t size,
                const char* name = nullptr);
void WriteIS88(CInstruAcqUnit& unit, int kind, int code, const CompileResultRecord* record,
               const char* name = nullptr);

bool ReadIS42Element(const pugi::xml_node& node, CodeImage& image);
// Into a block of `size` bytes laid out as WriteParam's.
bool ReadParamElement(const pugi::xml_node& node, uint8_t* block, size_t size);
bool ReadDataDesElement(const pugi::xml_node& node, uint8_t* entry);
bool ReadIS88Element(const pugi::xml_node& node, CompileResultRecord& record);
