// k52emu: one emulated controller of the delivered catalogue on a loopback
// port, for trying the workshop and the link by hand. Prints the controller
// it stands for and where it listens, answers LAN discovery, serves until its
// lifetime ends or it is interrupted, and can write its request log as JSON
// lines.
#include "CatalogueControllers.h"
#include "ControllerEmulator.h"
#include "EmulatorDatalog.h"
#include "EmulatorDiscovery.h"
#include "EmulatorFirmware.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

namespace {

// The handlers only set these flags, since little more than storing to a volatile sig_atomic_t is
// allowed inside a signal handler. The serving loop at the end of main reads them and does the
// actual work, so a signal takes effect at its next pass.
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t releaseAsked = 0;

void OnSignal(int) { interrupted = 1; }
void OnRelease(int) { releaseAsked = 1; }

// Returns 2 for main to pass on, so that a script can tell a wrong command line from a failure
// while starting, which exits with 1. The text goes to stderr and leaves stdout to the lines that
// say where the controller listens.
int Usage()
{
    std::cerr << "usage: k52emu [--controller REFERENCE|NUMBER] [--list] [--label NAME]\n"
                 "              [--identification DIGITS]\n"
                 "              [--port N] [--discovery-port N] [--interface NAME]\n"
                 "              [--seconds N] [--log FILE] [--replies FILE]\n"
                 "              [--datalog FILE] [--delay-ms N [--delay-times N]]\n"
                 "              [--hold-read ADDRESS [--hold-after ADDRESS]]\n"
                 "              [--tls --cert FILE --key FILE --ca FILE | --pty]\n"
                 "Serves one controller of the catalogue (by default its first Ethernet\n"
                 "controller; --list shows them with their numbers) on 127.0.0.1 (default\n"
                 "port 42424, 600 s) and answers LAN discovery on loopback (default port\n"
                 "35007; 0: no discovery), on interface NAME too when given; or serves on a\n"
                 "pseudo-terminal for the serial library (--pty prints its path).\n"
                 "--identification: its 14 digits (12345678123456 by default), which it\n"
                 "announces on the LAN and a certificate (--cert) names: two controllers\n"
                 "the workshop must tell apart need two.\n"
                 "--datalog: the controller holds the data log of FILE, written as the\n"
                 "workshop writes one read from a controller (DATE(DD/MM/YY);TIME(hh:mm:ss);\n"
                 "then a column per channel, 24 at most; a line per sample).\n"
                 "--replies: a JSON line per answer once it is sent (--log has a line per\n"
                 "request as it comes, its answer settled but maybe not sent yet).\n"
                 "--delay-ms: every answer comes N ms (60000 at most) after its request, as\n"
                 "from a slow link (not sent when the workshop hangs up meanwhile);\n"
                 "--delay-times: only the first N answers come late.\n"
                 "--hold-read: the answer to the first read at ADDRESS (a number, as the\n"
                 "log writes it) goes only once k52emu receives SIGUSR1 (not sent when the\n"
                 "workshop hangs up meanwhile); --hold-after: the first such read that\n"
                 "comes after a request at that address.\n";
    return 2;
}

// The whole text must be one decimal number within low and high: empty text leaves end at its
// start, and "80x" stops before the terminator. A number too large for long comes back from strtol
// as LONG_MAX, which the range check refuses as long as high lies below it. The value is stored
// even when the result is false, so use it only after true.
bool ParseNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

// Taken from the running executable and not from the current directory, so that the catalogue and
// the simulator module are found wherever k52emu is called from. Without a readable /proc/self/exe
// it falls back to the current directory.
std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

// 14 digits: the first 7 and the rest are the discovery numbers.
bool IsIdentification(const std::string& text)
{
    return text.size() == 14 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The discovery numbers of the identification text: its first 7 digits and
// the rest, as the workshop shows them ("%07d%06d").
k52emu::DiscoveryIdentity DiscoveryNumbers(const std::string& identification)
{
    k52emu::DiscoveryIdentity identity;
    identity.code8 = static_cast<std::uint32_t>(std::strtoul(identification.substr(0, 7).c_str(), nullptr, 10));
    identity.productId = static_cast<std::uint32_t>(std::strtoul(identification.substr(7).c_str(), nullptr, 10));
    return identity;
}

} // namespace

int main(int argc, char** argv)
{
    k52emu::EmulatorOptions options;
    options.port = 42424;
    options.lifetime = std::chrono::seconds(600);
    k52emu::DiscoveryOptions discovery;
    std::string logFile, repliesFile, datalogFile, choice, identification, label = "K52EMU";
    bool pty = false, list = false;
    long delayMs = 0;
    // Stays -1 unless --delay-times is given, and goes as it is into the delay rule's count. The
    // parser accepts only 1 and above, so -1 cannot come from the command line.
    long delayTimes = -1;
    std::optional<std::uint32_t> holdRead, holdAfter;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value matches only when another argument follows; given last, it
        // falls through to the final else and shows the usage. The next argument is taken whatever
        // it looks like: "--label --pty" makes "--pty" the label.
        const bool hasValue = i + 1 < argc;
        long number = 0;
        if (arg == "--tls") {
            options.tls = true;
        } else if (arg == "--pty") {
            pty = true;
        } else if (arg == "--list") {
            list = true;
        } else if (hasValue && arg == "--port") {
            if (!ParseNumber(argv[++i], 0, 65535, number))
                return Usage();
            options.port = static_cast<std::uint16_t>(number);
        } else if (hasValue && arg == "--discovery-port") {
            // 0 is accepted here and means no discovery: the start of the responder further down
            // is skipped.
            if (!ParseNumber(argv[++i], 0, 65535, number))
                return Usage();
            discovery.port = static_cast<std::uint16_t>(number);
        } else if (hasValue && arg == "--seconds") {
            if (!ParseNumber(argv[++i], 1, 86400, number))
                return Usage();
            options.lifetime = std::chrono::seconds(number);
        } else if (hasValue && arg == "--delay-times") {
            if (!ParseNumber(argv[++i], 1, 1000000, delayTimes))
                return Usage();
        } else if (hasValue && arg == "--delay-ms") {
            if (!ParseNumber(argv[++i], 0, 60000, delayMs))
                return Usage();
        } else if (hasValue && (arg == "--hold-read" || arg == "--hold-after")) {
            // Decimal only, as ParseNumber reads base 10: an address of 0x100 has to be given as
            // 256. Both options share this branch, and the one named decides which optional is
            // filled.
            if (!ParseNumber(argv[++i], 0, 0xFFFFFF, number))
                return Usage();
            (arg == "--hold-read" ? holdRead : holdAfter) = static_cast<std::uint32_t>(number);
        } else if (hasValue && arg == "--controller") {
            choice = argv[++i];
        } else if (hasValue && arg == "--label") {
            label = argv[++i];
            // The limit counts bytes, not characters, so a label with accented letters in UTF-8
            // reaches it sooner.
            if (label.size() > k52emu::kEthernetLabelBytes)
                return Usage();
        } else if (hasValue && arg == "--identification") {
            identification = argv[++i];
            if (!IsIdentification(identification))
                return Usage();
        } else if (hasValue && arg == "--interface") {
            discovery.interfaceName = argv[++i];
        } else if (hasValue && arg == "--datalog") {
            datalogFile = argv[++i];
        } else if (hasValue && arg == "--log") {
            logFile = argv[++i];
        } else if (hasValue && arg == "--replies") {
            repliesFile = argv[++i];
        } else if (hasValue && arg == "--cert") {
            options.certFile = argv[++i];
        } else if (hasValue && arg == "--key") {
            options.keyFile = argv[++i];
        } else if (hasValue && arg == "--ca") {
            options.caFile = argv[++i];
        } else {
            return Usage();
        }
    }
    // Checked after the loop because the options may come in any order. A pseudo-terminal goes
    // with neither TLS nor a network interface, and --hold-after only narrows --hold-read, so
    // alone it would have nothing to act on.
    if ((pty && (options.tls || !discovery.interfaceName.empty())) || (holdAfter && !holdRead))
        return Usage();

