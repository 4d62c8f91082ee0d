// What the link tells of its failures, and how it chooses plain or secure:
// one row per cause a person meets, against the emulator, a listener that
// never answers, and openssl s_server; a controller that restarts between two
// exchanges is reached again.
#include "link/LinkAbort.h"
#include "link/LinkCause.h"
#include "link/CommLink.h"
#include "link/LinkSettings.h"

#include "CommEntries.h"
#include "ControllerEmulator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace causetest {

using linktest::kPeerName;
using linktest::kProduct;
using linktest::PkiFile;

std::int32_t Open(CommLink& link, CommLinkContext ctx)
{
    return link.Command(kProduct, kCommOpen, nullptr, &ctx, 3000, 0, 0, 0, nullptr);
}

std::int32_t ReadStatus(CommLink& link, std::uint32_t timeoutMs = 3000)
{
    std::uint8_t status[4] = {};
    return link.Command(kProduct, kCommReadBase, nullptr, nullptr, timeoutMs, 3, 4, k52emu::kStatusWord, status);
}

using linktest::ForeignPeer;

struct CauseRow {
    const char* name;
    // Sets the peer up and answers the link record to open; `config` is the
    // test's own settings folder, with the test credentials in [Link].
    std::function<CommLinkContext(linktest::TempConfig& config, std::shared_ptr<void>& peer)> arrange;
    std::int32_t cause;
    // A text that the cause's fields must hold (the subject the person acts on).
    std::function<std::string(const linktest::TempConfig& config, const CommLinkContext& ctx)> subject;
};

std::string Endpoint(const CommLinkContext& ctx) { return EndpointText(ctx.IpAddress, ctx.TcpPort); }
std::string SettingsFile(const linktest::TempConfig& config) { return (config.Folder() / "K52Comm.ini").string(); }

CommLinkContext StartEmulator(std::shared_ptr<void>& peer, const k52emu::EmulatorOptions& options, bool tls,
                              const char* name = kPeerName)
{
    auto emulator = std::make_shared<k52emu::ControllerEmulator>(options);
    const bool started = emulator->Start();
    EXPECT_TRUE(started) << emulator->Error();
    peer = emulator;
    return linktest::LoopbackContext(emulator->Port(), tls, name);
}

// A listener that answers the client's first bytes with `bytes`, then closes.
CommLinkContext AnsweringPeer(std::shared_ptr<void>& peer, const std::string& bytes)
{
    auto listener = std::make_shared<ForeignPeer>(ForeignPeer::Manner::AnswersAndCloses, bytes);
    peer = listener;
    return linktest::LoopbackContext(listener->Port(), true);
}

