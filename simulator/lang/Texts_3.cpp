// Panel texts of build 3 (Spanish).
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
    {"MENJ:", 4},  // tMenuColon
    {"PARZMETROS", 4},  // tParameter
    {"ON/OFF", 0},  // tRunSlashStop
    {"SISTEMA", 0},  // tSystem
    {"INTERFAZ", 0},  // tInterface
    {"COMUNICACIjN", 11},  // tCommunication
    {"PARO CONTROLADOR?", 0},  // tStopControllerQ
    {"ST", 2},  // tYes
    {"NO", 0},  // tNo
    {"CONTROL. MARCHA?", 0},  // tRunControllerQ
    {"ST (CON PAC)", 2},  // tYesWithReset
    {"ST (SIN PAC)", 2},  // tYesWithoutReset
    {"SISTEMA:", 0},  // tSystemColon
    {"RELOJ", 0},  // tClock
    {"FALLO", 0},  // tFault
    {"VERSIjN ", 6},  // tVersion
    {"IDENTIFICADOR K52", 0},  // tProductLabel
    {"VERSIONES:", 0},  // tVersionsColon
    {"EXTENSION 1", 0},  // tExtension1
    {"EXTENSION 2", 0},  // tExtension2
    {"MjDULO", 2},  // tModule
    {"MATERIAL", 0},  // tHardware
    {"PULSE OK PARA ELIMINAR", 0},  // tClearPressOk
    {"RELOJ:", 0},  // tClockColon
    {"CAMBIAR D[A/HORA", 10},  // tDateSlashHourSetup
    {"CAMBIAR VERANO/INVIERNO", 0},  // tSummerTimeSetup
    {"ZREA", 1},  // tZone
    {"N. DOM.", 0},  // tNNumSunDot
    {"MES", 0},  // tMonth
    {"VERANO", 0},  // tSummDot
    {"INVERNO", 0},  // tWintDot
    {"SIN PARZMETROS", 8},  // tNoParameter
    {"MACRO", 0},  // tMacro
    {"BDF", 0},  // tFbd
    {"N. ", 0},  // tNNum
    {"ELIGIR TOPE", 0},  // tChoseEvent
    {"FECHA", 0},  // tDate
    {"ANNUAL", 0},  // tYearly
    {"MENSUAL", 0},  // tMonthly
    {"SEMANAL", 0},  // tWeekly
    {"D:", 0},  // tDColon
    {"S:", 0},  // tWColon
    {"CALIBRAC.:", 0},  // tCalibratDotColon
    {"S/SEM", 0},  // tSSlashWee
    {"ELIGIR BDF", 0},  // tChoseFbd
    {"ERROR", 0},  // tError
    {"COMUNICACIjN:", 11},  // tCommunicationColon
    {"PARAMETROS", 0},  // tSetting
    {"INFORMATIjN", 10},  // tInformations
    {"COM. INFORM:", 0},  // tComInfosColon
    {"POTENCIA RECIBIDA", 0},  // tSignalStrength
    {"COM PARAMETROS:", 0},  // tComSettingsColon
    {"CjDIGO PIN", 2},  // tPinCode
    {"db", 0},  // tDb
    {"VALIDAR", 0},  // tValidate
    {"NJMERO DE ESCLAVO:", 2},  // tSlaveNumber
    {"MODO DIN/ESTA", 0},  // tDynSlashStatMode
    {"DIRECCIONES", 0},  // tAddresses
    {"DIRECCIjN IPv4", 8},  // tIpv4Address
    {"MZSCARA DE SUBRED", 2},  // tSubnetMask
    {"MZSCARA DE SUBRED", 2},  // tSubnetMaskItem
    {"PASARELA", 0},  // tGateway
    {"INTRODUCIR VALORESCOMPRENDIDOS ENTRE     0 Y 255      PULSE OK          ", 0},  // tEnterValuesBetween0And255PressOk
    {"MODO DE SELECCIjN:ESTADO ESTZTICO   OK PARA PASAR A   MODO DINZMICO     ", 16},  // tSelectionModeColonStaticStateOkToChangeT
    {"MODO DE SELECCIjN:ESTADO DINZMICO   OK PARA PASAR A   MODO ESTZTICO     ", 16},  // tSelectionModeColonDynamicStateOkToChange
};

constexpr PanelText kNamedTexts[kNamedTextCount] = {
    {"DURACIjN MARCHA", 7},
    {"DURACIjN PARO", 7},
    {"CONSIGNA DE CONTEO", 0},
    {"DURACIjN PULSO", 7},
    {"Y=(A/B)*X+C VAL A", 0},
    {"Y=(A/B)*X+C VAL B", 0},
    {"Y=(A/B)*X+C VAL C", 0},
    {"L[MITESUPERIOR", 2},
    {"L[MITEINFERIOR", 2},
    {"CONSIGNA HORA", 0},
    {"CONSIGNA MINUTO", 0},
    {"VALOR CONSTANTE", 0},
    {"RETARDO MARCHA", 0},
    {"RETARDO PARO", 0},
    {"CONSIGNA ", 0},
    {"PRESET COUNTER", 0},
    {"TEMPOR.A/C", 0},
    {"TEMPOR.LI", 0},
    {"GANANCIA", 0},
    {"PRESET H-METER", 0},
    {"TEMPORIZADOR B/H", 0},
    {"NUM", 0},
    {"TEMPOR.\xDA", 0},
    {"CAM BLOCK N.PASO:", 0},
    {" SALIDASS:87654321\x9C:ON\xEF:OFF", 0},
};

constexpr const char* kWeekdays[7] = {"LUNES     ", "MARTES    ", "MI\x82RCOLES ", "JUEVES    ", "VIERNES   ", "S\xA0\x42\x41\x44O    ", "DOMINGO   "};
constexpr const char* kMonths[12] = {"ENERO    ", "FEBRERO  ", "MARZO    ", "ABRIL    ", "MAYO     ", "JUNIO    ", "JULIO    ", "AGOSTO   ", "SEPTIEMBR", "OCTUBRE  ", "NOVIEMBRE", "DICIEMBRE"};
constexpr const char* kDstModes[4] = {"DISABLE", "EUROPA", "USA", "MANUAL"};
constexpr ColonCell kColonCells[] = {{35, 17}, {38, 10}, {46, 14}, {48, 8}, {50, 17}, {54, 14}, {55, 17}, {56, 8}};

constexpr Language kLanguage = {
    kScreenTexts, kNamedTexts, kWeekdays, kMonths, "LMMJVSD", "S\xE3 ", "NO ",
    kDstModes, kColonCells};

}  // namespace

const Language& Build_Language()
{
    return kLanguage;
}

}  // namespace simu::panel
