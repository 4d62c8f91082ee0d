// The values of the controller diagnostic as they are shown: texts and codes
// taken from the program image a controller sends back (untrusted: every
// field is read within the image), the error code of its status word, its
// versions, the modem's signal and the base cycle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <QString>

// Offsets in the program image read from a controller.
namespace diag {
inline constexpr std::size_t kAuthor = 128;
inline constexpr std::size_t kAuthorLength = 32;
inline constexpr std::size_t kProject = 160;
inline constexpr std::size_t kProjectLength = 24;
inline constexpr std::size_t kVersion = 184;
inline constexpr std::size_t kFrontPanel = 211;
inline constexpr std::size_t kPassword = 212;
inline constexpr std::size_t kCycleCount = 216;
inline constexpr std::size_t kWatchdog = 218;
inline constexpr std::size_t kInputFilter = 220;
inline constexpr std::size_t kImei = 498 + 13;
inline constexpr std::size_t kImeiLength = 18;
inline constexpr std::size_t kPlmn = 767;
inline constexpr std::size_t kPlmnLength = 8;
inline constexpr std::size_t kMsisdn = 767 + 8;
inline constexpr std::size_t kMsisdnLength = 15;
inline constexpr std::size_t kSignal = 767 + 23;
}  // namespace diag

// A text field of the image, Latin-1 byte by byte up to its end or a zero
// byte, trailing blanks removed; "?" when empty or outside the image.
QString DiagImageText(const std::uint8_t* image, std::size_t imageSize, std::size_t offset, std::size_t length);

// The status word with bits 26 and 30 cleared: "%u" on amber when not zero,
// else the no-error text.
QString DiagErrorCodeText(std::uint32_t status, bool& amber);

// "%d.%d.%02d" of three version bytes from `first`; with a board, "/" and
// the board's three bytes from `board`.
QString DiagVersionText(const std::uint8_t* bytes, int first, std::optional<int> board = std::nullopt);

// The received level b as 2 b - 113 "dBm" below 98, else "unknown".
QString DiagSignalText(std::uint8_t level);

// The run state: 0 stopped, 1 running, other blocked in error.
QString DiagRunStateText(int state);

// "%d x %d ms" with the image's cycle count and the controller's base cycle,
// with "?" for what is missing.
QString DiagCycleText(std::optional<int> cycleCount, std::optional<int> baseCycle);

// The coded bytes of the image: watchdog action 0-2, input filtering 2 slow
// and 1 fast; "?" for any other code.
QString DiagWatchdogText(std::uint8_t code);
QString DiagInputFilterText(std::uint8_t code);

// An information box through the program's message routine.
void DiagInform(const QString& text);
