// Panel texts of build 0 (French).
#include "Language.h"

namespace simu::panel {
namespace {

constexpr PanelText kScreenTexts[kScreenTextCount] = {
    {":", 0},  // tColon
    {"/", 0},  // tSlash
    {".", 0},  // tDot
    {"FIRMWARE", 0},  // tFirmware
    {"EXT1", 0},  // tExt1
    {"EXT2", 0},  // tExt2
    {"TIME PROG", 0},  // tTimeProg
    {"PLMN", 0},  // tPlmn
    {"IMEI", 0},  // tImei
    {"MSISDN", 0},  // tMsisdn
    {"APN", 0},  // tApn
    {"\xC5", 0},  // tArrowL
    {"\xC6", 0},  // tArrowR
    {"MODBUS:", 0},  // tModbusColon
    {"MAC", 0},  // tMac
    {"-", 0},  // tDash
    {"BASE", 0},  // tBase
    {"MENU:", 0},  // tMenuColon
    {"PARAMETRES", 0},  // tParameter
    {"MARCHE/ARRET", 0},  // tRunSlashStop
    {"SYSTEME", 0},  // tSystem
    {"INTERFACE", 0},  // tInterface
    {"COMMUNICATION", 0},  // tCommunication
    {"ARRET CONTROLEUR ?", 0},  // tStopControllerQ
    {"OUI", 0},  // tYes
    {"NON", 0},  // tNo
    {"MARCHE CONTROLEUR?", 0},  // tRunControllerQ
    {"OUI (AVEC RAZ)", 0},  // tYesWithReset
    {"OUI (SANS RAZ)", 0},  // tYesWithoutReset
    {"SYSTEME:", 0},  // tSystemColon
    {"HORLOGE", 0},  // tClock
    {"DEFAUT", 0},  // tFault
    {"VERSION", 0},  // tVersion
    {"K52 LABEL", 0},  // tProductLabel
    {"VERSIONS :", 0},  // tVersionsColon
    {"EXTENSION 1", 0},  // tExtension1
    {"EXTENSION 2", 0},  // tExtension2
    {"MODULE", 0},  // tModule
    {"MATERIEL", 0},  // tHardware
    {"EFFACER APPUI OK", 0},  // tClearPressOk
    {"HORLOGE:", 0},  // tClockColon
    {"CHANGER JOUR/HEUR", 0},  // tDateSlashHourSetup
    {"CHANGER ETE/HIVER", 0},  // tSummerTimeSetup
    {"REGION", 0},  // tZone
    {"N\xB2 DIM.", 0},  // tNNumSunDot
    {"Mois", 0},  // tMonth
    {"ETE", 0},  // tSummDot
    {"HIVER", 0},  // tWintDot
    {"PAS DE PARAMETRES", 0},  // tNoParameter
    {"MACRO", 0},  // tMacro
    {"FBD", 0},  // tFbd
    {"N\xB2", 0},  // tNNum
    {"CHOISIR TAQUET", 0},  // tChoseEvent
    {"DATE", 0},  // tDate
    {"ANNUEL", 0},  // tYearly
    {"MENSUEL", 0},  // tMonthly
    {"HEBDO", 0},  // tWeekly
    {"J:", 0},  // tDColon
    {"S:", 0},  // tWColon
    {"CALIBRAT.:", 0},  // tCalibratDotColon
    {"s/SEM", 0},  // tSSlashWee
    {"CHOISIR FBD", 0},  // tChoseFbd
    {"ERREUR", 0},  // tError
    {"COMMUNICATION:", 0},  // tCommunicationColon
    {"PARAMETRAGE", 0},  // tSetting
    {"INFORMATIONS", 0},  // tInformations
    {"INFOS COM:", 0},  // tComInfosColon
    {"PUISSANCE RECUE", 0},  // tSignalStrength
    {"PARAM COM:", 0},  // tComSettingsColon
    {"CODE PIN", 0},  // tPinCode
    {"dB", 0},  // tDb
    {"VALIDER", 0},  // tValidate
    {"N\xB0\x45SCLAVE:", 0},  // tSlaveNumber
    {"MODE DYN/STAT", 0},  // tDynSlashStatMode
    {"ADRESSES", 0},  // tAddresses
    {"ADRESSE IPv4", 0},  // tIpv4Address
    {"MASQUE SOUS RESEAU", 0},  // tSubnetMask
    {"MASQUE", 0},  // tSubnetMaskItem
    {"PASSERELLE", 0},  // tGateway
    {"ENTRER DES VALEURS COMPRISES ENTRE       0 ET 255     APPUYEZ SUR OK    ", 0},  // tEnterValuesBetween0And255PressOk
    {"SELECTION MODE:   ETAT STATIQUE     OK POUR PASSER EN MODE DYNAMIQUE    ", 0},  // tSelectionModeColonStaticStateOkToChangeT
    {"SELECTION MODE:   ETAT DYNAMIQUE    OK POUR PASSER EN MODE STATIQUE     ", 0},  // tSelectionModeColonDynamicStateOkToChange
};

constexpr PanelText kNamedTexts[kNamedTextCount] = {
    {"DUREE MARCHE", 0},
    {"DUREE ARRET", 0},
    {"CONSIGNE COMPTAGE", 0},
    {"DUREE IMPULSION", 0},
    {"Y=(A/B)*X+C VAL A", 0},
    {"Y=(A/B)*X+C VAL B", 0},
    {"Y=(A/B)*X+C VAL C", 0},
    {"LIMITE SUPERIEURE", 0},
    {"LIMITE INFERIEURE", 0},
    {"CONSIGNE HEURE", 0},
    {"CONSIGNE MINUTE", 0},
    {"VALEUR CONSTANTE", 0},
    {"RETARD MARCHE", 0},
    {"RETARD ARRET", 0},
    {"CONSIGNE ", 0},
    {"PRESET COUNTER", 0},
    {"TIMER A/C", 0},
    {"TIMER LI", 0},
    {"GAIN", 0},
    {"PRESET H-METER", 0},
    {"TIMER B/H", 0},
    {"NUM", 0},
    {"TIMER \xDA", 0},
    {"CAM BLOC  N\xB2PAS:", 0},
    {"  sorties:87654321\x9C:ON\xEF:OFF", 0},
};

constexpr const char* kWeekdays[7] = {"LUNDI     ", "MARDI     ", "MERCREDI  ", "JEUDI     ", "VENDREDI  ", "SAMEDI    ", "DIMANCHE  "};
constexpr const char* kMonths[12] = {"JANVIER  ", "FEVRIER  ", "MARS     ", "AVRIL    ", "MAI      ", "JUIN     ", "JUILLET  ", "AOUT     ", "SEPTEMBRE", "OCTOBRE  ", "NOVEMBRE ", "DECEMBRE "};
constexpr const char* kDstModes[4] = {"DEVALIDE", "EUROPE", "USA", "MANUEL"};
constexpr ColonCell kColonCells[] = {{48, 10}, {55, 18}, {56, 10}};

constexpr Language kLanguage = {
    kScreenTexts, kNamedTexts, kWeekdays, kMonths, "LMMJVSD", "OUI", "NON",
    kDstModes, kColonCells};

}  // namespace

const Language& Build_Language()
{
    return kLanguage;
}

}  // namespace simu::panel
