#include "dialogs/IhmDlgFind.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/BaseRessources.h"

namespace {
// The desktop's own find dialog, in the language the workshop took from
// the desktop.
constexpr std::uint32_t kTextFindTitle = 61720;
constexpr std::uint32_t kTextFindWhat = 61721;
constexpr std::uint32_t kTextWholeWord = 61722;
constexpr std::uint32_t kTextMatchCase = 61723;
constexpr std::uint32_t kTextFindNext = 61724;
constexpr std::uint32_t kTextFindCancel = 61725;
}  // namespace

CIhmDlgFind::CIhmDlgFind(QWidget* parent) : QDialog(parent)
{
    setModal(false);
    setWindowTitle(LoadShellString(kTextFindTitle));
    auto* grid = new QGridLayout(this);
    m_text = new QLineEdit(this);
    m_matchCase = new QCheckBox(LoadShellString(kTextMatchCase), this);
    m_wholeWord = new QCheckBox(LoadShellString(kTextWholeWord), this);
    m_findNext = new QPushButton(LoadShellString(kTextFindNext), this);
    m_cancel = new QPushButton(LoadShellString(kTextFindCancel), this);
    m_findNext->setDefault(true);
    grid->addWidget(new QLabel(LoadShellString(kTextFindWhat), this), 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addWidget(m_findNext, 0, 2);
    grid->addWidget(m_wholeWord, 1, 0, 1, 2);
    grid->addWidget(m_cancel, 1, 2);
    grid->addWidget(m_matchCase, 2, 0, 1, 2);
    connect(m_findNext, &QPushButton::clicked, this, &CIhmDlgFind::FindNext);
    connect(m_cancel, &QPushButton::clicked, this, &CIhmDlgFind::reject);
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
    // Cancel and Escape close it as its frame's close box does.
    close();
}

void CIhmDlgFind::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        emit Closing();
    }
    // Accepted here: the dialog's own handling would ask reject() again,
    // which cannot close a window already closing, and keep it open.
    event->accept();
}
