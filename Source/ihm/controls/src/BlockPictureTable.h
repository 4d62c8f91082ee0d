// The one table of the block pictures: for each standard block type, its
// outline, the symbol and caption written on it, the line figure drawn under
// them, and the device glyphs of its picture variants.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace block_pictures {

// The outline of the body, which tells the family at a glance.
enum class Outline : std::uint8_t {
    Function,   // rounded box
    Gate,       // square box of a logic gate
    NegGate,    // the same with the negation circle on its output
    Timer,      // box with a clock notch
    Input,      // tag pointing into the diagram
    Output,     // flag taking the signal out
    Key,        // raised key of the front face
    Screen,     // display frame
    Exchange,   // box with the two arrows of a network exchange
    Step,       // step of a sequence
    InitStep,   // initial step: double frame
    ResetStep,  // initial step with reset: double frame, R corner
    OrBranch,   // single bar of an OR divergence or convergence
    AndBranch,  // double bar of an AND divergence or convergence
    Macro,      // dark box with blocks in it; its identifier is written
                // over the lower part in white
};

// Line figures drawn under the symbol: signal shapes of timers and inputs.
enum class Figure : std::uint8_t {
    None,
    OnDelay,      // step that rises late and falls late
    Flicker,      // square wave
    OneShot,      // one pulse of set length
    EdgePulse,    // short pulse on each rising edge
    Toggle,       // output that changes on each pulse
    Hysteresis,   // Schmitt loop
    Pwm,          // pulses of varying width
    Clock,        // clock face
    Sun,          // sun: summer time, back light
};

// Device glyphs of the picture variants of inputs and outputs.
enum class Glyph : std::uint8_t {
    None,
    Switch, PushButton, LimitSwitch, Proximity, PhotoCell, Thermostat, Float, KeySwitch,
    Thermometer, Gauge, Tank, Flow, Light, Potentiometer, Drop, Speed,
    Coil, Lamp, Motor, Valve, Bell, Heater, Fan, Pump, Shutter,
};

// Family colours, 0xRRGGBB.
enum class Tint : std::uint32_t {
    Input = 0x1E8449,
    Output = 0xC0392B,
    Logic = 0x1F5FA8,
    Timer = 0x7D3C98,
    Function = 0x0E6B7A,
    Arithmetic = 0xA85A0E,
    Network = 0x4D5D6E,
    Sequence = 0x2C3E50,
};

struct PictureRow {
    std::uint16_t type;
    Outline outline;
    Tint tint;
    std::string_view symbol;     // large, centred; "\n" splits two lines
    std::string_view caption;    // small, under the symbol; may be empty
    Figure figure;
    std::span<const Glyph> variants;  // glyph of variant i; a variant past
                                      // the list shows its number instead
    std::uint8_t width = 43;      // own size of the picture
    std::uint8_t height = 43;
};

std::span<const PictureRow> Rows();
const PictureRow* FindRow(std::uint16_t type);

// Pictures the program asks for by a file name of their own rather than a
// block type's (a wizard's palette button), drawn the same way.
struct NamedPictureRow {
    std::string_view fileName;  // matched without regard to case
    PictureRow row;
};
std::span<const NamedPictureRow> NamedRows();
const PictureRow* FindNamedRow(std::string_view fileName);

}  // namespace block_pictures
