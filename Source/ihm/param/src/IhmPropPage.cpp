/*
 * Base of the parameter pages: it decides when controls are made, when they exchange data with the
 * fields, and how a page reaches its host dialog. m_made says that the controls exist,
 * m_initialised that the page has also been activated. PreparePage may make the controls early,
 * and EnsureInitialised does so at the latest on first activation. Filling needs only the first
 * flag, while reading back needs the second.
 */
#include "param/IhmPropPage.h"

#include <QAbstractButton>
#include <QScopedValueRollback>

#include "app/BaseRessources.h"
#include "fct/FctBase.h"
#include "param/IhmDlgParam.h"
#include "param/IhmParamPropSheet.h"

CIhmPropPage::CIhmPropPage(int templateId, QWidget* parent) : CIhmCtrlColorPropertyPage(templateId, 0, parent) {}

bool CIhmPropPage::UpdateData(bool save)
{
    // After a cancel the input no longer matters, so a read reports success and bad text cannot
    // hold up the closing.
    if (save && m_cancelled)
        return true;
    // A page made ahead but never shown keeps its fields as LoadParams gave
    // them; its controls still follow the fields.
    if (save ? !IsInitialised() : !m_made)
        return true;
    // A field left again while its check's message shows (the message takes
    // the focus) checks nothing: one message per refused value.
    if (save && m_saving)
        return false;
    // The old state comes back on every way out. A refresh inside a save keeps the flag set, so it
    // does not open the way for a second read.
    const QScopedValueRollback saving(m_saving, save || m_saving);
    return DoDataExchange(save);
}

void CIhmPropPage::PreparePage()
{
    if (m_made)
        return;
    // Set before OnInitDialog because pages end theirs with UpdateData(false), which returns
    // without filling anything while m_made is false.
    m_made = true;
    m_making = true;
    OnInitDialog();
    m_making = false;
}

bool CIhmPropPage::OnSetActive()
{
    EnsureInitialised();
    return true;
}

void CIhmPropPage::EnsureInitialised()
{
    if (m_initialised)
        return;
    // Noted before PreparePage sets the flag: controls made just now were filled by OnInitDialog,
    // only older ones may be out of date.
    const bool madeAhead = m_made;
    PreparePage();
    m_initialised = true;
    // Another page may have set this page's fields through the host since
    // its controls were made.
    if (madeAhead)
        UpdateData(false);
}

QWidget* CIhmPropPage::GetDlgItem(int id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void CIhmPropPage::OnInitDialog()
{
    // Edition mode holds when no project document is active.
    m_docMode = kModeEdition;
    if (GetActiveProjetDoc())
        m_docMode = GetActiveDocMode();
}

// Null unless the page is in a CIhmParamPropSheet whose parent is a CIhmDlgParam. Each caller must
// allow for that.
CIhmDlgParam* CIhmParamPropPage::Host() const
{
    auto* sheet = dynamic_cast<CIhmParamPropSheet*>(GetSheet());
    return sheet ? dynamic_cast<CIhmDlgParam*>(sheet->parentWidget()) : nullptr;
}

void CIhmParamPropPage::SetUpLockedCheck(int id)
{
    if (auto* box = Item<QAbstractButton>(id)) {
        box->setText(LoadShellString(kLockedCheckText));
        box->setEnabled(m_docMode == kModeEdition);
    }
}

// Without a host, this and the getters below return 0 or an empty string, and the setters do
// nothing, so a page also works on its own.
int CIhmParamPropPage::GetHostAutoInsert() const
{
    CIhmDlgParam* host = Host();
    return host ? host->GetAutoInsert() : 0;
}

void CIhmParamPropPage::SetHostAutoInsert(int on)
{
    if (CIhmDlgParam* host = Host())
        host->SetAutoInsert(on);
}

int CIhmParamPropPage::GetHostShowComment() const
{
    CIhmDlgParam* host = Host();
    return host ? host->GetShowComment() : 0;
}

void CIhmParamPropPage::SetHostShowComment(int on)
{
    if (CIhmDlgParam* host = Host())
        host->SetShowComment(on);
}

QString CIhmParamPropPage::GetHostAutoComment() const
{
    CIhmDlgParam* host = Host();
    return host ? host->GetAutoComment() : QString();
}

void CIhmParamPropPage::SetHostAutoComment(const QString& text)
{
    if (CIhmDlgParam* host = Host())
        host->SetAutoComment(text);
}

QString CIhmParamPropPage::GetHostComment() const
{
    CIhmDlgParam* host = Host();
    return host ? host->GetComment() : QString();
}

void CIhmParamPropPage::SetHostComment(const QString& text)
{
    if (CIhmDlgParam* host = Host())
        host->SetComment(text);
}

int CIhmParamPropPage::GetHostPictureChoice() const
{
    CIhmDlgParam* host = Host();
    return host ? host->GetPictureChoice() : 0;
}

void CIhmParamPropPage::SetHostPictureChoice(int index)
{
    if (CIhmDlgParam* host = Host())
        host->SetPictureChoice(index);
}

void CIhmValeurPropPage::OnInitDialog()
{
    // When this is the sheet's first page, it runs inside the sheet's base OnInitDialog, before
    // ApplyTitles looks at the setting.
    if (auto* sheet = dynamic_cast<CIhmParamPropSheet*>(GetSheet()))
        sheet->SetTitlesOn(false);
    CIhmPropPage::OnInitDialog();
}

// Puts the bounds in place of the first two %d, low first: "(%d...%d)" with 0 and 100 gives
// "(0...100)". An inserted number contains no %d, so the second search finds the next marker. A
// text with fewer markers simply takes fewer bounds.
QString RangeMessage(std::uint32_t textId, long long low, long long high)
{
    QString text = LoadShellString(textId);
    for (const long long bound : {low, high}) {
        const int at = text.indexOf(QStringLiteral("%d"));
        if (at >= 0)
            text.replace(at, 2, QString::number(bound));
    }
    return text;
}
