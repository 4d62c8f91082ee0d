/*
 * Records each command in one shared instance and answers 0. At command 1 it also copies the
 * flash, the interface record and the sub-cycle count, so later changes to the shared zones do not
 * alter what a test inspects.
 */
#include "FakeSimulator.h"

#include "DllIdentity.h"

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED loadertest::FakeSimulator* FakeSimulatorInstance()
{
    static loadertest::FakeSimulator instance;
    return &instance;
}

EXPORTED std::int32_t DC44_SIMUFBD(std::uint32_t command, DllIdentity*)
{
    loadertest::FakeSimulator& simulator = *FakeSimulatorInstance();
    simulator.commands.push_back(command);
    if (command == 1) {
        simulator.flashAtInit.assign(K52dc37_Flash_Utilisateur, K52dc37_Flash_Utilisateur + simu::kFlashSize);
        simulator.recordAtInit.assign(K52dc37_Interface, K52dc37_Interface + simu::kRecordSize);
        simulator.subCyclesAtInit = Nb_Sous_Cycle;
    }
    return 0;
}