    std::string error;
    const std::vector<k52emu::CatalogueController> controllers = k52emu::ReadCatalogueControllers(ProgramFolder(), error);
    if (controllers.empty()) {
        std::cerr << "k52emu: " << error << "\n";
        return 1;
    }
    // Comes after the catalogue is read, which it prints, and before anything is opened or
    // started. Numbers count from 1, so the first controller is 1 and not 0.
    if (list) {
        for (std::size_t n = 0; n < controllers.size(); ++n)
            std::printf("%zu %s %s%s\n", n + 1, controllers[n].reference.c_str(), controllers[n].name.c_str(),
                        controllers[n].ethernet ? " (Ethernet)" : "");
        return 0;
    }
    const k52emu::CatalogueController* chosen = k52emu::ChooseController(controllers, choice, error);
    if (!chosen) {
        std::cerr << "k52emu: " << error << "\n";
        return 1;
    }
    // A copy, so that --identification replaces the digits of this one controller and leaves the
    // catalogue entry as read. The pointer below refers to this copy, which lives until main
    // returns.
    k52emu::CatalogueController own = *chosen;
    if (!identification.empty())
        own.identity.identification = identification;
    const k52emu::CatalogueController* controller = &own;
    // Has to run before the emulator is built from options, because it fills in the further
    // addresses to listen on. The broadcast address is required by the call but not used here.
    if (!discovery.interfaceName.empty()) {
        std::uint32_t broadcast = 0;
        if (!k52emu::InterfaceAddresses(discovery.interfaceName, options.alsoListenOn, broadcast)) {
            std::cerr << "k52emu: no IPv4 interface named " << discovery.interfaceName << "\n";
            return 1;
        }
    }

