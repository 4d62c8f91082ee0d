// The serial stand-in against the controller emulator on a pseudo-terminal.
#include "CommEntries.h"
#include "ControllerEmulator.h"
#include "DllIdentity.h"
#include "SerialLink.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using k52emu::AddressSpace;
using k52emu::Bytes;

constexpr std::uint32_t kProduct = 247;

// Waits until `count` bytes the emulator sent wait on the terminal, which
// nothing reads meanwhile; false after half a minute.
bool AwaitOnTerminal(const k52emu::ControllerEmulator& emulator, std::size_t count)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (emulator.BytesOnTerminal() < count) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits until the emulator has logged `count` requests; false after half a
// minute. A call that fails on the link's clock does not wait for it.
bool AwaitRequests(const k52emu::ControllerEmulator& emulator, std::size_t count)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (emulator.Log().size() < count) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A read of `link` of 4 bytes at `address` into `into`; its result.
std::int32_t ReadFour(SerialLink& link, std::uint32_t address, std::uint32_t timeoutMs, Bytes& into)
{
    into.assign(4, 0);
    return link.Command(kProduct, kCommReadBase, nullptr, nullptr, timeoutMs, 4, address, into.data());
}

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

    // Starts `emulator` on a terminal of its own, named COM3 alone, holding
    // each zone's bytes at its address.
    bool StartOnCom3(k52emu::ControllerEmulator& emulator, const std::vector<std::pair<std::uint32_t, Bytes>>& zones)
    {
        if (!emulator.StartPty())
            return false;
        config_.WriteIni("[SerialPorts]\nCOM3=" + emulator.PtyPath() + "\n");
        emulator.WithState([&](k52emu::ControllerState& state) {
            for (const auto& [address, bytes] : zones)
                state.Store(AddressSpace::Base, address, bytes);
        });
        return true;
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
// that is there but is no terminal with the system's reason; no port name at
// all (a device path typed in its place) with the settings file alone.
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
        {"", kCommCauseNoPortName, settings},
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

// A controller that does not answer within the time-out (a port that leads
// nowhere, a controller switched off) is told with the port and its device,
// as a network link tells its address. The link's clock moves past the
// time-out at every look.
TEST_F(SerialComm, NoAnswerWithinTheTimeOutNamesThePortAndItsDevice)
{
    std::chrono::steady_clock::time_point now;
    SerialLink link([&] { return now += std::chrono::seconds(10); });
    CommLinkContext ctx = Context("COM3");
    ASSERT_EQ(link.Command(kProduct, kCommOpen, nullptr, &ctx, 2000, 0, 0, nullptr), 0);
    Bytes got;
    emulator_.AddFault({k52emu::RequestKind::Read, std::nullopt, 0, 1, k52emu::Fault::NoReply, 0});
    EXPECT_EQ(ReadFour(link, k52emu::kStatusWord, 2000, got), ToInt(CommResult::Failure));
    EXPECT_EQ(link.Cause().Code(), kCommCauseNoAnswer);
    EXPECT_EQ(link.Cause().Fields(), std::vector<std::string>{"COM3 (" + emulator_.PtyPath() + ")"});
    EXPECT_EQ(link.Command(kProduct, kCommClose, nullptr, &ctx, 2000, 0, 0, nullptr), 0);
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

// Bytes that answer no request of this one (a reply that came after its
// time-out, a reply sent twice, bytes the line brought unasked) never become
// the reply of the next request: the line is cleared of them first, and the
// link stays open. The first request reads one zone, the next ones another
// zone and the first again.
TEST_F(SerialComm, EachRequestReadsItsOwnReplyAfterBytesOutOfStep)
{
    constexpr std::uint32_t kFirst = 0xC000;
    constexpr std::uint32_t kSecond = 0xC100;
    const Bytes first{1, 2, 3, 4};
    const Bytes second{5, 6, 7, 8};
    enum class Stale { LateReply, ReplyAgain, Noise };
    struct Row {
        const char* name;
        Stale stale;
    };
    const Row rows[] = {
        {"a reply that comes after its time-out", Stale::LateReply},
        {"a reply sent twice", Stale::ReplyAgain},
        {"bytes no request asked for before the request", Stale::Noise},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        k52emu::ControllerEmulator emulator;
        ASSERT_TRUE(StartOnCom3(emulator, {{kFirst, first}, {kSecond, second}})) << emulator.Error();
        SerialLink link;
        CommLinkContext ctx = Context("COM3");
        ASSERT_EQ(link.Command(kProduct, kCommOpen, nullptr, &ctx, 2000, 0, 0, nullptr), 0);

        Bytes got;
        Bytes stale;
        switch (row.stale) {
        case Stale::LateReply:
            emulator.AddFault({k52emu::RequestKind::Read, kFirst, 0, 1, k52emu::Fault::HoldReply, 0});
            EXPECT_EQ(ReadFour(link, kFirst, 200, got), ToInt(CommResult::Failure));
            stale = emulator.Log().back().reply;
            emulator.ReleaseHeldReplies();
            break;
        case Stale::ReplyAgain:
            EXPECT_EQ(ReadFour(link, kFirst, 2000, got), 0);
            EXPECT_EQ(got, first);
            stale = emulator.Log().back().reply;
            ASSERT_TRUE(emulator.SendUnasked(stale));
            break;
        case Stale::Noise:
            EXPECT_EQ(ReadFour(link, kFirst, 2000, got), 0);
            EXPECT_EQ(got, first);
            stale = {0xFF, 0x00, 0x13};
            ASSERT_TRUE(emulator.SendUnasked(stale));
            break;
        }
        ASSERT_FALSE(stale.empty());
        ASSERT_TRUE(AwaitOnTerminal(emulator, stale.size())) << "the stale bytes never reached the line";

        EXPECT_EQ(ReadFour(link, kSecond, 2000, got), 0);
        EXPECT_EQ(got, second) << "the next request read bytes of the one before";
        EXPECT_EQ(ReadFour(link, kFirst, 2000, got), 0);
        EXPECT_EQ(got, first);
        EXPECT_EQ(emulator.BytesOnTerminal(), 0u);
        EXPECT_EQ(link.Command(kProduct, kCommClose, nullptr, &ctx, 2000, 0, 0, nullptr), 0);
        emulator.Stop();
    }
}

// The line is clear only once nothing has come for the quiet interval on the
// link's clock: a late reply that reaches the line while the next request
// waits for that is read off it too, and a line that never goes quiet fails
// the request within its time-out, without sending it, for a cause of its
// own that names the port and its device, not as a controller that does not
// answer. The link's clock here moves on by the quiet interval at each
// reading, unless the row holds it.
TEST_F(SerialComm, TheLineIsClearOnceQuietForTheInterval)
{
    constexpr std::uint32_t kFirst = 0xC000;
    constexpr std::uint32_t kSecond = 0xC100;
    const Bytes first{1, 2, 3, 4};
    const Bytes second{5, 6, 7, 8};
    constexpr auto kQuiet = SerialLink::kQuietInterval;
    struct Row {
        const char* name;
        bool lateReply; // else bytes that keep coming
    };
    const Row rows[] = {
        {"a late reply that comes while the line clears", true},
        {"bytes that keep coming", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        k52emu::ControllerEmulator emulator;
        ASSERT_TRUE(StartOnCom3(emulator, {{kFirst, first}, {kSecond, second}})) << emulator.Error();

        std::chrono::steady_clock::time_point now;
        bool held = false;  // the row decides what the clock says
        int readings = 0;   // while held
        bool landed = true; // every byte the row sent reached the line
        Bytes late;
        const auto clock = [&] {
            if (!held)
                return now += kQuiet;
            ++readings;
            if (row.lateReply) {
                // The link has looked at the line once: the late reply comes
                // now, and time stands still until it was read off the line.
                if (readings == 2) {
                    emulator.ReleaseHeldReplies();
                    landed = landed && AwaitOnTerminal(emulator, late.size());
                } else if (readings > 2 && emulator.BytesOnTerminal() == 0) {
                    held = false;
                }
                return now;
            }
            // A byte comes at every reading, before the interval ends.
            landed = landed && emulator.SendUnasked({0x55}) && AwaitOnTerminal(emulator, 1);
            return now += kQuiet / 2;
        };
        SerialLink link(clock);
        CommLinkContext ctx = Context("COM3");
        ASSERT_EQ(link.Command(kProduct, kCommOpen, nullptr, &ctx, 2000, 0, 0, nullptr), 0);
        Bytes got;
        if (row.lateReply) {
            emulator.AddFault({k52emu::RequestKind::Read, kFirst, 0, 1, k52emu::Fault::HoldReply, 0});
            EXPECT_EQ(ReadFour(link, kFirst, 200, got), ToInt(CommResult::Failure));
            ASSERT_TRUE(AwaitRequests(emulator, 1));
            late = emulator.Log().back().reply;
        } else {
            EXPECT_EQ(ReadFour(link, kFirst, 2000, got), 0);
            ASSERT_TRUE(emulator.SendUnasked({0x55}));
            ASSERT_TRUE(AwaitOnTerminal(emulator, 1));
        }
        held = true;

        const std::size_t requests = emulator.Log().size();
        if (row.lateReply) {
            EXPECT_EQ(ReadFour(link, kSecond, 2000, got), 0);
            EXPECT_EQ(got, second) << "the request read the late reply";
        } else {
            const auto before = now;
            EXPECT_EQ(ReadFour(link, kSecond, 2000, got), ToInt(CommResult::Failure));
            // At most the one reading that found the time-out passed.
            EXPECT_LE(now - before, std::chrono::milliseconds{2000} + kQuiet / 2);
            EXPECT_EQ(emulator.Log().size(), requests) << "a request went out on a line that was not clear";
            EXPECT_EQ(link.Cause().Code(), kCommCauseLineNotQuiet);
            EXPECT_EQ(link.Cause().Fields(), (std::vector<std::string>{"COM3", emulator.PtyPath()}));
            held = false;
            EXPECT_EQ(ReadFour(link, kSecond, 2000, got), 0) << "the line clears once the bytes stop";
            EXPECT_EQ(got, second);
            EXPECT_EQ(link.Cause().Code(), kCommCauseNone) << "the cause outlived an exchange that succeeded";
        }
        EXPECT_TRUE(landed);
        EXPECT_EQ(emulator.BytesOnTerminal(), 0u);
        EXPECT_EQ(link.Command(kProduct, kCommClose, nullptr, &ctx, 2000, 0, 0, nullptr), 0);
        emulator.Stop();
    }
}

// One time-out bounds the whole call: what clearing the line of a late reply
// took of it is no longer the exchange's. On the link's clock the late reply
// kept the line busy for a while before it was read off, the line was then
// quiet for the interval, and the clock stands while the request waits for
// its answer, which the controller gives at once or only after more than
// what the time-out has left (a while of its own). An answer that comes too
// late is cleared as the late reply was, and the next request reads its own.
TEST_F(SerialComm, ClearingTheLineTakesItsTimeFromTheExchange)
{
    constexpr std::uint32_t kFirst = 0xC000;
    constexpr std::uint32_t kSecond = 0xC100;
    const Bytes first{1, 2, 3, 4};
    const Bytes second{5, 6, 7, 8};
    constexpr auto kQuiet = SerialLink::kQuietInterval;
    constexpr std::uint32_t kTimeoutMs = 2000;
    struct Row {
        const char* name;
        std::chrono::milliseconds left; // what clearing the line leaves of the time-out
        int answerAfterMs;              // when the controller answers, 0: at once
        bool answered;
    };
    const Row rows[] = {
        {"an answer within what the clearing left", std::chrono::milliseconds{1500}, 0, true},
        {"an answer after what the clearing left", std::chrono::milliseconds{50}, 600, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        k52emu::ControllerEmulator emulator;
        ASSERT_TRUE(StartOnCom3(emulator, {{kFirst, first}, {kSecond, second}})) << emulator.Error();

        std::chrono::steady_clock::time_point now;
        enum class Time { Runs, LateReplyOnTheLine, LateReplyReadOff, QuietThen } time = Time::Runs;
        const auto clock = [&] {
            switch (time) {
            case Time::Runs: // every reading finds the line quiet
                return now += kQuiet;
            case Time::LateReplyOnTheLine:
                if (emulator.BytesOnTerminal() == 0) {
                    time = Time::LateReplyReadOff;
                    return now += std::chrono::milliseconds{kTimeoutMs} - kQuiet - row.left;
                }
                return now;
            case Time::LateReplyReadOff:
                time = Time::QuietThen;
                return now += kQuiet;
            case Time::QuietThen: // the request waits for its answer
                return now;
            }
            return now;
        };
        SerialLink link(clock);
        CommLinkContext ctx = Context("COM3");
        ASSERT_EQ(link.Command(kProduct, kCommOpen, nullptr, &ctx, kTimeoutMs, 0, 0, nullptr), 0);
        Bytes got;
        emulator.AddFault({k52emu::RequestKind::Read, kFirst, 0, 1, k52emu::Fault::HoldReply, 0});
        EXPECT_EQ(ReadFour(link, kFirst, 200, got), ToInt(CommResult::Failure));
        ASSERT_TRUE(AwaitRequests(emulator, 1));
        const Bytes late = emulator.Log().back().reply;
        emulator.ReleaseHeldReplies();
        ASSERT_TRUE(AwaitOnTerminal(emulator, late.size())) << "the late reply never reached the line";
        if (row.answerAfterMs)
            emulator.AddFault({k52emu::RequestKind::Read, kSecond, 0, 1, k52emu::Fault::Delay, row.answerAfterMs});

        const std::size_t requests = emulator.Log().size();
        time = Time::LateReplyOnTheLine;
        const std::int32_t result = ReadFour(link, kSecond, kTimeoutMs, got);
        ASSERT_TRUE(AwaitRequests(emulator, requests + 1)) << "the request did not go out";
        if (row.answered) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(got, second);
        } else {
            ASSERT_EQ(result, ToInt(CommResult::Failure)) << "the exchange waited a time-out of its own";
            ASSERT_TRUE(AwaitOnTerminal(emulator, emulator.Log().back().reply.size()))
                << "the answer never reached the line";
        }
        time = Time::Runs;
        EXPECT_EQ(ReadFour(link, kFirst, kTimeoutMs, got), 0);
        EXPECT_EQ(got, first) << "the request read an answer that came too late";
        EXPECT_EQ(emulator.BytesOnTerminal(), 0u);
        EXPECT_EQ(link.Command(kProduct, kCommClose, nullptr, &ctx, kTimeoutMs, 0, 0, nullptr), 0);
        emulator.Stop();
    }
}

} // namespace
