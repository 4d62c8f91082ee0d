// The atomic writer's file steps on the disk, but one of them fails as on a
// full disk (errno ENOSPC), or ends the work there as a kill does (it throws
// KilledHere, which no writer catches).
#pragma once

#include "platform/FileReplace.h"

#include <cerrno>

struct KilledHere {};

class StepEndingSink : public k52::platform::FileReplaceSink {
public:
    enum class Step { kCreate, kWrite, kSync, kRename };
    StepEndingSink(Step step, bool kill) : m_step(step), m_kill(kill) {}

    int Create(std::string& pattern) override { return At(Step::kCreate) ? FileReplaceSink::Create(pattern) : -1; }
    bool Write(int fd, std::string_view bytes) override { return At(Step::kWrite) && FileReplaceSink::Write(fd, bytes); }
    bool Sync(int fd) override { return At(Step::kSync) && FileReplaceSink::Sync(fd); }
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        return At(Step::kRename) && FileReplaceSink::Rename(from, to);
    }

private:
    bool At(Step step)
    {
        if (step != m_step)
            return true;
        if (m_kill)
            throw KilledHere{};
        errno = ENOSPC;
        return false;
    }
    Step m_step;
    bool m_kill;
};
