// Panel texts of build 2 (German).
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
    {"BASIS", 0},  // tBase
    {"MEN::", 4},  // tMenuColon
    {"PARAMETER", 0},  // tParameter
    {"ON/OFF", 0},  // tRunSlashStop
    {"SYSTEM", 0},  // tSystem
    {"SCHNITTSTELLE", 0},  // tInterface
    {"MITTEILUNG", 0},  // tCommunication
    {"CONTROLLER STOPP ?", 0},  // tStopControllerQ
    {"JA", 0},  // tYes
    {"NICHT", 0},  // tNo
    {"CONTROLLER START ?", 0},  // tRunControllerQ
    {"JA (MIT RESET)", 0},  // tYesWithReset
    {"JA (OHNE RESET)", 0},  // tYesWithoutReset
    {"SYSTEM:", 0},  // tSystemColon
    {"UHR", 0},  // tClock
    {"FEHLER", 0},  // tFault
    {"VERSION", 0},  // tVersion
    {"K52-BEZEICHNUNG", 0},  // tProductLabel
    {"VERSIONEN:", 0},  // tVersionsColon
    {"ERWEITERUNG 1", 0},  // tExtension1
    {"ERWEITERUNG 2", 0},  // tExtension2
    {"MODUL", 0},  // tModule
    {"HARDWARE", 0},  // tHardware
    {"LeSCHEN AUF OK", 2},  // tClearPressOk
    {"UHR:", 0},  // tClockColon
    {"TAG/STUNDE \x8ENDERN", 0},  // tDateSlashHourSetup
    {"UMSCHALTUNG ZWISCHEN SOMMER-/WINTERZEIT", 0},  // tSummerTimeSetup
    {"REGION", 0},  // tZone
    {"NR.SO.", 0},  // tNNumSunDot
    {"MONAT", 0},  // tMonth
    {"SOMMER", 0},  // tSummDot
    {"WINTER", 0},  // tWintDot
    {"KEINE PARAMETER", 0},  // tNoParameter
    {"MAKRO", 0},  // tMacro
    {"FBD", 0},  // tFbd
    {"NR.", 0},  // tNNum
    {"EREIGNIS AUSW\x8EHLEN", 0},  // tChoseEvent
    {"DATE", 0},  // tDate
    {"J\x8EHRLICH", 0},  // tYearly
    {"MONATLICH", 0},  // tMonthly
    {"WeCHENTLICH", 2},  // tWeekly
    {"T:", 0},  // tDColon
    {"W:", 0},  // tWColon
    {"KALIBRIERUNG:", 0},  // tCalibratDotColon
    {"S/W", 0},  // tSSlashWee
    {"FBD AUSW\x8EHLEN", 0},  // tChoseFbd
    {"FEHLER", 0},  // tError
    {"MITTEILUNG:", 0},  // tCommunicationColon
    {"PARAMETRIERUNG", 0},  // tSetting
    {"INFORMATIONEN", 0},  // tInformations
    {"KOMM INFOS:", 0},  // tComInfosColon
    {"EMPFANGSLEISTUNG", 0},  // tSignalStrength
    {"KOMM PARAMETER:", 0},  // tComSettingsColon
    {"PIN-CODE", 0},  // tPinCode
    {"db", 0},  // tDb
    {"BEST\x8ETIGEN", 0},  // tValidate
    {"SKLAVE-NUMMER:", 0},  // tSlaveNumber
    {"DYN./STAT. MODUS", 0},  // tDynSlashStatMode
    {"ADRESSEN", 0},  // tAddresses
    {"IPv4-ADRESSE", 0},  // tIpv4Address
    {"SUBNETZMASKE", 0},  // tSubnetMask
    {"SUBNETZMASKE", 0},  // tSubnetMaskItem
    {"GATEWAY", 0},  // tGateway
    {"WERTE EINGEBEN     ZWISCHEN              0 UND 255    OK DR:CKEN        ", 60},  // tEnterValuesBetween0And255PressOk
    {"MODUSAUSWAHL:     STATISCHER MODUS  OK ZUM WECHSEL IN DYN. MODUS        ", 0},  // tSelectionModeColonStaticStateOkToChangeT
    {"MODUSAUSWAHL:     DYNAMISCHER MODUS OK ZUM WECHSEL IN STATISCHER MODUS  ", 0},  // tSelectionModeColonDynamicStateOkToChange
};

constexpr PanelText kNamedTexts[kNamedTextCount] = {
    {"DAEUR EIN", 0},
    {"DAUER Aus", 0},
    {"Z\x8EHLER-SOLLWERT", 0},
    {"DAUER IMPULS", 0},
    {"y=(A/B)*X+C WEI A", 0},
    {"y=(A/B)*X+C WEI B", 0},
    {"y=(A/B)*X+C WEI C", 0},
    {"OBEREE GRENZWERT", 0},
    {"GRENZWERTUNTERER", 0},
    {"SOLLWERT STUNDEN", 0},
    {"SOLLWERT MINUTEN", 0},
    {"WERT DER KONSTANTE", 0},
    {"EINSCHALTVERZeGERU", 14},
    {"VERZeGERUNG Aus", 5},
    {"SOLLWERT ", 0},
    {"PRESET COUNTER", 0},
    {"TIMER A/C", 0},
    {"TIMER LI", 0},
    {"GAIN", 0},
    {"PRESET H-METER", 0},
    {"TIMER B/H", 0},
    {"NUM", 0},
    {"TIMER \xDA", 0},
    {"CAM BLOCK-SCHRITTN", 0},
    {" AUSG\x8ENGE:87654321\x9C:ON\xEFOFF:", 0},
};

constexpr const char* kWeekdays[7] = {"MONTAG    ", "DIENSTAG  ", "MITTWOCH  ", "DONNERSTAG", "FREITAG   ", "SAMSTAG   ", "SONNTAG   "};
constexpr const char* kMonths[12] = {"JANUAR   ", "FEBRUAR  ", "M\x8ERZ     ", "APRIL    ", "MAI      ", "JUNI     ", "JULI     ", "AUGUST   ", "SEPTEMBER", "OKTOBER  ", "NOVEMBER ", "DEZEMBER "};
constexpr const char* kDstModes[4] = {"DISABLE", "EUROPA", "USA", "MANUAL"};
constexpr ColonCell kColonCells[] = {{35, 16}, {50, 15}, {55, 12}};

constexpr Language kLanguage = {
    kScreenTexts, kNamedTexts, kWeekdays, kMonths, "MDMDFSS", "JA ", "NEI",
    kDstModes, kColonCells};

}  // namespace

const Language& Build_Language()
{
    return kLanguage;
}

}  // namespace simu::panel
