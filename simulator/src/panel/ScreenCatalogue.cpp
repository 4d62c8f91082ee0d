// The screen descriptions of the panel, shared by every build (each build
// resolves the text numbers to its own texts).
#include "Screens.h"

namespace simu::panel {
namespace {

// Holds the fixed layout of the panel's screens as constant arrays, gathered in kScreens under
// their screen numbers. Build_Screen looks a number up there: a description without items is drawn
// record by record, and one with items is drawn as a scrolling list below its title. A line is 18
// cells wide, so cells 0, 18, 36 and 54 start the four lines. The index in a value record refers
// to the variable table selected at that moment, so a screen and its table must agree on the order
// of entries. Record order counts too, because later records draw over earlier ones and texts are
// selected by position. In this home screen three values share entry 0 and differ only in type.
constexpr ScreenRecord kScreen3[] = {
    Value(0, 32, 0),
    Text(18, tBase),
    Value(36, 33, 0),
    Value(67, 3, 0),
    Text(69, tColon),
    Value(70, 4, 1),
};
// The values at cells 13 and 16 form the counter around the slash. Build_List draws them with
// Show_Value, so indexes 0 and 1 here can't be taken for the cursor's line.
constexpr ScreenRecord kScreen4[] = {
    Text(0, tMenuColon),
    Value(13, 12, 0),
    Text(15, tSlash),
    Value(16, 12, 1),
};
// Cells go on past the fourth line because Build_List subtracts the scrolled lines. The fifth item
// at 91 appears at 55 when the window starts at item 2. The order must match the menu states 4, 3,
// 5, 305 and 306, whose OK opens the entry.
constexpr ListItem kItems4[] = {{19, tParameter}, {37, tRunSlashStop}, {55, tSystem}, {73, tInterface}, {91, tCommunication}};
constexpr ScreenRecord kScreen5[] = {
    Text(0, tStopControllerQ),
};
// Yes belongs to state 6, which leads to aStopProgram, and No to state 308, which goes back.
// Swapping the items would turn the answers round.
constexpr ListItem kItems5[] = {{19, tYes}, {37, tNo}};
constexpr ScreenRecord kScreen6[] = {
    Text(0, tRunControllerQ),
};
// The three lines match states 8, 10 and 12: run with reset, run without reset, and leave.
constexpr ListItem kItems6[] = {{19, tYesWithReset}, {37, tYesWithoutReset}, {55, tNo}};
constexpr ScreenRecord kScreen7[] = {
    Text(0, tSystemColon),
    Value(13, 12, 0),
    Text(15, tSlash),
    Value(16, 12, 1),
};
// Matches the order in which the states scroll: 220, 224, 213 and 350.
constexpr ListItem kItems7[] = {{19, tClock}, {37, tFault}, {55, tVersion}, {73, tProductLabel}};
constexpr ScreenRecord kScreen8[] = {
    Text(0, tVersionsColon),
};
// One line for each of states 214, 216 and 218, which open screens 9, 10 and 11.
constexpr ListItem kItems8[] = {{19, tBase}, {37, tExtension1}, {55, tExtension2}};
// Entry 0 is the module's name, entries 1 to 3 the hardware version and 4 to 6 the firmware
// version. The first two parts get one cell each before their dots, and the last one starts at
// cell 33 or 51. Screens 10 and 11 use the same entries with another title.
constexpr ScreenRecord kScreen9[] = {
    Text(0, tModule),
    Value(7, 29, 0),
    Text(18, tHardware),
    Value(29, 11, 1),
    Text(30, tDot),
    Value(31, 11, 2),
    Text(32, tDot),
    Value(33, 12, 3),
    Text(36, tFirmware),
    Value(47, 11, 4),
    Text(48, tDot),
    Value(49, 11, 5),
    Text(50, tDot),
    Value(51, 12, 6),
};
constexpr ScreenRecord kScreen10[] = {
    Text(0, tExt1),
    Value(6, 29, 0),
    Text(18, tHardware),
    Value(29, 11, 1),
    Text(30, tDot),
    Value(31, 11, 2),
    Text(32, tDot),
    Value(33, 12, 3),
    Text(36, tFirmware),
    Value(47, 11, 4),
    Text(48, tDot),
    Value(49, 11, 5),
    Text(50, tDot),
    Value(51, 12, 6),
};
constexpr ScreenRecord kScreen11[] = {
    Text(0, tExt2),
    Value(6, 29, 0),
    Text(18, tHardware),
    Value(29, 11, 1),
    Text(30, tDot),
    Value(31, 11, 2),
    Text(32, tDot),
    Value(33, 12, 3),
    Text(36, tFirmware),
    Value(47, 11, 4),
    Text(48, tDot),
    Value(49, 11, 5),
    Text(50, tDot),
    Value(51, 12, 6),
};
// The text at cell 54 offers OK as the way to clear the fault. State 225 shows this screen and
// goes on to aClearFault when OK is pressed.
constexpr ScreenRecord kScreen12[] = {
    Text(0, tFault),
    Text(8, tColon),
    Value(9, 14, 0),
    Text(54, tClearPressOk),
};
constexpr ScreenRecord kScreen13[] = {
    Text(0, tClockColon),
};
// The first line is opened by state 221, which picks a clock screen by date order, and the second
// by state 223, which loads the summer time rule.
constexpr ListItem kItems13[] = {{19, tDateSlashHourSetup}, {37, tSummerTimeSetup}};
// Each date line gets three dots, at 41 to 43 and 59 to 61. The values at 42 and 60 come after the
// dots in the list and are therefore drawn over the middle one. Entries 1 and 2 belong to the
// summer line, 3 and 4 to the winter line.
constexpr ScreenRecord kScreen14[] = {
    Text(0, tZone),
    Value(9, 0, 0),
    Text(18, tNNumSunDot),
    Text(29, tMonth),
    Text(36, tSummDot),
    Text(54, tWintDot),
    Text(42, tDot),
    Text(41, tDot),
    Text(43, tDot),
    Text(60, tDot),
    Text(59, tDot),
    Text(61, tDot),
    Value(42, 36, 1),
    Value(60, 36, 3),
    Value(44, 7, 2),
    Value(62, 7, 4),
};
constexpr ScreenRecord kScreen15[] = {
    Text(0, tNoParameter),
};
// Index 0 is the block number, 1 the parameter's name and 2 its value, which are the fields that
// states 20, 22 and 24 select. The heading at 18 comes from the block description and takes no
// cursor, so its argument 6 has no effect in Build_Records.
constexpr ScreenRecord kScreen16[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Special(18, 2, 6),
    Special(36, 0, 1),
    Special(54, 1, 2),
};
// Stays up while the user picks another event: state 30 shows it, and the chooser states that
// follow use screen 1 to keep it.
constexpr ScreenRecord kScreen17[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Text(18, tTimeProg),
    Text(36, tNNum),
    Special(38, 3, 1),
    Text(54, tChoseEvent),
};
// Screens 18, 19 and 20 are one date event in three date orders, chosen by states 18 and 136.
// Index 5 is the leftmost date part in each, so the variable table must be filled in the same
// order: type 6 has index 5 here, 6 in screen 19 and 7 in screen 20.
constexpr ScreenRecord kScreen18[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Text(18, tTimeProg),
    Text(28, tDate),
    Text(36, tNNum),
    Special(38, 3, 1),
    Value(42, 3, 2),
    Text(44, tColon),
    Value(45, 4, 3),
    Value(49, 26, 4),
    Value(54, 6, 5),
    Value(57, 7, 6),
    Value(68, 8, 7),
};
constexpr ScreenRecord kScreen19[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Text(18, tTimeProg),
    Text(28, tDate),
    Text(36, tNNum),
    Special(38, 3, 1),
    Value(42, 3, 2),
    Text(44, tColon),
    Value(45, 4, 3),
    Value(49, 26, 4),
    Value(54, 7, 5),
    Value(65, 6, 6),
    Value(68, 8, 7),
};
constexpr ScreenRecord kScreen20[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Text(18, tTimeProg),
    Text(28, tDate),
    Text(36, tNNum),
    Special(38, 3, 1),
    Value(42, 3, 2),
    Text(44, tColon),
    Value(45, 4, 3),
    Value(49, 26, 4),
    Value(54, 8, 5),
    Value(59, 7, 6),
    Value(70, 6, 7),
};
// The yearly event has no type 8 part, so two orders are enough, screens 21 and 22. Date order 0
// uses this one and the other orders use screen 22.
constexpr ScreenRecord kScreen21[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Text(18, tTimeProg),
    Text(28, tYearly),
    Text(36, tNNum),
    Special(38, 3, 1),
    Value(42, 3, 2),
    Text(44, tColon),
    Value(45, 4, 3),
    Value(49, 26, 4),
    Value(54, 6, 5),
    Value(57, 7, 6),
};
constexpr ScreenRecord kScreen22[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Text(18, tTimeProg),
    Text(28, tYearly),
    Text(36, tNNum),
    Special(38, 3, 1),
    Value(42, 3, 2),
    Text(44, tColon),
    Value(45, 4, 3),
    Value(49, 26, 4),
    Value(54, 7, 5),
    Value(65, 6, 6),
};
// Only one date part remains, so one screen serves each date order. Its last field is index 5,
// which state 113 selects.
constexpr ScreenRecord kScreen23[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Text(18, tTimeProg),
    Text(28, tMonthly),
    Text(36, tNNum),
    Special(38, 3, 1),
    Value(42, 3, 2),
    Text(44, tColon),
    Value(45, 4, 3),
    Value(49, 26, 4),
    Value(54, 6, 5),
};
// Indexes 5 and 6 have editors of their own: states 126 and 128 start aGotoDaysEditor and
// aGotoWeeksEditor instead of the plain value editor.
constexpr ScreenRecord kScreen24[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Text(18, tTimeProg),
    Text(28, tWeekly),
    Text(36, tNNum),
    Special(38, 3, 1),
    Value(42, 3, 2),
    Text(44, tColon),
    Value(45, 4, 3),
    Value(49, 26, 4),
    Text(54, tDColon),
    Value(56, 10, 5),
    Text(64, tWColon),
    Value(66, 9, 6),
};
// Cell 99 is a placeholder: for sub-kind 4 Build_Records takes the cell from the first byte of the
// parameter record. The fields selected by states 129, 131 and 133 are indexes 0, 1 and 2.
constexpr ScreenRecord kScreen25[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Special(18, 2, 3),
    Special(36, 0, 4),
    Special(99, 4, 1),
    Special(64, 1, 2),
};
// Screens 26 to 28 set the clock in the three date orders. Indexes 2 to 4 are the date parts from
// left to right, so their types change with the order, while 0, 1, 5 and 6 stay the same. Index 7
// at the top is outside the ring of states that edit fields 0 to 6.
constexpr ScreenRecord kScreen26[] = {
    Text(0, tDate),
    Value(7, 5, 7),
    Value(18, 6, 2),
    Value(21, 7, 3),
    Value(32, 8, 4),
    Value(40, 3, 5),
    Text(42, tColon),
    Value(43, 4, 6),
    Value(46, 4, 0),
    Text(54, tCalibratDotColon),
    Value(64, 30, 1),
    Text(67, tSSlashWee),
};
constexpr ScreenRecord kScreen27[] = {
    Text(0, tDate),
    Value(7, 5, 7),
    Value(18, 7, 2),
    Value(29, 6, 3),
    Value(32, 8, 4),
    Value(40, 3, 5),
    Text(42, tColon),
    Value(43, 4, 6),
    Value(46, 4, 0),
    Text(54, tCalibratDotColon),
    Value(64, 30, 1),
    Text(67, tSSlashWee),
};
constexpr ScreenRecord kScreen28[] = {
    Text(0, tDate),
    Value(7, 5, 7),
    Value(18, 8, 2),
    Value(23, 7, 3),
    Value(34, 6, 4),
    Value(40, 3, 5),
    Text(42, tColon),
    Value(43, 4, 6),
    Value(46, 4, 0),
    Text(54, tCalibratDotColon),
    Value(64, 30, 1),
    Text(67, tSSlashWee),
};
// Shown by states 140 and 141 while the user steps from block to block, so it holds only the
// headings, the two numbers and the prompt.
constexpr ScreenRecord kScreen29[] = {
    Text(0, tMacro),
    Value(6, 31, 8),
    Text(10, tFbd),
    Value(14, 31, 0),
    Text(36, tChoseFbd),
};
constexpr ScreenRecord kScreen30[] = {
    Text(0, tError),
    Text(8, tParameter),
};
constexpr ScreenRecord kScreen31[] = {
    Text(0, tCommunicationColon),
};
constexpr ListItem kItems31[] = {{19, tSetting}, {37, tInformations}};
constexpr ScreenRecord kScreen32[] = {
    Text(0, tComInfosColon),
    Value(13, 12, 0),
    Text(15, tSlash),
    Value(16, 12, 1),
};
// Five lines for states 311, 312, 313, 314 and 316. The last one has number 316 because 315
// belongs to the settings list.
constexpr ListItem kItems32[] = {{19, tPlmn}, {37, tSignalStrength}, {55, tImei}, {73, tMsisdn}, {91, tApn}};
constexpr ScreenRecord kScreen33[] = {
    Text(0, tComSettingsColon),
};
constexpr ListItem kItems33[] = {{19, tPinCode}};
constexpr ScreenRecord kScreen34[] = {
    Text(0, tPlmn),
    Text(4, tColon),
    Value(28, 29, 0),
};
constexpr ScreenRecord kScreen35[] = {
    Text(0, tSignalStrength),
    Text(15, tColon),
    Value(32, 12, 0),
    Text(34, tDb),
};
constexpr ScreenRecord kScreen36[] = {
    Text(0, tImei),
    Text(4, tColon),
    Value(21, 29, 0),
};
constexpr ScreenRecord kScreen37[] = {
    Text(0, tMsisdn),
    Text(6, tColon),
    Value(21, 29, 0),
};
// The four digits fill cells 32 to 35 with index 0 on the left. The cursor enters at the right and
// moves left with Up, through states 321 to 324, before it reaches tValidate.
constexpr ScreenRecord kScreen38[] = {
    Text(0, tPinCode),
    Text(8, tColon),
    Value(32, 37, 0),
    Value(33, 37, 1),
    Value(34, 37, 2),
    Value(35, 37, 3),
    Text(65, tValidate),
};
constexpr ScreenRecord kScreen39[] = {
    Text(0, tApn),
    Text(3, tColon),
    Value(18, 29, 0),
};
// The first extension's home screen when a second one exists, with an arrow to each neighbour.
// Screens 3 and 40 to 43 read the same entry 0 for their main values and tell the modules apart by
// value type.
constexpr ScreenRecord kScreen40[] = {
    Value(0, 38, 0),
    Text(18, tExt1),
    Text(24, tBase),
    Text(28, tArrowL),
    Text(30, tExt2),
    Text(34, tArrowR),
    Value(36, 40, 0),
};
constexpr ScreenRecord kScreen41[] = {
    Value(0, 39, 0),
    Text(18, tExt2),
    Text(25, tExt1),
    Text(29, tArrowL),
    Value(36, 41, 0),
};
// The same values as screen 3, plus the arrow towards the first extension, used when one is
// present.
constexpr ScreenRecord kScreen42[] = {
    Value(0, 32, 0),
    Text(18, tBase),
    Text(25, tExt1),
    Text(29, tArrowR),
    Value(36, 33, 0),
    Value(67, 3, 0),
    Text(69, tColon),
    Value(70, 4, 1),
};
// Screen 40 without the link to a second extension.
constexpr ScreenRecord kScreen43[] = {
    Value(0, 38, 0),
    Text(18, tExt1),
    Text(25, tBase),
    Text(29, tArrowL),
    Value(36, 40, 0),
};
constexpr ScreenRecord kScreen44[] = {
    Text(0, tModbusColon),
    Text(18, tSlaveNumber),
    Value(51, 42, 0),
};
constexpr ScreenRecord kScreen45[] = {
    Text(0, tComSettingsColon),
};
constexpr ListItem kItems45[] = {{19, tDynSlashStatMode}, {37, tAddresses}};
// The digits are stored from right to left: index 0 is the last digit at cell 35 and index 11 the
// first at cell 21. Cells 24, 28 and 32 are skipped for the dots, so indexes 0 to 2 form the last
// group. Up in the menu raises the index and so moves the cursor left.
constexpr ScreenRecord kScreen46[] = {
    Text(0, tIpv4Address),
    Text(12, tColon),
    Value(35, 11, 0),
    Value(34, 11, 1),
    Value(33, 11, 2),
    Text(24, tDot),
    Value(31, 11, 3),
    Value(30, 11, 4),
    Value(29, 11, 5),
    Text(28, tDot),
    Value(27, 11, 6),
    Value(26, 11, 7),
    Value(25, 11, 8),
    Text(32, tDot),
    Value(23, 11, 9),
    Value(22, 11, 10),
    Value(21, 11, 11),
    Text(65, tValidate),
};
// This one has no colon record, so tValidate is record 16 here but 17 in screens 46 and 48. Code
// that puts the cursor on a text by its position has to allow for that.
constexpr ScreenRecord kScreen47[] = {
    Text(0, tSubnetMask),
    Value(35, 11, 0),
    Value(34, 11, 1),
    Value(33, 11, 2),
    Text(24, tDot),
    Value(31, 11, 3),
    Value(30, 11, 4),
    Value(29, 11, 5),
    Text(28, tDot),
    Value(27, 11, 6),
    Value(26, 11, 7),
    Value(25, 11, 8),
    Text(32, tDot),
    Value(23, 11, 9),
    Value(22, 11, 10),
    Value(21, 11, 11),
    Text(65, tValidate),
};
constexpr ScreenRecord kScreen48[] = {
    Text(0, tGateway),
    Text(7, tColon),
    Value(35, 11, 0),
    Value(34, 11, 1),
    Value(33, 11, 2),
    Text(24, tDot),
    Value(31, 11, 3),
    Value(30, 11, 4),
    Value(29, 11, 5),
    Text(28, tDot),
    Value(27, 11, 6),
    Value(26, 11, 7),
    Value(25, 11, 8),
    Text(32, tDot),
    Value(23, 11, 9),
    Value(22, 11, 10),
    Value(21, 11, 11),
    Text(65, tValidate),
};
// Appears after address digits were refused. States 377 to 379 wait for OK and then reopen the
// edited address.
constexpr ScreenRecord kScreen49[] = {
    Text(0, tEnterValuesBetween0And255PressOk),
};
// The 18 characters fill the whole second line, with index 0 at the right end and index 17 at cell
// 18. Editing starts at the left end, unlike the addresses.
constexpr ScreenRecord kScreen50[] = {
    Text(0, tProductLabel),
    Text(9, tColon),
    Value(35, 49, 0),
    Value(34, 49, 1),
    Value(33, 49, 2),
    Value(32, 49, 3),
    Value(31, 49, 4),
    Value(30, 49, 5),
    Value(29, 49, 6),
    Value(28, 49, 7),
    Value(27, 49, 8),
    Value(26, 49, 9),
    Value(25, 49, 10),
    Value(24, 49, 11),
    Value(23, 49, 12),
    Value(22, 49, 13),
    Value(21, 49, 14),
    Value(20, 49, 15),
    Value(19, 49, 16),
    Value(18, 49, 17),
    Text(65, tValidate),
};
constexpr ScreenRecord kScreen51[] = {
    Text(0, tAddresses),
    Value(13, 12, 0),
    Text(15, tSlash),
    Value(16, 12, 1),
};
// Both address modes use these four lines: states 408 to 411 open them for viewing, states 407,
// 351, 380 and 381 for editing, except the first, which is only viewed in both.
constexpr ListItem kItems51[] = {{19, tMac}, {37, tIpv4Address}, {55, tSubnetMaskItem}, {73, tGateway}};
constexpr ScreenRecord kScreen52[] = {
    Text(0, tSelectionModeColonStaticStateOkToChangeT),
};
constexpr ScreenRecord kScreen53[] = {
    Text(0, tSelectionModeColonDynamicStateOkToChange),
};
// Screens 54 to 56 repeat the address layout without tValidate, because here the digits are only
// viewed.
constexpr ScreenRecord kScreen54[] = {
    Text(0, tIpv4Address),
    Text(12, tColon),
    Value(35, 11, 0),
    Value(34, 11, 1),
    Value(33, 11, 2),
    Text(24, tDot),
    Value(31, 11, 3),
    Value(30, 11, 4),
    Value(29, 11, 5),
    Text(28, tDot),
    Value(27, 11, 6),
    Value(26, 11, 7),
    Value(25, 11, 8),
    Text(32, tDot),
    Value(23, 11, 9),
    Value(22, 11, 10),
    Value(21, 11, 11),
};
constexpr ScreenRecord kScreen55[] = {
    Text(0, tSubnetMask),
    Text(11, tColon),
    Value(35, 11, 0),
    Value(34, 11, 1),
    Value(33, 11, 2),
    Text(24, tDot),
    Value(31, 11, 3),
    Value(30, 11, 4),
    Value(29, 11, 5),
    Text(28, tDot),
    Value(27, 11, 6),
    Value(26, 11, 7),
    Value(25, 11, 8),
    Text(32, tDot),
    Value(23, 11, 9),
    Value(22, 11, 10),
    Value(21, 11, 11),
};
constexpr ScreenRecord kScreen56[] = {
    Text(0, tGateway),
    Text(7, tColon),
    Value(35, 11, 0),
    Value(34, 11, 1),
    Value(33, 11, 2),
    Text(24, tDot),
    Value(31, 11, 3),
    Value(30, 11, 4),
    Value(29, 11, 5),
    Text(28, tDot),
    Value(27, 11, 6),
    Value(26, 11, 7),
    Value(25, 11, 8),
    Text(32, tDot),
    Value(23, 11, 9),
    Value(22, 11, 10),
    Value(21, 11, 11),
};
// Twelve digits in pairs, again counted from the right, with dashes at 33, 30, 27, 24 and 21. The
// pair at cells 19 and 20 holds indexes 11 and 10.
constexpr ScreenRecord kScreen57[] = {
    Text(0, tMac),
    Text(3, tColon),
    Value(35, 49, 0),
    Value(34, 49, 1),
    Text(33, tDash),
    Value(32, 49, 2),
    Value(31, 49, 3),
    Text(30, tDash),
    Value(29, 49, 4),
    Value(28, 49, 5),
    Text(27, tDash),
    Value(26, 49, 6),
    Value(25, 49, 7),
    Text(24, tDash),
    Value(23, 49, 8),
    Value(22, 49, 9),
    Text(21, tDash),
    Value(20, 49, 10),
    Value(19, 49, 11),
};

}  // namespace

// The position in this array is the screen number, so a new screen goes at the end or the numbers
// in the state table shift. The first three are empty because numbers 0 to 2 are handled by
// Build_Screen itself. The item part decides how a screen is drawn: with items it is a list,
// without them a plain record screen.
const ScreenDescription kScreens[kScreenCount] = {
    {}, {}, {},
    {kScreen3, {}},
    {kScreen4, kItems4},
    {kScreen5, kItems5},
    {kScreen6, kItems6},
    {kScreen7, kItems7},
    {kScreen8, kItems8},
    {kScreen9, {}},
    {kScreen10, {}},
    {kScreen11, {}},
    {kScreen12, {}},
    {kScreen13, kItems13},
    {kScreen14, {}},
    {kScreen15, {}},
    {kScreen16, {}},
    {kScreen17, {}},
    {kScreen18, {}},
    {kScreen19, {}},
    {kScreen20, {}},
    {kScreen21, {}},
    {kScreen22, {}},
    {kScreen23, {}},
    {kScreen24, {}},
    {kScreen25, {}},
    {kScreen26, {}},
    {kScreen27, {}},
    {kScreen28, {}},
    {kScreen29, {}},
    {kScreen30, {}},
    {kScreen31, kItems31},
    {kScreen32, kItems32},
    {kScreen33, kItems33},
    {kScreen34, {}},
    {kScreen35, {}},
    {kScreen36, {}},
    {kScreen37, {}},
    {kScreen38, {}},
    {kScreen39, {}},
    {kScreen40, {}},
    {kScreen41, {}},
    {kScreen42, {}},
    {kScreen43, {}},
    {kScreen44, {}},
    {kScreen45, kItems45},
    {kScreen46, {}},
    {kScreen47, {}},
    {kScreen48, {}},
    {kScreen49, {}},
    {kScreen50, {}},
    {kScreen51, kItems51},
    {kScreen52, {}},
    {kScreen53, {}},
    {kScreen54, {}},
    {kScreen55, {}},
    {kScreen56, {}},
    {kScreen57, {}},
};

}  // namespace simu::panel
