// The time switch: a programme of switching events held in the block's own
// parameter list, whose length therefore follows the number of events.
//
//   0                 P1_LOCKIHM
//   1                 D, the number of dated events
//   2 + 6k .. 7 + 6k  dated event k: entry byte, year - 2000, month, day, hour, minute
//   2 + 6D            W, the number of weekly events
//   3 + 6D + 5j ..    weekly event j: entry byte, weeks mask, days mask, hour, minute
//
// Entry byte: bits 0-5 the event number, 0x40 switch on, 0x80 weekly.
#pragma once

#include "fct/FctBaseFonction.h"
#include "fct/FctTimeProg.h"

#include <QString>

class CFctFbdTimeSw : public CFctStandardFBD<29>, public CFctTimeProgBase {
public:
    CFctFbdTimeSw();
    ~CFctFbdTimeSw() override;

    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override;
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override;
    // Header row, then one row per event in ascending event number.
    QString GetDetailsText() override;
    // The pages store the programme themselves; the block takes nothing back.
    void DispatchParamValues(ParamBlock* block, ParamPageSet& pages) override;
    void FreeInstance() override;

    // Sizes the parameter list for D dated and W weekly events, giving each
    // new parameter the name "P<position>" and a zero cell. A total beyond
    // the parameter table is refused and changes nothing.
    void ResizeParams(int dated, int weekly) override;
    // Drops every programme parameter: back to the three model parameters.
    void FreeProgramParams();

    // Column 0 number, 1 on/off, 2 time, 3 days or date, 4 weeks.
    static QString FormatTimeProgEntry(const TimeProgEntry& entry, int column);

    static constexpr int kModelParams = 3;
};
