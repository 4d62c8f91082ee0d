/*
 * Loads the catalogue under a program folder, turns each controller in it into a plain value that
 * an emulator can take on, and picks one of these values from a textual choice. Reading copies
 * references, names and identities out of the catalogue objects before the catalogue is cleared,
 * so the list does not depend on them. Choosing returns a pointer into the caller's vector, which
 * must stay alive and unchanged for as long as the pointer is used.
 */
#include "CatalogueControllers.h"

#include <QString>

#include <algorithm>
#include <cstdlib>

#include "dev/DevCatalogueK52.h"
#include "dev/DevVexa.h"
#include "shell/ProgramFolders.h"

namespace k52emu {
namespace {

// The identity of a controller of that description, running the firmware of
// its first operating mode: versions its description accepts.
ControllerIdentity IdentityOf(CDevVexa& controller)
{
    // Done first, because the selected mode and its firmware version are both asked of the
    // controller further down.
    controller.SelectOperatingMode(0);
    const DES_K7& record = controller.Record();
    ControllerIdentity identity;
    identity.reference = controller.GetReference().toStdString();
    identity.identification = "12345678123456";
    identity.operatingMode = static_cast<std::uint8_t>(controller.GetSelectedMode());
    identity.littleEndian = record.Memoire.Endian == 1;
    identity.hardware = {record.VersHard, record.IdceHard, record.RelHard};
    identity.boot = {record.VersBoot, record.IdceBoot, record.RelBoot};
    identity.bootLoader = {record.VersBootLoad, record.IdceBootLoad, record.RelBootLoad};
    controller.GetModeFirmwareVersion(identity.firmware[0], identity.firmware[1]);
    // Bits rounded up to whole bytes: 8 bits take 1 byte, 9 bits take 2.
    identity.dataBitBytes = (record.Memoire.TailleZoneVarProgBit + 7) / 8;
    // Clamped before it is narrowed to 8 bits: 0 becomes 1, and 300 becomes 255 where a bare cast
    // would give 44.
    identity.baseCycleMs = static_cast<std::uint8_t>(std::clamp<std::uint32_t>(record.Temps.IncrementCycleBaseK7, 1, 255));
    identity.base.inputs = record.Nb_e;
    identity.base.outputs = record.Nb_s;
    identity.base.analogInputs = static_cast<std::uint8_t>(controller.AnalogInputCount());
    identity.base.ethernet = controller.IsEthernetVariant();
    // Without a communicating controller the board fields keep their defaults.
    if (controller.IsCommunicating()) {
        identity.daughterBoard = true;
        identity.boardHardware = {record.VersHardFille, record.IdceHardFille, record.RelHardFille};
        identity.boardBoot = {record.VersBootFille, record.IdceBootFille, record.RelBootFille};
        identity.boardBootLoader = {record.VersBootLoadFille, record.IdceBootLoadFille, record.RelBootLoadFille};
        identity.boardFirmware = {record.VersFWFille, record.IdceFWFille, record.RelFWFille};
    }
    return identity;
}

} // namespace

std::vector<CatalogueController> ReadCatalogueControllers(const std::string& programFolder, std::string& error)
{
    SetExeDirectoryOverride(QString::fromStdString(programFolder));
    CDevCatalogueK52 catalogue;
    std::vector<CatalogueController> controllers;
    if (!catalogue.Load(QString(), false)) {
        error = "cannot read the catalogue in " + GetCatalogueFolder().toStdString();
        return controllers;
    }
    for (CBaseObjet* object : catalogue.Elements()) {
        // The catalogue can hold other kinds of element; the cast yields null for them and they
        // are passed over.
        auto* controller = dynamic_cast<CDevVexa*>(object);
        if (!controller)
            continue;
        controllers.push_back({controller->GetReference().toStdString(), controller->GetName().toStdString(),
                               controller->IsEthernetVariant(), IdentityOf(*controller)});
    }
    catalogue.Clear();
    if (controllers.empty())
        error = "the catalogue in " + GetCatalogueFolder().toStdString() + " holds no controller";
    return controllers;
}

const CatalogueController* ChooseController(const std::vector<CatalogueController>& controllers,
                                            const std::string& choice, std::string& error)
{
    if (choice.empty()) {
        const auto found = std::find_if(controllers.begin(), controllers.end(),
                                        [](const CatalogueController& c) { return c.ethernet; });
        if (found != controllers.end())
            return &*found;
        error = "the catalogue has no Ethernet controller";
        return nullptr;
    }
    for (const CatalogueController& controller : controllers)
        if (controller.reference == choice)
            return &controller;
    char* end = nullptr;
    // The whole text must be a number within the list: "3x" stops at the x and is refused, as are
    // "0" and a number beyond the last place. Place 1 is index 0.
    const long number = std::strtol(choice.c_str(), &end, 10);
    // A reference made of digits names the controller first; a small number its place.
    if (end && *end == '\0' && number >= 1 && static_cast<std::size_t>(number) <= controllers.size())
        return &controllers[static_cast<std::size_t>(number) - 1];
    error = "no controller " + choice + " in the catalogue (k52emu --list shows them)";
    return nullptr;
}

} // namespace k52emu
