// The serial stand-in against the controller emulator on a pseudo-terminal.
#include "CommEntries.h"
#include "ControllerEmulator.h"
#include "DllIdentity.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <optional>

namespace {

using k52emu::AddressSpace;
using k52emu::Bytes;

class SerialComm : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = dlopen(K52_SERIAL_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        comm_ = reinterpret_cast<K52CommEntry>(dlsym(module_, "K52_COMM"));
        ASSERT_NE(comm_, nullptr);
        ASSERT_TRUE(emulator_.StartPty()) << emulator_.Error();
        config_.WriteIni("[SerialPorts]\nCOM3=" + emulator_.PtyPath() + "\nCOM4=/dev/k52-no-such-device\n");
    }
    void TearDown() override
    {
        emulator_.Stop();
        if (module_)
            dlclose(module_);
    }
    CommLinkContext Context(const char* port)
    {
        CommLinkContext ctx{};
        std::strncpy(ctx.PortCom, port, kCommPortNameMax);
        ctx.LinkKind = kCommLinkSerial;
        ctx.TimeoutMs = 2000;
        return ctx;
    }
    std::int32_t Call(std::uint32_t command, CommLinkContext* ctx, std::uint32_t count = 0, std::uint32_t address = 0,
                      std::uint8_t* buffer = nullptr)
    {
        return comm_(247, command, nullptr, ctx, 2000, 3, count, address, buffer);
    }

    linktest::TempConfig config_;
    k52emu::ControllerEmulator emulator_;
    void* module_ = nullptr;
    K52CommEntry comm_ = nullptr;
};

