/*
 * Shows one wait window for as long as at least one wait is open, whichever thread asks. Requests
 * run at once on the thread that owns m_context and are queued to it from others, so the depth
 * count and the window are changed on that thread alone. The window comes from the registered
 * maker, or is a plain busy indicator when the maker is missing or returns none.
 */
#include "app/QtWaitHost.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QThread>

#include "platform/ThreadHandOff.h"

namespace {

WaitWindowMaker& Maker()
{
    static WaitWindowMaker maker;
    return maker;
}

// A busy indicator without a cancel button: the order ends by itself.
class BusyIndicator : public IWaitWindow {
public:
    // A range of 0 to 0 makes Qt show a moving bar instead of a share done.
    explicit BusyIndicator(QWidget* owner) : m_dialog(QString(), QString(), 0, 0, owner)
    {
        m_dialog.setWindowModality(Qt::NonModal);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
    }
    void SetText(const QString& text) override { m_dialog.setLabelText(text); }
    QString Text() const override { return m_dialog.labelText(); }
    void ShowCentered() override { m_dialog.show(); }
    void Close() override { m_dialog.hide(); }
    bool IsShown() const override { return m_dialog.isVisible(); }

private:
    QProgressDialog m_dialog;
};

}  // namespace

void SetWaitWindowMaker(WaitWindowMaker maker)
{
    Maker() = std::move(maker);
}

CQtWaitHost::CQtWaitHost(std::function<QWidget*()> owner)
    : m_owner(std::move(owner)), m_context(std::make_unique<QObject>())
{
}

CQtWaitHost::~CQtWaitHost() = default;

void CQtWaitHost::OnUiThread(std::function<void()> call)
{
    // m_context belongs to the thread that built the host, which must therefore be the UI thread.
    // Qt drops calls still queued for it once it is destroyed.
    if (QThread::currentThread() == m_context->thread())
        call();
    else
        QMetaObject::invokeMethod(m_context.get(), k52::platform::HandedOver(std::move(call)), Qt::QueuedConnection);
}

void CQtWaitHost::ShowWait(const QString& text)
{
    OnUiThread([this, text] {
        ++m_depth;
        if (!m_window) {
            QWidget* owner = m_owner ? m_owner() : nullptr;
            m_window = Maker() ? Maker()(owner) : nullptr;
            if (!m_window)
                m_window = std::make_unique<BusyIndicator>(owner);
        }
        // A nested wait reuses the window and replaces its text; closing the inner wait does not
        // bring the earlier text back.
        m_window->SetText(text);
        m_window->ShowCentered();
    });
}

void CQtWaitHost::CloseWait()
{
    OnUiThread([this] {
        // Two ShowWait calls make the depth 2: the first close leaves 1 and the window stays, the
        // second reaches 0 and removes it. A close without a wait is ignored, so the count never
        // drops below 0.
        if (m_depth == 0 || --m_depth > 0 || !m_window)
            return;
        m_window->Close();
        m_window.reset();
    });
}

QString CQtWaitHost::ShownText() const
{
    // Reads the window without the hand-off, so it is for the UI thread.
    return m_window && m_window->IsShown() ? m_window->Text() : QString();
}