const CauseRow kCauseRows[] = {
    {"nothing listens at the port",
     [](linktest::TempConfig&, std::shared_ptr<void>&) {
         return linktest::LoopbackContext(linktest::FreeLoopbackPort(), true);
     },
     kCommCauseNothingListens, [](const linktest::TempConfig&, const CommLinkContext& ctx) { return Endpoint(ctx); }},
    {"a plain controller where the settings file sets TLS up",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) { return StartEmulator(peer, {}, true); },
     kCommCausePeerNotTls, [](const linktest::TempConfig& config, const CommLinkContext&) { return SettingsFile(config); }},
    {"a plain controller where only the tls folder sets TLS up",
     [](linktest::TempConfig& config, std::shared_ptr<void>& peer) {
         namespace fs = std::filesystem;
         config.WriteIni("[SerialPorts]\n");
         const fs::path folder = config.Folder() / "tls";
         fs::create_directory(folder);
         for (const char* name : {"ca.pem", "client.pem", "client.key"})
             fs::copy_file(PkiFile(name), folder / name);
         fs::permissions(folder / "client.key", fs::perms::owner_read | fs::perms::owner_write);
         return StartEmulator(peer, {}, true);
     },
     kCommCausePeerNotTls,
     [](const linktest::TempConfig& config, const CommLinkContext&) { return (config.Folder() / "tls").string(); }},
    // A controller that speaks TLS but shares nothing with the workshop is
    // told as such, with what it answered; only bytes that are no TLS at all
    // say that it does not speak TLS.
    {"a controller whose certificate is on an ECDSA key",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         return StartEmulator(peer, linktest::TlsOptions("ec-server"), true);
     },
     kCommCauseTlsNotAgreed, [](const linktest::TempConfig&, const CommLinkContext&) {
         return std::string("TLS alert handshake_failure (40)");
     }},
    {"a peer that answers the hello with a protocol_version alert",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         return AnsweringPeer(peer, std::string("\x15\x03\x01\x00\x02\x02\x46", 7));
     },
     kCommCauseTlsNotAgreed, [](const linktest::TempConfig&, const CommLinkContext&) {
         return std::string("TLS alert protocol_version (70)");
     }},
    {"a peer that answers the hello with a server hello the workshop cannot read",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         return AnsweringPeer(peer, std::string("\x16\x03\x03\x00\x04\x02\x00\x00\x00", 9));
     },
     kCommCauseTlsNotAgreed, [](const linktest::TempConfig&, const CommLinkContext& ctx) { return Endpoint(ctx); }},
    {"a plain peer that answers the hello with bytes that are no TLS",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         return AnsweringPeer(peer, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
     },
     kCommCausePeerNotTls, [](const linktest::TempConfig& config, const CommLinkContext&) { return SettingsFile(config); }},
    {"a certificate from a foreign authority",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         return StartEmulator(peer, linktest::TlsOptions("foreign-server"), true);
     },
     kCommCauseCertificateUntrusted, [](const linktest::TempConfig&, const CommLinkContext&) { return PkiFile("ca.pem"); }},
    // Signed by the workshop's authority: what is wrong is the certificate's
    // dates or its key, each told as such.
    {"a certificate whose validity has ended",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         return StartEmulator(peer, linktest::TlsOptions("expired-server"), true);
     },
     kCommCauseCertificateExpired,
     [](const linktest::TempConfig&, const CommLinkContext& ctx) {
         return Endpoint(ctx) + "\n2021-12-31 23:59:59 UTC\n" + PkiFile("ca.pem");
     }},
    {"a certificate whose validity has not begun",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         return StartEmulator(peer, linktest::TlsOptions("future-server"), true);
     },
     kCommCauseCertificateNotYetValid,
     [](const linktest::TempConfig&, const CommLinkContext& ctx) { return Endpoint(ctx) + "\n2090-01-01 00:00:00 UTC"; }},
    {"a certificate on an RSA key of 1024 bits",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         return StartEmulator(peer, linktest::TlsOptions("weak-server"), true);
     },
     kCommCauseCertificateKeyRefused,
     [](const linktest::TempConfig&, const CommLinkContext& ctx) { return Endpoint(ctx) + "\n" + PkiFile("ca.pem"); }},
    {"a controller that does not accept the workshop's certificate",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         k52emu::EmulatorOptions options = linktest::TlsOptions();
         options.caFile = PkiFile("foreign-ca.pem");
         return StartEmulator(peer, options, true);
     },
     kCommCausePeerRefused, [](const linktest::TempConfig&, const CommLinkContext&) { return PkiFile("client.pem"); }},
    {"a certificate with another name",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         return StartEmulator(peer, linktest::TlsOptions("other-server"), true);
     },
     kCommCauseNameDiffers, [](const linktest::TempConfig&, const CommLinkContext&) { return std::string(kPeerName); }},
    {"credentials named but missing",
     [](linktest::TempConfig& config, std::shared_ptr<void>& peer) {
         config.UseCredentials(PkiFile("ca.pem"), (config.Folder() / "nowhere.pem").string(), PkiFile("client.key"));
         return StartEmulator(peer, linktest::TlsOptions(), true);
     },
     kCommCauseCredentials,
     [](const linktest::TempConfig& config, const CommLinkContext&) { return (config.Folder() / "nowhere.pem").string(); }},
    {"a controller that accepts and never answers",
     [](linktest::TempConfig&, std::shared_ptr<void>& peer) {
         auto silent = std::make_shared<ForeignPeer>(ForeignPeer::Manner::Silent);
         peer = silent;
         return linktest::LoopbackContext(silent->Port(), true);
     },
     kCommCauseNoAnswer, [](const linktest::TempConfig&, const CommLinkContext& ctx) { return Endpoint(ctx); }},
};

