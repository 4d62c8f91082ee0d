/*
 * A notice dialog that accepts itself after a delay, or sooner when the person presses OK. Showing
 * it starts either its own timer or the injected m_timerStart, and both end in OnTimer. The delay
 * is read at that moment, so SetDelay has to come before the dialog is shown.
 */
#include "app/IhmDlgSplash.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CIhmDlgSplash::CIhmDlgSplash(QWidget* parent)
    : QDialog(parent), m_icon(new QLabel(this)), m_text(new QLabel(this))
{
    // A notice tells, it does not warn: the information icon, as a message
    // box of that kind shows it.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize, iconSize));
    m_icon->setAccessibleName(QStringLiteral("Information"));
    m_icon->setAlignment(Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("1067"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Hidden and not connected, so OK is the only button offered; Escape still rejects the dialog
    // through QDialog.
    buttons->button(QDialogButtonBox::Cancel)->hide();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* message = new QHBoxLayout;
    message->addWidget(m_icon);
    message->addWidget(m_text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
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
    // Zero stands for the default delay; another value is kept as given, so 1500 waits one and a
    // half seconds.
    m_delay = milliseconds == 0 ? kDefaultDelayMs : milliseconds;
}

void CIhmDlgSplash::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_timerStart) {
        m_timer.start(m_delay);
        return;
    }
    // The injected starter may call back after the dialog is gone: the guarded pointer is null by
    // then and the call does nothing.
    QPointer<CIhmDlgSplash> self(this);
    m_timerStart(m_delay, [self] {
        if (self)
            self->OnTimer();
    });
}

void CIhmDlgSplash::OnTimer()
{
    // Has no effect on the injected path, where m_timer was never started.
    m_timer.stop();
    accept();
}
