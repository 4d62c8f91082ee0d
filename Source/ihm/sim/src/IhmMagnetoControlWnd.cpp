#include "sim/IhmMagnetoControlWnd.h"

#include <QPainter>
#include <QToolButton>

#include "base/BaseUserInteraction.h"

namespace {

constexpr unsigned kCmdClock = 32921;

struct ButtonPlace {
    int id;
    QPoint at;
    std::uint32_t tooltip;
    const char* label;
    bool visible;
};
constexpr ButtonPlace kPlaces[] = {
    {CIhmMagnetoControlWnd::kClockButton, {19, 15}, 36294, "\u25F7", true},
    {CIhmMagnetoControlWnd::kPauseButton, {76, 15}, 41210, "II", true},
    {CIhmMagnetoControlWnd::kNextEventButton, {133, 15}, 41223, ">|", true},
    // Parts of the period tools nothing shows; they keep their states.
    {CIhmMagnetoControlWnd::kStartButton, {0, 0}, 41211, "|<", false},
    {CIhmMagnetoControlWnd::kEndButton, {0, 0}, 41214, ">|", false},
    {CIhmMagnetoControlWnd::kFastButton, {0, 0}, 41213, ">>", false},
};

}  // namespace

CIhmMagnetoControlWnd::CIhmMagnetoControlWnd(QWidget* parent) : QWidget(parent)
{
    setFixedSize(150, 60);
    for (const ButtonPlace& place : kPlaces) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::number(place.id));
        button->setText(QString::fromUtf8(place.label));
        button->setToolTip(LoadResString(place.tooltip));
        button->setGeometry(QRect(place.at, QSize(40, 32)));
        button->setVisible(place.visible);
        button->setCheckable(place.id == kPauseButton);
        const int id = place.id;
        connect(button, &QToolButton::clicked, this, [this, id] { OnClicked(id); });
        m_buttons[place.id] = button;
    }
    SetStopped();
}

QAbstractButton* CIhmMagnetoControlWnd::Button(int id) const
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

void CIhmMagnetoControlWnd::SetStopped()
{
    m_state = kStopped;
    Button(kPauseButton)->setEnabled(false);
    Button(kPauseButton)->setChecked(false);
    Button(kStartButton)->setEnabled(true);
    Button(kEndButton)->setEnabled(true);
}

void CIhmMagnetoControlWnd::TogglePause()
{
    m_state = m_state == kPaused ? kRunning : kPaused;
    if (m_state == kRunning)
        Button(kFastButton)->setEnabled(true);
    Button(kPauseButton)->setChecked(m_state == kPaused);
}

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
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(colours.light().color());
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}
