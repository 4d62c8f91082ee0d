#include "app/AppMessages.h"

#include "app/IhmDlgSplash.h"

namespace {

void RunSplashDialog(const QString& text, int delayMs)
{
    CIhmDlgSplash dialog;
    dialog.SetText(text);
    dialog.SetDelay(delayMs);
    dialog.exec();
}

}  // namespace

CAppMessages::CAppMessages(std::function<QString(std::uint32_t)> texts)
    : CShellMessages(std::move(texts)), m_splash(&RunSplashDialog)
{
}

void CAppMessages::ShowSplashMessage(std::uint32_t number, int delayMs)
{
    const QString text = Text(number);
    RunOnUiThread([&] {
        m_splash(text, delayMs);
        return 0;
    });
}
