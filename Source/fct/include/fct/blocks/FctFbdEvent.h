// The event block (sends the message of one of 24 event numbers and reports
// its acknowledgement) and the data-logging block (logs up to eight integer
// values on one of three groups of eight data-log channels). Both carry one
// controller message (CFctMessageFBD) and the data-logging block keeps the
// configuration's channel bits in step with its connected inputs.
#pragma once

#include "fct/blocks/FctMessageFBD.h"
#include "fct/blocks/FctReseau.h"

namespace fct_message_blocks {

// Network details, then the message section below them.
k52::platform::SurfaceRect LayoutDetails(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows,
                                         CFctMessageFBD& message, k52::platform::IDrawSurface& dc,
                                         const k52::platform::SurfaceRect& rect, bool draw);
// The first page (its class and period option) and, for a controller with a
// GPRS or Ethernet link, the message page.
void ShowPages(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows, std::string_view firstPage,
               bool datalogPeriod, bool eventFlags);

}  // namespace fct_message_blocks

class CFctFbdEvent : public CFctFbdReseau<105>, public CFctMessageFBD {
public:
    static constexpr int kEvents = 24;
    CFctFbdEvent();

    int GetLabelSectionType() const override { return kLabelEvent; }
    int GetComNumber() const override { return 0; }
    const RangeChoice_s* GetRangeChoices() const override { return nullptr; }
    // "?" then "1" ... "24", made for the list.
    void FillRangeChoices(RangeChoiceList& list) override;
    void ShowParamDialog(std::uint8_t index) override;
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override;
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override;
    IFctDocument* Disconnect(int index, int group, const E_CNX* key) override;
    void DeleteAndNotify() override;

protected:
    int QueryMessageAddress() const override { return GetEffectiveParamValue(0); }
};

class CFctFbdDataLogging : public CFctFbdReseau<144>, public CFctMessageFBD {
public:
    static constexpr int kGroupChannels = 8;
    CFctFbdDataLogging();

    int GetLabelSectionType() const override { return kLabelDatalog; }
    int GetComNumber() const override { return 0; }
    const RangeChoice_s* GetRangeChoices() const override;
    void FillRangeChoices(RangeChoiceList& list) override;
    void ShowParamDialog(std::uint8_t index) override;
    void PostLoad(CBaseBuffer& stream) override;
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override;
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override;
    E_CNX* SetInputSourcePs(PS_CNX* record, int i) override;
    E_CNX* SetInputSourceOutput(S_CNX* record, int i) override;
    IFctDocument* Disconnect(int index, int group, const E_CNX* key) override;
    void DeleteAndNotify() override;

    // The group of the address code: 1, 9, 17 -> 1, 2, 3; 0 for any other.
    int GetGroup() const;
    // Clears the eight channels of the group of a code 1, 9 or 17.
    virtual void ClearGroupChannels(int code);
    // Sets (clear 0) or clears a channel: with direct 0 the number is an input
    // pin (1 to 8 for the integer inputs) of the block's group, with direct 1
    // the channel itself.
    virtual void SetChannel(int number, int clear, int direct);

protected:
    int QueryMessageAddress() const override { return GetGroup(); }
};
