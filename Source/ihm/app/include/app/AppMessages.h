// The message routine as the rest of the program calls it: texts by
// number, formatted messages and library errors, all through the
// platform's AppMessageBox (batch output and silent mode are decided there).
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "app/MessageRoutine.h"
#include "shell/FormatMessageText.h"

class CAppMessages {
public:
    // `texts` gives the text of a number in the interface language.
    explicit CAppMessages(std::function<QString(std::uint32_t)> texts);

    int AppMessageBox(const QString& text, std::uint32_t type);
    int MessageBoxText(const QString& text, std::uint32_t type) { return AppMessageBox(text, type); }
    int MessageBoxId(std::uint32_t number, std::uint32_t type);
    int MessageBoxIdStr(std::uint32_t number, const QString& argument, std::uint32_t type);
    int MessageBoxIdWord(std::uint32_t number, std::uint16_t value, std::uint32_t type);
    int MessageBoxId2(std::uint32_t number, const FormatArg& first, const FormatArg& second, std::uint32_t type);
    // A library error: `format` (such as 37022) filled with the text and the
    // code; the compiler's code 84 under 37022 reads 37697 instead.
    int MessageBoxDllError(std::uint32_t format, const QString& text, int code, std::uint32_t type);

    // The self-closing notice of a text number; 0 ms means 1500. Returns
    // when the notice has closed.
    void ShowSplashMessage(std::uint32_t number, int delayMs);

    // Shows the notice; replaced in tests.
    using SplashRunner = std::function<void(const QString& text, int delayMs)>;
    void SetSplashRunner(SplashRunner runner) { m_splash = std::move(runner); }

private:
    int Formatted(std::uint32_t number, std::initializer_list<FormatArg> args, std::uint32_t type);

    std::function<QString(std::uint32_t)> m_texts;
    SplashRunner m_splash;
};
