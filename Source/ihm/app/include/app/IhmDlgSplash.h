// The self-closing notice: an information icon and a text with an OK button,
// closing by itself after its delay (1500 ms when given 0).
#pragma once

#include <functional>

#include <QDialog>
#include <QTimer>

class QLabel;

class CIhmDlgSplash : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 272;
    static constexpr int kDefaultDelayMs = 1500;

    // What ends the notice after its delay: by default a one-shot timer of
    // the dialog; tests start one of their own and fire it when they choose.
    using TimerStart = std::function<void(int milliseconds, std::function<void()> elapsed)>;

    explicit CIhmDlgSplash(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString GetText() const;
    void SetDelay(int milliseconds);
    int GetDelay() const { return m_delay; }
    const QTimer& GetTimer() const { return m_timer; }
    void SetTimerStart(TimerStart start) { m_timerStart = std::move(start); }
    // The icon beside the text (accessible name "Information").
    QLabel* Icon() const { return m_icon; }

public slots:
    // Timer 1: closes the notice as OK.
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_icon;
    QLabel* m_text;  // control 1067
    QTimer m_timer;
    TimerStart m_timerStart;
    int m_delay = kDefaultDelayMs;
};
