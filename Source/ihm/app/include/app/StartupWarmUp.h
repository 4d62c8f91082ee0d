// The toolkit's font database, built on a worker thread while start-up goes
// on. Building it reads the system's font configuration and caches, the
// longest wait of the splash's first text; the database serves every thread
// and a text measured before the worker is done waits inside the toolkit
// until it is, so only the overlap with the rest of start-up changes.
#pragma once

#include <functional>
#include <thread>

class CFontDatabaseWarmUp {
public:
    using Work = std::function<void()>;
    // Starts the work at once; needs the application object.
    explicit CFontDatabaseWarmUp(Work work = &BuildFontDatabase);
    // Waits for the work, when Join has not.
    ~CFontDatabaseWarmUp();
    CFontDatabaseWarmUp(const CFontDatabaseWarmUp&) = delete;
    CFontDatabaseWarmUp& operator=(const CFontDatabaseWarmUp&) = delete;

    // Returns once the work is done; later calls return at once.
    void Join();

    // The default work: the font database filled with the system's families.
    static void BuildFontDatabase();

private:
    std::thread m_worker;
};
