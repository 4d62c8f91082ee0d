// The controller's configuration rules of the palette's blocks.
#include "../src/FctPaletteRules.h"

#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

#include <gtest/gtest.h>

#include <cstring>

// A controller for the palette tests (made here: the device headers and the
// usage records do not share a translation unit).
CDevVexa* NewTestController(int ioKind, int commVariant, int extension2Kind, int extension3Kind)
{
    auto* controller = new CDevVexa;
    controller->SetIoKind(ioKind);
    controller->SetCommVariant(commVariant);
    // Kinds map to places by index, so the pair (2, 3) gives a kind 2 extension at position 2 and
    // a kind 3 one at position 3; a 0 leaves that place empty.
    const int kinds[2] = {extension2Kind, extension3Kind};
    for (int i = 0; i < 2; ++i) {
        if (kinds[i] == 0)
            continue;
        auto* extension = new CDevExtension;
        extension->position = 2 + i;
        extension->SetIoKind(kinds[i]);
        controller->AddExtension(extension);
    }
    return controller;
}

// Callers that merely forward-declare CDevVexa must delete through here: deleting an incomplete
// type is undefined behaviour and could skip its destructor.
void DeleteTestController(CDevVexa* controller)
{
    delete controller;
}

namespace {

TEST(FctPaletteRulesTest, TypesNeedTheirConfiguration)
{
    struct Config {
        int ioKind, comm, ext2, ext3;
        std::uint8_t modbusActive, modbusMode, network;
    };
    struct Case {
        const char* name;
        Config config;
        std::vector<std::uint16_t> allowed;
    };
    // Every case probes this whole list. The last four (1, 99, 104, 143) are expected in each
    // case, so they catch a rule that reaches one type too far, such as 99 or 104 around 100 and
    // 103.
    const std::vector<std::uint16_t> all = {100, 103, 107, 110, 111, 114, 115, 118, 135, 138, 139, 142, 1, 99, 104, 143};
    const Case cases[] = {
        {"bare", {1, 0, 0, 0, 0, 0, 0}, {1, 99, 104, 143}},
        {"modbus client", {1, 0, 0, 0, 1, 127, 0}, {100, 103, 1, 99, 104, 143}},
        {"modbus server", {1, 0, 0, 0, 1, 128, 0}, {139, 142, 1, 99, 104, 143}},
        {"mode without modbus", {1, 0, 0, 0, 0, 200, 0}, {1, 99, 104, 143}},
        {"networked extensions", {1, 0, 2, 3, 0, 0, 0}, {107, 110, 111, 114, 1, 99, 104, 143}},
        {"plain extension in place 2", {1, 0, 1, 0, 0, 0, 0}, {1, 99, 104, 143}},
        {"network controller", {2, 0, 0, 0, 0, 0, 0}, {115, 118, 1, 99, 104, 143}},
        {"hybrid controller", {3, 0, 0, 0, 0, 0, 0}, {115, 118, 1, 99, 104, 143}},
        {"ethernet without option", {1, 3, 0, 0, 0, 0, 0}, {1, 99, 104, 143}},
        {"ethernet with option", {1, 4, 0, 0, 0, 0, 1}, {135, 138, 1, 99, 104, 143}},
        {"option without ethernet", {1, 1, 0, 0, 0, 0, 1}, {1, 99, 104, 143}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDevVexa* controller = NewTestController(c.config.ioKind, c.config.comm, c.config.ext2, c.config.ext3);
        ProgramTable table{};
        // The three settings are poked in as raw byte offsets from the start of Header, so a
        // change of that layout has to be followed here. Mode 127 opens 100 and 103, mode 128
        // opens 139 and 142, and neither counts while byte 559 is 0.
        auto* bytes = reinterpret_cast<std::uint8_t*>(&table.Header);
        bytes[559] = c.config.modbusActive;
        bytes[563] = c.config.modbusMode;
        bytes[585] = c.config.network;
        for (std::uint16_t type : all) {
            const bool expected = std::find(c.allowed.begin(), c.allowed.end(), type) != c.allowed.end();
            EXPECT_EQ(IsTypeAllowedByController(type, controller, &table), expected) << type;
            // Without a controller the rules don't apply, whatever the table holds.
            EXPECT_TRUE(IsTypeAllowedByController(type, nullptr, &table)) << type;
        }
        DeleteTestController(controller);
    }
}

}  // namespace
