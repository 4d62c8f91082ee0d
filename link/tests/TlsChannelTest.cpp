// The TLS side of the link against openssl s_server, an independent peer, and
// against the emulator's TLS server; the lifecycle of opens that fail.
#include "link/CommLink.h"
#include "link/DeviceExchange.h"
#include "link/FrameProtocol.h"
#include "link/RandomSource.h"
#include "link/SocketTransport.h"
#include "link/LinkSettings.h"
#include "link/TlsChannel.h"

#include "CommEntries.h"
#include "ControllerEmulator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using k52emu::AddressSpace;
using k52emu::Bytes;
using linktest::kPeerName;
using linktest::kProduct;
using linktest::PkiFile;

// The record is taken by value, so the link gets the address of a copy and callers can pass a
// constant or a temporary. The tests expect 0 for an open link and 4 for a refused one.
std::int32_t Open(CommLink& link, CommLinkContext ctx) { return link.Command(kProduct, kCommOpen, nullptr, &ctx, 3000, 0, 0, 0, nullptr); }
std::int32_t Close(CommLink& link) { return link.Command(kProduct, kCommClose, nullptr, nullptr, 0, 0, 0, 0, nullptr); }

// openssl s_server on a loopback port, verifying client certificates against
// the test authority, answering with `serverStem` and only `ciphers`.
struct SServer {
    // Must stay above process: members are initialised in the order of their declaration, and the
    // arguments of the child are built from this port.
    std::uint16_t port = linktest::FreeLoopbackPort();
    linktest::ChildProcess process;

    SServer(const std::string& serverStem, const std::string& ciphers, const std::vector<std::string>& extra = {})
        : process(Arguments(port, serverStem, ciphers, extra))
    {
    }
    // s_server prints ACCEPT once it listens; a connection tried earlier could be turned away by
    // the system.
    bool Ready() { return process.WaitFor("ACCEPT", std::chrono::seconds(10)); }

    static std::vector<std::string> Arguments(std::uint16_t port, const std::string& serverStem,
                                              const std::string& ciphers, const std::vector<std::string>& extra)
    {
        // A stem with its folder names credentials made by the test itself.
        const std::string stem = serverStem.rfind('/', 0) == 0 ? serverStem : PkiFile(serverStem);
        // The capital -Verify makes a client certificate mandatory, and -msg prints the handshake
        // messages that DumpedBytes and ClientHellos read back. TLS 1.3 is switched off because
        // -cipher governs only the versions up to 1.2.
        std::vector<std::string> argv{"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                                      stem + ".pem", "-key", stem + ".key",
                                      "-verifyCAfile", PkiFile("ca.pem"), "-Verify", "2", "-verify_return_error",
                                      "-cipher", ciphers, "-no_tls1_3",
                                      // With 1024-byte fragments a session ticket would not fit one record.
                                      "-no_ticket", "-msg", "-naccept", "1"};
        // The extra options come last so that they can override the ones above: a later "-naccept
        // 2" replaces "-naccept 1".
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }
};

bool HaveOpenSsl()
{
    // The shell's exit status is 0 only when the program was found and ran; its output is
    // discarded.
    return std::system("openssl version >/dev/null 2>&1") == 0;
}

// GTEST_SKIP returns from the function it stands in, so this works only directly in a test's body,
// not in a helper that the test calls.
#define SKIP_WITHOUT_OPENSSL()                                                                  \
    if (!HaveOpenSsl())                                                                          \
    GTEST_SKIP() << "the openssl program is missing (package openssl): no independent TLS peer"



// The bytes of every hex dump line that s_server -msg printed.
Bytes DumpedBytes(const std::string& output)
{
    // Dump lines start with four spaces and message titles do not. "    16 03 01" gives the bytes
    // 0x16, 0x03 and 0x01; tokens that are not exactly two hex digits are passed over. The bytes
    // of all messages are joined without a mark between them.
    Bytes bytes;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("    ", 0) != 0)
            continue;
        std::istringstream tokens(line);
        std::string token;
        while (tokens >> token)
            if (token.size() == 2 && std::isxdigit(token[0]) && std::isxdigit(token[1]))
                bytes.push_back(static_cast<std::uint8_t>(std::stoi(token, nullptr, 16)));
    }
    return bytes;
}

