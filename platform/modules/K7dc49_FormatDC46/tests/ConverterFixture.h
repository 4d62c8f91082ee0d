// An exchange area on the heap and the loader messages' helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CodeImage.h"
#include "Converter.h"
#include "DC46_Msg.pb.h"
#include "platform/Module.h"
#include "platform/ProgramFolder.h"

class ConverterTest : public ::testing::Test {
protected:
    // Zeroing also leaves the map pointers of the area's daughter-board image null; a test that
    // needs those maps must attach its own.
    ConverterTest() : area_(std::make_unique<LoaderExchangeArea>()) { std::memset(area_.get(), 0, sizeof *area_); }

    LoaderExchangeArea& area() { return *area_; }

    // The block-model library's handle, as the converter receives it.
    void* Models()
    {
        // Loaded on first use and kept for the life of the fixture. A failed load is reported by
        // EXPECT, so the test goes on with whatever handle the module then has.
        if (!modLog_.IsLoaded()) {
            EXPECT_TRUE(modLog_.Load(k52::platform::ProgramFolder() / "K7dc41_ModLog.so")) << modLog_.error();
        }
        return modLog_.handle();
    }

    // Encodes into a buffer of `capacity` bytes; the parsed request on success.
    std::int32_t Encode(std::uint32_t order, std::uint32_t destination, const dc49::EncodeInputs& in,
                        RequestChargeur& request, const CommLinkContext* link = nullptr,
                        std::uint32_t capacity = 1000000)
    {
        // Sixteen guard bytes follow the announced capacity; any that no longer holds 0xAB after
        // the call shows a write past the end.
        buffer_.assign(capacity + 16, 0xAB);
        // Goes in as the capacity and comes back as the encoded length.
        std::uint32_t length = capacity;
        const std::int32_t result = dc49::EncodeRequest(area(), link, order, destination, in, buffer_.data(), &length);
        for (std::size_t i = capacity; i < buffer_.size(); ++i)
            EXPECT_EQ(buffer_[i], 0xAB) << "written past the buffer";
        // When encoding is refused, `request` keeps its previous content.
        if (result == 0) {
            EXPECT_LE(length, capacity);
            EXPECT_TRUE(request.ParseFromArray(buffer_.data(), static_cast<int>(length)));
        }
        return result;
    }

    std::int32_t Decode(std::uint32_t order, std::uint32_t destination, const RespChargeur& response,
                        const dc49::DecodeOutputs& out = {})
    {
        // The response passes through its serialized form, so the converter parses it as it would
        // a real answer.
        const std::string bytes = response.SerializeAsString();
        return dc49::DecodeResponse(area(), order, destination, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    static_cast<std::uint32_t>(bytes.size()), out);
    }

    // A small compiled program: a configuration table, both code segments and
    // three parameters.
    static std::unique_ptr<CodeImage> SmallProgram()
    {
        auto image = std::make_unique<CodeImage>();
        std::memset(image.get(), 0, sizeof *image);
        // The cast wraps every 256 bytes, so header[256] is 0 again.
        for (int i = 0; i < 847; ++i)
            image->header[i] = static_cast<std::uint8_t>(i);
        const std::uint32_t init[] = {11, 1, 0, 1};
        const std::uint32_t cyclic[] = {4, 1, 0, 0x8000, 3, 1, 12};
        // Only the leading words are set; the rest of each segment stays zero from the memset.
        std::copy(std::begin(init), std::end(init), image->initialisation);
        std::copy(std::begin(cyclic), std::end(cyclic), image->cyclic);
        image->parameterCount = 3;
        image->parameters[0] = {7, 12, {}, 9};
        image->parameters[1] = {1, 13, {}, 1};
        // 1000 (0x03E8) does not fit in one byte, so this parameter exercises a wider value.
        image->parameters[2] = {5, 14, {}, 1000};
        return image;
    }

    static RespChargeur Response(std::uint32_t order)
    {
        // A result code of 0 and the order given: tests add the zones they need.
        RespChargeur response;
        response.set_cr(0);
        response.set_ordre(order);
        return response;
    }

private:
    k52::platform::Module modLog_;
    std::unique_ptr<LoaderExchangeArea> area_;
    std::vector<std::uint8_t> buffer_;
};
