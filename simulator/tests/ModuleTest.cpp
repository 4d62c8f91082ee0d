// The built modules as the program loads them: the interface module first by
// full path, then a simulator build, which must bind to that same instance.
// One build per process (loading a build re-initialises the interface).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "BuiltProgramFolder.h"
#include "SimuEntries.h"
#include "SimuInterface.h"

namespace {

// Owns one dlopen handle for a scope. A test declares the interface before the simulator, so at
// the end of the scope the simulator is closed first, while the interface it is bound to is still
// loaded.
class Loaded {
public:
    // RTLD_NOW resolves function references at load, so an import that cannot be found fails here
    // and not at its first call. RTLD_LOCAL keeps the module's names out of the global scope. A
    // failed load is recorded by EXPECT, and the object lives on with a null handle that the other
    // members check for.
    explicit Loaded(const std::string& name) : handle_(dlopen(BuiltProgramFile(name).c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_NE(handle_, nullptr) << name << ": " << dlerror();
    }
    ~Loaded()
    {
        if (handle_)
            dlclose(handle_);
    }
    // T is the full pointer type. For an exported variable the result is the variable's address,
    // so a variable of type uint8_t* is fetched as uint8_t**. Null means either that the module
    // did not load or that the name was not found.
    template <typename T>
    T Get(const char* symbol) const
    {
        return handle_ ? reinterpret_cast<T>(dlsym(handle_, symbol)) : nullptr;
    }
    bool Has(const char* symbol) const { return handle_ && dlsym(handle_, symbol); }

private:
    void* handle_;
};

class SimulatorBuild : public ::testing::TestWithParam<int> {
protected:
    // The test parameter is the number in the file name: 2 gives K7dc44_SimuFBD_2.so.
    std::string BuildName() const { return "K7dc44_SimuFBD_" + std::to_string(GetParam()) + ".so"; }
};

TEST_P(SimulatorBuild, ExportsItsEntryAndItsDatumOnly)
{
    Loaded interf("K7dc4c_Interf.so");
    Loaded simulator(BuildName());
    auto entry = simulator.Get<DC44_SIMUFBD_Fn>("DC44_SIMUFBD");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(simulator.Has("Type_Var_Temp"));
    // This is the mangled C++ name of simu::Run_Cycle(), so the check fails if the build's
    // internal functions become visible.
    EXPECT_FALSE(simulator.Has("_ZN4simu9Run_CycleEv"));
    DllIdentity id{};
    EXPECT_EQ(entry(0, &id), 0);
    EXPECT_EQ(id.component, 44);
    // Command 4 gives component 51 and index 4, the same values the interface's own entry reports
    // for its command 0 in the last test.
    EXPECT_EQ(entry(4, &id), 0);
    EXPECT_EQ(id.component, 51);
    EXPECT_EQ(id.index, 4);
    // Command 7 answers 1, where the commands above answer 0.
    EXPECT_EQ(entry(7, &id), 1);
}

TEST_P(SimulatorBuild, SharesTheInterfaceOpenedByFullPath)
{
    // The test writes and reads only through addresses taken from this handle. The simulator's
    // results can show up there only if it uses this very instance and has no second copy of its
    // own.
    Loaded interf("K7dc4c_Interf.so");
    auto record = interf.Get<std::uint8_t**>("K52dc37_Interface");
    auto flash = interf.Get<std::uint8_t**>("K52dc37_Flash_Utilisateur");
    auto operations = interf.Get<SimuOperation*>("K52dc37_Table_Operations");
    ASSERT_TRUE(record && flash && operations);
    // Copied before the simulator is loaded, as the baseline for the three slot checks below. Slot
    // 7 must still hold this same value afterwards, which shows that the load fills chosen slots
    // and not the whole table.
    const SimuOperation unbound = operations[kSlotReadBit];

    Loaded simulator(BuildName());
    auto entry = simulator.Get<DC44_SIMUFBD_Fn>("DC44_SIMUFBD");
    ASSERT_NE(entry, nullptr);
    // Loading the build lent the interface its operand operations.
    EXPECT_NE(operations[kSlotReadBit], unbound);
    EXPECT_NE(operations[kSlotSkipOperands], unbound);
    EXPECT_EQ(operations[7], unbound);

    // "IN_C_ON" bit 3 in the cyclic segment; a program is loaded.
    const std::uint8_t program[] = {39, 0, 1, 0, 3, 0, 0, 0};
    // Read as words with the low byte first, the eight bytes are opcode 39, block number 1,
    // operand 3 and the 0 that ends the segment.
    std::copy(std::begin(program), std::end(program), *flash + simu::kCyclicSegment);
    (*record)[simu::kProgramLoaded] = 'U';
    (*record)[simu::kCycleTime] = 10;
    // The program, the loaded mark and the cycle time must be in place before command 1. The block
    // has already run when the call returns: bit 3 of the bit area is set, and 1 << 3 is the 0x08
    // expected below.
    ASSERT_EQ(entry(1, nullptr), 0);
    EXPECT_EQ((*record)[simu::kStatus], 0x81);
    EXPECT_EQ((*record)[simu::kBitArea], 0x08);
    EXPECT_EQ(*interf.Get<std::uint8_t*>("Nb_Sous_Cycle"), 9);
}

// The upper bound of Range is excluded, so this makes the builds 0 to 4.
INSTANTIATE_TEST_SUITE_P(Languages, SimulatorBuild, ::testing::Range(0, 5));

// Checks that each name can be looked up, not its type or size. EXPECT in the loop lets one run
// report every missing name.
TEST(InterfaceModule, ExportsEveryNameTheSimulatorLoaderAndPluginsUse)
{
    Loaded interf("K7dc4c_Interf.so");
    for (const char* name :
         {"K5DC4c_INTERF", "K52dc37_Initialisation_Interface", "DC37_Lecture_Identite_Hard",
          "K52dc37_Interface", "K52dc37_Flash_Utilisateur", "K52dc37_Table_Operations",
          "K52dc37_Enregistrer_Routine", "K52dc37_Routine", "K52dc37_Profil_Materiel", "Nb_Sous_Cycle",
          "SimuTime", "NbrCycleSimu", "Coeff_Acceleration", "FlagSimuRunABlanc", "Nbre_Appels_RUN_SIMU",
          "NanoHeureLocale", "IS133_HorlogeSave", "DC51_Timer", "DescHard1", "AnaInBase", "AnaOutBase",
          "DC53_TypeSortie", "IS164_ForcageVerrou", "IS164_ForcageFuj", "TabNbrJour", "TabNbrJourBissex",
          "IS144_Ecran", "IS144_Ecran_Old", "IS144_Bank", "IS144_Bank_Old", "IS144_PosCur", "IS144_LenCur",
          "IS144_Ecran_Ready", "DC65_Curseur", "Touches", "Combi_touche", "Auto_repeat", "IS147_ToucheSim",
          "IS204_Backlight", "Alternance_Clignotement", "Donnees_Reseaux_Rafraichies", "Nb_Char_Affi_Cycle",
          "Nb_Ligne_Affiche", "Etat_courant", "Etat_depart", "Etat_Display", "Etat_Menu_Precedent",
          "Nb_Menu_Sauve", "Position_Ligne", "Position_Ecran", "Nb_Ligne", "Ptr_Ptr_Variable",
          "affichage_precedent", "Variable", "Type_Var", "TypeAdresseSelection", "Position_Char",
          "Display_donc_FF_pour_S16", "Compteur_FBD_Display", "Parametre_Display",
          "Adresse_Dep_Entree_Ana_Display", "Flag_BlocText", "Max_Num_Texte", "Display_Min_Max_32",
          "Display_Min_Max_16", "Ptr_Variable", "Tampon_Chaine", "RevDisplay", "GestionRoueTourne",
          "Var_Temp", "VAR_Temp_U16", "Masque_Code_Pin", "ModifCodePin", "DemandeParametrageCf",
          "Nb_Donnees_Tab_De_Conf_Crc", "Tab_TSWI_Unique", "Tab_TSWI_Annuel", "Tab_TSWI_Mensuel",
          "Tab_TSWI_Hebdo", "IS131_IdentiteBase", "InfoReseauGPRS", "IdentifiantGPRS", "ParamGPRS",
          "InfoReseauEth", "IdentifiantEth", "ParamEth", "LabelUtilise"})
        EXPECT_TRUE(interf.Has(name)) << name;
    auto entry = interf.Get<K5DC4c_INTERF_Fn>("K5DC4c_INTERF");
    ASSERT_NE(entry, nullptr);
    DllIdentity id{};
    EXPECT_EQ(entry(0, &id), 0);
    EXPECT_EQ(id.component, 51);
    EXPECT_EQ(id.version, 1);
    EXPECT_EQ(id.index, 4);
    // Command 1 is answered with 1 here, whereas the simulator's entry takes the same number as
    // the order to start the program.
    EXPECT_EQ(entry(1, &id), 1);
}

}  // namespace