bool Contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The ClientHello messages that s_server -msg printed, as bytes, in order.
std::vector<Bytes> ClientHellos(const std::string& output)
{
    std::vector<Bytes> hellos;
    std::istringstream lines(output);
    std::string line;
    // Says whether the dump lines now being read belong to a ClientHello. Each line that is not
    // indented decides it anew, so the dump of the next message is not added to the hello before
    // it.
    bool inHello = false;
    while (std::getline(lines, line)) {
        if (line.rfind("    ", 0) != 0) {
            inHello = line.find("ClientHello") != std::string::npos;
            if (inHello)
                hellos.emplace_back();
            continue;
        }
        if (inHello) {
            // The line still has its indentation, which DumpedBytes needs to take it for a dump
            // line.
            const Bytes bytes = DumpedBytes(line);
            hellos.back().insert(hellos.back().end(), bytes.begin(), bytes.end());
        }
    }
    return hellos;
}

// The maximum fragment length extension asking for 1024 bytes: type 1,
// length 1, code 2.
bool AsksFor1024ByteFragments(const Bytes& hello)
{
    return Contains(hello, Bytes{0x00, 0x01, 0x00, 0x01, 0x02});
}

// Rests on the wording of the channel's trace, so a change of that text must be made here too.
bool TracesARetry(const TlsChannel& channel)
{
    for (const std::string& line : channel.Trace())
        if (line.find("without the fragment-length extension") != std::string::npos)
            return true;
    return false;
}

// Server credentials of the controller's name that come with a chain: a
// leaf signed by an intermediate authority under the test authority, and
// the test authority's own leaf with the authority itself as its chain.
class ChainedServers {
public:
    // Makes an intermediate authority signed by the test authority, then a leaf signed by that
    // intermediate. The leaf carries the peer name as its common name, so that only the chain
    // differs from the usual server. The steps are joined with &&, so Made() is true only when
    // every one succeeded.
    ChainedServers()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "k52chain-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        const std::string dir = folder_.string();
        const std::string ca = PkiFile("ca.pem"), caKey = PkiFile("ca.key");
        // The intermediate gets its CA:TRUE constraint from the extension file; without it a
        // verifier would not accept it as the issuer of the leaf. The serial files are named
        // explicitly to keep them in this folder and out of the shared one with the test
        // credentials.
        const std::string commands =
            "cd '" + dir + "' && "
            "printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' > ca.ext && "
            "openssl req -new -newkey rsa:2048 -nodes -keyout intermediate.key -subj '/CN=K52 test intermediate' "
            "-out intermediate.csr 2>/dev/null && "
            "openssl x509 -req -in intermediate.csr -CA '" + ca + "' -CAkey '" + caKey + "' -CAcreateserial "
            "-CAserial ca.srl -sha256 -days 30 -extfile ca.ext -out intermediate.pem 2>/dev/null && "
            "openssl req -new -newkey rsa:2048 -nodes -keyout leaf.key -subj '/CN=" + std::string(kPeerName) + "' "
            "-out leaf.csr 2>/dev/null && "
            "openssl x509 -req -in leaf.csr -CA intermediate.pem -CAkey intermediate.key -CAcreateserial "
            "-CAserial intermediate.srl -sha256 -days 30 -out leaf.pem 2>/dev/null";
        made_ = std::system(commands.c_str()) == 0;
    }
    ~ChainedServers()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    bool Made() const { return made_; }
    // Gives a path with its folder, whose leading slash makes SServer::Arguments use it as it is
    // instead of looking among the shared test credentials.
    std::string File(const std::string& name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
    bool made_ = false;
};

