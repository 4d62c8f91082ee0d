#include "EmulatorFirmware.h"

namespace k52emu {
namespace {

// The section head: kind (2 bytes), hardware code, operating mode, then
// major, minor and revision.
constexpr std::size_t kVersionInHead = 4;
constexpr std::uint32_t kBaseFirmwareInIdentity = 86;
constexpr std::size_t kFirmwareIdentificationBytes = 14;

// Where each part's version shows in the identity block.
struct Part {
    std::uint32_t image;
    std::uint32_t identityOffset;
};
constexpr Part kParts[] = {
    {kBaseFirmwareImage, kBaseFirmwareInIdentity},
    {kBaseFirmwareImageEthernet, kBaseFirmwareInIdentity},
    {kBaseBootLoaderImage, 83},
    {kBoardBootLoaderImage, 302},
    {kBoardFirmwareImage, 305},
};

} // namespace

void AcceptFirmwareLoads(ControllerState& state)
{
    state.AddWriteHook([](ControllerState& controller, AddressSpace space, std::uint32_t address, const Bytes& payload) {
        if (space != AddressSpace::Extended || payload.size() < kVersionInHead + 3)
            return false;
        for (const Part& part : kParts) {
            if (address != part.image)
                continue;
            const Bytes version(payload.begin() + kVersionInHead, payload.begin() + kVersionInHead + 3);
            controller.Store(AddressSpace::Base, kIdentity + part.identityOffset, version);
            if (part.image == kBaseBootLoaderImage)
                controller.Store(AddressSpace::Base, kBootLoaderVersion, version);
            if (part.identityOffset == kBaseFirmwareInIdentity)
                controller.SetEthernetLabel(FactoryLabel(controller));
        }
        // The image itself is stored as any write is.
        return false;
    });
}

std::string FactoryLabel(const ControllerState& state)
{
    const Bytes identification = state.Read(AddressSpace::Base, kIdentity, kFirmwareIdentificationBytes);
    return std::string(kFactoryLabelPrefix) + ' ' + std::string(identification.begin(), identification.end());
}

bool UnderFactoryLabel(const ControllerState& state)
{
    return state.EthernetLabel() == FactoryLabel(state);
}

} // namespace k52emu
