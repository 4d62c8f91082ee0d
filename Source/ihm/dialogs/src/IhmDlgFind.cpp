#include "dialogs/IhmDlgFind.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CIhmDlgFind::CIhmDlgFind(QWidget* parent) : QDialog(parent)
{
    setModal(false);
    // The desktop's own find dialog speaks the desktop's language.
    setWindowTitle(tr("Rechercher"));
    auto* grid = new QGridLayout(this);
    m_text = new QLineEdit(this);
    m_matchCase = new QCheckBox(tr("Respecter la casse"), this);
    m_wholeWord = new QCheckBox(tr("Mot entier uniquement"), this);
    m_findNext = new QPushButton(tr("Suivant"), this);
    auto* close = new QPushButton(tr("Annuler"), this);
    m_findNext->setDefault(true);
    grid->addWidget(new QLabel(tr("Rechercher :"), this), 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addWidget(m_findNext, 0, 2);
    grid->addWidget(m_wholeWord, 1, 0, 1, 2);
    grid->addWidget(close, 1, 2);
    grid->addWidget(m_matchCase, 2, 0, 1, 2);
    connect(m_findNext, &QPushButton::clicked, this, &CIhmDlgFind::FindNext);
    connect(close, &QPushButton::clicked, this, &CIhmDlgFind::reject);
}

QString CIhmDlgFind::FindWhat() const
{
    return m_text->text();
}

bool CIhmDlgFind::MatchCase() const
{
    return m_matchCase->isChecked();
}

bool CIhmDlgFind::WholeWord() const
{
    return m_wholeWord->isChecked();
}

void CIhmDlgFind::reject()
{
    close();
}

void CIhmDlgFind::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        emit Closing();
    }
    QDialog::closeEvent(event);
}
