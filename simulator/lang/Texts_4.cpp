// Panel texts of build 4 (Italian).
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
    {"PARAMETRI", 0},  // tParameter
    {"ON/OFF", 0},  // tRunSlashStop
    {"SISTEMA", 0},  // tSystem
    {"INTERFACCIA", 0},  // tInterface
    {"COMUNICAZIONE", 0},  // tCommunication
    {"STOP CONTROLLORE?", 0},  // tStopControllerQ
    {"ST", 2},  // tYes
    {"NON", 0},  // tNo
    {"AVVIO CONTROLLORE?", 0},  // tRunControllerQ
    {"ST (CON RESET)", 2},  // tYesWithReset
    {"ST (SENZA RESET)", 2},  // tYesWithoutReset
    {"SISTEMA:", 0},  // tSystemColon
    {"OROLOGIO", 0},  // tClock
    {"DIFETTO ", 0},  // tFault
    {"VERSIONE", 0},  // tVersion
    {"K52 LABEL", 0},  // tProductLabel
    {"VERSIONI:", 0},  // tVersionsColon
    {"EXTENSIONE 1", 0},  // tExtension1
    {"EXTENSIONE 2", 0},  // tExtension2
    {"MODULO", 0},  // tModule
    {"HARDWARE", 0},  // tHardware
    {"PER CANCELLARE: OK", 0},  // tClearPressOk
    {"OROLOGIO:", 0},  // tClockColon
    {"MODIF. GIORNO/ORA", 0},  // tDateSlashHourSetup
    {"CAMBIA ORA LEGALE/SOLARE", 0},  // tSummerTimeSetup
    {"REGION", 0},  // tZone
    {"N.DIM. ", 0},  // tNNumSunDot
    {"MESE", 0},  // tMonth
    {"ESTATE", 0},  // tSummDot
    {"INVERNO", 0},  // tWintDot
    {"NESSUN PARAMETRO", 0},  // tNoParameter
    {"MACRO", 0},  // tMacro
    {"FBD", 0},  // tFbd
    {"N.", 0},  // tNNum
    {"SELEZIONA TACCA", 0},  // tChoseEvent
    {"DATA", 0},  // tDate
    {"ANNUALE", 0},  // tYearly
    {"MENSILE", 0},  // tMonthly
    {"SETTIM", 0},  // tWeekly
    {"G:", 0},  // tDColon
    {"S:", 0},  // tWColon
    {"CALIBRAZ.:", 0},  // tCalibratDotColon
    {"S/SEM", 0},  // tSSlashWee
    {"SELEZIONA FBD", 0},  // tChoseFbd
    {"ERRORE", 0},  // tError
    {"COMUNICAZIONE:", 0},  // tCommunicationColon
    {"PARAMETRIZZAZIONE", 0},  // tSetting
    {"INFORMAZIONI", 0},  // tInformations
    {"INFO MOD. COM:", 0},  // tComInfosColon
    {"POTENZA RICEVUTA", 0},  // tSignalStrength
    {"PARAMETRI COM:", 0},  // tComSettingsColon
    {"CODICE PIN", 0},  // tPinCode
    {"db", 0},  // tDb
    {"VALIDARE", 0},  // tValidate
    {"NUMERO DI SLAVE:", 0},  // tSlaveNumber
    {"MODO DIN/STAT", 0},  // tDynSlashStatMode
    {"INDIRIZZI", 0},  // tAddresses
    {"INDIRIZZO IPv4", 0},  // tIpv4Address
    {"SUBNET MASK", 0},  // tSubnetMask
    {"SUBNET MASK", 0},  // tSubnetMaskItem
    {"GATEWAY", 0},  // tGateway
    {"IMMETTERE VALORI   COMPRESI TRA          0 E 255      PREMERE SU OK     ", 0},  // tEnterValuesBetween0And255PressOk
    {"SELEZIONE MODO:   STATO STATICO     OK PER PASSARE IN MODO DINAMICO     ", 0},  // tSelectionModeColonStaticStateOkToChangeT
    {"SELEZIONE MODO:   STATO DINAMICO    OK PER PASSARE IN MODO STATICO      ", 0},  // tSelectionModeColonDynamicStateOkToChange
};

constexpr PanelText kNamedTexts[kNamedTextCount] = {
    {"DURATA AVVIO", 0},
    {"DURATA ARRESTO", 0},
    {"SETPOINT DI CONTEGGIO", 0},
    {"DURATA IMPULSO", 0},
    {"Y=(A/B)*X+C VAL A", 0},
    {"Y=(A/B)*X+C VAL B", 0},
    {"Y=(A/B)*X+C VAL C", 0},
    {"LIMITE SUPERIORE", 0},
    {"LIMITEINFERIORE", 0},
    {"SETPOINTORA", 0},
    {"SETPOINTMINUTI", 0},
    {"VALORE CONSTANTE", 0},
    {"RITARDO AVVIO", 0},
    {"RITARDO ARRESTO", 0},
    {"SETPOINT", 0},
    {"PRESET COUNTER", 0},
    {"TIMERA/C", 0},
    {"TIMERLI", 0},
    {"GAIN", 0},
    {"PRESET H-METER", 0},
    {"TIMER B/H", 0},
    {"NUM", 0},
    {"TIMER\xDA", 0},
    {"CAM BLOCK N.PASSO:", 0},
    {"   USCITE:87654321\x9C:ON\xEF:OFF", 0},
};

constexpr const char* kWeekdays[7] = {"LUNED\x8D    ", "MARTED\x8D   ", "MERCOLEDI ", "GIOVED\x8D   ", "VENERD\x8D   ", "SABATO    ", "DOMENICA  "};
constexpr const char* kMonths[12] = {"GENNAIO  ", "FEBBRAIO ", "MARZO    ", "APRILE   ", "MAGGIO   ", "GIUGNO   ", "LUGLIO   ", "AGOSTO   ", "SETTEMBRE", "OTTOBRE  ", "NOVEMBRE ", "DICEMBRE "};
constexpr const char* kDstModes[4] = {"DISABLE", "EUROPA", "USA", "MANUAL"};
constexpr ColonCell kColonCells[] = {{35, 16}, {38, 10}, {46, 14}, {54, 14}};

constexpr Language kLanguage = {
    kScreenTexts, kNamedTexts, kWeekdays, kMonths, "LMMGVSD", "SI ", "NO ",
    kDstModes, kColonCells};

}  // namespace

const Language& Build_Language()
{
    return kLanguage;
}

}  // namespace simu::panel
