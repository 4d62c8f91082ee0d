// k52emu: the controller emulator on a loopback port, for trying the link by
// hand. Prints the port it listens on, serves until its lifetime ends or it
// is interrupted, and can write its request log as JSON lines.
#include "ControllerEmulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnSignal(int) { interrupted = 1; }

int Usage()
{
    std::cerr << "usage: k52emu [--port N] [--seconds N] [--log FILE]\n"
                 "              [--tls --cert FILE --key FILE --ca FILE | --pty]\n"
                 "Serves an emulated K52 controller on 127.0.0.1 (default port 42424, 600 s),\n"
                 "or on a pseudo-terminal for the serial library (--pty prints its path).\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    k52emu::EmulatorOptions options;
    options.port = 42424;
    options.lifetime = std::chrono::seconds(600);
    std::string logFile;
    bool pty = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--tls") {
            options.tls = true;
        } else if (arg == "--pty") {
            pty = true;
        } else if (hasValue && arg == "--port") {
            const long port = std::strtol(argv[++i], nullptr, 10);
            if (port < 0 || port > 65535)
                return Usage();
            options.port = static_cast<std::uint16_t>(port);
        } else if (hasValue && arg == "--seconds") {
            const long seconds = std::strtol(argv[++i], nullptr, 10);
            if (seconds <= 0 || seconds > 86400)
                return Usage();
            options.lifetime = std::chrono::seconds(seconds);
        } else if (hasValue && arg == "--log") {
            logFile = argv[++i];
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

    std::ofstream log;
    if (!logFile.empty()) {
        log.open(logFile, std::ios::app);
        if (!log) {
            std::cerr << "k52emu: cannot write " << logFile << "\n";
            return 1;
        }
    }

    k52emu::ControllerEmulator emulator(options);
    if (log.is_open())
        emulator.SetLogSink([&log](const k52emu::LogEntry& entry) { log << k52emu::ToJsonLine(entry) << std::endl; });
    if (pty && options.tls)
        return Usage();
    if (!(pty ? emulator.StartPty() : emulator.Start())) {
        std::cerr << "k52emu: " << emulator.Error() << "\n";
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (pty)
        std::printf("k52emu serving %s\n", emulator.PtyPath().c_str());
    else
        std::printf("k52emu listening on 127.0.0.1:%u\n", emulator.Port());
    std::fflush(stdout);

    const auto end = std::chrono::steady_clock::now() + options.lifetime;
    while (!interrupted && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    emulator.Stop();
    return 0;
}
