// The SHA-1 block function of mbed TLS, answered by Nettle's.
//
// The controller's suites MAC every record with HMAC-SHA-1, and mbed TLS 2.28
// hashes in portable C at about 500 MB/s: a third of a program write's time
// over TLS. Nettle picks, when the process starts, the block function the
// processor has instructions for (SHA extensions, where present: four to
// five times faster). mbed TLS reaches its block function through the
// dynamic symbol table, so a definition in the program takes its place for
// every SHA-1 mbed TLS computes: record MACs, handshake digests and
// certificate checks alike. Both update the same five state words; the
// context's layout is part of the library's ABI (the caller allocates it).
// Programs and modules that link a TLS end are linked with this definition
// (see link/CMakeLists.txt).
#include <mbedtls/sha1.h>
#include <nettle/sha1.h>

extern "C" __attribute__((visibility("default"))) int
mbedtls_internal_sha1_process(mbedtls_sha1_context* context, const unsigned char data[64])
{
    nettle_sha1_compress(context->state, data);
    return 0;
}
