// Build tool: writes the target binaries of a plug-in block library into its
// folder, "K7DC1A%05u_%u.bk7", one for each hardware code of the catalogue's
// controllers that take plug-in blocks (MetierBinary.h gives their data).
// What the binary says of the library (type, version, index, slots) is asked
// of the library itself; binaries of hardware codes the catalogue no longer
// has are removed.
// Usage: k52_metier_binaries <program folder> <library>
#include <dlfcn.h>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "MetierBinary.h"
#include "MetierEntries.h"
#include "dev/DevBinaire.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevVexa.h"
#include "shell/ProgramFolders.h"

namespace {

namespace fs = std::filesystem;

// What the binaries say of their library.
struct LibraryFacts {
    std::uint16_t type = 0;
    std::uint8_t version = 0;
    std::uint8_t index = 0;
    std::uint8_t slotCount = 0;
};

bool AskLibrary(const fs::path& library, LibraryFacts& facts, std::string& error)
{
    // Kept loaded until the tool ends: its static state goes with the process.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto entry = handle ? reinterpret_cast<MetierEntry>(dlsym(handle, K52DC1A_METIER_NAME)) : nullptr;
    if (!entry) {
        const char* why = dlerror();
        error = "cannot load " + library.string() + ": " + (why ? why : "no " K52DC1A_METIER_NAME);
        return false;
    }
    DllIdentity identity{};
    MetierPerfDescriptor descriptor{};
    MetierArgs args{};
    args.command = kMetierIdentity;
    args.identity = &identity;
    if (entry(args) != kMetierOk) {
        error = library.string() + " gives no identity";
        return false;
    }
    args = {};
    args.command = kMetierDescriptor;
    args.descriptorIndex = 1;
    args.descriptor = &descriptor;
    if (entry(args) != kMetierOk || descriptor.blockType == 0) {
        error = library.string() + " gives no performance descriptor";
        return false;
    }
    facts = {descriptor.blockType, static_cast<std::uint8_t>(identity.version),
             static_cast<std::uint8_t>(identity.index), descriptor.pluginSlots};
    if (library.stem() != MetierLibraryName(facts.type)) {
        error = library.string() + " is not the library of block type " + std::to_string(facts.type);
        return false;
    }
    return true;
}

// The hardware codes of the catalogue's controllers that take plug-in blocks.
bool ControllerCodes(const fs::path& programFolder, std::set<std::uint8_t>& codes, std::string& error)
{
    SetExeDirectoryOverride(QString::fromStdString(programFolder.string()));
    CDevCatalogueK52 catalogue;
    if (!catalogue.Load(QString(), false)) {
        error = "cannot read the catalogue in " + GetCatalogueFolder().toStdString();
        return false;
    }
    for (CBaseObjet* object : catalogue.Elements())
        if (auto* controller = dynamic_cast<CDevVexa*>(object); controller && controller->GetNbSlotsMetier() > 0)
            codes.insert(controller->GetHardwareCode());
    catalogue.Clear();
    return true;
}

// The file: the data length, the data, the checksum.
std::vector<std::uint8_t> BinaryFile(const LibraryFacts& facts, std::uint8_t hardwareCode)
{
    MetierBinaryHeader header{};
    header.type = facts.type;
    header.hardwareCode = hardwareCode;
    header.format = kMetierBinaryFormat;
    header.version = facts.version;
    header.index = facts.index;
    header.slotCount = facts.slotCount;
    const std::string name = MetierLibraryName(facts.type);
    std::memcpy(header.library, name.data(), name.size());

    const std::uint32_t length = std::max<std::uint32_t>(facts.slotCount, 1) * kMetierBinarySlotBytes;
    std::vector<std::uint8_t> data(length, 0);
    std::memcpy(data.data(), &header, sizeof header);
    const std::uint32_t checksum = CDevBinaire::ComputeChecksum(data.data(), length);
    std::vector<std::uint8_t> file;
    file.push_back(static_cast<std::uint8_t>(length));
    file.push_back(static_cast<std::uint8_t>(length >> 8));
    file.insert(file.end(), data.begin(), data.end());
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<std::uint8_t>(checksum >> (8 * i)));
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <program folder> <plug-in library>\n", argv[0]);
        return 2;
    }
    const fs::path programFolder = argv[1];
    const fs::path library = fs::absolute(argv[2]);
    std::string error;
    LibraryFacts facts;
    std::set<std::uint8_t> codes;
    if (!AskLibrary(library, facts, error) || !ControllerCodes(programFolder, codes, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    const fs::path folder = library.parent_path();
    const std::string prefix = MetierLibraryName(facts.type) + '_';
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".bk7"))
            fs::remove(entry.path());
    }
    for (std::uint8_t code : codes) {
        const fs::path path = folder / (prefix + std::to_string(code) + ".bk7");
        const std::vector<std::uint8_t> bytes = BinaryFile(facts, code);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
