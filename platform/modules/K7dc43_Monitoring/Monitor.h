// The work of the monitoring library, apart from its entry.
#pragma once

#include <cstdint>

#include "DllIdentity.h"
#include "MonitoringRecords.h"
#include "ProgramTable.h"

namespace monitoring {

// Results of the entry.
enum Result : std::int32_t {
    kOk = 0,
    kCommunication = 1,
    kInternal = 2,     // an argument missing, or a command the library does not know
    kLoader = 3,
    kLibrary = 4,
};

// The parameter block of a parameter write: for every block of the table, in
// table order, its parameter outputs then its parameters, each as {kind,
// address, current value}; the rest of the block zero.
void FillParamBlock(const ProgramTable& program, std::uint8_t* block);

// What a data read gives back to the program's blocks.
enum class Update {
    Programmed,        // parameters and parameter outputs: programmed and current values
    CurrentValues,     // outputs, and the current values of parameters and parameter outputs
    OutputsOnly,       // outputs only
};
void ApplyTargetData(ProgramTable& program, const TargetData& data, Update update);

void DecodeScreen(const RawScreen& raw, ScreenRecord& screen);

// The entry's work, with its arguments in the entry's order.
std::int32_t Monitor(std::uint32_t command, DllIdentity* identity, void* application, void* parameterBlock,
                     const void* rawScreen, void* screen, void* targetData);

}  // namespace monitoring
