#include "EmulatorFirmware.h"

namespace k52emu {
namespace {

// The section head: kind (2 bytes), hardware code, operating mode, then
// major, minor and revision.
constexpr std::size_t kVersionInHead = 4;
constexpr std::uint32_t kBaseFirmwareInIdentity = 86;
constexpr std::size_t kFirmwareIdentificationBytes = 14;

// Where each part's version shows in the identity block. The base's images
// come through the base area over a serial link and through the extended
// area over Ethernet; the daughter board's through the extended area.
struct Part {
    std::uint32_t image;
    std::uint32_t identityOffset;
    bool overSerial;
};
constexpr Part kParts[] = {
    {kBaseFirmwareImage, kBaseFirmwareInIdentity, true},
    {kBaseFirmwareImageEthernet, kBaseFirmwareInIdentity, false},
    {kBaseBootLoaderImage, 83, true},
    {kBoardBootLoaderImage, 302, false},
    {kBoardFirmwareImage, 305, false},
};

} // namespace

void AcceptFirmwareLoads(ControllerState& state)
{
    state.AddWriteHook([](ControllerState& controller, AddressSpace space, std::uint32_t address, const Bytes& payload) {
        if (space == AddressSpace::Modules || payload.size() < kVersionInHead + 3)
            return false;
        for (const Part& part : kParts) {
            if (address != part.image || (space == AddressSpace::Base && !part.overSerial))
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
