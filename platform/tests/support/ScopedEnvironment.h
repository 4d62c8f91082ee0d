// An environment variable set for one scope: the value it had before, or its
// absence, comes back when the scope ends, so that the next case of the same
// test program does not run under it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name))
    {
        if (const char* before = std::getenv(name_.c_str()))
            before_ = before;
        setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (before_)
            setenv(name_.c_str(), before_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

// The loader's link time-out for one scope (a short one meets a silent
// controller without the standard wait).
class ScopedLinkTimeout : public ScopedEnvironment {
public:
    explicit ScopedLinkTimeout(unsigned milliseconds)
        : ScopedEnvironment("K52_LOADER_LINK_TIMEOUT_MS", std::to_string(milliseconds))
    {
    }
};
