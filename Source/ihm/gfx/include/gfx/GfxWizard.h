// The wizard graphic: a 43 x 43 square placed from the function bar that
// stands for a ready-made group of blocks until it is expanded.
#pragma once

#include "gfx/GfxObjet.h"

class CGfxWizard : public CGfxObjet {
public:
    static constexpr int kSize = 43;

    CGfxWizard();  // kind 0x40400000, wizard 0
    ~CGfxWizard() override;
    // The graphic part, then the wizard number (u16).
    bool Serialize(CBaseBuffer& stream) override;
    uint32_t GetMaskKind() const override;

    void SetWizardId(uint16_t id) { m_wizardId = id; }
    uint16_t GetWizardId() const { return m_wizardId; }
    // Runs the catalogue's wizard of this number into the list; 0 when the
    // catalogue has none.
    int Instantiate(CBaseGestObjet& list);

private:
    uint16_t m_wizardId = 0;
    uint32_t m_reserved = 0;
};
