// The simulated clock's button strip: the clock dialog, pause and next
// event. It reports to its parent and keeps only its own state.
#pragma once

#include <functional>
#include <map>

#include <QWidget>

class CIhmQu2Button;

class CIhmMagnetoControlWnd : public QWidget {
    Q_OBJECT
public:
    enum State { kStopped = 0, kRunning = 1, kPaused = 2, kPowerCut = 5 };
    static constexpr int kClockButton = 107;
    static constexpr int kPauseButton = 101;
    static constexpr int kNextEventButton = 106;
    static constexpr int kStartButton = 102;
    static constexpr int kEndButton = 103;
    static constexpr int kFastButton = 105;
    // Events to the parent.
    static constexpr int kEventPause = 3;
    static constexpr int kEventNextEvent = 8;
    static constexpr int kWidth = 190;
    static constexpr int kHeight = 60;

    explicit CIhmMagnetoControlWnd(QWidget* parent = nullptr);

    // The parent's events, and the commands the strip sends to the frame.
    void SetEventSink(std::function<void(int)> sink) { m_event = std::move(sink); }
    void SetCommandSink(std::function<void(unsigned)> sink) { m_command = std::move(sink); }

    void SetRunning();
    void SetStopped();
    void TogglePause();
    void TogglePowerCut();
    int GetState() const { return m_state; }
    // A button of the strip (the pause button shows pressed while checked).
    CIhmQu2Button* Button(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked(int id);

    std::map<int, CIhmQu2Button*> m_buttons;
    std::function<void(int)> m_event;
    std::function<void(unsigned)> m_command;
    int m_state = kStopped;
};
