// Lookups over a block's parameter block by model name. Pages and blocks
// read and write parameters only through these: a scan looks at the 2048
// parameter entries (or the 20 PS entries) at most, stops at the first
// entry without a name and compares names byte for byte.
#pragma once

#include "BlockInstance.h"
#include "fct/FctServices.h"

#include <cstdint>

// The names the dialogs use for the same records.
using FCTMET_DES_PARAM = ParamBlock;
using ParamPageList = ParamPageSet;

// Index of the first parameter entry named `name`; -1 when absent.
int FindParam(const char* name, const ParamBlock& params);
// Its value; -1 when absent (a stored -1 reads the same).
std::int32_t GetParamValue(const char* name, const ParamBlock& params);
// Writes the value into that entry; its index, or -1 and nothing written.
int SetParamValue(const char* name, std::int32_t value, ParamBlock& params);

// Power-cut retention: the first parameter whose name holds
// "RECUP_COUPURE_SECT" anywhere. Stored inverted: 0 keeps the state.
int FindPowerCutParam(const ParamBlock& params);
int IsPowerCutRetentionParamOn(const ParamBlock& params);
// Writes 0 for flag 1, else 1; the entry's index, or -1 and nothing written.
int SetPowerCutRetentionParam(ParamBlock& params, int flag);

// Parameter outputs are found by the first three characters of the name
// (all of a shorter one): "O2R_PS1" finds the first PS entry beginning "O2R".
int FindOutputParam(const char* name, const ParamBlock& params);
std::int32_t GetOutputParamValue(const char* name, const ParamBlock& params);
// Writes the value into that parameter output; its index, or -1 and nothing written.
int SetOutputParamValue(const char* name, std::int32_t value, ParamBlock& params);
