// Work that start-up would otherwise wait for on the window's thread, run on
// a worker while the shell's objects, the settings and the libraries load.
// Each work fills a cache that serves every thread (the font database, the
// session bus connection): a user on the window's thread that comes before
// the worker is done waits inside the toolkit until it is, so only the
// overlap with the rest of start-up changes.
#pragma once

#include <functional>
#include <thread>

#include <QString>

class CStartupWarmUp {
public:
    using Work = std::function<void()>;
    // Starts the work at once; needs the application object. An empty work
    // starts no thread.
    explicit CStartupWarmUp(Work work);
    // Waits for the work, when Join has not.
    ~CStartupWarmUp();
    CStartupWarmUp(const CStartupWarmUp&) = delete;
    CStartupWarmUp& operator=(const CStartupWarmUp&) = delete;

    // Returns once the work is done; later calls return at once.
    void Join();

    // The font database filled with the system's families: the splash's
    // text is the first to need it.
    static void BuildFontDatabase();

    // The session bus connection, on window systems whose accessibility
    // bridge connects to it when the first window shows; empty elsewhere.
    static Work OpenSessionBusForAccessibility();

    // Whether the application's window system connects its accessibility
    // bridge to the session bus (the desktop's X and Wayland displays).
    static bool WindowSystemUsesSessionBus(const QString& platformName);

private:
    std::thread m_worker;
};
