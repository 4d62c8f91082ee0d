// What the workshop's bars share: their font, how their content goes into
// a platform bar, and the layout requests of the platform's bars.
#pragma once

#include <memory>

#include <QFont>

class QWidget;

// Arial, 12-pixel characters, normal weight, a proportional sans-serif face.
QFont MakeBarFont();

// The one font of a family of bars: made by the first bar window, which
// alone takes it as its font.
class SharedBarFont {
public:
    void GiveToFirstBar(QWidget& bar);
    const QFont* Get() const { return m_font.get(); }
    QFont GetOrDefault() const { return m_font ? *m_font : MakeBarFont(); }
    void Reset() { m_font.reset(); }

private:
    std::unique_ptr<QFont> m_font;
};

// The bar's tooltips show whether or not its window is the active one: a
// desktop without a window manager activates no window, and a floating bar
// is rarely the active window where there is one.
void ShowToolTipsInactive(QWidget& bar);

// A platform bar takes `content` as its widget; any other parent holds it as
// a child. False without parent.
bool PlaceInBar(QWidget& content, QWidget* parent);

// Layout requests of a bar to its size (the platform's layout mode bits).
namespace BarLayoutMode {
inline constexpr unsigned kStretch = 0x01;
inline constexpr unsigned kHorizontal = 0x02;
inline constexpr unsigned kMostRecentWidth = 0x04;
inline constexpr unsigned kHorizontalDock = 0x08;
inline constexpr unsigned kVerticalDock = 0x10;
inline constexpr unsigned kLengthIsHeight = 0x20;
inline constexpr unsigned kCommit = 0x40;
}  // namespace BarLayoutMode
