/*
 * Shows message boxes whose texts are looked up by number through the function given to the
 * constructor. The variants with arguments go through Formatted, which fills the fields of the
 * text, and each path ends in AppMessageBox, whose result goes back to the caller.
 */
#include "shell/ShellMessages.h"

#include "platform/MessageBox.h"

namespace {

constexpr std::uint32_t kCompilerErrorFormat = 37022;
constexpr std::uint32_t kCompilerMemoryFormat = 37697;
constexpr int kCompilerMemoryCode = 84;

}  // namespace

CShellMessages::CShellMessages(std::function<QString(std::uint32_t)> texts) : m_texts(std::move(texts)) {}

int CShellMessages::AppMessageBox(const QString& text, std::uint32_t type)
{
    return k52::platform::AppMessageBox(text, type);
}

int CShellMessages::MessageBoxId(std::uint32_t number, std::uint32_t type)
{
    // The text is shown as it stands, so a percent sign in it is not taken for a field.
    return AppMessageBox(m_texts(number), type);
}

int CShellMessages::Formatted(std::uint32_t number, std::initializer_list<FormatArg> args, std::uint32_t type)
{
    const QString format = m_texts(number);
    return AppMessageBox(format.isEmpty() ? QString() : FormatMessageText(format, args), type);
}

int CShellMessages::MessageBoxIdStr(std::uint32_t number, const QString& argument, std::uint32_t type)
{
    return Formatted(number, {argument}, type);
}

int CShellMessages::MessageBoxIdWord(std::uint32_t number, std::uint16_t value, std::uint32_t type)
{
    return Formatted(number, {static_cast<long long>(value)}, type);
}

int CShellMessages::MessageBoxId2(std::uint32_t number, const FormatArg& first, const FormatArg& second,
                                  std::uint32_t type)
{
    return Formatted(number, {first, second}, type);
}

int CShellMessages::MessageBoxDllError(std::uint32_t format, const QString& text, int code, std::uint32_t type)
{
    // Only this pair changes the text: format 37022 with code 84 shows text 37697, still given the
    // same two arguments.
    if (format == kCompilerErrorFormat && code == kCompilerMemoryCode)
        format = kCompilerMemoryFormat;
    return Formatted(format, {text, static_cast<long long>(code)}, type);
}