    k52emu::EmulatedDatalog datalog;
    if (!datalogFile.empty()) {
        std::ifstream in(datalogFile, std::ios::binary);
        if (!in.is_open()) {
            std::cerr << "k52emu: cannot read " << datalogFile << "\n";
            return 1;
        }
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function named text.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!k52emu::ParseDatalogCsv(text, datalog, error)) {
            std::cerr << "k52emu: " << datalogFile << ": " << error << "\n";
            return 1;
        }
    }

    // Declared before the emulator and therefore destroyed after it, since the log sink keeps a
    // reference to this stream. It is opened for appending, so earlier runs stay in the file.
    std::ofstream log;
    if (!logFile.empty()) {
        log.open(logFile, std::ios::app);
        if (!log) {
            std::cerr << "k52emu: cannot write " << logFile << "\n";
            return 1;
        }
    }

    // The controller runs what is written to it with the workshop's simulator.
    options.simulatorModule = ProgramFolder() + "/K7dc44_SimuFBD_0.so";
    k52emu::ControllerEmulator emulator(options);
    // Done before the start, so that the first client already meets the chosen identity, label and
    // data log.
    emulator.WithState([&](k52emu::ControllerState& state) {
        state.SetIdentity(controller->identity);
        state.SetEthernetLabel(label);
        k52emu::AcceptFirmwareLoads(state);
        if (!datalogFile.empty())
            k52emu::StoreDatalog(state, datalog);
    });
    // Before the delay: the held read's rule is the one that applies to it.
    if (holdRead) {
        // One read at the address is held, once. An empty holdAfter sets no earlier request as a
        // condition; with a value, the rule waits for a request at that address first.
        k52emu::FaultRule held;
        held.kind = k52emu::RequestKind::Read;
        held.address = holdRead;
        held.times = 1;
        held.fault = k52emu::Fault::HoldReply;
        emulator.AddFault(held, holdAfter);
    }
    if (delayMs > 0) {
        k52emu::FaultRule slow;
        slow.fault = k52emu::Fault::Delay;
        slow.delayMs = static_cast<int>(delayMs);
        slow.times = static_cast<int>(delayTimes);
        emulator.AddFault(slow);
    }
    std::ofstream replies;
    if (!repliesFile.empty()) {
        replies.open(repliesFile, std::ios::app);
        if (!replies) {
            std::cerr << "k52emu: cannot write " << repliesFile << "\n";
            return 1;
        }
        emulator.SetReplySink(
            [&replies](const k52emu::LogEntry& entry) { replies << k52emu::ToJsonLine(entry) << std::endl; });
    }
    // std::endl flushes after each entry, so the file can be followed while k52emu serves and
    // keeps its last lines if the process is killed.
    if (log.is_open())
        emulator.SetLogSink([&log](const k52emu::LogEntry& entry) { log << k52emu::ToJsonLine(entry) << std::endl; });
    if (!(pty ? emulator.StartPty() : emulator.Start())) {
        std::cerr << "k52emu: " << emulator.Error() << "\n";
        return 1;
    }
    // Declared after the emulator, so it is destroyed first: its callbacks hold a reference to the
    // emulator. It stays empty with --pty or discovery port 0.
    std::optional<k52emu::EmulatorDiscovery> answering;
    if (!pty && discovery.port != 0) {
        const k52emu::DiscoveryIdentity numbers = DiscoveryNumbers(controller->identity.identification);
        discovery.identity.code8 = numbers.code8;
        discovery.identity.productId = numbers.productId;
        // Asks the controller's state at each call and does not keep the label given at start, so
        // a label changed while serving is the one announced.
        discovery.currentLabel = [&emulator] {
            return emulator.WithState([](k52emu::ControllerState& state) { return state.EthernetLabel(); });
        };
        discovery.factoryState = [&emulator] {
            return emulator.WithState([](k52emu::ControllerState& state) { return k52emu::UnderFactoryLabel(state); });
        };
        answering.emplace(discovery);
        if (!answering->Start()) {
            std::cerr << "k52emu: " << answering->Error() << "\n";
            emulator.Stop();
            return 1;
        }
    }
    // Installed before the lines below are printed, so a script that waits for them can signal at
    // once. Until then SIGUSR1 has its default action, which ends the process.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGUSR1, OnRelease);
    std::printf("k52emu controller %s %s, identification %s\n", controller->reference.c_str(),
                controller->name.c_str(), controller->identity.identification.c_str());
    if (pty) {
        std::printf("k52emu serving %s\n", emulator.PtyPath().c_str());
    } else {
        if (answering)
            std::printf("k52emu discovery on 127.0.0.1:%u%s%s\n", discovery.port,
                        discovery.interfaceName.empty() ? "" : " and ", discovery.interfaceName.c_str());
        // The port is asked of the emulator and not taken from the options, because --port 0 is
        // accepted and that value would tell a client nothing.
        std::printf("k52emu listening on 127.0.0.1:%u\n", emulator.Port());
    }
    // Said at start: a first-time user otherwise meets a controller that is gone.
    const long long lifetime = std::chrono::duration_cast<std::chrono::seconds>(options.lifetime).count();
    std::printf("k52emu stops by itself after %lld s (--seconds N, up to 86400, to keep it longer; "
                "Ctrl+C stops it now)\n", lifetime);
    // stdout is fully buffered when it goes to a pipe or a file; without this, a script waiting
    // for the listening line would not see it while k52emu serves.
    std::fflush(stdout);

    // The lifetime counts from here, after the start-up work, and on the steady clock, so setting
    // the system's time neither shortens nor extends it.
    const auto end = std::chrono::steady_clock::now() + options.lifetime;
    while (!interrupted && std::chrono::steady_clock::now() < end) {
        // The flag is not cleared, so from the first SIGUSR1 on every pass, about 50 ms apart,
        // asks for the release again.
        if (releaseAsked)
            emulator.ReleaseHeldReplies();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!interrupted)
        std::printf("k52emu stopped: its %lld s are over\n", lifetime);
    // Discovery ends before the emulator, so that the controller is no longer announced once it
    // stops serving and no callback asks a stopped one.
    if (answering)
        answering->Stop();
    emulator.Stop();
    return 0;
}
