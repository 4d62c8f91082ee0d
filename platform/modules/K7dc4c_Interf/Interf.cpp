// Stand-in of the shared simulator interface module K7dc4c_Interf: the memory
// of the simulated controller, exported by name to the simulator builds, the
// loader and the plug-in block libraries (one instance per process).
#include <algorithm>
#include <array>
#include <cstring>

#include "SimuEntries.h"
#include "SimuInterface.h"

namespace {

alignas(8) std::uint8_t g_record[simu::kRecordSize];
alignas(8) std::uint8_t g_flash[simu::kFlashSize];

std::uint32_t NoOperation(std::uint32_t, std::uint32_t, std::uint32_t)
{
    return 0;
}

std::array<SimuRoutine, simu::kPluginRecordCount> g_routines{};

constexpr std::uint8_t kDaysPerMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::uint8_t kDaysPerMonthLeap[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

SimuHardwareProfile DefaultProfile()
{
    SimuHardwareProfile profile{};
    profile.fromProgram = 1;
    profile.baseInputs = 16;
    profile.baseOutputs = 10;
    profile.baseAnalogInputs = 16;
    profile.firstExtensionInputs = profile.secondExtensionInputs = 8;
    profile.firstExtensionOutputs = profile.secondExtensionOutputs = 8;
    profile.descHard = 1;
    return profile;
}

SimuHardwareProfile g_profile = DefaultProfile();

void CopyIdentity(const simu::IdentityOffsets& to, const std::uint8_t* from)
{
    std::memcpy(g_record + to.code, from, 7);
    g_record[to.byte7] = from[7];
    g_record[to.byte8] = from[8];
}

void ReadIdentity(const simu::IdentityOffsets& at, std::uint8_t* out)
{
    std::memcpy(out, g_record + at.code, 7);
    out[7] = g_record[at.byte7];
    out[8] = g_record[at.byte8];
}

void ClearNamedData();

bool ExtensionPresent(int module)
{
    return g_record[simu::kPresentIdentity[module].code] == '8';
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

std::uint8_t* K52dc37_Interface = g_record;
std::uint8_t* K52dc37_Flash_Utilisateur = g_flash;
SimuOperation K52dc37_Table_Operations[kSimuOperationSlots] = {
    NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation,
    NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation,
    NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation,
    NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation,
    NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation};

std::uint8_t Nb_Sous_Cycle;
std::uint8_t SimuTime;
std::uint8_t NbrCycleSimu;
std::uint32_t Coeff_Acceleration;
std::uint8_t FlagSimuRunABlanc;
std::uint16_t Nbre_Appels_RUN_SIMU;
std::uint64_t NanoHeureLocale;
std::uint8_t IS133_HorlogeSave[7];
std::uint32_t DC51_Timer;
std::uint32_t DescHard1;

std::uint16_t AnaInBase[16];
std::uint16_t AnaOutBase[10];
std::uint32_t DC53_TypeSortie[2];
std::uint16_t IS164_ForcageVerrou[simu::kForcingWords];
std::uint8_t IS164_ForcageFuj[simu::kOneShotBytes];

std::uint8_t TabNbrJour[13];
std::uint8_t TabNbrJourBissex[13];

std::uint8_t IS144_Ecran[72];
std::uint8_t IS144_Ecran_Old[72];
std::uint8_t IS144_Bank[72];
std::uint8_t IS144_Bank_Old[72];
std::uint8_t IS144_PosCur[2];
std::uint8_t IS144_LenCur;
std::uint8_t IS144_Ecran_Ready;
std::uint8_t DC65_Curseur[3];
std::uint8_t Touches;
std::uint8_t Combi_touche;
std::uint16_t Auto_repeat;
std::uint8_t IS147_ToucheSim;
std::uint8_t IS204_Backlight[4];
std::uint16_t Alternance_Clignotement;
std::uint8_t Donnees_Reseaux_Rafraichies;
std::uint8_t Nb_Char_Affi_Cycle;
std::uint8_t Nb_Ligne_Affiche;
std::uint16_t Etat_courant;

std::int32_t K5DC4c_INTERF(std::uint32_t command, DllIdentity* identity)
{
    if (command != 0)
        return 1;
    FillDllIdentity(identity, 51, 1, 4);
    return 0;
}

void K52dc37_Initialisation_Interface(void)
{
    std::memset(g_record, 0, sizeof g_record);
    std::memset(g_flash, 0, sizeof g_flash);
    ClearNamedData();
    Nb_Sous_Cycle = 9;
    NbrCycleSimu = 1;
    Coeff_Acceleration = 1;
    SimuTime = 1;
    DC51_Timer = 0xFFFFFFFF;
    std::copy(std::begin(kDaysPerMonth), std::end(kDaysPerMonth), TabNbrJour);
    std::copy(std::begin(kDaysPerMonthLeap), std::end(kDaysPerMonthLeap), TabNbrJourBissex);
}

void DC37_Lecture_Identite_Hard(void)
{
    // Versions first: the identity's single bytes overlap their first bytes.
    std::memcpy(g_record + simu::kBaseFirmware, g_profile.baseFirmware, 3);
    std::memcpy(g_record + simu::kFirstExtensionVersions, g_profile.extensionVersions[0], 6);
    std::memcpy(g_record + simu::kSecondExtensionVersions, g_profile.extensionVersions[1], 6);
    for (int module = 0; module < 3; ++module) {
        std::uint8_t identity[9];
        if (g_profile.fromProgram)
            ReadIdentity(simu::kExpectedIdentity[module], identity);
        else
            std::memcpy(identity, g_profile.identity[module], 9);
        CopyIdentity(simu::kPresentIdentity[module], identity);
    }
    const std::uint32_t names[2] = {simu::kFirstExtensionName, simu::kSecondExtensionName};
    for (int ext = 0; ext < 2; ++ext) {
        std::uint8_t* name = g_record + names[ext];
        std::memset(name, 0, simu::kModuleNameSize);
        if (!ExtensionPresent(ext + 1))
            continue;
        if (g_profile.fromProgram) {
            std::memset(name, ' ', simu::kModuleNameSize);
            std::memcpy(name, g_record + simu::kPresentIdentity[ext + 1].code, 7);
        } else {
            std::memcpy(name, g_profile.extensionNames[ext], simu::kModuleNameSize);
        }
    }
    g_record[simu::kBaseInputs] = g_profile.baseInputs;
    g_record[simu::kBaseOutputs] = g_profile.baseOutputs;
    g_record[simu::kBaseAnalogInputs] = g_profile.baseAnalogInputs;
    const bool first = ExtensionPresent(1), second = ExtensionPresent(2);
    g_record[simu::kFirstExtensionInputs] = first ? g_profile.firstExtensionInputs : 0;
    g_record[simu::kFirstExtensionOutputs] = first ? g_profile.firstExtensionOutputs : 0;
    g_record[simu::kSecondExtensionInputs] = second ? g_profile.secondExtensionInputs : 0;
    g_record[simu::kSecondExtensionOutputs] = second ? g_profile.secondExtensionOutputs : 0;
    // The low 4 bits give the base variant; this simulated base is variant 1.
    DescHard1 = (g_profile.descHard & ~0xFu) | 1u;
}

void K52dc37_Profil_Materiel(const SimuHardwareProfile* profile)
{
    g_profile = profile ? *profile : DefaultProfile();
}

std::uint32_t K52dc37_Enregistrer_Routine(SimuRoutine routine)
{
    if (!routine)
        return 0;
    for (std::uint32_t i = 0; i < g_routines.size(); ++i) {
        if (g_routines[i] == routine)
            return i + 1;
        if (!g_routines[i]) {
            g_routines[i] = routine;
            return i + 1;
        }
    }
    return 0;
}

SimuRoutine K52dc37_Routine(std::uint32_t index)
{
    if (index == 0 || index > g_routines.size())
        return nullptr;
    return g_routines[index - 1];
}

}  // extern "C"
#pragma GCC visibility pop

namespace {

template <typename... T>
void Zero(T&... data)
{
    (std::memset(&data, 0, sizeof data), ...);
}

void ClearNamedData()
{
    Zero(Nb_Sous_Cycle, SimuTime, NbrCycleSimu, Coeff_Acceleration, FlagSimuRunABlanc,
         Nbre_Appels_RUN_SIMU, NanoHeureLocale, IS133_HorlogeSave, DC51_Timer, DescHard1, AnaInBase,
         AnaOutBase, DC53_TypeSortie, IS164_ForcageVerrou, IS164_ForcageFuj, IS144_Ecran,
         IS144_Ecran_Old, IS144_Bank, IS144_Bank_Old, IS144_PosCur, IS144_LenCur, IS144_Ecran_Ready,
         DC65_Curseur, Touches, Combi_touche, Auto_repeat, IS147_ToucheSim, IS204_Backlight,
         Alternance_Clignotement, Donnees_Reseaux_Rafraichies, Nb_Char_Affi_Cycle, Nb_Ligne_Affiche,
         Etat_courant);
}

}  // namespace
