#include "dialogs/IhmDlgAttente.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/BaseRessources.h"
#include "base/BaseUserInteraction.h"

CIhmDlgAttente::CIhmDlgAttente(std::uint32_t textNumber, QWidget* owner) : CBaseDialog(kTemplate, owner)
{
    if (textNumber != 0)
        m_strText = LoadShellString(textNumber);
    setWindowModality(Qt::NonModal);
    Initialise();
}

bool CIhmDlgAttente::OnInitDialog()
{
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* text = new QLabel(m_strText, this);
    text->setAlignment(Qt::AlignCenter);
    auto* cancel = new QPushButton(this);
    cancel->hide();
    SetControl(kText, text);
    SetControl(k52::ui::kIdCancel, cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    return CBaseDialog::OnInitDialog();
}

void CIhmDlgAttente::SetText(const QString& text)
{
    m_strText = text;
    if (auto* label = Item<QLabel>(kText))
        label->setText(text);
}

void CIhmDlgAttente::ShowCentered()
{
    if (!m_cursorSet) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    show();
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    repaint();
}

void CIhmDlgAttente::Close()
{
    if (m_cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    // Hidden, never minimised: a desktop that minimises a window with its
    // owner would take the main window down with it.
    hide();
}
