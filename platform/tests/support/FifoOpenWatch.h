// A named pipe that counts the opens of this process for reading. Such an
// open waits until a writer comes: a thread stands ready as that writer, so
// that code which should never have opened the pipe finds it empty instead
// of freezing the test, and is counted. Nothing waits on time.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>

class FifoOpenWatch {
public:
    // Makes the pipe at `path`, in a folder the test owns.
    explicit FifoOpenWatch(std::string path) : m_path(std::move(path))
    {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        if (m_made)
            m_writer = std::thread([this] { Serve(); });
    }
    ~FifoOpenWatch()
    {
        if (!m_made)
            return;
        m_stop = true;
        // A reader of our own lets the writer's waiting open return; it stays
        // open until the writer is gone, so that no open of its waits again.
        const int reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (reader >= 0)
            ::close(reader);
    }
    FifoOpenWatch(const FifoOpenWatch&) = delete;
    FifoOpenWatch& operator=(const FifoOpenWatch&) = delete;

    bool Made() const { return m_made; }
    // How often something opened the pipe for reading so far.
    int Opens() const { return m_opens; }

private:
    void Serve()
    {
        while (!m_stop) {
            const int writer = ::open(m_path.c_str(), O_WRONLY);  // waits for a reader
            if (writer < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (!m_stop)
                ++m_opens;
            ::close(writer);  // the reader finds the end of the pipe
        }
    }

    std::string m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opens{0};
    std::thread m_writer;
};
