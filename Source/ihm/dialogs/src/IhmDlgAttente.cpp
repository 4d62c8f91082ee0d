#include "dialogs/IhmDlgAttente.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/BaseRessources.h"
#include "base/BaseUserInteraction.h"
#include "dialogs/DialogHelpers.h"

namespace {
constexpr std::uint32_t kWaitCancelText = 36016;  // "Annuler"
}

CIhmDlgAttente::CIhmDlgAttente(std::uint32_t textNumber, QWidget* owner) : CBaseDialog(kTemplate, owner)
{
    if (textNumber != 0)
        m_strText = LoadShellString(textNumber);
    setWindowModality(Qt::NonModal);
    Initialise();
}

bool CIhmDlgAttente::OnInitDialog()
{
    // The caption every box of the program has, not the program file's name.
    setWindowTitle(AppCaption());
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* text = new QLabel(m_strText, this);
    text->setAlignment(Qt::AlignCenter);
    auto* cancel = new QPushButton(LoadShellString(kWaitCancelText), this);
    cancel->hide();
    SetControl(kText, text);
    SetControl(k52::ui::kIdCancel, cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->addWidget(text, 1);
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    layout->addLayout(column, 1);
    return CBaseDialog::OnInitDialog();
}

void CIhmDlgAttente::SetCancel(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
    if (auto* button = Item<QPushButton>(k52::ui::kIdCancel))
        button->setVisible(static_cast<bool>(m_cancel));
    adjustSize();
}

void CIhmDlgAttente::OnCancel()
{
    // Without a way to stop the work the window stays until the work ends.
    if (m_cancel)
        m_cancel();
}

void CIhmDlgAttente::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) {
        CBaseDialog::closeEvent(event);
        return;
    }
    Close();
    event->accept();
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
