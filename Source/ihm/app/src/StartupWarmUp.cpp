#include "app/StartupWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QGuiApplication>

CStartupWarmUp::CStartupWarmUp(Work work)
{
    if (work)
        m_worker = std::thread(std::move(work));
}

CStartupWarmUp::~CStartupWarmUp()
{
    Join();
}

void CStartupWarmUp::Join()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CStartupWarmUp::BuildFontDatabase()
{
    // The first question to the database fills it from the platform's font
    // configuration; its answer is not needed here.
    (void)QFontDatabase::families();
}

bool CStartupWarmUp::WindowSystemUsesSessionBus(const QString& platformName)
{
    return platformName == QLatin1String("xcb") || platformName.startsWith(QLatin1String("wayland"));
}

CStartupWarmUp::Work CStartupWarmUp::OpenSessionBusForAccessibility()
{
    if (!WindowSystemUsesSessionBus(QGuiApplication::platformName()))
        return {};
    // The bridge asks for the session bus on the window's thread and waits
    // for the connection (or for a failed start of the bus when the desktop
    // has none). The toolkit keeps one session connection for the process:
    // made here, the bridge finds it made.
    return [] { (void)QDBusConnection::sessionBus(); };
}
