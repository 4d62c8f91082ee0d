// The numbers of the message routine: box types and answers keep the values
// the stored scenarios and the rest of the program use.
#pragma once

#include <cstdint>

namespace mb {

// Button field: the low four bits of a box type.
inline constexpr std::uint32_t kButtonMask = 0x0000000F;
inline constexpr std::uint32_t kOk = 0;
inline constexpr std::uint32_t kOkCancel = 1;
inline constexpr std::uint32_t kAbortRetryIgnore = 2;
inline constexpr std::uint32_t kYesNoCancel = 3;
inline constexpr std::uint32_t kYesNo = 4;
inline constexpr std::uint32_t kRetryCancel = 5;
inline constexpr std::uint32_t kCancelTryContinue = 6;

// Icon field.
inline constexpr std::uint32_t kIconMask = 0x000000F0;
inline constexpr std::uint32_t kIconError = 0x00000010;
inline constexpr std::uint32_t kIconQuestion = 0x00000020;
inline constexpr std::uint32_t kIconExclamation = 0x00000030;
inline constexpr std::uint32_t kIconInformation = 0x00000040;

// Answers.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdTryAgain = 10;
inline constexpr int kIdContinue = 11;

// Help contexts of boxes start here.
inline constexpr std::uint32_t kHelpPromptBase = 196608;

inline std::uint32_t ButtonField(std::uint32_t type) { return type & kButtonMask; }

}  // namespace mb
