// The program model's monitoring bridge as the workshop runs it: the
// monitoring library of the holder. Its image is what the simulator reads
// as inputs at every step, so a value written here (an analogue input set
// by hand) reaches the simulated program.
#pragma once

#include "fct/FctServices.h"

class CDllDC43;

class CProjectMonitoringBridge : public IFctMonitoringBridge {
public:
    // Command 2 over the program table that holds `instanceTable`, then the
    // loader's parameter write; 0 and the code in `status` on failure.
    int WriteParam(int destination, BlockInstance** instanceTable, std::uint8_t* image, std::uint16_t* status,
                   const void* controller) override;
    int ReadImageValue(std::uint8_t output, int imageIndex, int kind, std::int32_t* value) override;
    int WriteImageValue(std::uint8_t output, int imageIndex, int kind, std::int32_t value) override;

private:
    // Null until the holder has loaded the monitoring library.
    static CDllDC43* Bridge();
};
