// The entry: module checks, decoding, destinations, link parameters and the
// packed response.
#include "LoaderHarness.h"
#include "ScopedEnvironment.h"

namespace loadertest {
namespace {

// Each request holds only a destination, order 0 and the byte order: no link parameters and no
// zones. The identity must therefore come back without any of them, and destination 9 gets the
// same 46, 2 and 0 as the other two.
TEST_F(ChargeurTest, IdentityOrderAnswersWhateverTheDestination)
{
    for (std::uint32_t destination : {2u, 9u, 1u}) {
        RespChargeur response;
        EXPECT_EQ(Call(Request(destination, 0), &response), 0) << destination;
        EXPECT_EQ(response.cr(), 0u);
        EXPECT_EQ(response.ordre(), 0u);
        ASSERT_TRUE(response.has_id());
        EXPECT_EQ(response.id().num_dc(), 46u);
        EXPECT_EQ(response.id().version(), 2u);
        EXPECT_EQ(response.id().indice(), 0u);
    }
}

// The buffer is filled with 0xAB and its length set to 64 before each call, so a single byte
// written by a refused call, or a changed length, shows up in the comparison.
TEST_F(ChargeurTest, RefusedCallsLeaveTheResponseUntouched)
{
    std::string valid;
    Request(1, 46).SerializeToString(&valid);
    const Bytes good(valid.begin(), valid.end());
    // The second case pairs undecodable bytes with a module that lacks the symbol and expects 16,
    // not 14. It fixes the order of the checks: the model module is examined before the request is
    // decoded.
    struct Case {
        const char* name;
        Bytes request;
        void* models;
        std::int32_t expected;
    } cases[] = {
        {"null model handle", good, nullptr, 16},
        {"model handle without K5DC41_MODELE_X", Bytes{0xFF, 0xFF}, modelsWithoutX_, 16},
        {"empty request", Bytes{}, models_, 14},
        {"garbage", Bytes{0xFF, 0xFF, 0xFF, 0x01, 0x02}, models_, 14},
    };
    for (const Case& c : cases) {
        Bytes response(64, 0xAB);
        std::uint32_t length = 64;
        EXPECT_EQ(CallRaw(c.request, response, length, c.models, simuLib_, commLib_), c.expected) << c.name;
        EXPECT_EQ(length, 64u) << c.name;
        EXPECT_EQ(response, Bytes(64, 0xAB)) << c.name;
    }
    // The comm double records across all the cases, so one check at the end proves that none of
    // them reached the link.
    EXPECT_TRUE(Comm().calls.empty());
}

TEST_F(ChargeurTest, UnknownDestinationIsRefusedUntouched)
{
    std::string bytes;
    Request(4, 9).SerializeToString(&bytes);
    Bytes response(64, 0xAB);
    std::uint32_t length = 64;
    // The module handles are all good and the request decodes, which leaves destination 4 as the
    // one reason for the result 23.
    EXPECT_EQ(CallRaw(Bytes(bytes.begin(), bytes.end()), response, length, models_, simuLib_, commLib_), 23);
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(response, Bytes(64, 0xAB));
}

TEST_F(ChargeurTest, ResponseLargerThanItsBufferIsRefused)
{
    RequestChargeur request = Request(1, 2); // 361 identity bytes
    Serial(request);
    std::string bytes;
    request.SerializeToString(&bytes);
    Bytes response(100, 0xAB);
    std::uint32_t length = 100;
    EXPECT_EQ(CallRaw(Bytes(bytes.begin(), bytes.end()), response, length, models_, simuLib_, commLib_), 15);
    // Unlike the other refusals, this one changes the length: it drops from 100 to 0 while the
    // buffer keeps its filler. A caller that looks only at the length sees an empty response, not
    // the 100 bytes it offered.
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(response, Bytes(100, 0xAB));
}

TEST_F(ChargeurTest, MissingCommunicationLibraryIsReported)
{
    RequestChargeur request = Request(5, 46);
    Serial(request);
    std::string bytes;
    request.SerializeToString(&bytes);
    Bytes response(64, 0xAB);
    std::uint32_t length = 64;
    EXPECT_EQ(CallRaw(Bytes(bytes.begin(), bytes.end()), response, length, models_, simuLib_, nullptr), 16);
    EXPECT_EQ(length, 64u);
    // The models module is a loaded library, but not a communication library. It gets the same 16
    // as the null handle, so a handle that is merely non-null is not enough.
    EXPECT_EQ(CallRaw(Bytes(bytes.begin(), bytes.end()), response, length, models_, simuLib_, models_), 16);
}

// Three requests run on one loaded module: Ethernet, then serial with condition 2, then one with
// no link parameters. The last must go out with the serial settings of the second, which shows
// that the loader keeps them between calls.
TEST_F(ChargeurTest, LinkParametersStayUntilTheNextRequestCarriesSome)
{
    RequestChargeur ethernet = Request(5, 57);
    Ethernet(ethernet, 4000);
    SetCmd(ethernet, {4});
    EXPECT_EQ(Call(ethernet), 0);
    EXPECT_EQ(Comm().calls.back().timeoutMs, 2000u) << "a session start shortens the time-out";

    RequestChargeur serial = Request(5, 46);
    Serial(serial, "COM12345678", 2);
    EXPECT_EQ(Call(serial), 0);
    RequestChargeur bare = Request(5, 46);
    // Clearing here leaves only the calls of the bare request in the record. The assertion that
    // follows keeps the loop from passing on an empty record.
    Comm().calls.clear();
    EXPECT_EQ(Call(bare), 0);
    ASSERT_FALSE(Comm().calls.empty());
    for (const CommCall& call : Comm().calls) {
        EXPECT_EQ(call.linkKind, 0u);
        EXPECT_EQ(call.condition, 2u);
        EXPECT_EQ(call.timeoutMs, 7000u);
    }
}

// A link time-out a case sets for itself ends with it: the next request of
// the same loaded library gives the link the standard one again.
TEST_F(ChargeurTest, ALinkTimeOutSetForOneCaseEndsWithIt)
{
    // With no recorded call the lambda returns 0, which matches neither expected time-out, so a
    // request that never reached the link fails the test instead of reading past an empty vector.
    const auto timeoutOfARequest = [this] {
        RequestChargeur request = Request(5, 46);
        Ethernet(request, 4000);
        Comm().calls.clear();
        EXPECT_EQ(Call(request), 0);
        return Comm().calls.empty() ? 0u : Comm().calls.back().timeoutMs;
    };
    {
        // The inner block ends the guard's life before the second request is sent; without the
        // block, both requests would run under 300 ms.
        const ScopedLinkTimeout shortLink(300);
        EXPECT_EQ(timeoutOfARequest(), 300u);
    }
    EXPECT_EQ(timeoutOfARequest(), 7000u);
}

TEST_F(ChargeurTest, SerialPortNameKeepsEightCharactersAndTheHoldMarker)
{
    RequestChargeur start = Request(5, 57);
    Serial(start, "COM3", 4);
    SetCmd(start, {4});
    ASSERT_EQ(Call(start), 0);
    RequestChargeur longer = Request(5, 46);
    // This name has 21 characters, and the one at index 12 is '-', or 45. Copied whole it would
    // replace the marker, whereas the eight kept characters, "/dev/tty", end at index 7 and leave
    // it at 4.
    Serial(longer, "/dev/ttyUSB0-and-more", 4);
    Comm().calls.clear();
    ASSERT_EQ(Call(longer), 0);
    EXPECT_EQ(Comm().calls.front().holdMarker, 4) << "the name does not reach byte 12";
}

TEST_F(ChargeurTest, UnreadZonesComeBackZero)
{
    // The boot identity of an extension whose read fails still answers 361 bytes.
    RequestChargeur request = Request(5, 66);
    Serial(request);
    SetCmd(request, {1});
    // The failing read still fills the buffer with 0x5A before it returns 1. A loader that passed
    // the buffer on after a failure would answer 0x5A bytes, so the 361 zeros prove that they are
    // dropped.
    Comm().script = [](const CommCall& call, std::uint8_t* buffer) {
        if (call.command == kCommReadBase && call.address == 0x8000) {
            std::fill_n(buffer, call.count, 0x5A);
            return 1;
        }
        return 0;
    };
    RespChargeur response;
    ASSERT_EQ(Call(request, &response), 0);
    EXPECT_EQ(response.datacmdcrret(), std::string(361, '\0'));
}

TEST_F(ChargeurTest, OverlongZonesAndMissingDataAreBadArguments)
{
    RequestChargeur tooLong = Request(5, 72);
    Serial(tooLong);
    // Only the length is set, with no data. The refusal still comes with a decodable response that
    // names order 72, unlike the module and decoding failures, which leave the buffer alone.
    SetLength(tooLong.mutable_zoneparam(), 1000001);
    RespChargeur response;
    EXPECT_EQ(Call(tooLong, &response), 15);
    EXPECT_EQ(response.ordre(), 72u);

    RequestChargeur shortData = Request(5, 70);
    Serial(shortData);
    SetZone(shortData.mutable_zonetabconf(), Bytes(100, 1));
    // SetZone has already set the length to 100; overwriting it with 847 makes the zone claim 747
    // bytes more than it carries.
    shortData.mutable_zonetabconf()->set_len(847);
    EXPECT_EQ(Call(shortData), 15);

    // No ZoneParam is set at all here. The record is not cleared between the three requests, so
    // the final check on writes covers all of them.
    RequestChargeur missing = Request(5, 72);
    Serial(missing);
    EXPECT_EQ(Call(missing), 15) << "ZoneParam sizes the read";
    EXPECT_TRUE(Writes().empty());
}

} // namespace
} // namespace loadertest
