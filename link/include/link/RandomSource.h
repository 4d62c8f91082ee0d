// The random source of the TLS client: the kernel's getrandom(2).
#pragma once

#include <cstddef>

// Fills `length` bytes at `buffer`; 0 on success, -1 when the kernel source
// fails. `user` is not used (the signature is that of a TLS random callback).
int GenerateRandom(void* user, unsigned char* buffer, std::size_t length);
