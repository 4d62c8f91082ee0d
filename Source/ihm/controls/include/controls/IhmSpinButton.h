// The up and down arrows beside a numeric field: a 32-bit range given in
// either order (up moves from the first bound toward the second), the field
// they write into, wrapping at the ends, and steps that grow the longer an
// arrow is held.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QBasicTimer>
#include <QWidget>

#include "controls/SpinAcceleration.h"

class QLineEdit;

namespace k52::ui {
class ControlRegistry;
}

class CIhmSpinButton : public QWidget {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock; tests give their own.
    using Clock = std::function<std::int64_t()>;

    explicit CIhmSpinButton(QWidget* parent = nullptr);

    void SetAccel(std::vector<SpinAccel> table);
    const std::vector<SpinAccel>& GetAccel() const { return m_accel; }
    void SetRange32(std::int32_t minimum, std::int32_t maximum);
    std::int32_t GetMinimum() const { return m_minimum; }
    std::int32_t GetMaximum() const { return m_maximum; }
    void SetBuddy(QLineEdit* buddy);
    QLineEdit* GetBuddy() const { return m_buddy; }
    void SetWrap(bool wrap) { m_wrap = wrap; }
    bool IsWrap() const { return m_wrap; }
    void SetPos(std::int32_t position);
    std::int32_t GetPos() const { return m_position; }
    // The position the field holds as typed, within the range; the last
    // position when the field holds no number (or there is no field).
    std::int32_t ReadBuddyPos() const;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // An arrow pressed (+1 up, -1 down): one step; while it is held each
    // repeat steps by the table's step for the time held.
    void PressArrow(int direction);
    void RepeatArrow();
    void ReleaseArrow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Step(std::int64_t amount);
    std::uint32_t CurrentStep() const;

    std::vector<SpinAccel> m_accel{{0, 1}};
    std::int32_t m_minimum = 0;
    std::int32_t m_maximum = 100;
    std::int32_t m_position = 0;
    QLineEdit* m_buddy = nullptr;
    bool m_wrap = false;
    int m_direction = 0;
    std::int64_t m_pressedAt = 0;
    Clock m_clock;
    QBasicTimer m_repeat;
};

// Prepares the page's arrows `spinId`: the acceleration table of the range,
// the range, the buddy field (when given and present), wrapping only for
// `wrap` 1, and the range label (text 38121) when given. 1 when done, 0
// without dialog or arrows.
int SetupSpinButton(k52::ui::ControlRegistry* dialog, int spinId, int buddyId, int labelId, std::int32_t minimum,
                    std::int32_t maximum, int wrap);
