/*
 * Gives bars their font and tooltip behaviour and places content widgets in them.
 */
#include "controls/BarSupport.h"

#include <QWidget>

#include "platform/ui/ControlBar.h"

QFont MakeBarFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void SharedBarFont::GiveToFirstBar(QWidget& bar)
{
    // A font already held means an earlier bar took it, so later bars keep their own.
    if (m_font)
        return;
    m_font = std::make_unique<QFont>(MakeBarFont());
    bar.setFont(*m_font);
}

bool PlaceInBar(QWidget& content, QWidget* parent)
{
    if (!parent)
        return false;
    // A ControlBar receives its content through setWidget; another parent only adopts it, and
    // setParent leaves the widget hidden until it is shown.
    if (auto* bar = qobject_cast<k52::ui::ControlBar*>(parent))
        bar->setWidget(&content);
    else
        content.setParent(parent);
    return true;
}

void ShowToolTipsInactive(QWidget& bar)
{
    // Qt wakes a tooltip only over an active window or one with this flag.
    bar.setAttribute(Qt::WA_AlwaysShowToolTips);
    if (QWidget* window = bar.window())
        window->setAttribute(Qt::WA_AlwaysShowToolTips);
}
