/*
 * Routes messages, resource texts and the silent mode to one installed host object. Without a host
 * the free functions fall back to an empty text, 0 or no action. The message variants look up a
 * text by number, fill it through FormatText and end in MessageBoxText, where the quiet counter
 * can stop them.
 */
#include "base/BaseUserInteraction.h"

#include "platform/MessageBox.h"

namespace {
// Only the pointer is stored, so the host must outlive its use here or be replaced first.
IBaseUserInteraction* g_host = nullptr;
// A count rather than a flag, so that nested CBaseQuietMessages guards stay quiet until the
// outermost ends; each thread has its own.
thread_local int t_quietMessages = 0;
}  // namespace

CBaseQuietMessages::CBaseQuietMessages()
{
    ++t_quietMessages;
}

CBaseQuietMessages::~CBaseQuietMessages()
{
    --t_quietMessages;
}

void SetBaseUserInteraction(IBaseUserInteraction* host)
{
    g_host = host;
}

IBaseUserInteraction* GetBaseUserInteraction()
{
    return g_host;
}

QString LoadResString(uint32_t number)
{
    return g_host ? g_host->LoadResString(number) : QString();
}

int MessageBoxText(const QString& text, uint32_t boxType)
{
    // A quiet call answers as if OK had been chosen, without asking the host.
    if (t_quietMessages > 0)
        return kBaseIdOk;
    return g_host ? g_host->MessageBoxText(text, boxType) : 0;
}

int MessageBoxId(uint32_t number, uint32_t boxType)
{
    return MessageBoxText(LoadResString(number), boxType);
}

int MessageBoxIdStr(uint32_t number, const QString& argument, uint32_t boxType)
{
    return MessageBoxText(FormatText(LoadResString(number), {argument}), boxType);
}

int MessageBoxId2(uint32_t number, int value, const QString& argument, uint32_t boxType)
{
    return MessageBoxText(FormatText(LoadResString(number), {QString::number(value), argument}), boxType);
}

int MessageBoxIdWord(uint32_t number, uint16_t value, uint32_t boxType)
{
    return MessageBoxText(FormatText(LoadResString(number), {QString::number(value)}), boxType);
}

void ShowSplashMessage(uint32_t number, int milliseconds)
{
    if (g_host)
        g_host->ShowSplashMessage(number, milliseconds);
}

int BaseIsSilentMode()
{
    return g_host ? g_host->AppIsSilentMode() : 0;
}

void BasePushSilentMode(int value)
{
    if (g_host)
        g_host->AppPushSilentMode(value);
}

void BasePopSilentMode()
{
    if (g_host)
        g_host->AppPopSilentMode();
}

void IBaseUserInteraction::ShowSplashMessage(uint32_t number, int)
{
    MessageBoxText(LoadResString(number), kBaseMbOk);
}

int IBaseUserInteraction::AppIsSilentMode()
{
    return k52::platform::IsSilentMode() ? 1 : 0;
}

void IBaseUserInteraction::AppPushSilentMode(int value)
{
    // The mode in force is saved before the change, so pushes nest: starting from off, push 1,
    // push 0, pop, pop gives on, off, on, off.
    m_silentStack.push_back(k52::platform::IsSilentMode());
    k52::platform::SetSilentMode(value != 0);
}

void IBaseUserInteraction::AppPopSilentMode()
{
    if (m_silentStack.empty())
        return;
    k52::platform::SetSilentMode(m_silentStack.back());
    m_silentStack.pop_back();
}

QString FormatText(const QString& format, std::initializer_list<QString> args)
{
    QString result;
    result.reserve(format.size());
    auto next = args.begin();
    // "%s: 5%% of %d" with "A" and "40" gives "A: 5% of 40". Inserted text is not scanned again,
    // and a field with no argument left stays as written.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            result += c;
            continue;
        }
        const QChar field = format[i + 1];
        if (field == u'%') {
            result += u'%';
            ++i;
        } else if ((field == u's' || field == u'd') && next != args.end()) {
            result += *next++;
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}
