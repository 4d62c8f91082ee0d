/*
 * Each test loads the loader and its sibling modules with dlopen, calls the loader's C entry with
 * serialized protobuf bytes, and closes the modules again. Call encodes a request, passes it
 * through CallRaw and decodes what comes back, while the recording comm double and the progress
 * list hold what happened on the way. Both records are emptied in SetUp, but they build up over
 * several calls within one test, so a test that looks at one call clears them itself. The helpers
 * at the end fill in requests and make repeatable data.
 */
#include "LoaderHarness.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>

#include <cstdlib>

namespace loadertest {

std::vector<Progress>& ProgressCalls()
{
    // The list is a function static because RecordProgress is passed as a plain function pointer
    // and gets no context argument through which it could reach the fixture.
    static std::vector<Progress> calls;
    return calls;
}

void RecordProgress(std::int32_t total, std::uint32_t done, std::uint32_t attempt, std::int32_t flag)
{
    ProgressCalls().emplace_back(total, done, attempt, flag);
}

void* OpenModule(const std::string& path)
{
    // RTLD_LOCAL keeps the symbols of one module out of the lookup of the others, so they have to
    // be found through the handle. RTLD_NOW makes an unresolved symbol fail here and not in the
    // middle of a test.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A fatal assertion can't be used in a function that returns a value, so a failed load is
    // recorded here and SetUp stops on the null handle.
    EXPECT_NE(handle, nullptr) << path << ": " << dlerror();
    return handle;
}

void ChargeurTest::SetUp()
{
    // Fixed waits run a thousand times faster; a new load gives the loader
    // its initial state and reads the factor again.
    setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
    loader_ = OpenModule(K52_LOADER_MODULE);
    models_ = OpenModule(K52_TEST_MODELS);
    modelsWithoutX_ = OpenModule(K52_TEST_MODELS_WITHOUT_X);
    commLib_ = OpenModule(K52_TEST_COMM);
    simuLib_ = OpenModule(K52_TEST_SIMULATOR);
    ASSERT_TRUE(loader_ && models_ && modelsWithoutX_ && commLib_ && simuLib_);
    entry_ = reinterpret_cast<K5dc46ChargeurEntry>(dlsym(loader_, "K5DC46_CHARGEUR"));
    ASSERT_NE(entry_, nullptr);
    comm_ = reinterpret_cast<RecordingCommInstanceFn>(dlsym(commLib_, "RecordingCommInstance"))();
    simulator_ = reinterpret_cast<FakeSimulatorInstanceFn>(dlsym(simuLib_, "FakeSimulatorInstance"))();
    comm_->Reset();
    *simulator_ = FakeSimulator{};
    ProgressCalls().clear();
}

void ChargeurTest::TearDown()
{
    // The comm double lives inside its library and must be reset before that library is closed.
    // The pointer is still null if SetUp stopped early.
    if (comm_)
        comm_->Reset();
    for (void* handle : {loader_, models_, modelsWithoutX_, commLib_, simuLib_})
        if (handle)
            dlclose(handle);
}

// The length goes in as the capacity of the response and comes back as the loader left it. The
// caller must keep it no larger than the vector, since the entry sees only a bare pointer.
std::int32_t ChargeurTest::CallRaw(const Bytes& request, Bytes& response, std::uint32_t& length, void* models,
                                 void* simulator, void* comm)
{
    return entry_(request.data(), static_cast<std::uint32_t>(request.size()), response.data(), &length,
                  withProgress_ ? RecordProgress : nullptr, models, simulator, comm);
}

std::int32_t ChargeurTest::Call(const RequestChargeur& request, RespChargeur* response, std::uint32_t capacity)
{
    std::string bytes;
    request.SerializeToString(&bytes);
    Bytes out(capacity, 0);
    std::uint32_t length = capacity;
    const std::int32_t result =
        CallRaw(Bytes(bytes.begin(), bytes.end()), out, length, models_, simuLib_, commLib_);
    if (response) {
        response->Clear();
        // A length still equal to the capacity means that nothing was written, so the response
        // stays cleared instead of being parsed from zero bytes. A returned length of 0 parses as
        // an empty message.
        if (length != capacity) {
            EXPECT_TRUE(response->ParseFromArray(out.data(), static_cast<int>(length)));
        }
    }
    return result;
}

std::vector<CommCall> ChargeurTest::Writes() const
{
    std::vector<CommCall> writes;
    for (const CommCall& call : comm_->calls)
        if (comm_->IsWrite(call))
            writes.push_back(call);
    return writes;
}

RequestChargeur Request(std::uint32_t destination, std::uint32_t order)
{
    RequestChargeur request;
    request.set_destinataire(destination);
    request.set_ordre(order);
    request.set_endians(ENDIAN_BIG);
    return request;
}

// Length and data are set together here so that they agree. Tests of a mismatch overwrite the
// length afterwards.
void SetZone(ZoneBytes* zone, const Bytes& data)
{
    zone->set_len(static_cast<std::uint32_t>(data.size()));
    zone->set_data(std::string(data.begin(), data.end()));
}

// Leaves the data unset: read orders use the length alone to say how much they want.
void SetLength(ZoneBytes* zone, std::uint32_t length)
{
    zone->set_len(length);
}

void SetCmd(RequestChargeur& request, const Bytes& data)
{
    SetZone(request.mutable_datacmdcr(), data);
}

void Serial(RequestChargeur& request, const std::string& port, std::uint32_t condition)
{
    request.mutable_commparam()->set_portcom(port);
    request.mutable_commparam()->set_conditioncomsouhaitees(condition);
}

void Ethernet(RequestChargeur& request, std::uint16_t port, const char* peerName)
{
    // The address is stored in network byte order, while the port goes in as a plain host value.
    request.mutable_commparam()->set_ipadress(htonl(INADDR_LOOPBACK));
    request.mutable_commparam()->set_tcpport(port);
    if (peerName)
        request.mutable_commparam()->set_sslpeername(peerName);
}

Bytes Pattern(std::size_t length, std::uint8_t seed)
{
    Bytes bytes(length);
    // The multiples of 7 repeat after 256 bytes, as 7 * 256 is 0 modulo 256. The term i >> 8
    // shifts each following block by one: with seed 1, byte 0 is 1 and byte 256 is 2, so blocks
    // sent in the wrong order are noticed.
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace loadertest
