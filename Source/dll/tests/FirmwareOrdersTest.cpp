// The firmware, boot-loader and image-load orders: order, data byte and
// exchange settings of each, 11 as success, and extension kinds other than
// 2 and 3.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "dll/DllFirmwareOrders.h"

using ::testing::IsEmpty;

namespace {

// Checks what each firmware order hands to the exchange and how it turns the exchange's code into
// its own result. The orders object is built on this recording exchange, which keeps each request
// and returns a preset answer instead of talking to a loader. A test runs an order, then compares
// the return value, the result code and the last request recorded.
class RecordingExchange : public IDllLoaderExchange {
public:
    std::int32_t answer = 0;
    std::vector<LoaderExchangeRequest> requests;
    std::vector<std::string> dataSeen;

    std::int32_t Exchange(const LoaderExchangeRequest& request) override
    {
        requests.push_back(request);
        // The data byte is written down during the call, since the stored request keeps only a
        // pointer that may not outlive it. A byte of 7 with length 1 becomes "7/1".
        dataSeen.push_back(request.data ? std::to_string(request.data[0]) + "/" + std::to_string(request.dataLength)
                                        : "none");
        return answer;
    }
};

class FirmwareOrdersTest : public ::testing::Test {
protected:
    RecordingExchange exchange;
    CDllFirmwareOrders orders{exchange};
    const std::uint8_t image[6] = {2, 0, 0, 0, 0xAB, 0xCD};
    std::int32_t result = -1;
};

TEST_F(FirmwareOrdersTest, EachOrderSendsTheImageWithItsData)
{
    struct Case {
        std::uint32_t order;
        std::function<int()> run;
        const char* data;
    };
    // The extension orders do not send the kind as it is given: kind 2 goes out as data byte 1 and
    // kind 3 as 2, for order 65 and order 67 alike.
    const Case cases[] = {
        {24, [&] { return orders.LoadFirmwareBase(5, image, 7, &result); }, "7/1"},
        {82, [&] { return orders.Ordre82(5, image, 8, &result); }, "8/1"},
        {63, [&] { return orders.LoadFirmwareFille(5, image, 9, &result); }, "9/1"},
        {60, [&] { return orders.LoadBootloaderBase(5, image, &result); }, "none"},
        {64, [&] { return orders.LoadBootloaderFille(5, image, &result); }, "none"},
        {81, [&] { return orders.Ordre81(5, image, &result); }, "none"},
        {80, [&] { return orders.Ordre80(5, image, &result); }, "none"},
        {65, [&] { return orders.LoadFirmwareExtension(5, image, 2, &result); }, "1/1"},
        {65, [&] { return orders.LoadFirmwareExtension(5, image, 3, &result); }, "2/1"},
        {67, [&] { return orders.LoadFirmwareExtensionW3TNOld(5, image, 2, &result); }, "1/1"},
        {67, [&] { return orders.LoadFirmwareExtensionW3TNOld(5, image, 3, &result); }, "2/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        // Reset each round, so that a 0 found afterwards was written by this order and is not left
        // from the one before.
        result = -1;
        ASSERT_EQ(c.run(), 1);
        EXPECT_EQ(result, 0);
        const LoaderExchangeRequest& sent = exchange.requests.back();
        EXPECT_EQ(sent.order, c.order);
        EXPECT_EQ(sent.destination, 5u);
        // Compares addresses: the order passes on the caller's image and makes no copy.
        EXPECT_EQ(sent.image, image);
        EXPECT_EQ(exchange.dataSeen.back(), c.data);
        EXPECT_EQ(sent.progressKind, 2);
        EXPECT_EQ(sent.requestCapacity, 1000000u);
        EXPECT_EQ(sent.responseCapacity, 40000u);
        EXPECT_FALSE(sent.decodeAnswer);
    }
}

TEST_F(FirmwareOrdersTest, ElevenIsSuccessOtherCodesFail)
{
    // 11 is turned into success, with return value 1 and result 0, whereas 10 makes the order
    // return 0 and arrives in result unchanged.
    exchange.answer = 11;
    EXPECT_EQ(orders.LoadFirmwareBase(5, image, 0, &result), 1);
    EXPECT_EQ(result, 0);
    exchange.answer = 10;
    EXPECT_EQ(orders.LoadBootloaderBase(5, image, &result), 0);
    EXPECT_EQ(result, 10);
}

TEST_F(FirmwareOrdersTest, ExtensionKindsOtherThanTwoAndThreeSendNothing)
{
    EXPECT_EQ(orders.LoadFirmwareExtension(5, image, 4, &result), 0);
    // The two extension orders refuse kind 4 differently: this one reports 96, the other leaves
    // result as it was.
    EXPECT_EQ(result, 96);
    // Set back to -1 so that the 96 from above cannot hide whether the second order writes to
    // result.
    result = -1;
    EXPECT_EQ(orders.LoadFirmwareExtensionW3TNOld(5, image, 4, &result), 0);
    EXPECT_EQ(result, -1);
    EXPECT_THAT(exchange.requests, IsEmpty());
}

}  // namespace
