// The pool-filtration block's page: the reference temperature and the
// minimum daily duration.
#pragma once

#include "metier/MetierPage.h"

class QSpinBox;

class CPoolPage : public CParamPage {
public:
    explicit CPoolPage(metier::CMetierLibrary& library);

protected:
    void Initialise() override;

private:
    QSpinBox* m_spins[3] = {};
};
