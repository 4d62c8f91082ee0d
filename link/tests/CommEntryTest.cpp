// K7DC48_Comm.so as the loader sees it: loaded by path, K52_COMM resolved by
// name, driven against the controller emulator on loopback.
#include "CommEntries.h"
#include "link/CommResult.h"
#include "ControllerEmulator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <optional>

namespace {

// The module's entry beside K52_COMM that aborts its exchanges from another thread.
using K52CommAbortEntry = void (*)(std::int32_t abort);

using k52emu::AddressSpace;
using k52emu::Bytes;
using linktest::kProduct;

// Loads the module once for the whole suite and calls it through the pointers found by name. The
// module holds the link between calls, so a link left open by one test would still be there in the
// next; TearDown closes it after each test.
class CommEntry : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW resolves the module's undefined functions during the load, so a missing one
        // fails here and not in the middle of a test. RTLD_LOCAL keeps its symbols out of the
        // lookup for other modules, which is why the entries are fetched with dlsym.
        module_ = dlopen(K52_COMM_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        comm_ = reinterpret_cast<K52CommEntry>(dlsym(module_, "K52_COMM"));
        ASSERT_NE(comm_, nullptr);
        abort_ = reinterpret_cast<K52CommAbortEntry>(dlsym(module_, "K52_COMM_ABORT"));
        ASSERT_NE(abort_, nullptr);
    }
    static void TearDownTestSuite()
    {
        // The handle is null when the load failed, and dlclose must not be given that.
        if (module_)
            dlclose(module_);
        module_ = nullptr;
    }
    // Harmless for tests that never opened a link, since closing while closed returns 0.
    void TearDown() override { Call(kCommClose); }

    static std::int32_t Call(std::uint32_t command, CommLinkContext* ctx = nullptr, std::uint32_t count = 0,
                             std::uint32_t address = 0, std::uint8_t* buffer = nullptr, void* out = nullptr,
                             std::uint32_t timeoutMs = 2000)
    {
        // The entry takes its arguments in another order than this helper: out comes before the
        // context, and the time-out before count, address and buffer.
        return comm_(kProduct, command, out, ctx, timeoutMs, 3, count, address, buffer);
    }

    // Opens the link to the emulator.
    void Open(k52emu::ControllerEmulator& emulator)
    {
        // A failed ASSERT leaves only this helper, not the calling test. The context is a local
        // that ends with it; later calls can pass a null context and still use the opened link.
        ASSERT_TRUE(emulator.Start()) << emulator.Error();
        CommLinkContext ctx = linktest::LoopbackContext(emulator.Port());
        ASSERT_EQ(Call(kCommOpen, &ctx), 0);
    }

    static void* module_;
    static K52CommEntry comm_;
    static K52CommAbortEntry abort_;
};

void* CommEntry::module_ = nullptr;
K52CommEntry CommEntry::comm_ = nullptr;
K52CommAbortEntry CommEntry::abort_ = nullptr;

TEST_F(CommEntry, IdentityChecksAndCommandsWithoutALink)
{
    std::uint8_t identity[8];
    // The 0xAA fill shows how far the entry writes: six bytes change and the last two must keep
    // the fill. The identity comes back through out, not through buffer.
    std::memset(identity, 0xAA, sizeof identity);
    EXPECT_EQ(Call(kCommIdentity, nullptr, 0, 0, nullptr, identity), 0);
    EXPECT_EQ(Bytes(identity, identity + 8), (Bytes{0x30, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAA, 0xAA}));

    struct Case {
        std::uint32_t command;
        std::int32_t expected;
    };
    const Case cases[] = {{5, 0}, {6, 1}, {9, 1}, {10, 1}, {13, 1}, {0xFFFFFFFF, 1},
                          {2, 0} /* close while closed */, {3, 1} /* read while closed */,
                          {4, 1} /* write while closed */, {11, 1}, {12, 1}};
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.command, nullptr, 4, 0x5000, buffer), c.expected) << "command " << c.command;
}

TEST_F(CommEntry, SerialLinkRecordIsRefusedWhateverTheCommand)
{
    k52emu::ControllerEmulator emulator;
    ASSERT_TRUE(emulator.Start());
    CommLinkContext serial = linktest::LoopbackContext(emulator.Port());
    serial.LinkKind = kCommLinkSerial;
    std::uint8_t buffer[4] = {};
    // The range includes 2 and 5, which return 0 without a link when no context is given, so the
    // result 5 shows that the link kind is judged before the command.
    for (std::uint32_t command = 0; command <= 13; ++command)
        EXPECT_EQ(Call(command, &serial, 4, 0x5000, buffer), 5) << "command " << command;
    emulator.Stop();
    // No connection at all means the refusal came before any attempt to reach the emulator,
    // although the context holds its real port.
    EXPECT_EQ(emulator.Connections(), 0);
}

