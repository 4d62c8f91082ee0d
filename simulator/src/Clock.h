// The simulated calendar clock: the seven clock bytes of the interface record
// and the 64-bit local time, weekday and month lengths, minute and second
// adjustments with carries, summer time and the comparison of date-times.
#pragma once

#include <cstdint>

namespace simu {

// Offsets inside a clock record (the record's clock bytes or IS133_HorlogeSave).
enum ClockField : std::uint8_t { kSecond, kMinute, kHour, kWeekday, kDay, kMonth, kYear };

std::uint8_t* Clock_Bytes();

void Clock_From_FileTime(std::uint64_t localTime);
// False when the clock bytes are no valid date and time.
bool FileTime_From_Clock(std::uint64_t& localTime);
void Update_Local_Time();
void Save_Clock();
bool Clock_Changed();
std::uint8_t Days_In_Month();
void Compute_Weekday();

enum AdjustKind : std::uint8_t {
    kAddSeconds = 1,
    kAddMinutes = 2,
    kNormalise = 3,
    kSubtractSeconds = 4,
    kSubtractMinutes = 5,
};
void Adjust_Clock(std::uint8_t n, AdjustKind kind);

bool Before_Switch(std::uint8_t month, std::uint8_t sunday, std::uint8_t hour);
void Update_Summer_Time();
void Set_Clock();
// 0 when b is earlier than a, 1 when equal, 2 when later (to the minute).
std::uint8_t Compare_Date_Time(const std::uint8_t* a, const std::uint8_t* b);

}  // namespace simu