// Each test gets a fixture of its own, so the config folder and its credentials are in place
// before the body runs and changes to them do not reach the next test.
class TlsLink : public ::testing::Test {
protected:
    linktest::TempConfig config;
};

TEST_F(TlsLink, OpensWithEachSuiteAgainstOpenSsl)
{
    // The same suite under two names: the one s_server takes and the one the channel reports.
    struct Case {
        const char* ciphers;
        const char* suite;
    };
    const Case cases[] = {{"AES128-SHA", "TLS-RSA-WITH-AES-128-CBC-SHA"},
                          {"DHE-RSA-AES128-SHA", "TLS-DHE-RSA-WITH-AES-128-CBC-SHA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ciphers);
        SServer server("server", c.ciphers);
        ASSERT_TRUE(server.Ready()) << server.process.Output();
        CommLink link;
        EXPECT_EQ(Open(link, linktest::LoopbackContext(server.port, true)), 0) << server.process.Output();
        EXPECT_EQ(link.Channel().CipherSuite(), c.suite);
        EXPECT_EQ(Close(link), 0);
        // Collected after the close, when the handshake is over and its whole dump can be read.
        const std::string output = server.process.StopAndCollect();
        EXPECT_NE(output.find("CN = K52 test workshop"), std::string::npos) << "client certificate verified";
        // In the server name extension a two-byte length comes before the name: 0x00 0x0e is 14,
        // followed by the 14 characters of kPeerName.
        Bytes sni{0x00, 0x0e};
        sni.insert(sni.end(), kPeerName, kPeerName + 14);
        EXPECT_TRUE(Contains(DumpedBytes(output), sni)) << "peer name sent as SNI";
    }
}

// mbed TLS cannot put together a certificate chain split over the 1024-byte
// fragments the link asks for: the link connects again once without asking,
// says so in its trace, and verifies the chain. A single certificate still
// goes with the extension.
TEST_F(TlsLink, AServerSendingItsChainConnectsOnASecondHelloWithoutTheFragmentLength)
{
    SKIP_WITHOUT_OPENSSL();
    ChainedServers chains;
    ASSERT_TRUE(chains.Made());
    struct Case {
        const char* name;
        std::string stem;
        std::string chain;
        bool retried;
    };
    const Case cases[] = {
        {"leaf and intermediate", chains.File("leaf"), chains.File("intermediate.pem"), true},
        {"leaf and root", "server", PkiFile("ca.pem"), true},
        {"one certificate", "server", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A retry is a second connection, and s_server would end after the first with its usual
        // count of one.
        std::vector<std::string> extra{"-naccept", "2"};
        if (!c.chain.empty()) {
            extra.push_back("-cert_chain");
            extra.push_back(c.chain);
        }
        SServer server(c.stem, "AES128-SHA", extra);
        ASSERT_TRUE(server.Ready()) << server.process.Output();
        CommLink link;
        EXPECT_EQ(Open(link, linktest::LoopbackContext(server.port, true)), 0) << server.process.Output();
        EXPECT_EQ(link.Channel().CipherSuite(), "TLS-RSA-WITH-AES-128-CBC-SHA");
        // Compared for equality, so a retry that was not needed fails the test just as a missing
        // one does.
        EXPECT_EQ(TracesARetry(link.Channel()), c.retried);
        EXPECT_EQ(Close(link), 0);
        const std::vector<Bytes> hellos = ClientHellos(server.process.StopAndCollect());
        // An assertion rather than an expectation, because the hellos are indexed below.
        ASSERT_EQ(hellos.size(), c.retried ? 2u : 1u);
        EXPECT_TRUE(AsksFor1024ByteFragments(hellos[0])) << "the first hello asks for 1024-byte fragments";
        if (c.retried) {
            EXPECT_FALSE(AsksFor1024ByteFragments(hellos[1])) << "the second one does not";
        }

    }
}

TEST_F(TlsLink, RefusedPeersAndCredentials)
{
    // expectHandshake is checked in one direction: false demands that no ClientHello reached the
    // server, so the open was refused before the handshake, while true demands nothing of the
    // output.
    struct Case {
        const char* name;
        const char* serverStem;
        const char* ciphers;
        const char* peerName;
        const char* caFile; // credential override; nullptr keeps the test ones
        bool expectHandshake;
    };
    const Case cases[] = {
        {"foreign authority", "foreign-server", "AES128-SHA", kPeerName, nullptr, true},
        {"other certificate name", "other-server", "AES128-SHA", kPeerName, nullptr, true},
        {"only other suites", "server", "AES256-SHA:ECDHE-RSA-AES128-GCM-SHA256", kPeerName, nullptr, true},
        {"empty peer name", "server", "AES128-SHA", "", nullptr, false},
        {"absent peer name", "server", "AES128-SHA", nullptr, nullptr, false},
        {"missing authority file", "server", "AES128-SHA", kPeerName, "missing.pem", false},
        {"unparsable authority file", "server", "AES128-SHA", kPeerName, "client.key", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, so the authority file overridden in one does not carry over
        // to the next.
        config.UseCredentials(c.caFile ? PkiFile(c.caFile) : PkiFile("ca.pem"), PkiFile("client.pem"),
                              PkiFile("client.key"));
        SServer server(c.serverStem, c.ciphers);
        ASSERT_TRUE(server.Ready()) << server.process.Output();
        CommLink link;
        EXPECT_EQ(Open(link, linktest::LoopbackContext(server.port, true, c.peerName)), 4);
        EXPECT_FALSE(link.IsOpen());
        // In the cases refused early the server is still waiting for its connection, and this call
        // ends it.
        const std::string output = server.process.StopAndCollect();
        if (!c.expectHandshake) {
            EXPECT_EQ(output.find("ClientHello"), std::string::npos) << "no handshake sent";
        }
    }
}

// Old protocol versions and weak DHE groups are refused on both sides; the
// older versions need security level 0 in OpenSSL to be offered at all. A
// refusal is told as a controller that speaks TLS but does not match.
TEST_F(TlsLink, NothingBelowTls12NorDheGroupsBelow2048Bits)
{
    SKIP_WITHOUT_OPENSSL();
    struct Case {
        const char* name;
        const char* stem;
        const char* ciphers;
        std::vector<std::string> extra;
        bool opens;
        // The texts come from the TLS libraries and from the name of the handshake message at
        // fault; a library that words them differently would need them changed here.
        const char* told; // a text of the cause's second subject, when refused
    };
    const Case cases[] = {
        {"TLS 1.0", "server", "AES128-SHA:@SECLEVEL=0", {"-min_protocol", "TLSv1", "-max_protocol", "TLSv1"}, false,
         "protocol not within min/max"},
        {"TLS 1.1", "server", "AES128-SHA:@SECLEVEL=0", {"-min_protocol", "TLSv1.1", "-max_protocol", "TLSv1.1"},
         false, "protocol not within min/max"},
        {"TLS 1.2 with 0x002F", "server", "AES128-SHA", {"-max_protocol", "TLSv1.2"}, true, ""},
        {"1024-bit DHE group", "server", "DHE-RSA-AES128-SHA:@SECLEVEL=0", {"-dhparam", PkiFile("dh1024.pem")}, false,
         "ServerKeyExchange"},
        // The controller of a certificate on an ECDSA key speaks TLS 1.2 with
        // its own suites, none of which the workshop offers.
        {"an ECDSA P-256 certificate", "ec-server", "ECDHE-ECDSA-AES128-SHA:ECDHE-ECDSA-AES128-GCM-SHA256", {}, false,
         "handshake_failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SServer server(c.stem, c.ciphers, c.extra);
        ASSERT_TRUE(server.Ready()) << server.process.Output();
        CommLink link;
        EXPECT_EQ(Open(link, linktest::LoopbackContext(server.port, true)), c.opens ? 0 : 4)
            << server.process.Output();
        EXPECT_EQ(link.IsOpen(), c.opens);
        if (c.opens) {
            EXPECT_EQ(link.Channel().CipherSuite(), "TLS-RSA-WITH-AES-128-CBC-SHA");
        } else {
            EXPECT_EQ(link.Cause().Code(), kCommCauseTlsNotAgreed);
            // The count is asserted first because the next line reads the second field.
            ASSERT_EQ(link.Cause().Fields().size(), 2u);
            EXPECT_NE(link.Cause().Fields()[1].find(c.told), std::string::npos) << link.Cause().Fields()[1];
        }
        Close(link);
        const std::string output = server.process.StopAndCollect();
        // Without this check a refusal for another reason, such as credentials that failed to
        // load, could pass for a refused protocol or group.
        EXPECT_NE(output.find("ClientHello"), std::string::npos) << "the refusal came from the handshake";
    }

    // Now the other direction: openssl is the client and the emulator's TLS server has to refuse
    // the old version.
    k52emu::ControllerEmulator emulator(linktest::TlsOptions());
    ASSERT_TRUE(emulator.Start()) << emulator.Error();
    for (const char* version : {"-tls1_1", "-tls1_2"}) {
        SCOPED_TRACE(version);
        linktest::ChildProcess client({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(emulator.Port()),
                                       version, "-cipher", "AES128-SHA:@SECLEVEL=0", "-cert", PkiFile("client.pem"),
                                       "-key", PkiFile("client.key"), "-CAfile", PkiFile("ca.pem"), "-servername",
                                       kPeerName, "-no_ticket"});
        // s_client prints "Cipher is" whether or not the handshake succeeded, so this waits only
        // for the outcome. What follows on that line tells the two apart: "(NONE)" or the name of
        // a suite.
        ASSERT_TRUE(client.WaitFor("Cipher is", std::chrono::seconds(10))) << client.Output();
        const bool refused = client.StopAndCollect().find("Cipher is (NONE)") != std::string::npos;
        // Checks both versions at once: TLS 1.1 must be refused and TLS 1.2 must not, which shows
        // that the client's options are not themselves the cause of the refusal.
        EXPECT_EQ(refused, std::string(version) == "-tls1_1") << client.Output();
    }
}

TEST_F(TlsLink, AKeyFileThatOthersCanReadIsRefusedWithTheModeToSet)
{
    const std::filesystem::path key = config.Folder() / "client.key";
    // A copy in the private folder, so the modes can be changed without touching the key that the
    // other tests share.
    std::filesystem::copy_file(PkiFile("client.key"), key);
    config.UseCredentials(PkiFile("ca.pem"), PkiFile("client.pem"), key.string());
    // 0644 lets everyone read the key and 0640 its group; only 0600, which leaves it to the owner,
    // may load.
    for (const auto mode : {std::filesystem::perms(0644), std::filesystem::perms(0640), std::filesystem::perms(0600)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::filesystem::permissions(key, mode);
        TlsCredentials credentials;
        std::string problem;
        const bool loaded = LoadTlsCredentials(ReadTlsCredentialFiles(), credentials, &problem);
        EXPECT_EQ(loaded, mode == std::filesystem::perms(0600));
        if (loaded) {
            EXPECT_TRUE(problem.empty());
        } else {
            EXPECT_NE(problem.find(key.string()), std::string::npos) << problem;
            EXPECT_NE(problem.find("0600"), std::string::npos) << problem;
            // A refused key must not be left in the credentials for a caller that overlooks the
            // result.
            EXPECT_TRUE(credentials.keyPem.empty());
        }
        credentials.Wipe();
    }
}

TEST_F(TlsLink, EmulatorGivesTheSameResultsAsPlain)
{
    // The same commands run over both kinds of link with the same expected results, so a
    // difference points at the TLS layer.
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "tls" : "plain");
        k52emu::ControllerEmulator emulator(tls ? linktest::TlsOptions() : k52emu::EmulatorOptions{});
        ASSERT_TRUE(emulator.Start()) << emulator.Error();
        CommLink link;
        ASSERT_EQ(Open(link, linktest::LoopbackContext(emulator.Port(), tls)), 0);

        // 2000 bytes exceed a 1024-byte fragment, so over TLS the data needs more than one record.
        // The pattern changes from byte to byte (index 36 gives 252, index 37 wraps to 3), so lost
        // or shifted bytes show.
        Bytes zone(2000);
        for (std::size_t i = 0; i < zone.size(); ++i)
            zone[i] = static_cast<std::uint8_t>(i * 7);
        EXPECT_EQ(link.Command(kProduct, kCommWriteBase, nullptr, nullptr, 2000, 3, 2000, 0x70000, zone.data()), 0);
        Bytes back(2000);
        EXPECT_EQ(link.Command(kProduct, kCommReadBase, nullptr, nullptr, 2000, 3, 2000, 0x70000, back.data()), 0);
        EXPECT_EQ(back, zone);
        Bytes identity(361);
        EXPECT_EQ(link.Command(kProduct, kCommReadBase, nullptr, nullptr, 2000, 3, 361, 0x8000, identity.data()), 0);
        // Compared with the emulator's own memory rather than a fixed text, so the identity can
        // change without changing this test.
        EXPECT_EQ(identity, emulator.Read(AddressSpace::Base, 0x8000, 361));
        // A request the emulator turns down must give the same result, 1, on both kinds of link.
        EXPECT_EQ(link.Command(kProduct, kCommReadExtension, nullptr, nullptr, 2000, 3, 4, 0x100, back.data()), 1);
        EXPECT_EQ(Close(link), 0);
        emulator.Stop();
        // Read from the emulator's memory without the link, so a write and a read that are wrong
        // in the same way cannot hide each other.
        EXPECT_EQ(emulator.Read(AddressSpace::Base, 0x70000, 2000), zone);
        if (tls) {
            const k52emu::TlsSessionInfo session = emulator.LastTlsSession();
            EXPECT_EQ(session.maxFragmentLength, 1024u);
            EXPECT_EQ(session.serverName, kPeerName);
        }
    }
}

// A random source that fails at once; mbed TLS takes any result other than 0 as an error.
int FailingRandom(void*, unsigned char*, std::size_t) { return -1; }

TEST_F(TlsLink, FailedOpensLeaveNothingBehind)
{
    k52emu::ControllerEmulator emulator(linktest::TlsOptions());
    ASSERT_TRUE(emulator.Start()) << emulator.Error();
    const CommLinkContext ctx = linktest::LoopbackContext(emulator.Port(), true);

    // The emulator and the record are the ones that succeed below, so the failure can only come
    // from the random source.
    CommLink noRandom(FailingRandom);
    EXPECT_EQ(Open(noRandom, ctx), 4);
    EXPECT_FALSE(noRandom.IsOpen());

    // One link serves all 50 cycles, so anything a close left behind would meet the next open. The
    // assertions stop at the first bad cycle and name it.
    CommLink link;
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_EQ(Open(link, ctx), 0) << "cycle " << cycle;
        ASSERT_EQ(Close(link), 0);
    }
}

// A socket transport whose next sends can be made to fail.
struct FailingSends {
    SocketTransport socket;
    int failures = 0;
    int sends = 0;
    static int Recv(void* self, unsigned char* buffer, std::size_t length)
    {
        return SocketTransport::Recv(&static_cast<FailingSends*>(self)->socket, buffer, length);
    }
    static int Send(void* self, const unsigned char* buffer, std::size_t length)
    {
        auto* transport = static_cast<FailingSends*>(self);
        // A failing send returns before the socket is touched, so none of its bytes reach the
        // peer. It is not counted in sends, which holds only the calls passed on.
        if (transport->failures > 0) {
            --transport->failures;
            return 0;
        }
        ++transport->sends;
        return SocketTransport::Send(&transport->socket, buffer, length);
    }
};

// A TLS write's records leave in one send; when that send fails, the session has
// counted them all, so they go out ahead of the next write's and the session
// goes on (a record left out would break it at the peer).
TEST_F(TlsLink, RecordsOfAFailedSendGoOutBeforeTheNextWrite)
{
    k52emu::ControllerEmulator emulator(linktest::TlsOptions());
    ASSERT_TRUE(emulator.Start()) << emulator.Error();
    // The channel keeps a pointer to this object for its callbacks. Declared first, it is
    // destroyed after the channel.
    FailingSends transport;
    ASSERT_TRUE(transport.socket.Connect(htonl(INADDR_LOOPBACK), emulator.Port(), 3000));
    TlsCredentials credentials;
    ASSERT_TRUE(LoadTlsCredentials(ReadTlsCredentialFiles(), credentials, nullptr));
    TlsChannel channel;
    // The channel is driven without CommLink here, so that its send callback can be replaced.
    channel.Configure(true, kPeerName, std::move(credentials),
                      ChannelCallbacks{&transport, FailingSends::Recv, FailingSends::Send, GenerateRandom});
    ASSERT_EQ(channel.Handshake(), 0);

    // Different fill bytes show which write reached which address. The areas do not overlap: 2000
    // bytes from 0x70000 end below 0x707d0, well before 0x71000.
    Bytes first(2000, 0x11), second(2000, 0x22);
    // Set only after the handshake, so that the first send of the write is the one to fail.
    transport.failures = 1;
    EXPECT_EQ(ExchangeWrite(channel, kProduct, DeviceArea::Base, 0x70000, 2000, first.data()), CommResult::Failure);
    EXPECT_EQ(ExchangeWrite(channel, kProduct, DeviceArea::Base, 0x71000, 2000, second.data()), CommResult::Success);
    // The second write took the first one's reply; the second reply follows.
    FrameBuffer frame;
    // Takes the reply still on its way; left unread, it would be mistaken for the reply to the
    // third write below.
    EXPECT_GT(ReadReplyFrame(channel, frame), 0);
    EXPECT_EQ(emulator.Read(AddressSpace::Base, 0x70000, 2000), first);
    EXPECT_EQ(emulator.Read(AddressSpace::Base, 0x71000, 2000), second);
    // Two requests in all: the held-back one arrived once, neither lost nor repeated.
    EXPECT_EQ(emulator.Log().size(), 2u);

    // A frame of two records in one send.
    transport.sends = 0;
    EXPECT_EQ(ExchangeWrite(channel, kProduct, DeviceArea::Base, 0x72000, 2000, second.data()), CommResult::Success);
    // 2000 bytes do not fit one 1024-byte fragment, so a count of 1 shows that the records were
    // gathered before they were sent.
    EXPECT_EQ(transport.sends, 1);
}

// A peer that accepts and never answers the handshake: the handshake time-out
// (shortened here) ends the open, which fails cleanly and leaves the link usable.
TEST_F(TlsLink, SilentPeerDuringTheHandshake)
{
    // Nothing ever accepts on this socket. The system still completes the connection into the
    // backlog, so the connect succeeds and it is the handshake that gets no answer.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 1), 0);
    // Bound with port 0, the socket has a port chosen by the system, which is read back here for
    // the link record.
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);

    CommLink link;
    link.SetHandshakeTimeout(150);
    EXPECT_EQ(Open(link, linktest::LoopbackContext(ntohs(address.sin_port), true)), 4);
    EXPECT_FALSE(link.IsOpen());
    close(silent);

    k52emu::ControllerEmulator emulator(linktest::TlsOptions());
    ASSERT_TRUE(emulator.Start()) << emulator.Error();
    // The same link object as in the failed open: it must be able to connect again without being
    // rebuilt.
    EXPECT_EQ(Open(link, linktest::LoopbackContext(emulator.Port(), true)), 0);
    EXPECT_EQ(Close(link), 0);
}

} // namespace
