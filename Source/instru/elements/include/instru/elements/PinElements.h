// The elements of one function's pins (E_FCT, S_FCT, PS_FCT, P_FCT), of its
// connection records (E_CNX, S_CNX, PS_CNX, P_CNX) and of its upstream list
// (BLOCS_AMONTS with TYPE_LIEN), over the records of BlockInstance.h; and the
// helpers that build and release the function records a scenario reads.
//
// Records read from a scenario are allocated as the records' own rule says
// (calloc, free), names included, and belong to the command that read them:
// FreeFunctionRecords releases them with everything they own.
#pragma once

#include "BlockInstance.h"
#include "instru/InstruAcqUnit.h"

#include <pugixml.hpp>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>

// Pin lists of a link: inputs, outputs, step outputs.
enum : int { kPinInputs = 0, kPinOutputs = 1, kPinSteps = 2 };

struct PinRef {
    BlockInstance* function = nullptr;
    int list = 0;
    int index = 0;
    friend auto operator<=>(const PinRef&, const PinRef&) = default;
};
// Each pin read with a connection number, and that number.
using LinkMap = std::map<PinRef, uint32_t>;

// What the graph reader keeps of a function's upstream list until every
// function of the table is read: the Id_IHM of each upstream function.
struct UpstreamBuffer {
    struct Entry {
        uint16_t Id_IHM;
        int32_t TypeLien;
        int32_t TypeCoupure;
    };
    uint16_t Id_IHM = 0;
    uint16_t NbBlocs = 0;
    Entry entries[kInstanceMaxUpstream] = {};
};

// --- Writers (the pin type chooses the form of an output's value) ---------------
void WriteEFct(CInstruAcqUnit& unit, int kind, int code, const InputEntry* pin, const char* name = nullptr);
void WriteSFct(CInstruAcqUnit& unit, int kind, int code, const OutputEntry* pin, const char* name = nullptr);
void WritePsFct(CInstruAcqUnit& unit, int kind, int code, const PsEntry* pin, const char* name = nullptr);
void WritePFct(CInstruAcqUnit& unit, int kind, int code, const ParamEntry* pin, const char* name = nullptr);
void WriteECnx(CInstruAcqUnit& unit, int kind, int code, const E_CNX* cell, int32_t pinType,
               const char* name = nullptr);
void WriteSCnx(CInstruAcqUnit& unit, int kind, int code, const S_CNX* record, int32_t pinType,
               const char* name = nullptr);
void WritePsCnx(CInstruAcqUnit& unit, int kind, int code, const PS_CNX* record, const char* name = nullptr);
void WritePCnx(CInstruAcqUnit& unit, int kind, int code, const P_CNX* cell, const char* name = nullptr);
void WriteBlocsAmonts(CInstruAcqUnit& unit, int kind, int code, const UpstreamList* list,
                      const char* name = nullptr);
void WriteTypeLien(CInstruAcqUnit& unit, int kind, int code, const TYPE_LIEN* link, const char* name = nullptr);

// The number an input's value comes with: its feeding output's record, else
// its feeding step output's; 0 when it has none.
uint32_t InputConnexionNumber(CInstruAcqUnit& unit, const InputEntry& pin);

// --- Readers ---------------------------------------------------------------------
bool ReadEFctElement(const pugi::xml_node& node, InputEntry& pin, uint32_t& number);
bool ReadSFctElement(const pugi::xml_node& node, OutputEntry& pin, uint32_t& number);
bool ReadPsFctElement(const pugi::xml_node& node, PsEntry& pin, uint32_t& number);
bool ReadPFctElement(const pugi::xml_node& node, ParamEntry& pin);
bool ReadECnxElement(const pugi::xml_node& node, E_CNX*& cell);
bool ReadSCnxElement(const pugi::xml_node& node, S_CNX*& record);
bool ReadPsCnxElement(const pugi::xml_node& node, PS_CNX*& record);
bool ReadPCnxElement(const pugi::xml_node& node, P_CNX*& cell);
bool ReadBlocsAmontsElement(const pugi::xml_node& node, UpstreamBuffer& upstream);
bool ReadTypeLienElement(const pugi::xml_node& node, UpstreamBuffer::Entry& entry);

// --- Record helpers -----------------------------------------------------------------
// The first non-null record of the table whose Id_IHM is `number`, or null.
BlockInstance* FindFunctionRecord(size_t count, BlockInstance* const* table, uint16_t number);
// Frees what a record owns (names, cells, object-id cell), not the record.
void FreeFunctionRecord(BlockInstance* record);
// Frees every non-null record of the table with what it owns; the slots become null.
void FreeFunctionRecords(BlockInstance** table, size_t count);
void InitPinRef(PinRef& ref, BlockInstance* function, int list, int index);
