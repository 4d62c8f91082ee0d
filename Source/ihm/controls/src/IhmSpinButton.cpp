/*
 * Implements an up/down arrow pair that steps a number, optionally tied to a text field. A press
 * steps at once and starts a timer that steps again until release, and the step grows with the
 * time held, as the acceleration table says. Each step first reads the field, so typed text
 * counts, then SetPos clamps the result and writes it back. SetupSpinButton wires such a control,
 * its field and its range label inside a dialog.
 */
#include "controls/IhmSpinButton.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimerEvent>

#include "app/BaseRessources.h"
#include "platform/ui/Dialog.h"

namespace {
constexpr std::uint32_t kTextRangeLabel = 38121;
constexpr int kRepeatMs = 100;

std::int64_t SteadyMs()
{
    // Starts at the first call; only differences between readings matter to CurrentStep.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}
// The label's text is a language text: its "%d" are filled one by one, never
// given to a formatting routine that would trust its other conversions.
QString RangeLabel(QString format, std::int32_t minimum, std::int32_t maximum)
{
    // Each pass fills the first "%d" still left, so "%d to %d" with 1 and 9 becomes "1 to 9". A
    // text with fewer places drops the rest.
    for (std::int32_t bound : {minimum, maximum})
        if (const qsizetype at = format.indexOf(QStringLiteral("%d")); at >= 0)
            format.replace(at, 2, QString::number(bound));
    return format;
}
}  // namespace

CIhmSpinButton::CIhmSpinButton(QWidget* parent) : QWidget(parent), m_clock(SteadyMs)
{
    setFixedWidth(16);
}

void CIhmSpinButton::SetAccel(std::vector<SpinAccel> table)
{
    // CurrentStep reads front(), so an empty table must not replace the present one.
    if (!table.empty())
        m_accel = std::move(table);
}

void CIhmSpinButton::SetRange32(std::int32_t minimum, std::int32_t maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    SetPos(m_position);
}

void CIhmSpinButton::SetBuddy(QLineEdit* buddy)
{
    m_buddy = buddy;
}

void CIhmSpinButton::SetPos(std::int32_t position)
{
    // The range may be given reversed, and std::clamp needs its lower bound first.
    m_position = std::clamp(position, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
    if (m_buddy)
        m_buddy->setText(QString::number(m_position));
}

std::int32_t CIhmSpinButton::ReadBuddyPos() const
{
    if (!m_buddy)
        return m_position;
    bool ok = false;
    const qlonglong typed = m_buddy->text().trimmed().toLongLong(&ok);
    if (!ok)
        return m_position;
    // Clamped while still 64 bits wide, so a typed 5000000000 ends at the upper limit and does not
    // wrap in the cast.
    return static_cast<std::int32_t>(
        std::clamp<qlonglong>(typed, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum)));
}

std::uint32_t CIhmSpinButton::CurrentStep() const
{
    const std::int64_t heldSeconds = (m_clock() - m_pressedAt) / 1000;
    std::uint32_t step = m_accel.front().step;
    // The last entry whose time has been reached wins, so the table must be in rising order of
    // seconds. With steps 1 from 0 s and 5 from 2 s, 2500 ms counts as 2 s and gives 5.
    for (const SpinAccel& entry : m_accel)
        if (heldSeconds >= entry.seconds)
            step = entry.step;
    return step;
}

void CIhmSpinButton::Step(std::int64_t amount)
{
    // The field's own text is the value to start from, as the user may
    // have typed it.
    m_position = ReadBuddyPos();
    const std::int64_t low = std::min(m_minimum, m_maximum);
    const std::int64_t high = std::max(m_minimum, m_maximum);
    // Up means toward m_maximum, so in a reversed range from 10 to 0 it lowers the number.
    const std::int64_t towardMaximum = m_maximum >= m_minimum ? amount : -amount;
    std::int64_t next = std::int64_t{m_position} + towardMaximum;
    // Wrapping happens only from the limit itself. In a range of 0 to 10, a step of 5 from 8 stops
    // at 10, and the next one goes to 0.
    if (next > high)
        next = m_wrap && m_position == high ? low : high;
    else if (next < low)
        next = m_wrap && m_position == low ? high : low;
    SetPos(static_cast<std::int32_t>(next));
}

void CIhmSpinButton::PressArrow(int direction)
{
    m_direction = direction >= 0 ? 1 : -1;
    // Must come before Step, so that CurrentStep counts the hold time from this press.
    m_pressedAt = m_clock();
    Step(m_direction * std::int64_t{CurrentStep()});
    m_repeat.start(kRepeatMs, this);
}

void CIhmSpinButton::RepeatArrow()
{
    if (m_direction != 0)
        Step(m_direction * std::int64_t{CurrentStep()});
}

void CIhmSpinButton::ReleaseArrow()
{
    m_direction = 0;
    m_repeat.stop();
}

void CIhmSpinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const QRect up(0, 0, width(), height() / 2);
    const QRect down(0, height() / 2, width(), height() - height() / 2);
    for (const auto& [area, arrow] :
         {std::pair{up, QStyle::PE_IndicatorArrowUp}, std::pair{down, QStyle::PE_IndicatorArrowDown}}) {
        option.rect = area;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
        style()->drawPrimitive(arrow, &option, &painter, this);
    }
}

void CIhmSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PressArrow(event->position().y() < height() / 2 ? 1 : -1);
}

void CIhmSpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ReleaseArrow();
}

void CIhmSpinButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_repeat.timerId())
        RepeatArrow();
    else
        QWidget::timerEvent(event);
}

int SetupSpinButton(k52::ui::ControlRegistry* dialog, int spinId, int buddyId, int labelId, std::int32_t minimum,
                    std::int32_t maximum, int wrap)
{
    if (!dialog)
        return 0;
    auto* spin = dialog->Item<CIhmSpinButton>(spinId);
    if (!spin)
        return 0;
    spin->SetAccel(SpinAccelerationTable(minimum, maximum));
    spin->SetRange32(minimum, maximum);
    // The field is attached after SetRange32, whose SetPos would otherwise overwrite the text
    // already in it.
    if (buddyId != 0)
        if (auto* buddy = dialog->Item<QLineEdit>(buddyId))
            spin->SetBuddy(buddy);
    spin->SetWrap(wrap == 1);
    if (labelId != 0)
        if (auto* label = dialog->Item<QLabel>(labelId))
            label->setText(RangeLabel(LoadShellString(kTextRangeLabel), minimum, maximum));
    return 1;
}
