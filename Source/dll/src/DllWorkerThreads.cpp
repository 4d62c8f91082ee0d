/*
 * Runs each piece of work on its own thread and joins the finished ones at the next Start, or all
 * in WaitAll. A flag set after the work returns tells which threads can be joined without a long
 * wait; m_lock guards the list.
 */
#include "dll/DllWorkerThreads.h"

#include <system_error>

CDllWorkerThreads::~CDllWorkerThreads()
{
    WaitAll();
    // WaitAll puts the calling thread back in the list, as a thread cannot join itself.
    for (auto& worker : m_workers)
        if (worker->thread.joinable())
            worker->thread.detach();
}

bool CDllWorkerThreads::Start(std::function<void()> work)
{
    JoinFinished();
    auto worker = std::make_unique<Worker>();
    Worker* raw = worker.get();
    try {
        worker->thread = std::thread([work = std::move(work), raw] {
            work();
            raw->finished.store(true);
        });
    } catch (const std::system_error&) {
        return false;
    }
    std::lock_guard lock(m_lock);
    m_workers.push_back(std::move(worker));
    return true;
}

void CDllWorkerThreads::JoinFinished()
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_workers, [](const std::unique_ptr<Worker>& worker) {
        if (!worker->finished.load())
            return false;
        worker->thread.join();
        return true;
    });
}

void CDllWorkerThreads::WaitAll()
{
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard lock(m_lock);
        // Taken out under the lock but joined outside it, so that running work can still call
        // Start.
        workers.swap(m_workers);
    }
    for (auto& worker : workers) {
        if (worker->thread.get_id() == std::this_thread::get_id()) {
            std::lock_guard lock(m_lock);
            m_workers.push_back(std::move(worker));
        } else if (worker->thread.joinable()) {
            worker->thread.join();
        }
    }
}
