// Test communication library (serial or Ethernet): K52_COMM logs every
// argument of the identity command.
#pragma GCC visibility push(default)
#include "CommEntries.h"
#pragma GCC visibility pop

#include "TestModule.h"

TEST_MODULE_LIFETIME

#pragma GCC visibility push(default)
extern "C" std::int32_t K52_COMM(std::uint32_t product, std::uint32_t command, void* out, CommLinkContext* ctx,
                                 std::uint32_t timeoutMs, std::uint32_t mode, std::uint32_t count,
                                 std::uint32_t address, std::uint8_t* buffer)
{
    // Logged before the command is looked at, so calls answered with 1 leave a line too. Pointers
    // are logged only as present or absent, since addresses differ from run to run: a context with
    // zeros after it reads "words=ctx,0,0,0,0,0".
    testmodule::Log("comm product=" + std::to_string(product) + " command=" + std::to_string(command) +
                    " out=" + (out ? "set" : "null") + " words=" + (ctx ? "ctx" : "0") + "," +
                    std::to_string(timeoutMs) + "," + std::to_string(mode) + "," + std::to_string(count) + "," +
                    std::to_string(address) + "," + (buffer ? "buffer" : "0"));
    // Any other command answers 1 and leaves out and buffer untouched.
    if (command != kCommIdentity)
        return 1;
    return testmodule::AnswerIdentity(static_cast<DllIdentity*>(out), 47);
}
#pragma GCC visibility pop
