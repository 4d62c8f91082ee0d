// The level block's page: the formula type with its pictures, the value P1
// and the low-level threshold P2.
#pragma once

#include <array>

#include "metier/MetierPage.h"

class QLabel;
class QRadioButton;
class QSpinBox;

class CLevelPage : public CParamPage {
public:
    explicit CLevelPage(metier::CMetierLibrary& library);

protected:
    void Initialise() override;

private:
    void ChooseType(int type);
    void StoreValue(QSpinBox* spin, int entry);

    std::array<QRadioButton*, 4> m_types{};
    QLabel* m_typePictures[2] = {};
    QLabel* m_installation = nullptr;
    QSpinBox* m_p1 = nullptr;
    QSpinBox* m_p2 = nullptr;
};
