/*
 * Builds a strip of picture buttons from one table and reports their clicks to two sinks: m_event
 * for pause and next event, m_command for the clock button. The buttons are kept in m_buttons by
 * id, and the state methods look them up there to enable, disable or check them. m_state holds the
 * strip's own view of the run, moved by its owner through the Set and Toggle methods and by a
 * click on pause.
 */
#include "sim/IhmMagnetoControlWnd.h"

#include <array>

#include <QPainter>

#include "base/BaseUserInteraction.h"
#include "controls/IhmQu2Button.h"

namespace {

constexpr unsigned kCmdClock = 32921;
// The pictures' key colour: the rounded corners are no part of a button.
constexpr COLORREF kTransparent = 0xFF00FF;
constexpr COLORREF kFallbackText = 0x000000;

struct ButtonPlace {
    int id;
    QPoint at;
    std::uint32_t tooltip;
    // Normal, pressed, hover and disabled pictures.
    std::array<std::uint32_t, 4> pictures;
    // The caption when the pictures are missing.
    const char* caption;
    bool visible;
};
constexpr ButtonPlace kPlaces[] = {
    {CIhmMagnetoControlWnd::kClockButton, {19, 15}, 36294, {4131, 4132, 4131, 4133}, "\u25F7", true},
    {CIhmMagnetoControlWnd::kPauseButton, {76, 15}, 41210, {4070, 4071, 4070, 4072}, "II", true},
    {CIhmMagnetoControlWnd::kNextEventButton, {133, 15}, 41223, {4082, 4083, 4082, 4084}, ">|", true},
    // Parts of the period tools nothing shows; they keep their states.
    {CIhmMagnetoControlWnd::kStartButton, {0, 0}, 41211, {4067, 4068, 4067, 4069}, "|<", false},
    {CIhmMagnetoControlWnd::kEndButton, {0, 0}, 41214, {4073, 4074, 4073, 4075}, ">|", false},
    {CIhmMagnetoControlWnd::kFastButton, {0, 0}, 41213, {4076, 4077, 4076, 4078}, ">>", false},
};

}  // namespace

CIhmMagnetoControlWnd::CIhmMagnetoControlWnd(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    for (const ButtonPlace& place : kPlaces) {
        auto* button = new CIhmQu2Button;
        const auto& p = place.pictures;
        // The text version is tried on the same object only when CreateWithBitmaps returns false,
        // so the id, place and click handling stay the same with or without pictures.
        if (!button->CreateWithBitmaps(this, place.at.x(), place.at.y(), kTransparent, place.id, p[0], p[1], p[2],
                                       p[3]))
            button->CreateWithText(this, place.at.x(), place.at.y(), kTransparent, place.id,
                                   QString::fromUtf8(place.caption), kFallbackText);
        button->setObjectName(QString::number(place.id));
        button->setToolTip(LoadResString(place.tooltip));
        button->setVisible(place.visible);
        const int id = place.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnClicked(id); });
        m_buttons[place.id] = button;
    }
    // Must follow the loop: SetStopped uses the buttons that Button finds without testing for
    // null, so they have to be in m_buttons already.
    SetStopped();
}

CIhmQu2Button* CIhmMagnetoControlWnd::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CIhmMagnetoControlWnd::SetRunning()
{
    m_state = kRunning;
    Button(kPauseButton)->setEnabled(true);
    Button(kStartButton)->setEnabled(false);
    Button(kEndButton)->setEnabled(false);
}

// The check mark is cleared too, so that a run stopped while paused does not start again with
// pause shown pressed.
void CIhmMagnetoControlWnd::SetStopped()
{
    m_state = kStopped;
    Button(kPauseButton)->setEnabled(false);
    Button(kPauseButton)->SetCheck(0);
    Button(kStartButton)->setEnabled(true);
    Button(kEndButton)->setEnabled(true);
}

// Any state but kPaused leads to kPaused, and kPaused leads to kRunning. Resuming also enables the
// fast button; pausing leaves it as it was.
void CIhmMagnetoControlWnd::TogglePause()
{
    m_state = m_state == kPaused ? kRunning : kPaused;
    if (m_state == kRunning)
        Button(kFastButton)->setEnabled(true);
    Button(kPauseButton)->SetCheck(m_state == kPaused ? 1 : 0);
}

// Leaving a power cut leads to kRunning whatever state came before it, since the earlier state is
// not kept.
void CIhmMagnetoControlWnd::TogglePowerCut()
{
    m_state = m_state == kPowerCut ? kRunning : kPowerCut;
    Button(kPauseButton)->setEnabled(m_state == kRunning);
    Button(kFastButton)->setEnabled(m_state == kRunning);
}

void CIhmMagnetoControlWnd::OnClicked(int id)
{
    switch (id) {
    case kPauseButton:
        // The strip toggles itself before the sink is called, so a sink that handles kEventPause
        // must not call TogglePause on the strip again.
        TogglePause();
        if (m_event)
            m_event(kEventPause);
        break;
    case kNextEventButton:
        if (m_event)
            m_event(kEventNextEvent);
        break;
    case kClockButton:
        if (m_command)
            m_command(kCmdClock);
        break;
    default:
        break;
    }
}

void CIhmMagnetoControlWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette colours = palette();
    painter.fillRect(rect(), colours.button());
    painter.setPen(colours.dark().color());
    // A one-pixel pen covers one pixel more than the rectangle's width and height, hence the -1
    // here and the -2 for the inner ring.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(colours.light().color());
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}
