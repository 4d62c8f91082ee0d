// The analogue inputs: the filtered voltage (33, also made for the former
// type 34) and current (106) inputs, and the raw 10-bit (88) and 12-bit (99)
// inputs. The filtered inputs have two acquisition types, a first-order
// filter given by a cut-off frequency and optional scaling:
//
//   P1_N0_SORTIE_PHYSIQUE  physical input (1-based, 0 none)
//   P2                     filter index 0..254 into the cut-off list (255 reads as 254)
//   P3                     acquisition type code
//   P4                     scaling on (1) or off
//   P5, P6                 scaled minimum and maximum
//
// They also serve the simulation panel's analogue slider (CFctBaseInAna),
// converting between slider positions and raw converter values.
#pragma once

#include <cmath>

#include "fct/FctBaseFonction.h"
#include "fct/blocks/FctAnalogSlider.h"

#include <QString>

#include <array>
#include <vector>

// One acquisition type of a filtered input: its page control and label, its
// code in P3, its picture, the input type word the controller must offer,
// and what it registers in the program table.
struct FctAcquisitionType {
    int control;
    std::uint32_t label;
    int code;
    std::uint32_t picture;
    const char* capability;
    int inputMode;
    int ioKind;
};
using FctAcquisitionTypes = std::array<FctAcquisitionType, 2>;

extern const FctAcquisitionTypes kFctCurrentAcquisitionTypes;
extern const FctAcquisitionTypes kFctVoltageAcquisitionTypes;

// The cut-off frequencies of the filter indexes 0..254 for a program cycle
// of `cycleMs` ms (base cycle x cycle factor), each "%#.2f"; empty for 0.
// The lowest and highest frequencies go to `minimum` and `maximum`.
std::vector<QString> CutOffFrequencies(std::uint32_t cycleMs, double& minimum, double& maximum);

// Where a physical input number registers: bank 0 for 1..64, 2 for 65..96,
// 3 above; index n - 1. False for 0 (no input).
bool PhysicalInputPlace(int number, int& bank, int& index);

// The slider side of a filtered input.
class CFctBaseInAna {
public:
    // The input of a block the simulated controller has no word for (a
    // block on no terminal reads nothing there): its slider forces and
    // holds the block's output at the value the program reads at the
    // slider's position, and reads its position back from that output.
    static constexpr int kNoInputWord = -1;

    virtual ~CFctBaseInAna() = default;
    // The slider position of the input's raw value read from the controller.
    virtual int ReadSliderPosition(int input) = 0;
    // Forces the raw value of a slider position; nothing until a slider
    // gave its position range.
    virtual void ForceSliderPosition(int position, int option) = 0;
    virtual void GetPhysicalScale(int& scaleMin, int& scaleMax, int& liveZero, std::int32_t& rangeMin,
                                  std::int32_t& rangeMax, QString& label) = 0;
    virtual void SetPositionRange(int minimum, int maximum) = 0;
    // What the block gives its diagram for a raw value: the controller's
    // own scaling of the block's acquisition type.
    virtual std::int64_t ProgramValue(std::int32_t raw) = 0;

    // The raw value a slider position forces: the position's share of the
    // raw range, raised where needed to the first raw value whose scaled
    // value reaches the whole value of the position on the scale's line, so
    // that a slider set to a value gives the program that value wherever
    // the converter's resolution allows it. The raw range's minimum without
    // a position range.
    std::int32_t RawAtPosition(int position);
    // What the program reads at a slider position, for the panel to show.
    AnalogSliderReading ReadingAt(int position);
    // The slider position whose reading is nearest a value of the block's
    // output (a word): the position last held when it still gives it.
    int PositionOfOutput(std::int32_t value);

protected:
    explicit CFctBaseInAna(std::int32_t rawMax) : m_rawMax(rawMax) {}
    AnalogScale Scale();

    std::int32_t m_positionMin = 0;
    std::int32_t m_positionMax = 0;
    std::int32_t m_rawMin = 0;
    std::int32_t m_rawMax;
    // The position the block's output was last held at; -1 none.
    int m_heldPosition = -1;
};

