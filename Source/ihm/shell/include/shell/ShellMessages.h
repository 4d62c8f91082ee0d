// The message routine's formatted boxes: texts by number filled with strings,
// numbers or a library's error. Every box goes through the platform's
// AppMessageBox, which decides on batch output and silent mode.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include <QString>

#include "shell/FormatMessageText.h"

class CShellMessages {
public:
    // `texts` gives the text of a number in the interface language.
    explicit CShellMessages(std::function<QString(std::uint32_t)> texts);
    virtual ~CShellMessages() = default;

    int AppMessageBox(const QString& text, std::uint32_t type);
    int MessageBoxText(const QString& text, std::uint32_t type) { return AppMessageBox(text, type); }
    int MessageBoxId(std::uint32_t number, std::uint32_t type);
    int MessageBoxIdStr(std::uint32_t number, const QString& argument, std::uint32_t type);
    int MessageBoxIdWord(std::uint32_t number, std::uint16_t value, std::uint32_t type);
    int MessageBoxId2(std::uint32_t number, const FormatArg& first, const FormatArg& second, std::uint32_t type);
    // A library error: `format` (such as 37022) filled with the text and the
    // code; the compiler's code 84 under 37022 reads 37697 instead.
    int MessageBoxDllError(std::uint32_t format, const QString& text, int code, std::uint32_t type);

protected:
    QString Text(std::uint32_t number) const { return m_texts(number); }

private:
    int Formatted(std::uint32_t number, std::initializer_list<FormatArg> args, std::uint32_t type);

    std::function<QString(std::uint32_t)> m_texts;
};
