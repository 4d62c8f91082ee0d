/*
 * Gives parameter pages a one-time Initialise and helpers for texts, spin boxes, labels and
 * warnings. The first activation calls Initialise; OnOK and OnCancel clear the flag, so the next
 * activation runs it again. The widgets made here have the page as Qt parent, which deletes them
 * with itself.
 */
#include "metier/MetierPage.h"

#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>

#include "metier/MetierLibrary.h"

CParamPage::CParamPage(metier::CMetierLibrary& library) : m_library(library) {}

bool CParamPage::OnSetActive()
{
    if (!m_initialised) {
        m_initialised = true;
        Initialise();
    }
    return true;
}

bool CParamPage::OnKillActive()
{
    return true;
}

void CParamPage::OnOK()
{
    m_initialised = false;
}

void CParamPage::OnCancel()
{
    m_initialised = false;
}

QString CParamPage::Text(int key) const
{
    return QString::fromStdU16String(m_library.PageText(key));
}

QSpinBox* CParamPage::MakeSpin(const QString& id, int minimum, int maximum)
{
    auto* spin = new QSpinBox(this);
    spin->setObjectName(id);
    spin->setRange(minimum, maximum);
    // The page's spins go round at both ends of their range.
    spin->setWrapping(true);
    return spin;
}

QLabel* CParamPage::MakeLabel(const QString& id, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(id);
    return label;
}

void CParamPage::ShowMessage(const QString& text)
{
    // open() returns at once, so the text is also kept as a property, readable after the box has
    // gone.
    setProperty("lastMessage", text);
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