TEST(LinkCause, EachFailureNamesItsCauseAndItsSubject)
{
    for (const CauseRow& row : kCauseRows) {
        SCOPED_TRACE(row.name);
        linktest::TempConfig config;
        std::shared_ptr<void> peer;
        const CommLinkContext ctx = row.arrange(config, peer);
        CommLink link;
        // Bounds the wait on the silent peer; the emulator answers long before.
        link.SetHandshakeTimeout(1500);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Open(link, ctx), ToInt(CommResult::ConnectionFailed));
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_FALSE(link.IsOpen());
        EXPECT_EQ(link.Cause().Code(), row.cause);
        char detail[512];
        EXPECT_EQ(link.Cause().CopyOut(detail, sizeof detail), row.cause);
        EXPECT_NE(std::string(detail).find(row.subject(config, ctx)), std::string::npos) << detail;
        // A figure for the reader, never a verdict.
        std::printf("[ figure ] %s: cause %d after %lld ms\n", row.name, row.cause,
                    static_cast<long long>(elapsed.count()));
    }
}

// The workshop reads the subjects back by their place: an empty one keeps
// its place between its neighbours, and a detail too long for the buffer is
// cut, never overrun.
TEST(LinkCause, TheDetailKeepsEachSubjectInItsPlace)
{
    struct Row {
        const char* name;
        std::vector<std::string> fields;
        std::uint32_t capacity;
        std::string detail;
    };
    const Row rows[] = {
        {"an empty first subject", {"", "-", "/home/u/.config/K52Comm.ini"}, 64, "\n-\n/home/u/.config/K52Comm.ini"},
        {"an empty middle subject", {"COM3", "", "reason"}, 64, "COM3\n\nreason"},
        {"an empty last subject", {"127.0.0.1:42424", ""}, 64, "127.0.0.1:42424\n"},
        {"a single subject", {"127.0.0.1:42424"}, 64, "127.0.0.1:42424"},
        {"cut to the buffer", {"COM3", "/dev/ttyUSB0"}, 8, "COM3\n/d"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LinkCause cause;
        cause.Set(kCommCauseDeviceMissing, row.fields);
        std::vector<char> detail(row.capacity + 1, 'x');
        EXPECT_EQ(cause.CopyOut(detail.data(), row.capacity), kCommCauseDeviceMissing);
        EXPECT_EQ(std::string(detail.data()), row.detail);
        EXPECT_EQ(detail[row.capacity], 'x') << "written past the buffer";
    }
}

// A connection given up by the person (the links aborted) fails with no
// cause: nothing is known of the address, and "nothing listens" would send
// the person to check a controller that is there.
TEST(LinkCause, AConnectionGivenUpNamesNoCause)
{
    linktest::TempConfig config;
    std::shared_ptr<void> peer;
    const CommLinkContext ctx = StartEmulator(peer, {}, false);
    CommLink link;
    AbortLink();
    EXPECT_EQ(Open(link, ctx), ToInt(CommResult::ConnectionFailed));
    ResumeLink();
    EXPECT_EQ(link.Cause().Code(), kCommCauseNone);
}

TEST(LinkCause, AKeyOthersCanReadIsTheCauseWithItsPath)
{
    linktest::TempConfig config;
    const std::filesystem::path key = config.Folder() / "client.key";
    std::filesystem::copy_file(PkiFile("client.key"), key);
    std::filesystem::permissions(key, std::filesystem::perms(0644));
    config.UseCredentials(PkiFile("ca.pem"), PkiFile("client.pem"), key.string());
    k52emu::ControllerEmulator emulator(linktest::TlsOptions());
    ASSERT_TRUE(emulator.Start()) << emulator.Error();
    CommLink link;
    EXPECT_EQ(Open(link, linktest::LoopbackContext(emulator.Port(), true)), ToInt(CommResult::ConnectionFailed));
    EXPECT_EQ(link.Cause().Code(), kCommCauseKeyExposed);
    ASSERT_EQ(link.Cause().Fields().size(), 2u);
    EXPECT_EQ(link.Cause().Fields()[0], key.string());
    EXPECT_EQ(link.Cause().Fields()[1], (config.Folder() / "K52Comm.ini").string());
    emulator.Stop();
    EXPECT_EQ(emulator.Connections(), 0); // refused before anything is sent
}

// The record asks for TLS whenever it names the controller; the settings
// decide: plain TCP without them, TLS with them, never the one for the other.
TEST(LinkCause, TheSettingsChoosePlainOrSecure)
{
    struct Row {
        const char* name;
        const char* ini;        // nullptr: the test credentials in [Link]
        bool tlsFolder;         // a folder tls/ beside the settings file
        bool emulatorTls;
        std::int32_t openResult;
        bool channelTls;
    };
    const Row rows[] = {
        {"no settings file: plain", "", false, false, 0, false},
        {"a [SerialPorts] section alone: plain", "[SerialPorts]\nCOM1=/dev/null\n", false, false, 0, false},
        {"credentials in [Link]: TLS", nullptr, false, true, 0, true},
        {"credentials in [Link], a plain controller: refused", nullptr, false, false, 4, false},
        {"a tls/ folder without its files: refused, not plain", "", true, false, 4, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        linktest::TempConfig config;
        if (row.ini) {
            std::filesystem::remove(config.Folder() / "K52Comm.ini");
            if (*row.ini)
                config.WriteIni(row.ini);
        }
        if (row.tlsFolder)
            std::filesystem::create_directory(config.Folder() / "tls");
        k52emu::ControllerEmulator emulator(row.emulatorTls ? linktest::TlsOptions() : k52emu::EmulatorOptions{});
        ASSERT_TRUE(emulator.Start()) << emulator.Error();
        CommLink link;
        ASSERT_EQ(Open(link, linktest::LoopbackContext(emulator.Port(), true)), row.openResult);
        if (row.openResult == 0) {
            EXPECT_EQ(link.Channel().TlsOn(), row.channelTls);
            EXPECT_EQ(ReadStatus(link), 0);
            EXPECT_EQ(link.Cause().Code(), kCommCauseNone);
        }
        emulator.Stop();
    }
}

// A workshop without the secure link's settings reaches a controller that
// speaks only TLS: the connection opens, the controller drops the first
// request, and the cause says it asks for TLS and where to set it up.
TEST(LinkCause, APlainRequestTheControllerDropsAsksForTheSecureLink)
{
    linktest::TempConfig config;
    std::filesystem::remove(config.Folder() / "K52Comm.ini");
    k52emu::ControllerEmulator emulator(linktest::TlsOptions());
    ASSERT_TRUE(emulator.Start()) << emulator.Error();
    CommLink link;
    const CommLinkContext ctx = linktest::LoopbackContext(emulator.Port(), true);
    ASSERT_EQ(Open(link, ctx), 0) << "plain TCP connects";
    EXPECT_NE(ReadStatus(link), 0);
    EXPECT_EQ(link.Cause().Code(), kCommCausePeerWantsTls);
    char detail[512];
    link.Cause().CopyOut(detail, sizeof detail);
    EXPECT_NE(std::string(detail).find(Endpoint(ctx)), std::string::npos) << detail;
    EXPECT_NE(std::string(detail).find(SettingsFile(config)), std::string::npos) << detail;
    emulator.Stop();
}

// Over plain TCP the connection opens whatever listens; the exchanges tell
// what it is. Each row is a peer a person may name, and the cause of the
// failed exchanges: asked twice, as the loader retries, the second time on a
// connection opened again when the peer dropped the first.
TEST(LinkCause, APlainExchangeThatFailsNamesWhatAnswered)
{
    const char* const kWebAnswer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    struct Row {
        const char* name;
        std::function<std::uint16_t(std::shared_ptr<void>& peer)> start;
        std::int32_t cause;
    };
    const auto foreign = [](ForeignPeer::Manner manner, const char* bytes) {
        return [manner, bytes](std::shared_ptr<void>& peer) {
            auto listener = std::make_shared<ForeignPeer>(manner, bytes);
            peer = listener;
            return listener->Port();
        };
    };
    const auto emulator = [](std::optional<k52emu::Fault> fault, bool tls) {
        return [fault, tls](std::shared_ptr<void>& peer) {
            auto controller = std::make_shared<k52emu::ControllerEmulator>(tls ? linktest::TlsOptions()
                                                                                : k52emu::EmulatorOptions{});
            EXPECT_TRUE(controller->Start()) << controller->Error();
            if (fault)
                controller->AddFault({std::nullopt, std::nullopt, 0, -1, *fault, 0});
            peer = controller;
            return controller->Port();
        };
    };
    const Row rows[] = {
        {"a web server answers and closes", foreign(ForeignPeer::Manner::AnswersAndCloses, kWebAnswer),
         kCommCausePeerNotController},
        {"a service greets in its own protocol and waits", foreign(ForeignPeer::Manner::Greets, "SSH-2.0-OpenSSH_9.2\r\n"),
         kCommCausePeerNotController},
        {"one byte, then the end", foreign(ForeignPeer::Manner::AnswersAndCloses, "?"), kCommCausePeerNotController},
        {"a listener that never answers", foreign(ForeignPeer::Manner::Silent, ""), kCommCauseNoAnswer},
        {"a listener that closes every connection at once", foreign(ForeignPeer::Manner::ClosesAtOnce, ""),
         kCommCausePeerWantsTls},
        {"a controller that speaks only TLS", emulator(std::nullopt, true), kCommCausePeerWantsTls},
        {"a controller that keeps silent", emulator(k52emu::Fault::NoReply, false), kCommCauseNoAnswer},
        // A controller's frame that is not the answer is no foreign protocol.
        {"a controller that answers for another product", emulator(k52emu::Fault::OtherProduct, false), kCommCauseNone},
        {"a controller that closes inside its reply", emulator(k52emu::Fault::CloseInsideReply, false), kCommCauseNone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        linktest::TempConfig config;
        std::filesystem::remove(config.Folder() / "K52Comm.ini");
        std::shared_ptr<void> peer;
        const CommLinkContext ctx = linktest::LoopbackContext(row.start(peer), true);
        CommLink link;
        ASSERT_EQ(Open(link, ctx), 0) << "plain TCP connects to whatever listens";
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            EXPECT_NE(ReadStatus(link, 300), 0);
            EXPECT_EQ(link.Cause().Code(), row.cause);
            if (row.cause != kCommCauseNone) {
                char detail[512];
                link.Cause().CopyOut(detail, sizeof detail);
                EXPECT_NE(std::string(detail).find(Endpoint(ctx)), std::string::npos) << detail;
            }
        }
    }
}

// Bytes that answer no request of this try (the rest of a foreign page, a
// reply that came after its time-out, a reply sent twice) never become the
// reply of the next: each try reads its own, and the link stays open. The
// first try reads one zone, the next ones another zone and the first again.
TEST(LinkCause, EachTryReadsItsOwnReplyAfterBytesOutOfStep)
{
    constexpr std::uint32_t kFirst = 0xC000;
    constexpr std::uint32_t kSecond = 0xC100;
    const k52emu::Bytes first{1, 2, 3, 4};
    const k52emu::Bytes second{5, 6, 7, 8};
    struct Row {
        const char* name;
        bool tls;
        k52emu::Fault fault;
        bool firstSucceeds;
        std::int32_t cause; // after the first try
    };
    const Row rows[] = {
        {"a web server's page in place of the reply", false, k52emu::Fault::ForeignReply, false,
         kCommCausePeerNotController},
        {"a web server's page in place of the reply, over TLS", true, k52emu::Fault::ForeignReply, false,
         kCommCausePeerNotController},
        {"a reply that comes after its time-out", false, k52emu::Fault::HoldReply, false, kCommCauseNoAnswer},
        {"a reply that comes after its time-out, over TLS", true, k52emu::Fault::HoldReply, false, kCommCauseNoAnswer},
        {"a reply sent twice", false, k52emu::Fault::ReplyTwice, true, kCommCauseNone},
        {"a reply sent twice, over TLS", true, k52emu::Fault::ReplyTwice, true, kCommCauseNone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        linktest::TempConfig config;
        if (!row.tls)
            std::filesystem::remove(config.Folder() / "K52Comm.ini");
        k52emu::ControllerEmulator emulator(row.tls ? linktest::TlsOptions() : k52emu::EmulatorOptions{});
        ASSERT_TRUE(emulator.Start()) << emulator.Error();
        emulator.WithState([&](k52emu::ControllerState& state) {
            state.Store(k52emu::AddressSpace::Base, kFirst, first);
            state.Store(k52emu::AddressSpace::Base, kSecond, second);
        });
        emulator.AddFault({k52emu::RequestKind::Read, kFirst, 0, 1, row.fault, 0});
        auto answered = std::make_shared<std::promise<void>>();
        std::future<void> firstAnswered = answered->get_future();
        emulator.SetReplySink([answered, done = false](const k52emu::LogEntry&) mutable {
            if (!std::exchange(done, true))
                answered->set_value();
        });
        CommLink link;
        ASSERT_EQ(Open(link, linktest::LoopbackContext(emulator.Port(), true)), 0);
        ASSERT_EQ(link.Channel().TlsOn(), row.tls);

        const auto read = [&link](std::uint32_t address, std::uint32_t timeoutMs, k52emu::Bytes& into) {
            into.assign(4, 0);
            return link.Command(kProduct, kCommReadBase, nullptr, nullptr, timeoutMs, 3, 4, address, into.data());
        };
        k52emu::Bytes got;
        if (row.firstSucceeds) {
            EXPECT_EQ(read(kFirst, 3000, got), 0);
            EXPECT_EQ(got, first);
            // Both copies went out before the next try.
            ASSERT_EQ(firstAnswered.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        } else {
            EXPECT_EQ(read(kFirst, 300, got), ToInt(CommResult::Failure));
            emulator.ReleaseHeldReplies();
        }
        EXPECT_EQ(link.Cause().Code(), row.cause);
        EXPECT_TRUE(link.IsOpen()) << "a failed exchange leaves the link open";

        EXPECT_EQ(read(kSecond, 3000, got), 0);
        EXPECT_EQ(got, second) << "the next try read bytes of the one before";
        EXPECT_EQ(link.Cause().Code(), kCommCauseNone);
        EXPECT_EQ(read(kFirst, 3000, got), 0);
        EXPECT_EQ(got, first);
        emulator.Stop();
    }
}

// A cause is of the failure it explains: an exchange that succeeds after it
// clears it, so that a later failure with nothing to tell is not blamed on it.
TEST(LinkCause, AnExchangeThatSucceedsClearsTheCause)
{
    linktest::TempConfig config;
    std::filesystem::remove(config.Folder() / "K52Comm.ini");
    k52emu::ControllerEmulator emulator(k52emu::EmulatorOptions{});
    ASSERT_TRUE(emulator.Start()) << emulator.Error();
    emulator.AddFault({k52emu::RequestKind::Read, std::nullopt, 1, 1, k52emu::Fault::NoReply, 0});
    CommLink link;
    ASSERT_EQ(Open(link, linktest::LoopbackContext(emulator.Port(), true)), 0);
    EXPECT_NE(ReadStatus(link, 300), 0);
    EXPECT_EQ(link.Cause().Code(), kCommCauseNoAnswer);
    EXPECT_EQ(ReadStatus(link), 0);
    EXPECT_EQ(link.Cause().Code(), kCommCauseNone);
    emulator.Stop();
}

// The controller restarts (same port, a new process in real life) while the
// link is held: the next exchange opens a new connection once and succeeds;
// a controller that stays away fails that exchange with its cause.
TEST(LinkCause, AConnectionTheControllerClosedIsOpenedAgainOnce)
{
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "tls" : "plain");
        linktest::TempConfig config;
        if (!tls)
            std::filesystem::remove(config.Folder() / "K52Comm.ini");
        k52emu::EmulatorOptions options = tls ? linktest::TlsOptions() : k52emu::EmulatorOptions{};
        auto first = std::make_unique<k52emu::ControllerEmulator>(options);
        ASSERT_TRUE(first->Start()) << first->Error();
        const std::uint16_t port = first->Port();
        CommLink link;
        ASSERT_EQ(Open(link, linktest::LoopbackContext(port, true)), 0);
        ASSERT_EQ(ReadStatus(link), 0);

        first->Stop();
        first.reset();
        options.port = port;
        k52emu::ControllerEmulator restarted(options);
        ASSERT_TRUE(restarted.Start()) << restarted.Error();
        EXPECT_EQ(ReadStatus(link), 0);
        EXPECT_EQ(link.Channel().TlsOn(), tls);
        EXPECT_EQ(ReadStatus(link), 0);
        restarted.Stop();
        EXPECT_EQ(restarted.Connections(), 1);
        EXPECT_EQ(restarted.Log().size(), 2u);

        // Gone for good: the exchange fails and says that the link was lost.
        EXPECT_EQ(ReadStatus(link), ToInt(CommResult::Failure));
        EXPECT_EQ(link.Cause().Code(), kCommCauseLinkLost);
    }
}

// A controller that restarts may take the new connection and drop it before
// it serves (its listener still up while it stops, or up before its link
// is): it answered before, so this is no sign that it speaks another
// protocol, plain or secure.
TEST(LinkCause, AControllerThatDropsTheNewConnectionIsNotBlamedOnTheSecureLink)
{
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "tls" : "plain");
        linktest::TempConfig config;
        if (!tls)
            std::filesystem::remove(config.Folder() / "K52Comm.ini");
        auto controller = std::make_unique<k52emu::ControllerEmulator>(tls ? linktest::TlsOptions()
                                                                          : k52emu::EmulatorOptions{});
        ASSERT_TRUE(controller->Start()) << controller->Error();
        const std::uint16_t port = controller->Port();
        CommLink link;
        const CommLinkContext ctx = linktest::LoopbackContext(port, true);
        ASSERT_EQ(Open(link, ctx), 0);
        ASSERT_EQ(ReadStatus(link), 0);

        controller->Stop();
        controller.reset();
        ForeignPeer dropping(ForeignPeer::Manner::ClosesAtOnce, {}, port);
        ASSERT_EQ(dropping.Port(), port);
        EXPECT_NE(ReadStatus(link, 300), 0);
        EXPECT_EQ(link.Cause().Code(), kCommCausePeerGone);
        char detail[512];
        link.Cause().CopyOut(detail, sizeof detail);
        EXPECT_NE(std::string(detail).find(Endpoint(ctx)), std::string::npos) << detail;
    }
}

