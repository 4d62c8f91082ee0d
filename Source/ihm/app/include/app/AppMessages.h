// The message routine as the rest of the program calls it: the formatted
// boxes of the shell's helpers, and the self-closing notice, which needs the
// user interface.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "app/MessageRoutine.h"
#include "shell/ShellMessages.h"

class CAppMessages : public CShellMessages {
public:
    // `texts` gives the text of a number in the interface language.
    explicit CAppMessages(std::function<QString(std::uint32_t)> texts);

    // The self-closing notice of a text number above the window in front;
    // 0 ms means 1500. Returns when the notice has closed. Without a
    // graphical application (a task with no screen) nothing shows.
    void ShowSplashMessage(std::uint32_t number, int delayMs);

    // Shows the notice; replaced in tests.
    using SplashRunner = std::function<void(const QString& text, int delayMs)>;
    void SetSplashRunner(SplashRunner runner) { m_splash = std::move(runner); }
    // What ends the notice after its delay (tests fire it themselves).
    using NoticeTimer = std::function<void(int milliseconds, std::function<void()> elapsed)>;
    void SetNoticeTimer(NoticeTimer start) { m_noticeTimer = std::move(start); }
    // The notice's caption (the application's title).
    void SetTitle(std::function<QString()> title) { m_title = std::move(title); }

private:
    void RunNotice(const QString& text, int delayMs);

    SplashRunner m_splash;
    NoticeTimer m_noticeTimer;
    std::function<QString()> m_title;
};
