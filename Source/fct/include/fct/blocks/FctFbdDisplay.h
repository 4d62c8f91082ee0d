// The display blocks: one field on the controller's text screen while their
// input "VALIDATION FONCTION" is on, a text or an item the controller fills
// in (the value of input "ENTREE VALEUR", the date, the time ...). Type 7
// shows 16-bit values, type 125 32-bit values. The layout is kept in the
// parameters (FctFbdDisplayBase.h) and follows the value input: connecting
// it gives a numeric layout, disconnecting it an empty text.
#pragma once

#include "fct/FctBaseFonction.h"
#include "fct/blocks/FctFbdDisplayBase.h"

template <std::uint16_t N, bool Wide>
class CFctFbdDisplayT : public CFctStandardFBD<N>, public CFctFbdDisplayBase {
public:
    CFctFbdDisplayT();
    // The instance gets its model's parameter count back first, so that all
    // its cells are released.
    ~CFctFbdDisplayT() override;

    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;
    bool Is32BitVariant() const override { return Wide; }
    void ShowParamDialog(std::uint8_t index) override;
    // The field's placeholder (a text layout shows its text).
    QString GetCaption() const override;
    QString GetParamSummary() override;
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override
    {
        return CFctFbdDisplayBase::MeasureDetails(*this, dc, rect);
    }
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override
    {
        CFctFbdDisplayBase::DrawDetails(*this, dc, rect);
    }
    QString GetDetailsText() override { return CFctFbdDisplayBase::GetDetailsText(*this); }
    // A copy's parameters came with the copy: its count follows them.
    void CopyDisplayData(const CFctBase& /*source*/) override { UpdateParamCount(); }
    // Values handed out while simulating or monitoring do not change a display.
    void DispatchParamValues(ParamBlock* /*block*/, ParamPageSet& /*pages*/) override {}
    E_CNX* SetInputSourcePs(PS_CNX* record, int i) override;
    E_CNX* SetInputSourceOutput(S_CNX* record, int i) override;
    IFctDocument* Disconnect(int index, int group, const E_CNX* key) override;

    int GetLineIcon(int line) override;
    void GetEditCell(int line, int& column, int& row) override;
    void UpdateParamCount() override { CFctFbdDisplayBase::UpdateParamCount(*this); }
    bool Is32Bit() const override { return Wide; }
    bool GetRange(std::int32_t& minimum, std::int32_t& maximum, bool& modifiable,
                  const ParamBlock& block) const override;
    void SetRange(ParamBlock* block, std::int32_t minimum, std::int32_t maximum, bool modifiable) const override;
    void ClearRange(ParamBlock* block, bool modifiable) const override;
    void SyncWithValueInput() override;
    // A value layout replaces only a new text layout (or a four-parameter
    // one); a text layout clears everything.
    void ResetLayout(bool valueLayout) override;
    // After the record of a file of that format version is read: the
    // conversions of older layouts, then the parameter count.
    void ConvertLoadedLayout(int version);

protected:
    // Conversions of older files, after the record is read.
    virtual void ConvertLegacyLayout(ParamBlock& values, int version);
};

extern template class CFctFbdDisplayT<7, false>;
extern template class CFctFbdDisplayT<125, true>;

class CFctFbdDisplay : public CFctFbdDisplayT<7, false> {
public:
    // Digits, decimals and sign of the kinds 15..24 of older files.
    virtual bool DecodeLegacyKind(int& digits, int& decimals, bool& isSigned, const ParamBlock& block) const;
    // Older files keep the minimum in P4 and the maximum in P5.
    virtual bool ReadLegacyRange(std::int32_t& minimum, std::int32_t& maximum, bool& modifiable,
                                 const ParamBlock& block) const;

protected:
    void ConvertLegacyLayout(ParamBlock& values, int version) override;
};

class CFctFbdDisplay32 : public CFctFbdDisplayT<125, true> {};
