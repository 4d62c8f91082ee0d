#include "app/BatchDisplay.h"

#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QtGlobal>

namespace {

bool IsSwitch(const QString& word)
{
    return word.size() > 1 && word.front() == u'-';
}

// What the scope's guard prints; set while a guard is in place.
std::function<QString()> g_needsDisplay;
QtMessageHandler g_previousHandler = nullptr;
// The scope offered the offscreen platform, the user having chosen none.
bool g_offeredOffscreen = false;

// The toolkit reports a platform it cannot open as a fatal message, then
// aborts: while the application is made, that is the display missing.
void EndWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg || !g_needsDisplay) {
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        return;
    }
    const QByteArray text = g_needsDisplay().toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
    // Nothing has started that needs ending: no settings, no files, no threads.
    std::_Exit(1);
}

}  // namespace

bool NamesBatchSwitch(const QStringList& words)
{
    for (const QString& word : words) {
        if (!IsSwitch(word))
            continue;
        const char letter = word.at(1).toLower().toLatin1();
        if (letter == 'c' || letter == 'a' || letter == 'f' || letter == 'g' || letter == 'o' || letter == 's')
            return true;
    }
    return false;
}

QByteArray BatchPlatformList(const QStringList& words, const std::function<QByteArray(const char*)>& variable)
{
    if (!variable("QT_QPA_PLATFORM").isEmpty() || !NamesBatchSwitch(words))
        return {};
    QByteArrayList platforms;
    const bool wayland = !variable("WAYLAND_DISPLAY").isEmpty();
    const bool x11 = !variable("DISPLAY").isEmpty();
    // A Wayland session's own display first, as the toolkit itself prefers.
    const bool waylandFirst = variable("XDG_SESSION_TYPE") == "wayland";
    if (wayland && waylandFirst)
        platforms << "wayland";
    if (x11)
        platforms << "xcb";
    if (wayland && !waylandFirst)
        platforms << "wayland";
    platforms << "offscreen";
    return platforms.join(';');
}

BatchPlatformScope::BatchPlatformScope(const QStringList& words, std::function<QString()> needsDisplay)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && needsDisplay) {
        g_needsDisplay = std::move(needsDisplay);
        g_previousHandler = qInstallMessageHandler(EndWithoutDisplay);
        m_guarded = true;
    }
    const QByteArray list = BatchPlatformList(words, [](const char* name) { return qgetenv(name); });
    if (list.isEmpty())
        return;
    m_set = qputenv("QT_QPA_PLATFORM", list);
    g_offeredOffscreen = m_set;
}

BatchPlatformScope::~BatchPlatformScope()
{
    if (m_set)
        qunsetenv("QT_QPA_PLATFORM");
    if (m_guarded) {
        qInstallMessageHandler(g_previousHandler);
        g_previousHandler = nullptr;
        g_needsDisplay = nullptr;
    }
}

bool RunsWithoutDisplay()
{
    return g_offeredOffscreen && QGuiApplication::platformName() == QLatin1String("offscreen");
}
