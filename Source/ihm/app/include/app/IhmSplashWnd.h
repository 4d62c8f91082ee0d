// The splash window: a borderless picture with the program's version in the
// middle of the screen while the workshop starts. At most one shows at a
// time; it closes itself one second after it is shown.
#pragma once

#include <cstdint>
#include <functional>

#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "app/IhmDlgSplash.h"

class CIhmSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr std::uint32_t kPicture = 357;
    static constexpr int kLifetimeMs = 1000;
    // How long show waits for a window manager to put the splash on the screen.
    static constexpr int kExposeWaitMs = 500;
    static constexpr unsigned long kExposePollUs = 500;

    // Where the picture comes from: by default the resources' picture lookup.
    using PictureLoader = std::function<QImage(std::uint32_t number)>;
    static void SetPictureLoader(PictureLoader loader);
    // What ends its life, started as it is made: by default a timer of the
    // window; tests start one of their own and fire it when they choose.
    using TimerStart = CIhmDlgSplash::TimerStart;
    static void SetTimerStart(TimerStart start);

    static void EnableSplashScreen(bool enable);
    // Shows a new splash, owned by `parent` when one is given; false when
    // splash is not enabled, one already shows or there is no picture.
    static bool ShowSplashScreen(QWidget* parent = nullptr);
    // Closes the splash that shows, then repaints the main windows at once.
    static void HideSplashScreen();
    // The splash that shows, null when none does.
    static CIhmSplashWnd* Current();

    // "Version: 1.4.00" from text 34014.
    static QString VersionText();
    // Where the version text goes in the picture.
    QRect VersionRect() const;
    const QImage& Picture() const { return m_picture; }

    ~CIhmSplashWnd() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CIhmSplashWnd(QImage picture, QWidget* owner);
    void CenterOnOwner(QWidget* owner);
    static void WaitUntilPainted(const QPointer<CIhmSplashWnd>& splash);
    // Its lifetime is over: it closes, unless it was closed already.
    void OnLifetimeEnd();

    QImage m_picture;
    QFont m_font;
    QBasicTimer m_timer;  // timer 1
    bool m_painted = false;
};
