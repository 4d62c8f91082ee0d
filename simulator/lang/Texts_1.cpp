// Panel texts of build 1 (English).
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
    {"PARAMETER", 0},  // tParameter
    {"RUN/STOP", 0},  // tRunSlashStop
    {"SYSTEM", 0},  // tSystem
    {"INTERFACE", 0},  // tInterface
    {"COMMUNICATION", 0},  // tCommunication
    {"STOP CONTROLLER?", 0},  // tStopControllerQ
    {"YES", 0},  // tYes
    {"NO", 0},  // tNo
    {"RUN CONTROLLER?", 0},  // tRunControllerQ
    {"YES WITH RESET", 0},  // tYesWithReset
    {"YES WITHOUT RESET", 0},  // tYesWithoutReset
    {"SYSTEM:", 0},  // tSystemColon
    {"CLOCK", 0},  // tClock
    {"FAULT", 0},  // tFault
    {"VERSION", 0},  // tVersion
    {"K52 LABEL", 0},  // tProductLabel
    {"VERSIONS:", 0},  // tVersionsColon
    {"EXTENSION 1", 0},  // tExtension1
    {"EXTENSION 2", 0},  // tExtension2
    {"MODULE", 0},  // tModule
    {"HARDWARE", 0},  // tHardware
    {"CLEAR PRESS OK", 0},  // tClearPressOk
    {"CLOCK:", 0},  // tClockColon
    {"DATE/HOUR SETUP", 0},  // tDateSlashHourSetup
    {"SUMMER TIME SETUP", 0},  // tSummerTimeSetup
    {"ZONE", 0},  // tZone
    {"N\xB2 SUN.", 0},  // tNNumSunDot
    {"MONTH", 0},  // tMonth
    {"SUMM.", 0},  // tSummDot
    {"WINT.", 0},  // tWintDot
    {"NO PARAMETER", 0},  // tNoParameter
    {"MACRO", 0},  // tMacro
    {"FBD", 0},  // tFbd
    {"N\xB2", 0},  // tNNum
    {"CHOSE EVENT", 0},  // tChoseEvent
    {"DATE", 0},  // tDate
    {"YEARLY", 0},  // tYearly
    {"MONTHLY", 0},  // tMonthly
    {"WEEKLY", 0},  // tWeekly
    {"D:", 0},  // tDColon
    {"W:", 0},  // tWColon
    {"CALIBRAT.:", 0},  // tCalibratDotColon
    {"S/WEE", 0},  // tSSlashWee
    {"CHOSE FBD", 0},  // tChoseFbd
    {"ERROR", 0},  // tError
    {"COMMUNICATION:", 0},  // tCommunicationColon
    {"SETTING", 0},  // tSetting
    {"INFORMATIONS", 0},  // tInformations
    {"COM INFOS:", 0},  // tComInfosColon
    {"SIGNAL STRENGTH", 0},  // tSignalStrength
    {"COM SETTINGS:", 0},  // tComSettingsColon
    {"PIN CODE", 0},  // tPinCode
    {"db", 0},  // tDb
    {"VALIDATE", 0},  // tValidate
    {"SLAVE NUMBER", 0},  // tSlaveNumber
    {"DYN/STAT MODE", 0},  // tDynSlashStatMode
    {"ADDRESSES", 0},  // tAddresses
    {"IPv4 ADDRESS", 0},  // tIpv4Address
    {"SUBNET MASK", 0},  // tSubnetMask
    {"SUBNET MASK", 0},  // tSubnetMaskItem
    {"GATEWAY", 0},  // tGateway
    {"ENTER VALUES       BETWEEN              0 AND 255     PRESS OK          ", 0},  // tEnterValuesBetween0And255PressOk
    {"SELECTION MODE:   STATIC STATE      OK TO CHANGE TO   DYNAMIC MODE      ", 0},  // tSelectionModeColonStaticStateOkToChangeT
    {"SELECTION MODE:   DYNAMIC STATE     OK TO CHANGE TO   STATIC MODE       ", 0},  // tSelectionModeColonDynamicStateOkToChange
};

constexpr PanelText kNamedTexts[kNamedTextCount] = {
    {"ON DURATION", 0},
    {"OFF DURATION", 0},
    {"COUNTING SETPOINT", 0},
    {"PULSE DURATION", 0},
    {"Y=(A/B)*X+C VAL A", 0},
    {"Y=(A/B)*X+C VAL B", 0},
    {"Y=(A/B)*X+C VAL C", 0},
    {"UPPER LIMIT", 0},
    {"LOWER LIMIT", 0},
    {"HOUR SETPOINT", 0},
    {"MINUTE SETPOINT", 0},
    {"CONSTANT VALUE", 0},
    {"ON DELAY", 0},
    {"OFF DELAY", 0},
    {" SETPOINT", 0},
    {"PRESET COUNTER", 0},
    {"TIMER A/C", 0},
    {"TIMER LI", 0},
    {"GAIN", 0},
    {"PRESET H-METER", 0},
    {"TIMER B/H", 0},
    {"NUM", 0},
    {"TIMER \xDA", 0},
    {"CAM BLOCK N\xB2step:", 0},
    {"  OUTPUTS:87654321\x9C:ON\xEF:OFF", 0},
};

constexpr const char* kWeekdays[7] = {"MONDAY    ", "TUESDAY   ", "WEDNESDAY ", "THURSDAY  ", "FRIDAY    ", "SATURDAY  ", "SUNDAY    "};
constexpr const char* kMonths[12] = {"JANUARY  ", "FEBRUARY ", "MARCH    ", "APRIL    ", "MAY      ", "JUNE     ", "JULY     ", "AUGUST   ", "SEPTEMBER", "OCTOBER  ", "NOVEMBER ", "DECEMBER "};
constexpr const char* kDstModes[4] = {"DISABLE", "EUROPE", "USA", "MANUAL"};
constexpr ColonCell kColonCells[] = {{0, 0}};

constexpr Language kLanguage = {
    kScreenTexts, kNamedTexts, kWeekdays, kMonths, "MTWTFSS", "YES", "NO ",
    kDstModes, {}};

}  // namespace

const Language& Build_Language()
{
    return kLanguage;
}

}  // namespace simu::panel
