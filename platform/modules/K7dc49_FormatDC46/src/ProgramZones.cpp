// The program image of the workshop and the packed zones of the area, through
// the code packer.
#include <cstring>
#include <memory>

#include "CodePacker.h"
#include "Converter.h"

namespace dc49 {
namespace {

using namespace k52::packer;

// Every packed program carries the program mark of its configuration table:
// without it the controller the program was written to would answer that it
// holds none, and could never be read back or compared.
using layout::kProgramMark;
using layout::kProgramMarkOffset;

// The plug-in directory as the packer reads it: little-endian entries.
std::array<std::uint8_t, 2 * kDirectoryEntries> Directory(const LoaderExchangeArea& area)
{
    std::array<std::uint8_t, 2 * kDirectoryEntries> directory{};
    const bool little = ControllerIsLittleEndian(area);
    for (std::size_t i = 0; i < kDirectoryEntries; ++i) {
        directory[2 * i] = area.zoneMetier[2 * i + (little ? 0 : 1)];
        directory[2 * i + 1] = area.zoneMetier[2 * i + (little ? 1 : 0)];
    }
    return directory;
}

std::int32_t PackImage(const LoaderExchangeArea& area, const std::uint8_t* image, void* modelLibrary,
                       std::uint32_t cycleBaseMs, PackedZones& zones)
{
    ModLogModels models(modelLibrary);
    if (!models.Available())
        return kDc49NoModels;
    auto code = std::make_unique<CodeImage>();
    std::memcpy(code.get(), image, sizeof *code);
    const auto directory = Directory(area);
    PackOptions options;
    options.directory = directory;
    options.cycleBaseMs = cycleBaseMs;
    const int result = Pack(*code, models, options, zones);
    zones.table[kProgramMarkOffset] = kProgramMark;
    return result;
}

} // namespace

std::int32_t PackIntoArea(LoaderExchangeArea& area, const std::uint8_t* image, void* modelLibrary,
                          std::uint32_t cycleBaseMs)
{
    auto zones = std::make_unique<PackedZones>();
    if (const std::int32_t result = PackImage(area, image, modelLibrary, cycleBaseMs, *zones); result != kPacked)
        return result;
    std::memcpy(area.programImage, image, kProgramImageBytes);
    std::memcpy(area.zoneInit, zones->init.data(), sizeof area.zoneInit);
    std::memcpy(area.zoneProg, zones->prog.data(), sizeof area.zoneProg);
    std::memcpy(area.zoneParam, zones->param.data(), sizeof area.zoneParam);
    std::memcpy(area.zoneTabConf, zones->table.data(), sizeof area.zoneTabConf);
    return kDc49Ok;
}

std::int32_t UnpackFromArea(LoaderExchangeArea& area, void* modelLibrary)
{
    ModLogModels models(modelLibrary);
    if (!models.Available())
        return kDc49NoModels;
    auto zones = std::make_unique<PackedZones>();
    std::memcpy(zones->init.data(), area.zoneInit, sizeof area.zoneInit);
    std::memcpy(zones->prog.data(), area.zoneProg, sizeof area.zoneProg);
    std::memcpy(zones->param.data(), area.zoneParam, sizeof area.zoneParam);
    std::memcpy(zones->table.data(), area.zoneTabConf, sizeof area.zoneTabConf);
    const auto directory = Directory(area);
    PackOptions options;
    options.directory = directory;
    auto image = std::make_unique<CodeImage>();
    const int result = Unpack(*zones, models, options, *image);
    // What was read stands in the area even when a plug-in is unknown.
    std::memcpy(area.programImage, image.get(), kProgramImageBytes);
    switch (result) {
    case kPacked: return kDc49Ok;
    case kUnknownPlugin: return kDc49UnknownMetier;
    default: return kDc49Undecodable;
    }
}

std::int32_t CompareWithArea(LoaderExchangeArea& area, const std::uint8_t* image, void* modelLibrary)
{
    auto zones = std::make_unique<PackedZones>();
    const std::int32_t packed = PackImage(area, image, modelLibrary, 0, *zones);
    // The directory is the controller's, as last read: a plug-in type it
    // lacks cannot be in the controller's program, so this one is another.
    if (packed == kUnknownPlugin)
        return kDc49OtherProgram;
    if (packed != kPacked)
        return packed;
    if (std::memcmp(zones->init.data(), area.zoneInit, sizeof area.zoneInit) ||
        std::memcmp(zones->prog.data(), area.zoneProg, sizeof area.zoneProg))
        return kDc49OtherProgram;
    // The configuration table is left to the workshop, which compares the
    // settings that matter: a write stamps its own (project path, password,
    // label mode) into the table, which a freshly compiled image lacks.
    if (std::memcmp(zones->param.data(), area.zoneParam, sizeof area.zoneParam))
        return kDc49OtherParameters;
    return kDc49SameProgram;
}

} // namespace dc49
