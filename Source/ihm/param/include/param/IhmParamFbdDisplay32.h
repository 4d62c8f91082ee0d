// The page of the display blocks: one item on the controller's 18 x 4 text
// screen, a text or a value of one of fourteen kinds, held in the block's
// parameters by position. This part holds the page's fields and their
// exchange with the parameter block: load, store, the limits of the extreme
// values and their check. The screen with its editor comes with the
// display text editor.
#pragma once

#include <cstdint>

#include <QString>

#include "param/IhmPropPage.h"

class CFctFbdDisplayBase;

class CIhmParamFbdDisplay32 : public CIhmParamPropPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2074;
    static constexpr std::uint32_t kTextMinimumBelowMaximum = 37588;
    static constexpr int kDefaultDigits = 5;

    explicit CIhmParamFbdDisplay32(QWidget* parent = nullptr);

    void SetFonction(CFctBase* block) override;
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    int CheckParams() override;

    // The limits of the minimum and maximum for the current kind and
    // format; false when they are equal (nothing to choose).
    bool GetLimits(std::int32_t& lowest, std::int32_t& highest) const;
    // The text typed over the whole screen: its leading blanks give the
    // start cell, trailing blanks are dropped.
    void SetScreenText(const QString& screen);
    // The number of digits; a change puts the extreme values back to the limits.
    void SetDigits(int digits);
    int GetModificationAllowed() const { return m_modificationAllowed; }
    void SetModificationAllowed(int on) { m_modificationAllowed = on; }
    // The highest number of digits of the block.
    int MaxDigits() const;

    int kind = 0;
    int startCell = 0;
    QString text;
    int digits = kDefaultDigits;
    int decimals = 0;
    int isSigned = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 1;
    std::uint8_t inputConnected[kInstanceMaxInputs] = {};

private:
    void ResetExtremeValues();

    CFctFbdDisplayBase* m_display = nullptr;
};