// A controller that stops drops its connection, and then the one its listener
// took in its last moment, unanswered; then nothing listens. The link's
// retry meets the second drop: what it says is that the link was lost, not
// that the controller may be restarting.
TEST(LinkCause, AControllerThatDropsTheNewConnectionAndThenRefusesIsGone)
{
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "tls" : "plain");
        linktest::TempConfig config;
        if (!tls)
            std::filesystem::remove(config.Folder() / "K52Comm.ini");
        auto controller = std::make_unique<k52emu::ControllerEmulator>(tls ? linktest::TlsOptions()
                                                                          : k52emu::EmulatorOptions{});
        ASSERT_TRUE(controller->Start()) << controller->Error();
        const std::uint16_t port = controller->Port();
        CommLink link;
        const CommLinkContext ctx = linktest::LoopbackContext(port, true);
        ASSERT_EQ(Open(link, ctx), 0);
        ASSERT_EQ(ReadStatus(link), 0);

        controller->Stop();
        controller.reset();
        // Its last moment: the listener takes the new connection and never
        // serves it; then it closes, which resets that connection.
        auto stopping = std::make_unique<ForeignPeer>(ForeignPeer::Manner::Silent, std::string(), port);
        ASSERT_EQ(stopping->Port(), port);
        auto exchange = std::async(std::launch::async, [&link] { return ReadStatus(link, 20000); });
        ASSERT_TRUE(stopping->ConnectionWaiting(20000)) << "the retry's connection is taken";
        stopping.reset();
        EXPECT_NE(exchange.get(), 0);
        EXPECT_EQ(link.Cause().Code(), kCommCauseLinkLost);
        char detail[512];
        link.Cause().CopyOut(detail, sizeof detail);
        EXPECT_NE(std::string(detail).find(Endpoint(ctx)), std::string::npos) << detail;
    }
}

