// mbed TLS hashes SHA-1 through the program's block function (Nettle's): the
// same state as its own block function after every block, and the standard
// digests and HMACs through its public calls.
#include <mbedtls/md.h>
#include <mbedtls/sha1.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

using BlockFunction = int (*)(mbedtls_sha1_context*, const unsigned char*);

std::string Hex(const unsigned char* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // The high half of the byte goes first: 0xda gives digits[13] and digits[10], "da", and a
        // small byte such as 0x09 keeps its leading zero.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string Sha1(const std::string& message)
{
    unsigned char digest[20];
    EXPECT_EQ(mbedtls_sha1_ret(reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest), 0);
    return Hex(digest, sizeof digest);
}

std::string HmacSha1(const std::string& key, const std::string& message)
{
    unsigned char mac[20];
    EXPECT_EQ(mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA1),
                              reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac),
              0);
    return Hex(mac, sizeof mac);
}

TEST(Sha1BlocksTest, MbedTlsTakesTheProgramsBlockFunctionWhichAgreesWithItsOwn)
{
    // What the library's calls bind to is the program's definition; the
    // library's own comes next in the search order.
    const auto bound = reinterpret_cast<BlockFunction>(dlsym(RTLD_DEFAULT, "mbedtls_internal_sha1_process"));
    // RTLD_NEXT starts the search after the object that makes this call, so it passes over the
    // program's definition and reaches the one in the shared library.
    const auto libraryOwn = reinterpret_cast<BlockFunction>(dlsym(RTLD_NEXT, "mbedtls_internal_sha1_process"));
    ASSERT_EQ(bound, &mbedtls_internal_sha1_process);
    ASSERT_NE(libraryOwn, nullptr);
    // Were both addresses the same, the loop below would compare a function with itself and prove
    // nothing.
    ASSERT_NE(libraryOwn, bound);

    // The fixed seed gives the same states and blocks on each run, so the round number in a
    // failure is enough to reproduce it.
    std::mt19937 random(52);
    for (int round = 0; round < 2000; ++round) {
        // Starting from random states rather than SHA-1's initial one covers the chaining values
        // that later blocks of a long message meet.
        mbedtls_sha1_context ours{}, theirs{};
        for (std::uint32_t& word : ours.state)
            word = random();
        std::memcpy(theirs.state, ours.state, sizeof ours.state);
        unsigned char block[64];
        for (unsigned char& byte : block)
            byte = static_cast<unsigned char>(random());
        ASSERT_EQ(bound(&ours, block), 0);
        ASSERT_EQ(libraryOwn(&theirs, block), 0);
        ASSERT_EQ(std::memcmp(ours.state, theirs.state, sizeof ours.state), 0) << "round " << round;
    }
}

TEST(Sha1BlocksTest, DigestsAndMacsAreTheStandardOnes)
{
    struct Case {
        std::string message, digest;
    };
    // The lengths exercise the padding: 56 bytes plus the 0x80 byte and the 8 length bytes make
    // 65, which spills into a second block, while 1000000 bytes fill exactly 15625 blocks and
    // leave the padding a block of its own.
    const Case digests[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : digests)
        EXPECT_EQ(Sha1(c.message), c.digest) << c.message.size() << " bytes";

    // The HMAC keys lie on both sides of the 64-byte block: 20 and 4 bytes are padded with zeros,
    // whereas the 80-byte key is first hashed down to 20.
    EXPECT_EQ(HmacSha1(std::string(20, '\x0b'), "Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(HmacSha1("Jefe", "what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(HmacSha1(std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
              "aa4ae5e15272d00e95705637ce8a3b55ed402112");
}

} // namespace
