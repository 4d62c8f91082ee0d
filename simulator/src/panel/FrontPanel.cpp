// The front panel's hooks, predicates and actions.
#include "FrontPanel.h"

#include <algorithm>
#include <iterator>

#include "Cycle.h"
#include "MenuEngine.h"
#include "Menus.h"
#include "PanelCore.h"
#include "ParamViewer.h"
#include "UserDisplay.h"

namespace simu::panel {
namespace {

// Connects the menu engine to the panel: the engine receives Predicate and Action as callbacks,
// asks the first whether a condition holds and calls the second to carry out an effect, both by
// id. They work on shared globals such as the current state, the cursor in DC65_Curseur and the
// list position, and pass larger jobs to the editing, communication and viewer functions. The
// FrontPanel methods are the entry points from outside; Reset_Panel_Tables has to come before the
// first step, because it prepares the tables and the starting state.
constexpr std::uint16_t kUserDisplayState = 282;
constexpr std::uint16_t kBlockChooser = 139, kParamChooser = 144, kValueEditor = 149;
constexpr std::uint16_t kWeeksEditor = 154, kDaysEditor = 171;

std::uint8_t* g_listTable[2];

// Equality, not a bit test: a second key pressed at the same time makes it false.
bool Key(std::uint8_t code) { return Touches == code; }

bool Combination(std::uint8_t code)
{
    // The key latch acts at most once per simulator step.
    Latch_Keys();
    return R8(kStepKeys) == code;
}

bool Key_Up_Scroll()
{
    if (!Key(kUp))
        return false;
    DC65_Curseur[0] = std::uint8_t(DC65_Curseur[0] - 1);
    if (Position_Ligne > 1)
        --Position_Ligne;
    if (DC65_Curseur[0] > 2 || DC65_Curseur[0] > Nb_Ligne) {
        DC65_Curseur[0] = 0;
        if (Position_Ecran != 0)
            Position_Ecran = std::uint8_t(Position_Ecran - 5);
    }
    return true;
}

bool Key_Down_Scroll()
{
    if (!Key(kDown))
        return false;
    // Three lines are visible, so the window may move by the number of lines beyond three: 5 lines
    // give a limit of 10.
    const unsigned limit = Nb_Ligne > 3 ? (Nb_Ligne - 3u) * 5u : 0u;
    ++DC65_Curseur[0];
    if (Position_Ligne < Nb_Ligne)
        ++Position_Ligne;
    if (DC65_Curseur[0] == 3 || DC65_Curseur[0] == Nb_Ligne) {
        // The cursor stays on the last visible line, 2, or on the last existing one in a shorter
        // list: with 2 lines it stays on 1 and the window does not move.
        DC65_Curseur[0] = Nb_Ligne >= 3 ? 2 : std::uint8_t(Nb_Ligne - 1);
        if (Position_Ecran < limit)
            Position_Ecran = std::uint8_t(Position_Ecran + 5);
    }
    return true;
}

bool Key_Ok_Push()
{
    if (!Key(kOk))
        return false;
    // If the menu can't be saved, the list position is kept, yet the key still counts as pressed.
    if (!Push_Menu())
        return true;
    Position_Ecran = 0;
    Position_Ligne = 1;
    DC65_Curseur[0] = 0;
    return true;
}

bool Extension_Present(int ext) { return Library_State().extensionMarkers[ext] == kExtensionPresent; }

bool Interface_Menu_Locked()
{
    // The two platform queries never hold in the simulator.
    constexpr bool kConditionA = false, kConditionB = false;
    // As both constants are false, the answer is always true, whatever the power-up marker holds.
    return !(Library_State().powerUpMarker == 2 && kConditionA && kConditionB);
}

}  // namespace

// Shows the current line number and the line count. DC65_Curseur[0] is left alone, so the selected
// line survives the call.
void List_Mode()
{
    g_listTable[0] = &Position_Ligne;
    g_listTable[1] = &Nb_Ligne;
    Select_Table({g_listTable, 2});
    DC65_Curseur[1] = 0;
    DC65_Curseur[2] = 4;
}

// Some ids do more than test: the scroll ids move the list, pKeyOkPush saves the menu and the
// combination ids latch the keys. Asking one of them twice in a step could therefore act twice.
bool Predicate(std::uint8_t id)
{
    switch (id) {
    case pAlways: return true;
    case pNever: return false;
    case pKeyOk: return Key(kOk);
    case pKeyEsc: return Key(kEsc);
    case pKeyUp: return Key(kUp);
    case pKeyDown: return Key(kDown);
    case pKeyOkOrEsc: return Key(kOk) || Key(kEsc);
    case pKeyOkPush: return Key_Ok_Push();
    case pKeyUpScroll: return Key_Up_Scroll();
    case pKeyDownScroll: return Key_Down_Scroll();
    case pCombiOkEsc: return Combi_touche == (kOk | kEsc);
    case pNoKeyHeld: return Combi_touche == 0;
    case pCombiEscUp: return Combination(kEsc | kUp);
    case pCombiEscDown: return Combination(kEsc | kDown);
    case pKeyUpSelIp: return Key(kUp) && TypeAdresseSelection == 0;
    case pKeyUpSelMask: return Key(kUp) && TypeAdresseSelection == 1;
    case pKeyUpSelGateway: return Key(kUp) && TypeAdresseSelection == 2;
    case pKeyUpSelLabel: return Key(kUp) && TypeAdresseSelection == 3;
    case pKeyUpNotLabel: return Key(kUp) && TypeAdresseSelection != 3;
    case pKeyDownSelIp: return Key(kDown) && TypeAdresseSelection == 0;
    case pKeyDownSelMask: return Key(kDown) && TypeAdresseSelection == 1;
    case pKeyDownSelGateway: return Key(kDown) && TypeAdresseSelection == 2;
    case pKeyDownSelLabel: return Key(kDown) && TypeAdresseSelection == 3;
    case pSelIp: return TypeAdresseSelection == 0;
    case pSelMask: return TypeAdresseSelection == 1;
    case pSelGateway: return TypeAdresseSelection == 2;
    case pSelLabel: return TypeAdresseSelection == 3;
    case pKeyDownOneParam: return Key(kDown) && One_Param();
    case pKeyUpOneParam: return Key(kUp) && One_Param();
    // Also true without a key when the cursor is beyond the last field, as can happen when the
    // number of fields shrinks.
    case pKeyDownOrPastLast: return Key(kDown) || DC65_Curseur[0] >= Count_Editable_Fields();
    // Leaving needs OK and ESC together, or happens without a key once no block is registered.
    case pDisplayExit: return Registered_Blocks() == 0 || Key(kOk | kEsc);
    case pHasDisplayBlocks: return Registered_Blocks() != 0;
    case pHasEditableFields: return Count_Editable_Fields() != 0;
    case pNoEditableFields: return Count_Editable_Fields() == 0;
    case pProgramRunning: return StatusHas(kRun);
    case pMenusUnrestricted: return R8(kPanelRestricted) == 0;
    case pCommMenuLocked: return R8(kBaseIdentity7) == '0' || ErrorCode() == 0x04000BCB;
    case pInterfaceMenuLocked: return Interface_Menu_Locked();
    case pExt1Present: return Extension_Present(0);
    case pExt1Absent: return !Extension_Present(0);
    case pExt2Present: return Extension_Present(1);
    case pExt2Absent: return !Extension_Present(1);
    case pNoBlockFound: return No_Block();
    case pParamsAreList: return Params_Kind() == 0;
    case pParamsAreCam: return Params_Kind() == 2;
    // Event_Kind is only consulted when the parameters are of kind 1; the same holds for the next
    // three.
    case pEventIsWeekly: return Params_Kind() == 1 && Event_Kind() == 0;
    case pEventIsDate: return Params_Kind() == 1 && Event_Kind() == 1;
    case pEventIsYearly: return Params_Kind() == 1 && Event_Kind() == 2;
    case pEventIsMonthly: return Params_Kind() == 1 && Event_Kind() == 3;
    case pDateOrder0: return R8(kDateOrder) == 0;
    case pDateOrder1: return R8(kDateOrder) == 1;
    case pDstDisabled: return Var_Temp[0] == 0;
    case pGprsVariant: return (DescHard1 & kSimuVariantMask) == kSimuGprs;
    case pEthernetVariant: return (DescHard1 & kSimuVariantMask) == kSimuEthernet;
    case pAddrModeDynamic: return Address_Mode() == 0;
    case pAddrModeStatic: return Address_Mode() == 1;
    case pAddressDigitsValid: return Address_Digits_Valid();
    default:
        // Field ids are a continuous range, so the distance from pFieldIs0 is the field number;
        // ids that match nothing answer false.
        if (id >= pFieldIs0 && id <= pFieldIs11)
            return DC65_Curseur[0] == id - pFieldIs0;
        return false;
    }
}

void Action(std::uint8_t id)
{
    switch (id) {
    case aHomeReset:
        Select_Clock_Table();
        Nb_Menu_Sauve = 0;
        Position_Ecran = 0;
        Position_Ligne = 1;
        DC65_Curseur[0] = 0;
        DC65_Curseur[2] = 0;
        break;
    case aNoOperation: break;
    case aSelectLine0:
    case aSelectLine1:
    case aSelectLine2:
    case aSelectLine3: Set_Cursor(std::uint8_t(id - aSelectLine0), 0, 1); break;
    case aShowBaseVersion: Show_Version(0); break;
    case aShowExt1Version: Show_Version(1); break;
    case aShowExt2Version: Show_Version(2); break;
    case aEnterDisplayBlocks:
        // Saved plus one, so that 0 can stand for no saved state; aLeaveDisplayBlocks subtracts it
        // again.
        Etat_Display = std::uint16_t(Etat_courant + 1);
        Etat_courant = kUserDisplayState;
        break;
    case aStopProgram: ClearStatusBits(kRun); break;
    case aRunWithoutReset: SetStatusBits(kStart | kWarmStart); break;
    case aRunWithReset: SetStatusBits(kStart); break;
    case aValueUp: Value_Step(true); break;
    case aValueDown: Value_Step(false); break;
    case aCursorOff:
    case aCursorOff2:
    case aCursorOff2Twin: Cursor_Mode(0); break;
    case aGotoBlockChooser: Goto_State(kBlockChooser); break;
    case aGotoParamChooser: Goto_State(kParamChooser); break;
    case aGotoValueEditor: Goto_State(kValueEditor); break;
    case aGotoDaysEditor: Goto_State(kDaysEditor); break;
    case aGotoWeeksEditor: Goto_State(kWeeksEditor); break;
    case aFindFirstBlock: Find_Block(0); break;
    case aNextBlock: Find_Block(1); break;
    case aPreviousBlock: Find_Block(2); break;
    case aOpenBlockParams: Open_Block_Params(); break;
    case aStartValueEdit: Start_Value_Edit(); break;
    case aStoreValue: Store_Value(); break;
    case aReturnFromEditor:
        // Covers leaving the editor without storing; otherwise the next stored value would go to
        // the PIN digits.
        ModifCodePin = 0;
        Set_Cursor(0, 0, 2);
        Etat_courant = Etat_depart;
        // The state number is checked before use, and one outside the table leads to the home
        // screen.
        if (Etat_courant >= kStateCount)
            Request_Home();
        break;
    // The mask with 7 keeps the shift inside the byte wherever the cursor position stands.
    case aClearBit: Variable[0] = std::uint8_t(Variable[0] & ~(1u << (DC65_Curseur[1] & 7))); break;
    case aSetBit: Variable[0] = std::uint8_t(Variable[0] | (1u << (DC65_Curseur[1] & 7))); break;
    case aNextPosition: ++DC65_Curseur[1]; break;
    case aClearFault: Clear_Fault(); break;
    case aClockOrder0:
    case aClockOrder1:
    case aClockOrder2: Clock_Order(id - aClockOrder0); break;
    case aLoadDstRule: Load_Dst_Rule(); break;
    case aStopSelectLine0:
    case aStopSelectLine1:
    case aStopSelectLine2:
    case aStopSelectLine3:
        ClearStatusBits(kRun);
        Set_Cursor(std::uint8_t(id - aStopSelectLine0), 0, 1);
        break;
    case aGotoEditorByType: Goto_Editor_By_Type(); break;
    // One aNextDisplayField from here reaches the last field: with 3 fields this sets 1, then 2.
    // With a single field it sets 255, and the next step gives 0.
    case aFieldBeforeFirst: Set_Cursor(std::uint8_t(Count_Editable_Fields() - 2), 0, 0); break;
    case aNextDisplayField: {
        const unsigned n = Count_Editable_Fields();
        // The sum is taken as unsigned rather than as a byte, so 255 + 1 is 256 and wraps to field
        // 0 through the comparison.
        Set_Cursor(DC65_Curseur[0] + 1u < n ? std::uint8_t(DC65_Curseur[0] + 1) : 0, 0, 0);
        break;
    }
    case aLeaveDisplayBlocks:
        Set_Cursor(0, 0, 0);
        Etat_courant = std::uint16_t(Etat_Display - 1);
        // A saved value of 0 becomes 65535 after the subtraction and so leads home.
        if (Etat_courant >= kStateCount)
            Request_Home();
        break;
    case aStoreDstRule: Store_Dst_Rule(); break;
    case aDstEditMode: Dst_Edit_Mode(); break;
    case aDstEditField1:
    case aDstEditField2:
    case aDstEditField3:
    case aDstEditField4: Dst_Edit_Field(std::uint8_t(id - aDstEditMode)); break;
    case aDstLoadManualDefault: Dst_Load_Manual_Default(); break;
    case aShowFaultCode: Show_Fault_Code(); break;
    case aNextParam: Next_Param(); break;
    case aPreviousParam: Previous_Param(); break;
    case aLeaveParams: ClearStatusBits(kPanelEdit); break;
    case aListMode: List_Mode(); break;
    case aPopMenu: Pop_Menu(); break;
    case aShowPlmn:
    case aShowSignal:
    case aShowImei:
    case aShowMsisdn:
    // The id is passed on unchanged and compared there with plain numbers, so these ids can't be
    // renumbered on one side alone.
    case aShowApn: Show_Comm_Info(id); break;
    case aPinEditStart: Pin_Edit_Start(); break;
    case aGotoPinDigitEditor:
        // Marks the edit as a PIN digit; the digit then uses the ordinary value editor.
        Goto_Pin_Digit_Editor();
        Goto_State(kValueEditor);
        break;
    case aSelectValidate: Set_Cursor(6, 0, 1); break;
    case aStorePin: Store_Pin(); break;
    case aClearPin: Clear_Pin(); break;
    case aModbusEditStart: Modbus_Edit_Start(); break;
    case aSelectAddressValidate: Select_Address_Validate(); break;
    case aApplyAddress: Apply_Address(); break;
    case aAddressEditStart: Address_Edit_Start(); break;
    case aAddressViewStart: Address_View_Start(); break;
    case aLoadIpDigits:
    case aLoadMaskDigits:
    case aLoadGatewayDigits: Load_Address_Digits(id - aLoadIpDigits); break;
    case aLoadLabel: Load_Label(); break;
    case aToggleAddressMode: Toggle_Address_Mode(); break;
    case aShowMac: Show_Mac(); break;
    case aRefreshAddressDigits: Refresh_Address_Digits(); break;
    default:
        // The field ids come in two separate ranges: the first gives fields 0 to 7, the second
        // continues at 8, so aEditField8 + 2 selects field 10.
        if ((id >= aEditField0 && id <= aEditField7) || (id >= aEditField8 && id <= aEditField17))
            Set_Cursor(std::uint8_t(id <= aEditField7 ? id - aEditField0 : id - aEditField8 + 8), 0, 2);
        break;
    }
}

// ---- Hooks -------------------------------------------------------------------------------

FrontPanel& Front_Panel()
{
    // Built on the first call and shared by later callers, so there is one panel for the whole
    // program.
    static FrontPanel panel;
    return panel;
}

void FrontPanel::Reset_Panel_Tables()
{
    Use_Menu(Front_Panel_Table(), {Predicate, Action});
    Reset_System_Tables();
    Reset_Comm_Tables();
    Reset_Screen_Tables();
    Reset_Editing();
    Reset_Viewer();
    Reset_Display_Blocks();
    Clear_Pin();
    Etat_courant = 0;
    Set_Cursor(0, 0, 0);
    Nb_Menu_Sauve = 0;
    Position_Ecran = 0;
    Position_Ligne = 1;
    for (SimuMenuRecord& record : Etat_Menu_Precedent)
        record = {0, 1, 0, 0, 0};
    // Comes last, so the clock table is the one selected when the first screen is built.
    Select_Clock_Table();
}

void FrontPanel::Menu_Step()
{
    // Set again before each step, so the engine works with this table and these callbacks even if
    // another menu was in use since.
    Use_Menu(Front_Panel_Table(), {Predicate, Action});
    // The namespace prefix is needed: without it the method would call itself without end. The
    // same goes for the three forwarding methods with equal names below.
    panel::Menu_Step();
}

void FrontPanel::Clear_Screen()
{
    PanelHooks::Clear_Screen();
    // Reset together with the cells, so the character position does not carry over from the
    // previous screen.
    Position_Char = 0;
}

void FrontPanel::Build_Screen() { panel::Build_Screen(); }
void FrontPanel::Update_Panel_Status() { panel::Update_Panel_Status(); }
void FrontPanel::Cursor_Overlay() { panel::Cursor_Overlay(); }
void FrontPanel::Open_Display_Registration() { Open_Registration(); }
void FrontPanel::Register_Display_Block(std::uint32_t operand) { Register_Display(operand); }
void FrontPanel::Register_Text_Block(std::uint32_t operand, std::uint8_t blockNumber)
{
    Register_Text(operand, blockNumber);
}

}  // namespace simu::panel
