// A program write of the largest application to the controller emulator over
// loopback, through the loader and the real link driver, in TCP and in TLS,
// with the loader's fixed waits scaled to 0 (run by hand, never by CTest).
// "x_bound" is the write's median time over the loopback bound's: the same
// requests and replies, byte for byte in size, exchanged as plain TCP round
// trips right after each write. Run it pinned, with repetitions, e.g.
//   taskset -c 5,6 loader_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EmulatedController.h"

namespace {

using loadertest::Bytes;
using loadertest::Pattern;
using loadertest::SetZone;

// Every zone of a program write at the largest size the controller holds.
void AddLargestApplication(RequestChargeur& request)
{
    Bytes table = Pattern(847, 4);
    table[250] = 0x55;
    SetZone(request.mutable_zoneinit(), Pattern(20480, 1));
    SetZone(request.mutable_zoneprog(), Pattern(20480, 2));
    SetZone(request.mutable_zoneparam(), Pattern(16384, 3));
    SetZone(request.mutable_zonetabconf(), table);
    SetZone(request.mutable_zonecontact(), Pattern(4003, 5));
    SetZone(request.mutable_zonemessage(), Pattern(15959, 6));
    SetZone(request.mutable_zoneparamcf(), Pattern(459, 7));
    SetZone(request.mutable_zonelabels(), Pattern(15394, 8));
    SetZone(request.mutable_zoneclientmodbustable(), Pattern(600, 9));
    SetZone(request.mutable_zoneservermodbustable(), Pattern(700, 10));
}

// The loader test rig, driven from a bench.
class TransferRig : public loadertest::EmulatedController {
public:
    explicit TransferRig(bool tls)
    {
        SetUp();
        // Waits scaled to 0: a fresh load of the loader reads the factor again.
        setenv("K52_LOADER_TIME_SCALE", "0", 1);
        dlclose(loader_);
        loader_ = loadertest::OpenModule(K52_LOADER_MODULE);
        entry_ = loader_ ? reinterpret_cast<K5dc46ChargeurEntry>(dlsym(loader_, "K5DC46_CHARGEUR")) : nullptr;
        withProgress_ = false;
        StartEmulator(tls);
        RequestChargeur write = Eth(9);
        AddLargestApplication(write);
        std::string bytes;
        write.SerializeToString(&bytes);
        write_.assign(bytes.begin(), bytes.end());
        response_.assign(1u << 20, 0);
    }
    ~TransferRig() override { TearDown(); }
    void TestBody() override {}

    bool Ready() const { return entry_ && emulator_; }
    // Straight to the link driver, without the test's recording stand-in.
    std::int32_t Write()
    {
        std::uint32_t length = std::uint32_t(response_.size());
        return CallRaw(write_, response_, length, models_, simuLib_, driver_);
    }
    // (request bytes, reply bytes) of each exchange the emulator saw.
    std::vector<std::pair<std::size_t, std::size_t>> Exchanges() const
    {
        std::vector<std::pair<std::size_t, std::size_t>> exchanges;
        for (const k52emu::LogEntry& entry : emulator_->Log())
            exchanges.emplace_back(entry.request.size(), entry.reply.size());
        return exchanges;
    }
    void ClearLog() { emulator_->ClearLog(); }

private:
    Bytes write_, response_;
};

// ---- The loopback bound -------------------------------------------------------

int Listener(std::uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool SendAll(int fd, const std::vector<char>& buffer, std::size_t count)
{
    for (std::size_t done = 0; done < count;) {
        const ssize_t n = send(fd, buffer.data() + done, count - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool ReceiveAll(int fd, std::vector<char>& buffer, std::size_t count)
{
    for (std::size_t done = 0; done < count;) {
        const ssize_t n = recv(fd, buffer.data() + done, count - done, 0);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// The same exchanges as plain round trips over one loopback connection: a
// thread answers each request's bytes with the reply's.
class LoopbackReplay {
public:
    explicit LoopbackReplay(std::vector<std::pair<std::size_t, std::size_t>> exchanges)
        : exchanges_(std::move(exchanges))
    {
        std::size_t largest = 1;
        for (const auto& [request, reply] : exchanges_)
            largest = std::max({largest, request, reply});
        buffer_.assign(largest, 'x');
        std::uint16_t port = 0;
        listener_ = Listener(port);
        if (listener_ < 0)
            return;
        server_ = std::thread([this, largest] {
            const int fd = accept(listener_, nullptr, nullptr);
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::vector<char> buffer(largest);
            for (bool open = true; open;)
                for (const auto& [request, reply] : exchanges_)
                    if (!(open = ReceiveAll(fd, buffer, request) && SendAll(fd, buffer, reply)))
                        break;
            close(fd);
        });
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~LoopbackReplay()
    {
        if (fd_ >= 0)
            close(fd_); // the server's receive ends, then its loop
        else if (listener_ >= 0)
            shutdown(listener_, SHUT_RDWR); // no client came: the accept ends
        if (server_.joinable())
            server_.join();
        if (listener_ >= 0)
            close(listener_);
    }

    // Seconds for one pass of every exchange, or -1.
    double Run()
    {
        if (fd_ < 0)
            return -1;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& [request, reply] : exchanges_)
            if (!SendAll(fd_, buffer_, request) || !ReceiveAll(fd_, buffer_, reply))
                return -1;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    std::vector<std::pair<std::size_t, std::size_t>> exchanges_;
    std::vector<char> buffer_;
    int listener_ = -1;
    int fd_ = -1;
    std::thread server_;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Argument: TLS (0/1). After every timed write the loopback replay runs once,
// untimed, so that both see the same load of a shared machine; the ratio is
// of the medians.
void BM_ProgramWrite(benchmark::State& state)
{
    TransferRig rig(state.range(0) != 0);
    if (!rig.Ready() || rig.Write() != 0) {
        state.SkipWithError("the write to the emulator failed");
        return;
    }
    const auto exchanges = rig.Exchanges();
    std::size_t bytes = 0;
    for (const auto& [request, reply] : exchanges)
        bytes += request + reply;
    LoopbackReplay replay(exchanges);
    std::vector<double> writes, bounds;
    for (auto _ : state) {
        rig.ClearLog();
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t result = rig.Write();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (result != 0) {
            state.SkipWithError("a write failed");
            return;
        }
        state.SetIterationTime(spent.count());
        writes.push_back(spent.count());
        const double bound = replay.Run();
        if (bound < 0) {
            state.SkipWithError("the loopback replay failed");
            return;
        }
        bounds.push_back(bound);
    }
    const double bound = Median(bounds);
    state.counters["exchanges"] = double(exchanges.size());
    state.counters["bytes"] = double(bytes);
    state.counters["bound_ms"] = bound * 1000;
    state.counters["median_ms"] = Median(writes) * 1000;
    if (bound > 0)
        state.counters["x_bound"] = Median(writes) / bound;
}
BENCHMARK(BM_ProgramWrite)->ArgName("tls")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
