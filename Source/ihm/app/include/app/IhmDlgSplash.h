// The self-closing notice: a text with an OK button that closes by itself
// after its delay (1500 ms when given 0).
#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

class CIhmDlgSplash : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 272;
    static constexpr int kDefaultDelayMs = 1500;

    explicit CIhmDlgSplash(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString GetText() const;
    void SetDelay(int milliseconds);
    int GetDelay() const { return m_delay; }
    const QTimer& GetTimer() const { return m_timer; }

public slots:
    // Timer 1: closes the notice as OK.
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_text;  // control 1067
    QTimer m_timer;
    int m_delay = kDefaultDelayMs;
};
