// Stand-in of the shared simulator interface module K7dc4c_Interf: the memory
// of the simulated controller, exported by name to the simulator builds, the
// loader and the plug-in block libraries (one instance per process).
#include <algorithm>
#include <array>
#include <cstring>

#include "SimuEntries.h"
#include "SimuInterface.h"

namespace {

// The simulated controller's memory. Outside code reaches it through K52dc37_Interface and
// addresses it with the simu offsets; the functions below write to the same bytes directly. As a
// plain byte array it would only be aligned to 1, hence the explicit alignment to 8.
alignas(8) std::uint8_t g_record[simu::kRecordSize];
alignas(8) std::uint8_t g_flash[simu::kFlashSize];

// Fills the operation table so that a call through a slot nobody has replaced is harmless and
// yields 0.
std::uint32_t NoOperation(std::uint32_t, std::uint32_t, std::uint32_t)
{
    return 0;
}

// Indexed from 0 here but handed out as index + 1, which leaves 0 free to mean "no routine". An
// empty entry is null.
std::array<SimuRoutine, simu::kPluginRecordCount> g_routines{};

// Indexed by month number from 1, so entry 0 is only a filler: entry 2 gives 28 here and 29 in the
// leap-year table.
constexpr std::uint8_t kDaysPerMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::uint8_t kDaysPerMonthLeap[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Fields not set here stay zero through the value initialisation, among them the firmware
// versions, the identities and the extension names. With fromProgram set, the identities and names
// are taken from the record and not from those empty fields.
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

// Kept apart from the record: K52dc37_Initialisation_Interface does not reset it, so a profile can
// be set before or after initialisation. It shows in the record only once
// DC37_Lecture_Identite_Hard has run.
SimuHardwareProfile g_profile = DefaultProfile();

// Records of the simulated base and its network.
std::uint8_t g_identiteBase[simu::kIdentityRecordSize];
std::uint8_t g_infoGprs[simu::kInfoGprsSize];
std::uint8_t g_identifiantGprs[simu::kIdentifiantGprsSize];
std::uint8_t g_paramGprs[simu::kParamGprsSize];
std::uint8_t g_infoEth[simu::kInfoEthSize];
std::uint8_t g_identifiantEth[simu::kIdentifiantEthSize];
std::uint8_t g_paramEth[simu::kParamEthSize];
std::uint8_t g_labelUtilise[simu::kLabelSize];

// Copies the text without its terminating zero, so the bytes after it keep their earlier padding.
// Nothing checks the length: the caller must choose an offset where the text fits.
void Put(std::uint8_t* record, std::size_t at, const char* text)
{
    std::memcpy(record + at, text, std::strlen(text));
}

// Our own values for the simulated base and its network: a name and a
// hardware version, and for each variant its operator, modem, SIM settings,
// addresses and label.
void Fill_Network_Records(std::uint32_t variant)
{
    // The name field is padded with spaces over 18 bytes before the 8 characters are laid over its
    // start.
    std::memset(g_identiteBase, ' ', 18);
    Put(g_identiteBase, 0, "K52 BASE");
    g_identiteBase[27] = 1, g_identiteBase[28] = 0, g_identiteBase[29] = 3;
    std::memset(g_labelUtilise, ' ', sizeof g_labelUtilise);
    Put(g_labelUtilise, 0, "K52 SIMULATOR");
    // Only the records of the given variant are written. For a variant that is neither of the two,
    // just the base identity and the label are filled.
    if (variant == kSimuGprs) {
        Put(g_infoGprs, 0, "K52 NET ");
        // The trailing spaces are part of the field: 15 characters from offset 8 end at 22, right
        // before the byte set at 23.
        Put(g_infoGprs, 8, "+33600000052   ");
        g_infoGprs[23] = 21;
        Put(g_identifiantGprs, 13, "352000000000052   ");
        Put(g_paramGprs, 0, "k52.apn.example");
        std::memset(g_paramGprs + 25, 0, 4);
        std::memset(g_paramGprs + 92, ' ', 18);
        Put(g_paramGprs, 92, "K52 GPRS");
    } else if (variant == kSimuEthernet) {
        const std::uint8_t info[13] = {192, 168, 1, 52, 255, 255, 255, 0, 192, 168, 1, 1, 1};
        std::memcpy(g_infoEth, info, sizeof info);
        // A first byte of 0x02 marks a locally administered unicast address, so it cannot clash
        // with one assigned to a manufacturer.
        const std::uint8_t mac[6] = {0x02, 0x00, 0x4B, 0x52, 0x00, 0x01};
        std::memcpy(g_identifiantEth + 13, mac, sizeof mac);
        std::memset(g_paramEth, ' ', 18);
        Put(g_paramEth, 0, "K52 ETHERNET");
    }
}

// Has to run before Fill_Network_Records when the variant changes, as filling one variant leaves
// the other's records untouched: after a switch from GPRS to Ethernet the old modem data would
// still be readable.
void Clear_Network_Records()
{
    std::memset(g_identiteBase, 0, sizeof g_identiteBase);
    std::memset(g_infoGprs, 0, sizeof g_infoGprs);
    std::memset(g_identifiantGprs, 0, sizeof g_identifiantGprs);
    std::memset(g_paramGprs, 0, sizeof g_paramGprs);
    std::memset(g_infoEth, 0, sizeof g_infoEth);
    std::memset(g_identifiantEth, 0, sizeof g_identifiantEth);
    std::memset(g_paramEth, 0, sizeof g_paramEth);
    std::memset(g_labelUtilise, 0, sizeof g_labelUtilise);
}

// An identity is 9 bytes but does not lie in one piece in the record: the first 7 are contiguous,
// bytes 7 and 8 each have an offset of their own. ReadIdentity gathers them in the same order.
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

// Declared ahead because K52dc37_Initialisation_Interface calls it, while its definition needs the
// exported variables that come further down.
void ClearNamedData();

// Reads the present identity, not the profile, so the answer is valid only after CopyIdentity has
// written that module. Module 0 is the base, 1 and 2 are the extensions.
bool ExtensionPresent(int module)
{
    return g_record[simu::kPresentIdentity[module].code] == '8';
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

std::uint8_t* K52dc37_Interface = g_record;
std::uint8_t* K52dc37_Flash_Utilisateur = g_flash;
// K52dc37_Initialisation_Interface does not touch this table: an operation installed in a slot
// stays there across a new initialisation.
SimuOperation K52dc37_Table_Operations[kSimuOperationSlots] = {
    NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation,
    NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation,
    NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation,
    NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation,
    NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation};

// The plain variables from here on are zeroed together by ClearNamedData. One added here must be
// added to its list too, or it keeps its value from one initialisation to the next.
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

// Both month tables are writable and hold zeros until K52dc37_Initialisation_Interface copies the
// constants in; each initialisation restores them.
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

std::uint16_t Etat_depart;
std::uint16_t Etat_Display;
SimuMenuRecord Etat_Menu_Precedent[5];
std::uint8_t Nb_Menu_Sauve;
std::uint8_t Position_Ligne;
std::uint8_t Position_Ecran;
std::uint8_t Nb_Ligne;
std::uint8_t* const* Ptr_Ptr_Variable;
std::uint8_t affichage_precedent;
std::uint8_t Variable[4];
std::uint8_t Type_Var;
std::int32_t TypeAdresseSelection;

std::uint8_t Position_Char;
std::uint8_t Display_donc_FF_pour_S16;
std::uint8_t Compteur_FBD_Display;
std::uint8_t* Parametre_Display[kSimuDisplayBlocks];
std::uint8_t* Adresse_Dep_Entree_Ana_Display[kSimuDisplayBlocks];
std::uint8_t Flag_BlocText;
std::uint8_t Max_Num_Texte;
SimuLimits32 Display_Min_Max_32;
SimuLimits16 Display_Min_Max_16;
std::uint8_t* Ptr_Variable[kSimuFieldPointers];
std::uint8_t Tampon_Chaine[kSimuStringBuffer];
std::uint8_t RevDisplay;
std::uint32_t GestionRoueTourne;

std::uint8_t Var_Temp[5];
std::uint16_t VAR_Temp_U16;

std::uint8_t Masque_Code_Pin[4];
std::uint8_t ModifCodePin;
std::uint8_t DemandeParametrageCf;
std::int32_t Nb_Donnees_Tab_De_Conf_Crc;
// Event layout of the compiler: hour, minute, flags, then the date parts in
// the order the screens show them; entries that no screen shows are 0.
const std::uint8_t Tab_TSWI_Unique[3][6] = {{4, 5, 0, 3, 2, 1}, {4, 5, 0, 2, 3, 1}, {4, 5, 0, 1, 2, 3}};
// These are the orders of Tab_TSWI_Unique with part 1 left out: 2, 3, 1 and 1, 2, 3 both leave 2,
// 3, which is why the last two rows are alike.
const std::uint8_t Tab_TSWI_Annuel[3][6] = {{4, 5, 0, 3, 2, 0}, {4, 5, 0, 2, 3, 0}, {4, 5, 0, 2, 3, 0}};
const std::uint8_t Tab_TSWI_Mensuel[6] = {4, 5, 0, 3, 0, 0};
const std::uint8_t Tab_TSWI_Hebdo[6] = {3, 4, 0, 2, 1, 0};
// These pointers lead to fixed buffers that are cleared and refilled in place, so a reader that
// kept the pointer sees the new contents.
std::uint8_t* IS131_IdentiteBase = g_identiteBase;
std::uint8_t* InfoReseauGPRS = g_infoGprs;
std::uint8_t* IdentifiantGPRS = g_identifiantGprs;
std::uint8_t* ParamGPRS = g_paramGprs;
std::uint8_t* InfoReseauEth = g_infoEth;
std::uint8_t* IdentifiantEth = g_identifiantEth;
std::uint8_t* ParamEth = g_paramEth;
std::uint8_t* LabelUtilise = g_labelUtilise;

// Only command 0 is answered, with the identity filled in and 0 returned; for another command the
// result is 1 and identity is left untouched.
std::int32_t K5DC4c_INTERF(std::uint32_t command, DllIdentity* identity)
{
    if (command != 0)
        return 1;
    FillDllIdentity(identity, 51, 1, 4);
    return 0;
}

// Puts memory and named data back to their starting state. The profile, the registered routines
// and the operation table survive. Afterwards the present identities, the input and output counts
// and DescHard1 are zero until DC37_Lecture_Identite_Hard is called.
void K52dc37_Initialisation_Interface(void)
{
    std::memset(g_record, 0, sizeof g_record);
    std::memset(g_flash, 0, sizeof g_flash);
    // Must come before the assignments below, since it zeroes the same variables that they then
    // give a non-zero start.
    ClearNamedData();
    Nb_Sous_Cycle = 9;
    NbrCycleSimu = 1;
    Coeff_Acceleration = 1;
    SimuTime = 1;
    DC51_Timer = 0xFFFFFFFF;
    std::copy(std::begin(kDaysPerMonth), std::end(kDaysPerMonth), TabNbrJour);
    std::copy(std::begin(kDaysPerMonthLeap), std::end(kDaysPerMonthLeap), TabNbrJourBissex);
    std::fill(std::begin(Masque_Code_Pin), std::end(Masque_Code_Pin), 0xFF);
    Nb_Donnees_Tab_De_Conf_Crc = simu::kConfigurationTableLength;
    Clear_Network_Records();
}

// Writes the hardware described by g_profile into the record, as if it had been detected. When the
// profile follows the program, the expected identities must already be in the record, so call this
// after initialisation and after they are loaded. Names and counts depend on the identities
// written first.
void DC37_Lecture_Identite_Hard(void)
{
    // Versions first: the identity's single bytes overlap their first bytes.
    std::memcpy(g_record + simu::kBaseFirmware, g_profile.baseFirmware, 3);
    std::memcpy(g_record + simu::kFirstExtensionVersions, g_profile.extensionVersions[0], 6);
    std::memcpy(g_record + simu::kSecondExtensionVersions, g_profile.extensionVersions[1], 6);
    for (int module = 0; module < 3; ++module) {
        std::uint8_t identity[9];
        // Following the program copies each expected identity to the present one, so the two
        // agree. Otherwise the profile's own identity is used and may differ from what the program
        // expects.
        if (g_profile.fromProgram)
            ReadIdentity(simu::kExpectedIdentity[module], identity);
        else
            std::memcpy(identity, g_profile.identity[module], 9);
        CopyIdentity(simu::kPresentIdentity[module], identity);
    }
    const std::uint32_t names[2] = {simu::kFirstExtensionName, simu::kSecondExtensionName};
    for (int ext = 0; ext < 2; ++ext) {
        std::uint8_t* name = g_record + names[ext];
        // Cleared before the presence test, so that an extension no longer present does not leave
        // its old name behind.
        std::memset(name, 0, simu::kModuleNameSize);
        if (!ExtensionPresent(ext + 1))
            continue;
        if (g_profile.fromProgram) {
            // The name becomes the 7 code bytes followed by spaces up to the field's size.
            std::memset(name, ' ', simu::kModuleNameSize);
            std::memcpy(name, g_record + simu::kPresentIdentity[ext + 1].code, 7);
        } else {
            std::memcpy(name, g_profile.extensionNames[ext], simu::kModuleNameSize);
        }
    }
    g_record[simu::kBaseInputs] = g_profile.baseInputs;
    g_record[simu::kBaseOutputs] = g_profile.baseOutputs;
    g_record[simu::kBaseAnalogInputs] = g_profile.baseAnalogInputs;
    // An absent extension counts 0 inputs and outputs whatever the profile says. With the default
    // profile, one whose code starts with '8' gets 8 of each.
    const bool first = ExtensionPresent(1), second = ExtensionPresent(2);
    g_record[simu::kFirstExtensionInputs] = first ? g_profile.firstExtensionInputs : 0;
    g_record[simu::kFirstExtensionOutputs] = first ? g_profile.firstExtensionOutputs : 0;
    g_record[simu::kSecondExtensionInputs] = second ? g_profile.secondExtensionInputs : 0;
    g_record[simu::kSecondExtensionOutputs] = second ? g_profile.secondExtensionOutputs : 0;
    // The low 4 bits give the base variant; this simulated base is variant 1.
    DescHard1 = (g_profile.descHard & ~0xFu) | 1u;
    Clear_Network_Records();
    Fill_Network_Records(DescHard1 & kSimuVariantMask);
}

// The profile is copied, so the caller's structure may go away afterwards; null brings back the
// defaults. The record changes only at the next DC37_Lecture_Identite_Hard.
void K52dc37_Profil_Materiel(const SimuHardwareProfile* profile)
{
    g_profile = profile ? *profile : DefaultProfile();
}

void K52dc37_Profil_Base(std::uint8_t inputs, std::uint8_t outputs, std::uint8_t analogInputs, std::uint32_t network)
{
    g_profile.baseInputs = inputs;
    g_profile.baseOutputs = outputs;
    // The analogue inputs are among the inputs: never more than they.
    g_profile.baseAnalogInputs = std::min(analogInputs, inputs);
    // Only the bits under the variant mask are replaced; the other bits of descHard stay, and bits
    // of network outside the mask are dropped.
    g_profile.descHard = (g_profile.descHard & ~kSimuVariantMask) | (network & kSimuVariantMask);
}

// A number other than 1 or 2 is ignored. The counts set here do not make an extension present:
// that is decided by its identity.
void K52dc37_Profil_Extension(std::uint8_t extension, std::uint8_t inputs, std::uint8_t outputs)
{
    if (extension == 1) {
        g_profile.firstExtensionInputs = inputs;
        g_profile.firstExtensionOutputs = outputs;
    } else if (extension == 2) {
        g_profile.secondExtensionInputs = inputs;
        g_profile.secondExtensionOutputs = outputs;
    }
}

// Returns the routine's index counted from 1, or 0 for a null routine or a full table. Registering
// again gives the same index. With A, B and C on 1, 2 and 3 and A withdrawn, registering B still
// returns 2, and a new D takes 1.
std::uint32_t K52dc37_Enregistrer_Routine(SimuRoutine routine)
{
    if (!routine)
        return 0;
    // Once routines can be withdrawn a hole may come before the routine's own
    // index: look for the routine first, then for a free index.
    for (std::uint32_t i = 0; i < g_routines.size(); ++i) {
        if (g_routines[i] == routine)
            return i + 1;
    }
    for (std::uint32_t i = 0; i < g_routines.size(); ++i) {
        if (!g_routines[i]) {
            g_routines[i] = routine;
            return i + 1;
        }
    }
    return 0;
}

// Null covers index 0, an index past the table and an entry that is free or withdrawn, so callers
// have to test the result.
SimuRoutine K52dc37_Routine(std::uint32_t index)
{
    if (index == 0 || index > g_routines.size())
        return nullptr;
    return g_routines[index - 1];
}

// The entry is emptied without moving the others, so indexes already handed out stay valid. The
// freed index may later go to another routine.
void K52dc37_Retirer_Routine(SimuRoutine routine)
{
    for (SimuRoutine& registered : g_routines) {
        if (routine && registered == routine)
            registered = nullptr;
    }
}

}  // extern "C"
#pragma GCC visibility pop

namespace {

// Takes references so that arrays keep their full size: AnaInBase clears as 32 bytes. A pointer
// variable is itself set to null, and what it pointed to is not touched. Suitable only for plain
// data, as the bytes are overwritten without running constructors.
template <typename... T>
void Zero(T&... data)
{
    (std::memset(&data, 0, sizeof data), ...);
}

// Leaves out the month tables, which initialisation overwrites anyway, and the pointers to the
// record, the flash and the network buffers, which must not become null.
void ClearNamedData()
{
    Zero(Nb_Sous_Cycle, SimuTime, NbrCycleSimu, Coeff_Acceleration, FlagSimuRunABlanc,
         Nbre_Appels_RUN_SIMU, NanoHeureLocale, IS133_HorlogeSave, DC51_Timer, DescHard1, AnaInBase,
         AnaOutBase, DC53_TypeSortie, IS164_ForcageVerrou, IS164_ForcageFuj, IS144_Ecran,
         IS144_Ecran_Old, IS144_Bank, IS144_Bank_Old, IS144_PosCur, IS144_LenCur, IS144_Ecran_Ready,
         DC65_Curseur, Touches, Combi_touche, Auto_repeat, IS147_ToucheSim, IS204_Backlight,
         Alternance_Clignotement, Donnees_Reseaux_Rafraichies, Nb_Char_Affi_Cycle, Nb_Ligne_Affiche,
         Etat_courant, Etat_depart, Etat_Display, Etat_Menu_Precedent, Nb_Menu_Sauve, Position_Ligne,
         Position_Ecran, Nb_Ligne, Ptr_Ptr_Variable, affichage_precedent, Variable, Type_Var,
         TypeAdresseSelection, Position_Char, Display_donc_FF_pour_S16, Compteur_FBD_Display,
         Parametre_Display, Adresse_Dep_Entree_Ana_Display, Flag_BlocText, Max_Num_Texte,
         Display_Min_Max_32, Display_Min_Max_16, Ptr_Variable, Tampon_Chaine, RevDisplay,
         GestionRoueTourne, Var_Temp, VAR_Temp_U16, Masque_Code_Pin, ModifCodePin,
         DemandeParametrageCf, Nb_Donnees_Tab_De_Conf_Crc);
}

}  // namespace
