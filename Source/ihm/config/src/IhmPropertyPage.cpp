#include "config/IhmPropertyPage.h"

#include "platform/ui/DataExchange.h"

CIhmPropertyPage::CIhmPropertyPage(int templateId, std::uint32_t captionId, QWidget* parent)
    : CIhmCtrlColorPropertyPage(templateId, captionId, parent), m_captionNumber(captionId)
{
}

bool CIhmPropertyPage::OnSetActive()
{
    if (!m_created) {
        m_created = true;
        CreateControls();
        OnInitPage();
        UpdateData(false);
    }
    return true;
}

bool CIhmPropertyPage::OnKillActive()
{
    return !m_created || UpdateData(true);
}

bool CIhmPropertyPage::SkipExchange(const k52::ui::DataExchange& exchange) const
{
    return exchange.IsSaving() && m_cancelled != 0;
}
