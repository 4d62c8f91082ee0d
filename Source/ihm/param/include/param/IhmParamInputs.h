// The filtered input pages: the digital input's filter time and state, the
// analog input's acquisition range, cut-off frequency and scaling.
#pragma once

#include <array>
#include <functional>

#include "param/IhmParamFormPage.h"

class CFctBase;
struct FctAcquisitionType;

class CIhmParamFbdInTorF : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kFilterCheck = 8778;
    static constexpr int kTimeEdit = 1119;
    static constexpr int kTimeSpin = 1176;
    static constexpr int kCycleLabel = 34152;
    static constexpr int kOpenRadio = 8780;
    static constexpr int kClosedRadio = 8781;

    CIhmParamFbdInTorF() : CIhmParamFormPage(307) {}
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;

    int filterOn = 1;
    int time = 1;
    int state = -1;

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    void OnClicked(int id) override;
};

class CIhmParamFbdInAnaF : public CIhmParamFormPage {
    Q_OBJECT
public:
    // Whether the block's graphic lists an option (model) name.
    using ModelNameLister = std::function<bool(const char* name)>;

    static constexpr int kFirstRangeRadio = 1230;
    static constexpr int kFilterList = 1261;
    static constexpr int kFilterCheck = 8779;
    static constexpr int kScalingCheck = 2154;
    static constexpr int kMaximumEdit = 2155;
    static constexpr int kMinimumEdit = 2156;
    static constexpr int kPicture = 2159;
    static constexpr int kFilterSteps = 255;
    static constexpr std::uint32_t kTextMinimumNotBelow = 37588;

    // The option names of the terminal the block's graphic sits on in its
    // view, looked up when asked; none without graphic or terminal.
    static ModelNameLister TerminalOf(CFctBase* block);

    explicit CIhmParamFbdInAnaF(ModelNameLister descriptor = {}) : CIhmParamFormPage(311), m_descriptor(std::move(descriptor)) {}
    // The block's two acquisition ranges; null is ignored.
    void SetLabelTable(const FctAcquisitionType* table);
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    int CheckParams() override { return UpdateData(true) ? 1 : 0; }

    void EnableRangeRadios();

    int rangeIndex = -1;
    int filterIndex = -1;
    int filterOn = 0;
    int scaling = 0;
    int minimum = -32768;
    int maximum = 32767;
    int low = -32768;
    int high = 32767;

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    void OnClicked(int id) override;

private:
    void OnRangeClicked();
    // The scaling parameters, each with its field and encoding.
    std::array<ParamFieldSpec, 3> Fields();

    const FctAcquisitionType* m_table = nullptr;
    ModelNameLister m_descriptor;
};
