// The controllers of the delivered catalogue, as the emulator can stand for
// them: each with the identity a controller of that reference reports.
#pragma once

#include "ControllerState.h"

#include <string>
#include <vector>

namespace k52emu {

struct CatalogueController {
    std::string reference;
    std::string name;
    bool ethernet = false;
    ControllerIdentity identity;
};

// The catalogue's controllers in catalogue order, read from the catalogue
// folder of `programFolder`; empty with `error` set when it cannot be read.
std::vector<CatalogueController> ReadCatalogueControllers(const std::string& programFolder, std::string& error);

// The controller a choice names: its reference, or its number in the list
// (from 1); the first Ethernet controller when the choice is empty. Null with
// `error` set when none fits.
const CatalogueController* ChooseController(const std::vector<CatalogueController>& controllers,
                                            const std::string& choice, std::string& error);

} // namespace k52emu
