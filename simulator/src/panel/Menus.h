// Actions of the menus, by family.
#pragma once

#include <cstdint>

namespace simu::panel {

// Editing (value editor and its sub-machines).
void Start_Value_Edit();
void Value_Step(bool up);
void Store_Value();
void Goto_Editor_By_Type();
void Reset_Editing();

// System menus.
void Show_Version(int module);
void Show_Fault_Code();
void Clear_Fault();
void Clock_Order(int order);
void Load_Dst_Rule();
void Dst_Edit_Mode();
void Dst_Edit_Field(std::uint8_t field);
void Dst_Load_Manual_Default();
void Store_Dst_Rule();
void Reset_System_Tables();
void Select_Clock_Table();

// Communication, address, PIN, label and Modbus.
void Show_Comm_Info(std::uint8_t action);
void Pin_Edit_Start();
void Goto_Pin_Digit_Editor();
void Store_Pin();
void Clear_Pin();
void Modbus_Edit_Start();
void Select_Address_Validate();
void Apply_Address();
void Address_Edit_Start();
void Address_View_Start();
void Load_Address_Digits(std::int32_t selection);
void Load_Label();
void Toggle_Address_Mode();
void Show_Mac();
void Refresh_Address_Digits();
bool Address_Digits_Valid();
std::int32_t Address_Mode();
void Reset_Comm_Tables();

// The list cursor: variable table {Position_Ligne, Nb_Ligne}, cursor mode 4.
void List_Mode();

}  // namespace simu::panel
