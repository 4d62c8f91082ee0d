#include "config/IhmDlgConfigCommPageBase.h"

CIhmDlgConfigCommPageBase::CIhmDlgConfigCommPageBase(int templateId, QWidget* parent)
    : CIhmCtrlColorPropertyPage(templateId, 0, parent)
{
}

void CIhmDlgConfigCommPageBase::UpdateControls()
{
    if (m_created)
        update();
}

void CIhmDlgConfigCommPageBase::SetDevice(const CDevVexa*) {}

bool CIhmDlgConfigCommPageBase::OnSetActive()
{
    if (!m_created) {
        m_created = true;
        setWindowTitle(GetTitle());
        CreateControls();
        OnInitPage();
        Exchange(false);
    }
    UpdateControls();
    return true;
}

bool CIhmDlgConfigCommPageBase::Exchange(bool save)
{
    return !m_created || UpdateData(save);
}
