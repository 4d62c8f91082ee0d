/*
 * Gives the configuration pages a common life cycle: controls are made once, filled on the first
 * activation, and read back when the page is left. Derived pages supply CreateControls, OnInitPage
 * and the data exchange. The rest are helpers for refusal messages and icons.
 */
#include "config/IhmPropertyPage.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/PropertySheet.h"

CIhmPropertyPage::CIhmPropertyPage(int templateId, std::uint32_t captionId, QWidget* parent)
    : CIhmCtrlColorPropertyPage(templateId, captionId, parent), m_captionNumber(captionId)
{
}

void CIhmPropertyPage::PreparePage()
{
    if (!m_controlsMade) {
        // Raised before the call, so that a nested PreparePage cannot build the controls twice.
        m_controlsMade = true;
        CreateControls();
    }
}

bool CIhmPropertyPage::OnSetActive()
{
    if (!m_created) {
        // Runs on the first activation only, so coming back to the page keeps what is on screen.
        // OnInitPage precedes the exchange because a list needs its entries before a position can
        // be selected.
        m_created = true;
        PreparePage();
        OnInitPage();
        UpdateData(false);
    }
    return true;
}

bool CIhmPropertyPage::OnKillActive()
{
    // A page that was never activated has nothing to read and can be left; otherwise a failed read
    // blocks leaving.
    return !m_created || UpdateData(true);
}

bool CIhmPropertyPage::ReadControlsOnLeavingField()
{
    // A field is also left for the sheet's Cancel: the sheet then closes
    // without checking what the field holds.
    const k52::ui::PropertySheet* sheet = GetSheet();
    QWidget* next = QApplication::focusWidget();
    if (sheet && next && next == sheet->GetDlgItem(k52::ui::kIdCancel))
        return true;
    return UpdateData(true);
}

bool CIhmPropertyPage::SkipExchange(const k52::ui::DataExchange& exchange) const
{
    // Only reading from the controls is skipped after a cancel; writing to them still works.
    return exchange.IsSaving() && m_cancelled != 0;
}

void CIhmPropertyPage::ShowRefusal(std::uint32_t text)
{
    k52::platform::AppMessageBox(LoadShellString(text), k52::platform::kMbOk | k52::platform::kMbIconExclamation);
}

QLabel* CIhmPropertyPage::InformationIcon(QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32));
    return icon;
}

QLabel* CIhmPropertyPage::ResourceIcon(std::uint32_t number, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setAlignment(Qt::AlignCenter);
    // Without loaded resources the label is returned with no picture.
    if (const CBaseRessources* ressources = GetBaseRessources())
        icon->setPixmap(CRessourcePictures(*ressources).LoadIconById(number).pixmap(32));
    return icon;
}
