// The cam block's page: a day list and the six steps of the day shown.
#pragma once

#include <array>

#include "CamSteps.h"
#include "metier/MetierPage.h"

class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

class CCamPage : public CParamPage {
public:
    explicit CCamPage(metier::CMetierLibrary& library);

    void OnOK() override;

protected:
    void Initialise() override;

private:
    struct StepControls {
        QGroupBox* group = nullptr;
        QSpinBox* hour = nullptr;
        QSpinBox* minute = nullptr;
        std::array<QRadioButton*, 3> states{};  // OFF, ON, NA
    };

    void LoadDay(int day);
    void OnStateChosen(int step, std::uint8_t state);
    void OnDayChosen(int item);
    // Checks the day shown; stores its times when they are in order,
    // otherwise puts back what was loaded and shows the message.
    bool ValidateDay();
    void EnableStep(int step);

    QComboBox* m_days = nullptr;
    std::array<StepControls, cam::kStepsPerDay> m_steps{};
    int m_day = 0;
    std::array<cam::Step, cam::kStepsPerDay> m_loaded{};
    bool m_loading = false;
};