// A controller that goes away while a write waits for its answer: the write
// and its retry on a new connection fail, and the cause is a link lost at
// the controller's address. A link opened afresh there finds that nothing
// listens: the two read apart.
TEST(LinkCause, AControllerGoneInTheMiddleOfAWriteIsALostLinkNotAnEmptyAddress)
{
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "tls" : "plain");
        linktest::TempConfig config;
        if (!tls)
            std::filesystem::remove(config.Folder() / "K52Comm.ini");
        auto controller = std::make_unique<k52emu::ControllerEmulator>(tls ? linktest::TlsOptions()
                                                                          : k52emu::EmulatorOptions{});
        ASSERT_TRUE(controller->Start()) << controller->Error();
        constexpr std::uint32_t kProgramStart = 0x60000;
        controller->AddFault({k52emu::RequestKind::Write, kProgramStart, 1, 1, k52emu::Fault::HoldReply, 0});
        auto arrived = std::make_shared<std::promise<void>>();
        std::future<void> writing = arrived->get_future();
        controller->SetLogSink([arrived, seen = false](const k52emu::LogEntry& entry) mutable {
            if (entry.kind == k52emu::RequestKind::Write && !std::exchange(seen, true))
                arrived->set_value();
        });
        const CommLinkContext ctx = linktest::LoopbackContext(controller->Port(), true);
        CommLink link;
        ASSERT_EQ(Open(link, ctx), 0);
        ASSERT_EQ(ReadStatus(link), 0);

        std::uint8_t block[64] = {};
        auto write = [&link, &block] {
            return link.Command(kProduct, kCommWriteBase, nullptr, nullptr, 3000, 3, sizeof block, kProgramStart,
                                block);
        };
        auto written = std::async(std::launch::async, write);
        ASSERT_EQ(writing.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the write was not sent";
        controller->Stop();
        controller.reset();
        // Its connection may close while its listener still takes one, as a
        // restart does; the retry, as the loader makes it, meets the refusal.
        EXPECT_NE(written.get(), 0);
        EXPECT_NE(write(), 0) << "the retry";
        EXPECT_EQ(link.Cause().Code(), kCommCauseLinkLost);
        char detail[512];
        link.Cause().CopyOut(detail, sizeof detail);
        EXPECT_NE(std::string(detail).find(Endpoint(ctx)), std::string::npos) << detail;

        CommLink fresh;
        EXPECT_EQ(Open(fresh, ctx), ToInt(CommResult::ConnectionFailed));
        EXPECT_EQ(fresh.Cause().Code(), kCommCauseNothingListens);
    }
}

} // namespace causetest