// The module unloaded while its link is open closes the connection on the
// way out; the list of watched descriptors it then leaves must still be
// there (the sanitizers report a use after free otherwise).
TEST(CommEntryUnload, AnOpenLinkClosesWhenTheModuleIsUnloaded)
{
    k52emu::ControllerEmulator emulator;
    ASSERT_TRUE(emulator.Start()) << emulator.Error();
    // dlopen counts references, so the dlclose below unloads the module only if no other handle is
    // held. The fixture releases its own at the end of its suite, and this test belongs to a
    // different suite.
    void* module = dlopen(K52_COMM_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto comm = reinterpret_cast<K52CommEntry>(dlsym(module, "K52_COMM"));
    ASSERT_NE(comm, nullptr);
    CommLinkContext ctx = linktest::LoopbackContext(emulator.Port());
    EXPECT_EQ(comm(kProduct, kCommOpen, nullptr, &ctx, 2000, 3, 0, 0, nullptr), 0);
    EXPECT_EQ(dlclose(module), 0);
}

TEST_F(CommEntry, ClosedPortFailsTheOpen)
{
    CommLinkContext ctx = linktest::LoopbackContext(linktest::FreeLoopbackPort());
    EXPECT_EQ(Call(kCommOpen, &ctx), 4);
    // A failed open leaves no link behind, so the read gives the same 1 as a read while closed.
    EXPECT_EQ(Call(kCommReadBase, nullptr, 4, 0x5000, Bytes(4).data()), 1);
}

TEST_F(CommEntry, SecondOpenKeepsTheFirstLink)
{
    k52emu::ControllerEmulator first, second;
    Open(first);
    ASSERT_TRUE(second.Start());
    CommLinkContext other = linktest::LoopbackContext(second.Port());
    // Opening over an open link reports success without connecting to the new address.
    EXPECT_EQ(Call(kCommOpen, &other), 0);
    Bytes status(4);
    // The context names the second emulator, yet the read travels over the link already open to
    // the first; the log and connection counts below prove it.
    EXPECT_EQ(Call(kCommReadBase, &other, 4, k52emu::kStatusWord, status.data()), 0);
    first.Stop();
    second.Stop();
    EXPECT_EQ(first.Connections(), 1);
    EXPECT_EQ(first.Log().size(), 1u);
    EXPECT_EQ(second.Connections(), 0);
}

TEST_F(CommEntry, FramesOnTheWireAndTheirEffect)
{
    k52emu::ControllerEmulator emulator;
    Open(emulator);

    Bytes identity(361);
    EXPECT_EQ(Call(kCommReadBase, nullptr, 361, 0x8000, identity.data()), 0);
    EXPECT_EQ(identity, emulator.Read(AddressSpace::Base, 0x8000, 361));

    Bytes written{1, 2, 3, 4};
    EXPECT_EQ(Call(kCommWriteBase, nullptr, 4, 0x5000, written.data()), 0);
    EXPECT_EQ(emulator.Read(AddressSpace::Base, 0x5000, 4), written);

    Bytes third(361);
    // The controller does answer this read, as the last check of the log shows, but the result is
    // still a failure. The extension write further down succeeds because its answer is a public
    // OK.
    EXPECT_EQ(Call(kCommReadExtension, nullptr, 361, 0x8000, third.data()), 1) << "code 35 in a reply";

    // Longer than the 2000 bytes written from it, so the count argument and not the size of the
    // vector sets the length.
    Bytes zone(3000, 0x42);
    EXPECT_EQ(Call(kCommWriteCf, nullptr, 2000, 0x48119000, zone.data()), 0);
    Bytes back(2000);
    EXPECT_EQ(Call(kCommReadCf, nullptr, 2000, 0x48119000, back.data()), 0);
    EXPECT_EQ(back, Bytes(2000, 0x42));
    EXPECT_EQ(Call(kCommWriteExtension, nullptr, 2, 0x100, zone.data()), 0) << "public OK";

    const auto log = emulator.Log();
    ASSERT_GE(log.size(), 3u);
    // The log follows the order of the calls: base read, write, extension read. Near the end of
    // this request stand the arguments, high byte first: 0x80 0x00 for address 0x8000 and 0x01
    // 0x69 for 361 bytes.
    EXPECT_EQ(log[0].request, (Bytes{0x10, 0x00, 0x0a, 0x0e, 0x08, 0xf7, 0x01, 0x10, 0x03, 0x1a, 0x07, 0x00, 0x00,
                                     0x80, 0x00, 0x01, 0x69, 0x16}));
    const Bytes writeData{0x00, 0x00, 0x50, 0x00, 0x00, 0x04, 0x01, 0x02, 0x03, 0x04, 0xa2};
    // Compares only the tail of the request, where address, count and payload lie; the bytes
    // before it are left unchecked.
    EXPECT_EQ(Bytes(log[1].request.end() - static_cast<long>(writeData.size()), log[1].request.end()), writeData);
    // Differs from the base read in a single byte, 0x23 in place of 0x03; 0x23 is the 35 named in
    // the message above.
    EXPECT_EQ(log[2].request, (Bytes{0x10, 0x00, 0x0a, 0x0e, 0x08, 0xf7, 0x01, 0x10, 0x23, 0x1a, 0x07, 0x00, 0x00,
                                     0x80, 0x00, 0x01, 0x69, 0x16}));
    EXPECT_FALSE(log[2].reply.empty()) << "the third area is answered";
}

TEST_F(CommEntry, SilentAndDeadPeers)
{
    k52emu::ControllerEmulator emulator;
    emulator.AddFault({k52emu::RequestKind::Read, std::nullopt, 1, 1, k52emu::Fault::NoReply, 0});
    Open(emulator);
    Bytes status(4);
    // The short time-out of 300 ms keeps the test quick, since this call has to wait it out.
    EXPECT_EQ(Call(kCommReadBase, nullptr, 4, k52emu::kStatusWord, status.data(), nullptr, 300), 1);
    EXPECT_EQ(Call(kCommReadBase, nullptr, 4, k52emu::kStatusWord, status.data(), nullptr, 2000), 0)
        << "the link works once the controller answers again";

    emulator.AddFault({std::nullopt, std::nullopt, 0, 1, k52emu::Fault::CloseInsideReply, 0});
    EXPECT_EQ(Call(kCommReadBase, nullptr, 4, k52emu::kStatusWord, status.data()), 1);
    // The controller closed that connection: the next exchange opens a new
    // one, as it did after the silence, whose late answer could still come.
    Bytes payload{1, 2};
    EXPECT_EQ(Call(kCommWriteBase, nullptr, 2, 0x7000, payload.data()), 0);
    // One connection from Open, one made after the unanswered read and one after the reply that
    // was cut off.
    EXPECT_EQ(emulator.Connections(), 3);

    emulator.Stop(); // and now gone for good
    // Repeated because a first send to a closed peer can still seem to succeed, and only a later
    // one raises SIGPIPE, which by default ends the process.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(Call(kCommWriteBase, nullptr, 2, 0x7000, payload.data()), 0) << "dead socket, no SIGPIPE";
}

// A read that waits on a controller which never answers ends as soon as
// another thread aborts the link, long before its time-out; until resumed
// nothing reaches the network, and once resumed the link opens again.
TEST_F(CommEntry, AnAbortEndsTheWaitAtOnceAndRefusesUntilResumed)
{
    k52emu::ControllerEmulator emulator;
    emulator.AddFault({k52emu::RequestKind::Read, std::nullopt, 1, 1, k52emu::Fault::NoReply, 0});
    Open(emulator);
    Bytes status(4);
    // A minute: the time-out must not be what ends it.
    const std::optional<std::int32_t> read = linktest::ResultOfCallEndedByAbort(
        emulator, [&] { return Call(kCommReadBase, nullptr, 4, k52emu::kStatusWord, status.data(), nullptr, 60000); },
        [] { abort_(1); });
    // An empty result means the call had not returned, so there is no code to check and the test
    // stops here.
    ASSERT_TRUE(read.has_value()) << "the read still waited on the controller after the abort";
    EXPECT_NE(*read, 0);

    // Without this close the link might still be held, and an open over a held link returns 0
    // without connecting, which would hide the refusal tested next.
    Call(kCommClose);
    CommLinkContext ctx = linktest::LoopbackContext(emulator.Port());
    // Taken after the aborted read, so the final check counts only what follows: the refused open
    // adds nothing and the resumed one adds one, which the last read then shares.
    const int connectionsBefore = emulator.Connections();
    EXPECT_NE(Call(kCommOpen, &ctx), 0) << "refused while aborted";
    abort_(0);
    EXPECT_EQ(Call(kCommOpen, &ctx), 0) << "opens again once resumed";
    EXPECT_EQ(Call(kCommReadBase, nullptr, 4, k52emu::kStatusWord, status.data()), 0);
    emulator.Stop();
    EXPECT_EQ(emulator.Connections(), connectionsBefore + 1) << "nothing reached the network while aborted";
}

} // namespace

namespace {

TEST(CommResults, EveryCodeHasOneMeaning)
{
    // STRNE and STREQ compare the characters, not the pointers, so the meaning may live in any
    // storage.
    for (std::int32_t code : {0, 1, 4, 5, 6})
        EXPECT_STRNE(CommResultMeaning(code), "unknown result") << code;
    // Covers both sides of the known codes and the gap between 1 and 4.
    for (std::int32_t code : {-1, 2, 3, 7, 86})
        EXPECT_STREQ(CommResultMeaning(code), "unknown result") << code;
}

} // namespace
