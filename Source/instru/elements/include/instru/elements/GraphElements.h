// The elements of the compiler's input: IS41 (the configuration, then the
// extension and application tables InfoExt and TableGAppli), G_APPLI (a table
// of functions) and FONCTION (one function with its pins, initial values,
// upstream functions and flags).
//
// A G_APPLI written again under the same trace kind, command code and section
// may take a compare form that repeats only what changed, for a person
// reading the trace; no reader takes that form.
#pragma once

#include "ProgramTable.h"
#include "instru/elements/PinElements.h"

#include <optional>

inline constexpr int kTagApplicationSummary = 15;
inline constexpr int kTagExtensionSummary = 16;
inline constexpr size_t kExtensionFunctions = 16;

// The program table holds no extension functions: its InfoExt is written empty.
void WriteIS41(CInstruAcqUnit& unit, int kind, int code, const ProgramTable* program, const char* name = nullptr,
               std::optional<bool> gprs = {});
void WriteGAppli(CInstruAcqUnit& unit, int kind, int code, BlockInstance* const* table, size_t count,
                 bool extensions, const char* name = nullptr);

// Extension functions read from InfoExt have no place in the program table:
// they are read (so that a bad one fails) and released.
bool ReadIS41Element(const pugi::xml_node& node, ProgramTable& program);
// Fills table[0..n) from a wrapper holding one G_APPLI of n <= capacity
// functions; on failure nothing read is left.
bool ReadGAppliElement(const pugi::xml_node& wrapper, BlockInstance** table, size_t capacity);
bool ReadFonctionElement(const pugi::xml_node& node, BlockInstance*& record, UpstreamBuffer& upstream,
                         LinkMap& links);
// Points each input read with a number at the output or step output read
// with the same number, and lists it among that record's consumers (at most 64).
void LinkConnections(const LinkMap& links);
