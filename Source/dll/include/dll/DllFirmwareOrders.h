// The firmware, boot-loader and image-load orders of the loader bridge: the
// image passes through unchanged as the converter's binary input, with the
// firmware-update progress, large buffers and no decoding of the answer.
#pragma once

#include <cstdint>

// One exchange of the loader bridge's common order road, as these orders ask it.
struct LoaderExchangeRequest {
    std::uint32_t order = 0;
    std::uint32_t destination = 0;
    const std::uint8_t* image = nullptr;   // binary block: u32 count, then the bytes
    const std::uint8_t* data = nullptr;    // the request's data, or null
    std::uint32_t dataLength = 0;
    const char* dataName = nullptr;        // how the trace names the data
    int progressKind = 0;
    std::uint32_t requestCapacity = 0;
    std::uint32_t responseCapacity = 0;
    bool decodeAnswer = true;
};

class IDllLoaderExchange {
public:
    virtual ~IDllLoaderExchange() = default;
    // The loader's result code of the exchange; a failed order is reported
    // there as on the bridge's common order road (message and trace).
    virtual std::int32_t Exchange(const LoaderExchangeRequest& request) = 0;
};

class CDllFirmwareOrders {
public:
    static constexpr int kFirmwareProgress = 2;
    static constexpr std::uint32_t kRequestCapacity = 1000000;
    static constexpr std::uint32_t kResponseCapacity = 40000;

    explicit CDllFirmwareOrders(IDllLoaderExchange& exchange) : m_exchange(exchange) {}

    // Each sets `result` (96 first), answers 1 on success and 0 otherwise;
    // the loader's 11 counts as success.
    int LoadFirmwareBase(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                         std::int32_t* result);                                           // 24
    int Ordre82(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option, std::int32_t* result);
    int LoadFirmwareFille(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                          std::int32_t* result);                                          // 63
    int LoadBootloaderBase(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result);   // 60
    int LoadBootloaderFille(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result);  // 64
    int Ordre81(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result);
    int Ordre80(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result);
    // Extension kinds 2 and 3 (data byte 1 and 2); any other kind answers 0
    // at once, with result 96.
    int LoadFirmwareExtension(std::uint32_t destination, const std::uint8_t* image, int extensionKind,
                              std::int32_t* result);                                      // 65
    // As above with order 67, but another kind leaves `result` as it was.
    int LoadFirmwareExtensionW3TNOld(std::uint32_t destination, const std::uint8_t* image, int extensionKind,
                                     std::int32_t* result);

private:
    int Run(std::uint32_t order, std::uint32_t destination, const std::uint8_t* image, const std::uint8_t* data,
            std::uint32_t dataLength, const char* dataName, std::int32_t* result);
    int LoadExtension(std::uint32_t order, std::uint32_t destination, const std::uint8_t* image, int extensionKind,
                      std::int32_t* result);

    IDllLoaderExchange& m_exchange;
};
