// The emulated controller takes the software loaded into it: the version of
// each image's head shows in its identity, and new base software restarts it
// under its factory name.
#include "EmulatorFirmware.h"

#include <gtest/gtest.h>

namespace {

using k52emu::AddressSpace;
using k52emu::Bytes;

// An image as a load writes it: the section's head (kind, hardware code,
// mode, major, minor, revision, length), then its data.
Bytes Image(std::uint8_t major, std::uint8_t minor, std::uint8_t revision)
{
    Bytes image = {0x01, 0x00, 3, 2, major, minor, revision, 8, 0, 0, 0};
    image.insert(image.end(), 8, 0x5A);
    return image;
}

TEST(EmulatorFirmware, EachLoadedPartReportsItsNewVersion)
{
    struct Case {
        std::uint32_t image;
        std::uint32_t identityOffset;
        bool factoryName;
    };
    const Case cases[] = {
        {k52emu::kBaseFirmwareImage, 86, true},
        {k52emu::kBaseFirmwareImageEthernet, 86, true},
        {k52emu::kBaseBootLoaderImage, 83, false},
        {k52emu::kBoardBootLoaderImage, 302, false},
        {k52emu::kBoardFirmwareImage, 305, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identityOffset);
        k52emu::ControllerState state;
        k52emu::ControllerIdentity identity;
        identity.identification = "12345678123456";
        state.SetIdentity(identity);
        state.SetEthernetLabel("PUMP");
        k52emu::AcceptFirmwareLoads(state);
        state.ApplyWrite(AddressSpace::Extended, c.image, Image(1, 5, 7));
        EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kIdentity + c.identityOffset, 3), (Bytes{1, 5, 7}));
        EXPECT_EQ(state.Read(AddressSpace::Extended, c.image, 3), (Bytes{0x01, 0x00, 3})) << "the image is kept";
        EXPECT_EQ(state.EthernetLabel(), c.factoryName ? "VXA 12345678123456" : "PUMP");
        EXPECT_EQ(k52emu::UnderFactoryLabel(state), c.factoryName);
    }
    // A write elsewhere, or too short to carry a head, changes no version.
    k52emu::ControllerState state;
    k52emu::AcceptFirmwareLoads(state);
    const Bytes before = state.Read(AddressSpace::Base, k52emu::kIdentity + 86, 3);
    state.ApplyWrite(AddressSpace::Extended, k52emu::kBaseFirmwareImage + 0x100, Image(9, 9, 9));
    state.ApplyWrite(AddressSpace::Extended, k52emu::kBaseFirmwareImage, {1, 0, 3, 2, 9});
    state.ApplyWrite(AddressSpace::Base, k52emu::kBaseFirmwareImage, Image(9, 9, 9));
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kIdentity + 86, 3), before);
}

}  // namespace
