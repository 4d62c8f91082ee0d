#include "app/BatchDisplay.h"

#include <QtGlobal>

namespace {

bool IsSwitch(const QString& word)
{
    return word.size() > 1 && word.front() == u'-';
}

}  // namespace

bool AsksForBatchTask(const QStringList& words)
{
    for (qsizetype index = 0; index + 1 < words.size(); ++index) {
        const QString& word = words.at(index);
        if (!IsSwitch(word) || IsSwitch(words.at(index + 1)))
            continue;
        const char letter = word.at(1).toLower().toLatin1();
        if (letter == 'c' || letter == 'a' || letter == 'f' || letter == 'g' || letter == 's')
            return true;
    }
    return false;
}

QByteArray BatchPlatformList(const QStringList& words, const std::function<QByteArray(const char*)>& variable)
{
    if (!variable("QT_QPA_PLATFORM").isEmpty() || !AsksForBatchTask(words))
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

BatchPlatformScope::BatchPlatformScope(const QStringList& words)
{
    const QByteArray list = BatchPlatformList(words, [](const char* name) { return qgetenv(name); });
    if (list.isEmpty())
        return;
    m_set = qputenv("QT_QPA_PLATFORM", list);
}

BatchPlatformScope::~BatchPlatformScope()
{
    if (m_set)
        qunsetenv("QT_QPA_PLATFORM");
}
