#include "param/IhmLibraryPage.h"

#include <QMetaObject>
#include <QVBoxLayout>

CIhmLibraryPage::CIhmLibraryPage(QWidget& libraryPage, QWidget* parent)
    : CIhmPropPage(0, parent), m_libraryPage(&libraryPage)
{
}

CIhmLibraryPage::~CIhmLibraryPage()
{
    // The page was made active when the dialog was built: a dialog that goes
    // without OK or Cancel (destroyed by its owner) must still let the
    // library drop the values it was editing.
    if (IsInitialised() && !m_closeHeard)
        Call("OnCancel");
    if (m_libraryPage) {
        m_libraryPage->hide();
        m_libraryPage->setParent(nullptr);
    }
}

void CIhmLibraryPage::OnInitDialog()
{
    CIhmPropPage::OnInitDialog();
    if (!m_libraryPage)
        return;
    // The library fills its texts and values when its page first becomes
    // active: done now, the sheet measures the page as it will show. Done
    // before the page is laid in and shown: a page never shown before would
    // be laid out without its texts, and its inner layouts, not yet at work,
    // would not pass the texts' sizes up when they came.
    Call("OnSetActive");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_libraryPage->setParent(this);
    layout->addWidget(m_libraryPage);
    m_libraryPage->show();
}

bool CIhmLibraryPage::Call(const char* hook, bool* answer)
{
    if (!m_libraryPage)
        return false;
    return answer ? QMetaObject::invokeMethod(m_libraryPage, hook, Qt::DirectConnection, Q_RETURN_ARG(bool, *answer))
                  : QMetaObject::invokeMethod(m_libraryPage, hook, Qt::DirectConnection);
}

bool CIhmLibraryPage::OnSetActive()
{
    if (!CIhmPropPage::OnSetActive())
        return false;
    bool shown = true;
    Call("OnSetActive", &shown);
    return shown;
}

int CIhmLibraryPage::CheckParams()
{
    if (!IsInitialised())
        return 1;
    bool valid = true;
    Call("OnKillActive", &valid);
    return valid ? 1 : 0;
}

void CIhmLibraryPage::OnOK()
{
    m_closeHeard = true;
    Call("OnOK");
}

void CIhmLibraryPage::OnCancel()
{
    CIhmPropPage::OnCancel();
    m_closeHeard = true;
    Call("OnCancel");
}
