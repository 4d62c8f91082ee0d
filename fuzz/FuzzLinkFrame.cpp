// The frame decoder of the link: a reply frame read from the peer (without
// TLS, the channel passes the bytes as they come), then judged as a reply.
#include "link/FrameProtocol.h"
#include "link/TlsChannel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
};

int Receive(void* user, unsigned char* buffer, std::size_t length)
{
    auto* input = static_cast<Input*>(user);
    const std::size_t n = std::min(length, input->size);
    if (n == 0)
        return -1;  // a silent peer
    std::memcpy(buffer, input->data, n);
    input->data += n;
    input->size -= n;
    return static_cast<int>(n);
}

int Send(void*, const unsigned char*, std::size_t length) { return static_cast<int>(length); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the function code and the capacity asked for.
    const std::uint32_t functionCode = data[0];
    const std::uint16_t capacity = data[1];
    Input input{data + 2, size - 2};
    TlsChannel channel;
    channel.Configure(false, {}, {}, ChannelCallbacks{&input, Receive, Send, nullptr});
    FrameBuffer frame{};
    const int length = ReadReplyFrame(channel, frame);
    if (length < 0)
        return 0;
    std::uint8_t destination[256];
    ParseReplyMessage(frame.data() + 2, length, 0x52, functionCode, capacity ? destination : nullptr, capacity);
    return 0;
}
