/*
 * Sends firmware, bootloader and extension images to a destination as numbered loader orders. The
 * public loads differ only in their order number and in whether one extra byte travels with the
 * image. They all end in Run, which fills one LoaderExchangeRequest, hands it to m_exchange and
 * turns the answer code into 1 for done or 0 for failed. The caller's optional result receives the
 * code, so failures can be told apart.
 */
#include "dll/DllFirmwareOrders.h"

namespace {

// Stored before the exchange is called, and by LoadFirmwareExtension when it refuses a kind
// without sending anything.
constexpr std::int32_t kNoAnswer = 96;
constexpr std::int32_t kNotForDestination = 11;  // counts as done

}  // namespace

int CDllFirmwareOrders::Run(std::uint32_t order, std::uint32_t destination, const std::uint8_t* image,
                            const std::uint8_t* data, std::uint32_t dataLength, const char* dataName,
                            std::int32_t* result)
{
    std::int32_t local = kNoAnswer;
    // result may be null: the reference then points at the local, so the rest of the method writes
    // the code without testing again.
    std::int32_t& code = result ? *result : local;
    code = kNoAnswer;
    LoaderExchangeRequest request;
    request.order = order;
    request.destination = destination;
    request.image = image;
    request.data = data;
    request.dataLength = dataLength;
    request.dataName = dataName;
    request.progressKind = kFirmwareProgress;
    request.requestCapacity = kRequestCapacity;
    request.responseCapacity = kResponseCapacity;
    request.decodeAnswer = false;
    code = m_exchange.Exchange(request);
    // code may be the caller's own variable, so the folding shows there too: an answer of 11 gives
    // *result 0 and a return of 1, while 12 stays 12 and returns 0.
    if (code == kNotForDestination)
        code = 0;
    return code == 0 ? 1 : 0;
}

int CDllFirmwareOrders::LoadFirmwareBase(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                                         std::int32_t* result)
{
    // Run gets the address of this by-value parameter, so the exchange must have finished with the
    // byte when the call returns.
    return Run(24, destination, image, &option, 1, "Option", result);
}

int CDllFirmwareOrders::Ordre82(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                                std::int32_t* result)
{
    return Run(82, destination, image, &option, 1, "Option", result);
}

int CDllFirmwareOrders::LoadFirmwareFille(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                                          std::int32_t* result)
{
    return Run(63, destination, image, &option, 1, "Option", result);
}

int CDllFirmwareOrders::LoadBootloaderBase(std::uint32_t destination, const std::uint8_t* image,
                                           std::int32_t* result)
{
    return Run(60, destination, image, nullptr, 0, nullptr, result);
}

int CDllFirmwareOrders::LoadBootloaderFille(std::uint32_t destination, const std::uint8_t* image,
                                            std::int32_t* result)
{
    return Run(64, destination, image, nullptr, 0, nullptr, result);
}

int CDllFirmwareOrders::Ordre81(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result)
{
    return Run(81, destination, image, nullptr, 0, nullptr, result);
}

int CDllFirmwareOrders::Ordre80(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result)
{
    return Run(80, destination, image, nullptr, 0, nullptr, result);
}

int CDllFirmwareOrders::LoadExtension(std::uint32_t order, std::uint32_t destination, const std::uint8_t* image,
                                      int extensionKind, std::int32_t* result)
{
    // Kind 2 is sent as 1 and anything else as 2. The callers let only 2 and 3 through, so 2 here
    // stands for kind 3.
    const std::uint8_t device = extensionKind == 2 ? 1 : 2;
    return Run(order, destination, image, &device, 1, "TypeDevice", result);
}

int CDllFirmwareOrders::LoadFirmwareExtension(std::uint32_t destination, const std::uint8_t* image,
                                              int extensionKind, std::int32_t* result)
{
    // Checked before LoadExtension because its mapping has no refusal: a kind of 7 would go out as
    // device byte 2.
    if (extensionKind != 2 && extensionKind != 3) {
        if (result)
            *result = kNoAnswer;
        return 0;
    }
    return LoadExtension(65, destination, image, extensionKind, result);
}

int CDllFirmwareOrders::LoadFirmwareExtensionW3TNOld(std::uint32_t destination, const std::uint8_t* image,
                                                     int extensionKind, std::int32_t* result)
{
    if (extensionKind != 2 && extensionKind != 3)
        return 0;
    return LoadExtension(67, destination, image, extensionKind, result);
}
