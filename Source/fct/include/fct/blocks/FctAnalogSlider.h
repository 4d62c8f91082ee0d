// The simulation slider of an analogue input: the scale its panel shows, and
// what a slider position gives the program.
#pragma once

#include <cstdint>

#include <QString>

// The block's scale: physical range, trigger (live zero), numeric range.
struct AnalogScale {
    int physicalMin = 0;
    int physicalMax = 10;
    int trigger = 0;
    std::int32_t numericMin = 0;
    std::int32_t numericMax = 4095;
    QString unit;
};

// The physical value at `along` of a travel `length` long (a slider
// position of its positions, a raw value of the converter's range).
double PhysicalValueAt(const AnalogScale& scale, double along, double length);
// The numeric value at a physical value on the scale's line, rounded down;
// `below` when the value's whole part lies under the trigger (the value is
// then 0).
std::int64_t NumericValueAt(const AnalogScale& scale, double physical, bool& below);

// What a slider position gives the program: the physical value of the raw
// value forced there and the value the block passes on.
struct AnalogSliderReading {
    double physical = 0;
    std::int64_t value = 0;
    bool belowTrigger = false;
};
