// The backlight page: whether front-panel keys light the display, which of
// the six keys do, and for how many seconds (1..30).
#pragma once

#include <array>

#include "param/IhmParamFormPage.h"

// Keeps the page's settings in plain public fields, with the key choice as one bit mask beside six
// separate flags, and overrides the form page's load, store, exchange and click operations to work
// on them.
class CIhmParamFbdBacklight : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kEnabledCheck = 8510;
    static constexpr int kDurationEdit = 8517;
    static constexpr int kDurationSpin = 8518;
    struct Key {
        int check;
        std::uint32_t text;
        int bit;
    };
    // Control ids and bits run in different orders (8512 comes last, with 0x20), so take a key's
    // bit from its row; rows one and three together give 0x01 | 0x04 = 0x05.
    static constexpr std::array<Key, 6> kKeys = {{{8511, 36339, 0x01},
                                                  {8513, 36340, 0x02},
                                                  {8515, 36341, 0x04},
                                                  {8514, 36343, 0x08},
                                                  {8516, 36344, 0x10},
                                                  {8512, 36342, 0x20}}};

    CIhmParamFbdBacklight() : CIhmParamFormPage(2046) {}
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;

    int enabled = 0;
    int duration = 0;
    int keyMask = 0;

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    void OnClicked(int id) override;

private:
    void ApplyEnabling();

    // As many entries as kKeys has rows, all starting at 0; a change to one size needs the other.
    std::array<int, 6> m_keyFlags{};
};
