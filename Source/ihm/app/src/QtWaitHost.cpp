#include "app/QtWaitHost.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QThread>

CQtWaitHost::CQtWaitHost(std::function<QWidget*()> owner)
    : m_owner(std::move(owner)), m_context(std::make_unique<QObject>())
{
}

CQtWaitHost::~CQtWaitHost()
{
    delete m_dialog.data();
}

void CQtWaitHost::OnUiThread(std::function<void()> call)
{
    if (QThread::currentThread() == m_context->thread())
        call();
    else
        QMetaObject::invokeMethod(m_context.get(), std::move(call), Qt::QueuedConnection);
}

void CQtWaitHost::ShowWait(const QString& text)
{
    OnUiThread([this, text] {
        ++m_depth;
        if (!m_dialog) {
            // A busy indicator without a cancel button: the order ends by itself.
            m_dialog = new QProgressDialog(text, QString(), 0, 0, m_owner ? m_owner() : nullptr);
            m_dialog->setWindowModality(Qt::NonModal);
            m_dialog->setMinimumDuration(0);
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
        }
        m_dialog->setLabelText(text);
        m_dialog->show();
    });
}

void CQtWaitHost::CloseWait()
{
    OnUiThread([this] {
        if (m_depth == 0 || --m_depth > 0 || !m_dialog)
            return;
        m_dialog->hide();
        m_dialog->deleteLater();
        m_dialog.clear();
    });
}

QString CQtWaitHost::ShownText() const
{
    return m_dialog && m_dialog->isVisible() ? m_dialog->labelText() : QString();
}