namespace fct_ana {

// The operations of the filtered inputs, written once for both types.
void ShowParamDialog(CFctBase& block, const FctAcquisitionTypes* types, const QString& title);
void GetOutputRange(const CFctBase& block, bool voltage, std::int32_t rawMax, std::int32_t& min,
                    std::int32_t& max);
QString GetSummary(const CFctBase& block, const FctAcquisitionTypes* types);
int AdaptToTarget(CFctBase& block, const FctAcquisitionTypes* types, const CDevVexa& target);
void RegisterPhysicalIo(const CFctBase& block, const FctAcquisitionTypes* types);
void GetPhysicalScale(const CFctBase& block, bool voltage, int& scaleMin, int& scaleMax, int& liveZero,
                      QString& label);
std::int64_t ProgramValue(const CFctBase& block, bool voltage, std::int32_t raw);

}  // namespace fct_ana

template <std::uint16_t N>
class CFctFbdInAna : public CFctStandardFBD<N>, public CFctBaseInAna {
public:
    void ShowParamDialog(std::uint8_t index) override
    {
        fct_ana::ShowParamDialog(*this, m_types, this->GetChoiceTitle(index));
    }
    void GetOutputRange(int /*i*/, std::int32_t& min, std::int32_t& max) const override
    {
        fct_ana::GetOutputRange(*this, N == kVoltageType, m_rawMax, min, max);
    }
    QString GetParamSummary() override { return fct_ana::GetSummary(*this, m_types); }
    int AdaptToTarget(const CDevVexa& target) override { return fct_ana::AdaptToTarget(*this, m_types, target); }
    void RegisterPhysicalIo() override { fct_ana::RegisterPhysicalIo(*this, m_types); }
    bool IsSecondAcquisitionType(int code) const { return m_types && code == (*m_types)[1].code; }

    int ReadSliderPosition(int input) override
    {
        if (input == kNoInputWord)
            return PositionOfOutput(this->GetPinValue(0, kPinGroupOutput));
        std::int32_t raw = 0;
        this->ReadPhysicalOutput(&raw, input);
        if (m_rawMax == m_rawMin)
            return m_rawMin;
        // To the nearest position: the value forced for a position lies a
        // step below or above its share of the range, and a truncated read
        // would move the slider down a step at each read.
        const double position = static_cast<double>(m_positionMax - m_positionMin) * raw / (m_rawMax - m_rawMin);
        return m_rawMin + static_cast<int>(std::lround(position));
    }
    void ForceSliderPosition(int position, int option) override
    {
        if (m_positionMax == m_positionMin)
            return;
        if (option == kNoInputWord) {
            m_heldPosition = position;
            this->ForcePinValue(0, kPinGroupOutput, kHoldMode, static_cast<std::int32_t>(ReadingAt(position).value), 0);
            return;
        }
        this->ForcePinValue(0, kPinGroupOutput, kForceMode, RawAtPosition(position), option);
    }
    void GetPhysicalScale(int& scaleMin, int& scaleMax, int& liveZero, std::int32_t& rangeMin,
                          std::int32_t& rangeMax, QString& label) override
    {
        GetOutputRange(0, rangeMin, rangeMax);
        fct_ana::GetPhysicalScale(*this, N == kVoltageType, scaleMin, scaleMax, liveZero, label);
    }
    void SetPositionRange(int minimum, int maximum) override
    {
        m_positionMin = minimum;
        m_positionMax = maximum;
    }
    std::int64_t ProgramValue(std::int32_t raw) override
    {
        return fct_ana::ProgramValue(*this, N == kVoltageType, raw);
    }

protected:
    CFctFbdInAna(const FctAcquisitionTypes* types, std::int32_t rawMax) : CFctBaseInAna(rawMax), m_types(types) {}

private:
    static constexpr std::uint16_t kVoltageType = 33;
    static constexpr int kForceMode = 5;
    // Forcing and holding: the simulator applies it every cycle.
    static constexpr int kHoldMode = 2;

    const FctAcquisitionTypes* m_types = nullptr;
};

class CFctFbdInAnaU : public CFctFbdInAna<33> {
public:
    CFctFbdInAnaU();
    // Files of family 3 stored the acquisition type second.
    int FindLoadedParam(const CBaseBuffer& stream, int position, const char* name) const override;
};

class CFctFbdInAnaI : public CFctFbdInAna<106> {
public:
    CFctFbdInAnaI();
};

class CFctFbdInAna10Bit : public CFctStandardFBD<88> {
public:
    void ShowParamDialog(std::uint8_t index) override { RunParamPages(index, {}); }
    void GetOutputRange(int i, std::int32_t& min, std::int32_t& max) const override;
};

class CFctFbdInAna12Bit : public CFctStandardFBD<99> {
public:
    void ShowParamDialog(std::uint8_t index) override { RunParamPages(index, {}); }
    void GetOutputRange(int i, std::int32_t& min, std::int32_t& max) const override;
};
