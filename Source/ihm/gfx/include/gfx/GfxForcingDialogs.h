// The two forcing dialogs a pin opens: a value within a range for analogue
// pins, on or off for logic pins. The dialogs module installs the real ones;
// tests script the answers. Without dialogs a forcing that needs one is
// cancelled.
#pragma once

#include <cstdint>

class IGfxForcingDialogs {
public:
    virtual ~IGfxForcingDialogs() = default;
    // The analogue forcing dialog: a 16- or 32-bit value within [minimum,
    // maximum], starting at `value`; false on Cancel, else `value` is the
    // answer.
    virtual bool AskAnalogValue(bool wide, int32_t minimum, int32_t maximum, int32_t& value) = 0;
    // The on/off forcing dialog starting at `value` (0 or 1); false on Cancel.
    virtual bool AskOnOffValue(int32_t& value) = 0;
};

// Not owned; null when none is installed.
void SetGfxForcingDialogs(IGfxForcingDialogs* dialogs);
IGfxForcingDialogs* GetGfxForcingDialogs();