TEST_F(SerialComm, IdentityAndLinkKind)
{
    std::uint8_t identity[6] = {};
    EXPECT_EQ(comm_(247, kCommIdentity, identity, nullptr, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(Bytes(identity, identity + 6), (Bytes{0x2F, 0, 1, 0, 0, 0}));
    CommLinkContext tcp = Context("COM3");
    tcp.LinkKind = kCommLinkTcp;
    EXPECT_EQ(Call(kCommOpen, &tcp), 5);
}

TEST_F(SerialComm, OnlyPortsOfTheTableOpen)
{
    for (const char* port : {"COM9", "COM4", "/dev/tty", ""}) {
        CommLinkContext ctx = Context(port);
        EXPECT_EQ(Call(kCommOpen, &ctx), 4) << port;
    }
}

// A port that names no device, or a device that is not there, is refused at
// once with the port, the device and the settings file to mend; a device
// that is there but is no terminal with the system's reason.
TEST_F(SerialComm, AFailedOpenNamesThePortAndItsDevice)
{
    auto cause = reinterpret_cast<K52CommCauseEntry>(dlsym(module_, "K52_COMM_CAUSE"));
    ASSERT_NE(cause, nullptr);
    config_.WriteIni("[SerialPorts]\nCOM3=" + emulator_.PtyPath() + "\nCOM4=/dev/k52-no-such-device\nCOM5=" +
                     (config_.Folder() / "K52Comm.ini").string() + "\n");
    const std::string settings = (config_.Folder() / "K52Comm.ini").string();
    struct Row {
        const char* port;
        std::int32_t cause;
        std::string detail;
    };
    const Row rows[] = {
        {"COM4", kCommCauseDeviceMissing, "COM4\n/dev/k52-no-such-device\n" + settings},
        {"COM9", kCommCauseDeviceMissing, "COM9\n-\n" + settings},
        {"COM5", kCommCauseDeviceNotOpened, "COM5\n" + settings + "\n"},
        {"COM3", kCommCauseNone, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        CommLinkContext ctx = Context(row.port);
        EXPECT_EQ(Call(kCommOpen, &ctx), row.cause == kCommCauseNone ? 0 : 4);
        char detail[512];
        EXPECT_EQ(cause(detail, sizeof detail), row.cause);
        EXPECT_EQ(std::string(detail).rfind(row.detail, 0), 0u) << detail;
    }
    EXPECT_EQ(Call(kCommClose, nullptr), 0);
}

// The controller's device goes while the port is open (a cable pulled, the
// emulator ended): the failed exchange names the port and its device at
// once, not a controller that does not answer.
TEST_F(SerialComm, ADeviceGoneIsToldAtTheFirstFailedExchange)
{
    auto cause = reinterpret_cast<K52CommCauseEntry>(dlsym(module_, "K52_COMM_CAUSE"));
    ASSERT_NE(cause, nullptr);
    const std::string device = emulator_.PtyPath();
    CommLinkContext ctx = Context("COM3");
    ASSERT_EQ(Call(kCommOpen, &ctx), 0);
    Bytes identity(4);
    ASSERT_EQ(Call(kCommReadBase, &ctx, 4, 0x8000, identity.data()), 0);
    emulator_.Stop();
    EXPECT_NE(Call(kCommReadBase, &ctx, 4, 0x8000, identity.data()), 0);
    char detail[512];
    EXPECT_EQ(cause(detail, sizeof detail), kCommCauseDeviceMissing);
    EXPECT_EQ(std::string(detail).rfind("COM3\n" + device + "\n", 0), 0u) << detail;
    Call(kCommClose, &ctx);
}

TEST_F(SerialComm, FramesOverTheTerminal)
{
    CommLinkContext ctx = Context("com3");
    ctx.PortCom[kCommHoldMarkerIndex] = 4; // the loader's marker does not disturb the name
    ASSERT_EQ(Call(kCommOpen, &ctx), 0);
    Bytes identity(361);
    ASSERT_EQ(Call(kCommReadBase, &ctx, 361, 0x8000, identity.data()), 0);
    EXPECT_EQ(identity, emulator_.Read(AddressSpace::Base, 0x8000, 361));

    Bytes program(2048);
    for (std::size_t i = 0; i < program.size(); ++i)
        program[i] = static_cast<std::uint8_t>(i * 13);
    ASSERT_EQ(Call(kCommWriteBase, &ctx, 2048, 0x70000, program.data()), 0);
    EXPECT_EQ(emulator_.Read(AddressSpace::Base, 0x70000, 2048), program);
    ASSERT_EQ(Call(kCommWriteCf, &ctx, 0, 0x47000001, program.data()), 0);
    EXPECT_EQ(emulator_.Log().back().code, 32u);
    EXPECT_EQ(Call(kCommClose, &ctx), 0);
    EXPECT_EQ(Call(kCommReadBase, &ctx, 4, 0x5000, identity.data()), 1) << "closed";
    ASSERT_EQ(Call(kCommOpen, &ctx), 0) << "the terminal opens again";
    EXPECT_EQ(Call(kCommReadBase, &ctx, 4, 0x5000, identity.data()), 0);
}

// A read that waits on a controller which never answers ends as soon as
// another thread aborts the link, long before its time-out; until resumed
// the terminal does not open again, and once resumed it does.
TEST_F(SerialComm, AnAbortEndsTheWaitOnTheLineAtOnceAndRefusesUntilResumed)
{
    const auto abort = reinterpret_cast<void (*)(std::int32_t)>(dlsym(module_, "K52_COMM_ABORT"));
    ASSERT_NE(abort, nullptr);
    emulator_.AddFault({k52emu::RequestKind::Read, std::nullopt, 1, 1, k52emu::Fault::NoReply, 0});
    CommLinkContext ctx = Context("COM3");
    ASSERT_EQ(Call(kCommOpen, &ctx), 0);
    Bytes status(4);
    // A minute: the time-out must not be what ends it.
    const std::optional<std::int32_t> read = linktest::ResultOfCallEndedByAbort(
        emulator_, [&] { return comm_(247, kCommReadBase, nullptr, &ctx, 60000, 3, 4, k52emu::kStatusWord, status.data()); },
        [&] { abort(1); });
    ASSERT_TRUE(read.has_value()) << "the read still waited on the line after the abort";
    EXPECT_NE(*read, 0);

    EXPECT_EQ(Call(kCommClose, &ctx), 0);
    EXPECT_NE(Call(kCommOpen, &ctx), 0) << "refused while aborted";
    abort(0);
    ASSERT_EQ(Call(kCommOpen, &ctx), 0) << "opens again once resumed";
    EXPECT_EQ(Call(kCommReadBase, &ctx, 4, k52emu::kStatusWord, status.data()), 0);
    EXPECT_EQ(Call(kCommClose, &ctx), 0);
}

} // namespace
