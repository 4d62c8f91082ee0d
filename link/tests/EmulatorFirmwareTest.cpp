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
        const char* load;
        AddressSpace space;
        std::uint32_t image;
        std::uint32_t identityOffset;
        bool factoryName;
    };
    const Case cases[] = {
        {"base firmware, Ethernet", AddressSpace::Extended, k52emu::kBaseFirmwareImage, 86, true},
        {"base firmware, serial", AddressSpace::Base, k52emu::kBaseFirmwareImage, 86, true},
        {"first Ethernet step", AddressSpace::Extended, k52emu::kBaseFirmwareImageEthernet, 86, true},
        {"base boot loader, Ethernet", AddressSpace::Extended, k52emu::kBaseBootLoaderImage, 83, false},
        {"base boot loader, serial", AddressSpace::Base, k52emu::kBaseBootLoaderImage, 83, false},
        {"board boot loader", AddressSpace::Extended, k52emu::kBoardBootLoaderImage, 302, false},
        {"board firmware", AddressSpace::Extended, k52emu::kBoardFirmwareImage, 305, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        k52emu::ControllerState state;
        k52emu::ControllerIdentity identity;
        identity.identification = "12345678123456";
        state.SetIdentity(identity);
        state.SetEthernetLabel("PUMP");
        k52emu::AcceptFirmwareLoads(state);
        state.ApplyWrite(c.space, c.image, Image(1, 5, 7));
        EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kIdentity + c.identityOffset, 3), (Bytes{1, 5, 7}));
        EXPECT_EQ(state.Read(c.space, c.image, 3), (Bytes{0x01, 0x00, 3})) << "the image is kept";
        EXPECT_EQ(state.EthernetLabel(), c.factoryName ? "VXA 12345678123456" : "PUMP");
        EXPECT_EQ(k52emu::UnderFactoryLabel(state), c.factoryName);
    }
    // A write elsewhere, or too short to carry a head, or an extension's
    // image, changes no version.
    k52emu::ControllerState state;
    k52emu::AcceptFirmwareLoads(state);
    const Bytes before = state.Read(AddressSpace::Base, k52emu::kIdentity, k52emu::kIdentityBytes);
    state.ApplyWrite(AddressSpace::Extended, k52emu::kBaseFirmwareImage + 0x100, Image(9, 9, 9));
    state.ApplyWrite(AddressSpace::Extended, k52emu::kBaseFirmwareImage, {1, 0, 3, 2, 9});
    state.ApplyWrite(AddressSpace::Base, k52emu::kBaseFirmwareImage, {1, 0, 3, 2, 9});
    state.ApplyWrite(AddressSpace::Modules, k52emu::kBaseFirmwareImage, Image(9, 9, 9));
    state.ApplyWrite(AddressSpace::Base, k52emu::kBaseFirmwareImageEthernet, Image(9, 9, 9));
    state.ApplyWrite(AddressSpace::Base, k52emu::kBoardFirmwareImage, Image(9, 9, 9));
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kIdentity, k52emu::kIdentityBytes), before);
}

// A communicating controller's daughter board says in the state word that it
// is ready while it is selected, as the loader waits for before a load; a
// controller without one never does.
TEST(EmulatorFirmware, TheDaughterBoardIsReadyWhileSelected)
{
    for (const bool fitted : {true, false}) {
        SCOPED_TRACE(fitted ? "with a daughter board" : "without");
        k52emu::ControllerState state;
        k52emu::ControllerIdentity identity;
        identity.daughterBoard = fitted;
        state.SetIdentity(identity);
        state.SetStateWord(1);  // running: the loader's own check, kept apart
        state.ApplyWrite(AddressSpace::Extended, k52emu::kSelect, {});
        EXPECT_EQ(state.StateWord(), fitted ? 1u | k52emu::kBoardReady : 1u);
        state.ApplyWrite(AddressSpace::Extended, k52emu::kRelease, {});
        EXPECT_EQ(state.StateWord(), 1u);
        // An extension selected is not the daughter board.
        state.ApplyWrite(AddressSpace::Modules, k52emu::kSelect, {});
        EXPECT_EQ(state.StateWord(), 1u);
    }
}

}  // namespace
