// The four registries of the block-model library and their operations.
//
// All state is static storage of the one loaded library. Each operation
// answers a Dc41Result and changes nothing when it refuses. Added records are
// owned copies, freed on remove and on unload; built-in models are expanded
// from their table into the caller's record at each get.
#pragma once

#include <cstdint>

#include "K52Entries.h"

namespace modlog {

// Load: registers the built-in models in type order, empties the other
// registries. Unload: frees every owned copy.
void AttachLibrary();
void DetachLibrary();

int AddModel(std::uint16_t type, const BlockModelRecord& record);
int RemoveModel(std::uint16_t type);
int GetModel(std::uint16_t type, BlockModelRecord& out);

int AddController(const DES_K7& record);
int RemoveController(std::int32_t key);
int GetController(std::int32_t key, DES_K7& out);

int AddExtension(const DES_X_K5& record);
int RemoveExtension(std::uint8_t key, const char* code);
int GetExtension(std::uint8_t key, const char* code, DES_X_K5& out);

int AddExecutionTimes(std::uint8_t key, std::int32_t size, const ExecutionTimeTable& table);
int RemoveExecutionTimes(std::uint8_t key);
int GetExecutionTime(std::uint8_t key, std::uint16_t blockType, ExecutionTimeEntry& out);

} // namespace modlog
