/*
 * Common base of the communication pages. Controls are made once, on the first activation or by an
 * earlier PreparePage call, and Exchange succeeds without doing anything before that activation,
 * so settings can be loaded first.
 */
#include "config/IhmDlgConfigCommPageBase.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "app/BaseRessources.h"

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

void CIhmDlgConfigCommPageBase::PreparePage()
{
    if (!m_controlsMade) {
        m_controlsMade = true;
        CreateControls();
    }
}

bool CIhmDlgConfigCommPageBase::OnSetActive()
{
    if (!m_created) {
        // Set before the calls below, because Exchange skips the transfer while this is false and
        // OnInitPage may already use it.
        m_created = true;
        setWindowTitle(GetTitle());
        PreparePage();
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

QLineEdit* CIhmDlgConfigCommPageBase::AddEdit(QFormLayout& form, int id, std::uint32_t label, int length)
{
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(length);
    SetControl(id, edit);
    form.addRow(new QLabel(LoadShellString(label), this), edit);
    return edit;
}

void CIhmDlgConfigCommPageBase::AcceptDigitsOnly(QLineEdit& edit)
{
    // The star also lets an empty text pass. The edit is the validator's parent and deletes it.
    edit.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &edit));
}
