// Random bytes drawn from a source in blocks (each TLS record's IV would
// otherwise cost one call of the source), each byte handed out once and
// wiped from the pool.
#pragma once

#include <mbedtls/platform_util.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

class RandomPool {
public:
    RandomPool() = default;
    RandomPool(const RandomPool&) = delete;
    RandomPool& operator=(const RandomPool&) = delete;
    ~RandomPool() { Wipe(); }

    // Fills `length` bytes at `out`; `fill(buffer, length)` refills the pool
    // and is true when it could. False when the source failed.
    template <typename Fill>
    bool Take(unsigned char* out, std::size_t length, Fill fill)
    {
        while (length > 0) {
            if (left_ == 0) {
                if (!fill(pool_.data(), pool_.size()))
                    return false;
                left_ = pool_.size();
            }
            const std::size_t count = std::min(length, left_);
            unsigned char* from = pool_.data() + (pool_.size() - left_);
            std::memcpy(out, from, count);
            mbedtls_platform_zeroize(from, count);
            left_ -= count;
            out += count;
            length -= count;
        }
        return true;
    }

    void Wipe()
    {
        mbedtls_platform_zeroize(pool_.data(), pool_.size());
        left_ = 0;
    }

private:
    std::array<unsigned char, 1024> pool_{};
    std::size_t left_ = 0;
};
