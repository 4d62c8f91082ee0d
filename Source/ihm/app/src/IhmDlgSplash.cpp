#include "app/IhmDlgSplash.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CIhmDlgSplash::CIhmDlgSplash(QWidget* parent) : QDialog(parent), m_text(new QLabel(this))
{
    m_text->setObjectName(QStringLiteral("1067"));
    m_text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->hide();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CIhmDlgSplash::OnTimer);
}

void CIhmDlgSplash::SetText(const QString& text)
{
    m_text->setText(text);
}

QString CIhmDlgSplash::GetText() const
{
    return m_text->text();
}

void CIhmDlgSplash::SetDelay(int milliseconds)
{
    m_delay = milliseconds == 0 ? kDefaultDelayMs : milliseconds;
}

void CIhmDlgSplash::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_timer.start(m_delay);
}

void CIhmDlgSplash::OnTimer()
{
    m_timer.stop();
    accept();
}
