/*
 * Fills a buffer from the kernel's random generator, looping because getrandom may be interrupted
 * or return less than asked.
 */
#include "link/RandomSource.h"

#include <sys/random.h>

#include <cerrno>

int GenerateRandom(void*, unsigned char* buffer, std::size_t length)
{
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t got = getrandom(buffer + filled, length - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        filled += static_cast<std::size_t>(got);
    }
    return 0;
}
