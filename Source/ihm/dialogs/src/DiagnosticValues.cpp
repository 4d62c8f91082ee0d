/*
 * Turns raw diagnostic values into texts for display. The formatting functions keep no state
 * between calls, so their order is free. Fixed wording is loaded from the shell's string
 * resources, and a value that is missing or outside the known codes comes out as "?" or as a text
 * reserved for that case.
 */
#include "dialogs/DiagnosticValues.h"

#include <algorithm>
#include <iterator>

#include "app/BaseRessources.h"
#include "platform/MessageBox.h"

namespace {
constexpr std::uint32_t kTextNoError = 38052;
constexpr std::uint32_t kTextStopped = 38045;
constexpr std::uint32_t kTextRunning = 38044;
constexpr std::uint32_t kTextBlocked = 38192;
constexpr std::uint32_t kTextUnknownSignal = 34275;
constexpr std::uint32_t kTextMs = 38020;
constexpr std::uint32_t kTextWatchdog[] = {38212, 38213, 38214};
constexpr std::uint32_t kTextFilterSlow = 38170;
constexpr std::uint32_t kTextFilterFast = 38171;
// Bits of the status word that are no error.
constexpr std::uint32_t kStatusFlags = (1u << 26) | (1u << 30);
constexpr std::uint8_t kSignalUnknown = 98;
const QString kUnknown = QStringLiteral("?");
}  // namespace

QString DiagImageText(const std::uint8_t* image, std::size_t imageSize, std::size_t offset, std::size_t length)
{
    if (!image || offset >= imageSize)
        return kUnknown;
    // The field is cut at the end of the image: size 10, offset 8 and length 5 read bytes 8 and 9.
    // A zero byte ends it earlier.
    const std::size_t end = std::min(imageSize, offset + length);
    QString text;
    for (std::size_t i = offset; i < end && image[i] != 0; ++i)
        text += QChar(image[i]);
    // Fields padded with blanks lose them; one made of blanks alone becomes "?".
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text.isEmpty() ? kUnknown : text;
}

QString DiagErrorCodeText(std::uint32_t status, bool& amber)
{
    // With bit 26 set and a code of 5, the text is "5" and amber is true; with bit 26 alone there
    // is no error.
    const std::uint32_t code = status & ~kStatusFlags;
    amber = code != 0;
    return amber ? QString::number(code) : LoadShellString(kTextNoError);
}

QString DiagVersionText(const std::uint8_t* bytes, int first, std::optional<int> board)
{
    auto version = [bytes](int at) {
        // Bytes 2, 4, 7 give "2.4.07". The caller must make sure three bytes exist at each index.
        return QStringLiteral("%1.%2.%3").arg(bytes[at]).arg(bytes[at + 1]).arg(bytes[at + 2], 2, 10, QLatin1Char('0'));
    };
    return board ? version(first) + u'/' + version(*board) : version(first);
}

QString DiagSignalText(std::uint8_t level)
{
    if (level >= kSignalUnknown)
        return LoadShellString(kTextUnknownSignal);
    // Level 31 gives -51 dBm.
    return QStringLiteral("%1 dBm").arg(2 * int{level} - 113);
}

QString DiagRunStateText(int state)
{
    return LoadShellString(state == 0 ? kTextStopped : state == 1 ? kTextRunning : kTextBlocked);
}

QString DiagCycleText(std::optional<int> cycleCount, std::optional<int> baseCycle)
{
    // One missing value still leaves the other readable, as in "? x 5" and the unit.
    if (!cycleCount && !baseCycle)
        return kUnknown;
    const QString count = cycleCount ? QString::number(*cycleCount) : kUnknown;
    const QString base = baseCycle ? QString::number(*baseCycle) : kUnknown;
    return QStringLiteral("%1 x %2 %3").arg(count, base, LoadShellString(kTextMs));
}

QString DiagWatchdogText(std::uint8_t code)
{
    return code < std::size(kTextWatchdog) ? LoadShellString(kTextWatchdog[code]) : kUnknown;
}

QString DiagInputFilterText(std::uint8_t code)
{
    return code == 2 ? LoadShellString(kTextFilterSlow) : code == 1 ? LoadShellString(kTextFilterFast) : kUnknown;
}

void DiagInform(const QString& text)
{
    k52::platform::AppMessageBox(text, k52::platform::kMbOk | k52::platform::kMbIconInformation);
}
