// Runs a test case again in a child inside a network namespace of its own,
// where only loopback exists, so that no datagram can leave the machine.
// Where namespaces are refused the case is skipped.
#pragma once

#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace netns {

inline constexpr const char* kInsideVariable = "K52_DISCOVERY_IN_NETNS";
inline constexpr int kNoNamespace = 77;
inline bool Inside()
{
    return std::getenv(kInsideVariable) != nullptr;
}

// Runs this test again in a child inside a new network namespace; true when
// the caller is that child and runs the case itself. `skip` says why the
// namespace could not be made.
inline bool InNamespace(std::string& skip)
{
    if (Inside())
        return true;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    int report[2];
    if (::pipe(report) != 0) {
        ADD_FAILURE() << "pipe";
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const int flags = ::geteuid() == 0 ? CLONE_NEWNET : (CLONE_NEWUSER | CLONE_NEWNET);
        if (::unshare(flags) != 0) {
            const int error = errno;
            (void)::write(report[1], &error, sizeof error);
            ::_exit(kNoNamespace);
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        request.ifr_flags = IFF_UP | IFF_RUNNING;
        if (fd < 0 || ::ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
            const int error = errno;
            (void)::write(report[1], &error, sizeof error);
            ::_exit(kNoNamespace);
        }
        ::close(fd);
        ::setenv(kInsideVariable, "1", 1);
        ::execl("/proc/self/exe", "discovery-netns", filter.c_str(), static_cast<char*>(nullptr));
        ::_exit(1);
    }
    ::close(report[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    int error = 0;
    const bool reported = ::read(report[0], &error, sizeof error) == sizeof error;
    ::close(report[0]);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace && reported) {
        skip = std::string("cannot create a network namespace (") + std::strerror(error)
               + "): LAN socket cases skipped";
        return false;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the case failed inside its namespace";
    return false;
}

#define RUN_IN_NAMESPACE()                 \
    do {                                   \
        std::string skip;                  \
        if (!netns::InNamespace(skip)) {          \
            if (!skip.empty())             \
                GTEST_SKIP() << skip;      \
            return;                        \
        }                                  \
    } while (0)

}  // namespace netns
