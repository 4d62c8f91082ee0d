// The worker threads of a bridge: each runs one piece of work; finished ones
// are joined when the next starts, and every one when the owner waits or goes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CDllWorkerThreads {
public:
    CDllWorkerThreads() = default;
    CDllWorkerThreads(const CDllWorkerThreads&) = delete;
    CDllWorkerThreads& operator=(const CDllWorkerThreads&) = delete;
    // Waits for every worker; a worker that is itself ending the owner is let go.
    ~CDllWorkerThreads();

    // Runs `work` on a new thread; false when no thread can be started.
    bool Start(std::function<void()> work);
    // Waits until every worker started has ended. A worker calling this never
    // waits for itself: it stays listed.
    void WaitAll();

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    void JoinFinished();

    std::mutex m_lock;
    std::vector<std::unique_ptr<Worker>> m_workers;
};
