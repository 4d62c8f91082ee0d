#include "app/AppMessages.h"

#include "app/IhmDlgSplash.h"
#include "platform/MessageBox.h"

namespace {

constexpr std::uint32_t kCompilerErrorFormat = 37022;
constexpr std::uint32_t kCompilerMemoryFormat = 37697;
constexpr int kCompilerMemoryCode = 84;

void RunSplashDialog(const QString& text, int delayMs)
{
    CIhmDlgSplash dialog;
    dialog.SetText(text);
    dialog.SetDelay(delayMs);
    dialog.exec();
}

}  // namespace

CAppMessages::CAppMessages(std::function<QString(std::uint32_t)> texts)
    : m_texts(std::move(texts)), m_splash(&RunSplashDialog)
{
}

int CAppMessages::AppMessageBox(const QString& text, std::uint32_t type)
{
    return k52::platform::AppMessageBox(text, type);
}

int CAppMessages::MessageBoxId(std::uint32_t number, std::uint32_t type)
{
    return AppMessageBox(m_texts(number), type);
}

int CAppMessages::Formatted(std::uint32_t number, std::initializer_list<FormatArg> args, std::uint32_t type)
{
    const QString format = m_texts(number);
    return AppMessageBox(format.isEmpty() ? QString() : FormatMessageText(format, args), type);
}

int CAppMessages::MessageBoxIdStr(std::uint32_t number, const QString& argument, std::uint32_t type)
{
    return Formatted(number, {argument}, type);
}

int CAppMessages::MessageBoxIdWord(std::uint32_t number, std::uint16_t value, std::uint32_t type)
{
    return Formatted(number, {static_cast<long long>(value)}, type);
}

int CAppMessages::MessageBoxId2(std::uint32_t number, const FormatArg& first, const FormatArg& second,
                                std::uint32_t type)
{
    return Formatted(number, {first, second}, type);
}

int CAppMessages::MessageBoxDllError(std::uint32_t format, const QString& text, int code, std::uint32_t type)
{
    if (format == kCompilerErrorFormat && code == kCompilerMemoryCode)
        format = kCompilerMemoryFormat;
    return Formatted(format, {text, static_cast<long long>(code)}, type);
}

void CAppMessages::ShowSplashMessage(std::uint32_t number, int delayMs)
{
    const QString text = m_texts(number);
    RunOnUiThread([&] {
        m_splash(text, delayMs);
        return 0;
    });
}
