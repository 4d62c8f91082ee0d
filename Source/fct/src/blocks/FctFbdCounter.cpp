// Pages, summaries and details of the counters, hour meter and totalisers.
#include "fct/blocks/FctFbdCounter.h"

#include "FctBlockValues.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctDrawHelpers.h"

namespace {

// Parameter pages.
constexpr std::string_view kPageCounter = "CIhmParamFbdCounter";
constexpr std::string_view kPageHSCounter = "CIhmParamFbdHSCounter";
constexpr std::string_view kPageHourMeter = "CIhmParamFbdHourMeter";
constexpr std::string_view kPageTotalisateur = "CIhmParamFbdTotalisateur";

constexpr std::uint32_t kTextCounting = 34013;       // "Comptage"
constexpr std::uint32_t kTextPreset = 34031;         // "Présélection"
constexpr std::uint32_t kTextHour = 34032;           // "Heure"
constexpr std::uint32_t kTextMinute = 34033;         // "Minute"
constexpr std::uint32_t kTextPulseDuration = 34052;  // "Durée de l'impulsion"
constexpr std::uint32_t kTextCountUp = 34239;        // "Compte vers la présélection"
constexpr std::uint32_t kTextCountDown = 34240;      // "Décompte à partir de la présélection"
constexpr std::uint32_t kTextCycle = 34241;          // "Cycle"
constexpr std::uint32_t kTextSingle = 34242;         // "Unique"
constexpr std::uint32_t kTextRepeated = 34243;       // "Répétitif"
constexpr std::uint32_t kTextPer100Ms = 34247;       // "x 100 ms"
constexpr std::uint32_t kTextSeeDetails = 38206;     // "Voir détails plus loin"
constexpr std::uint32_t kTextT = 41330;
constexpr std::uint32_t kTextTenth = 41331;          // "0.1 s"
constexpr std::uint32_t kTextSecond = 41332;         // "1 s"
constexpr std::uint32_t kTextMinuteUnit = 41333;     // "1 min"
constexpr std::uint32_t kTextMode = 41334;           // "Mode"
constexpr std::uint32_t kTextModeAt = 41335;
constexpr std::uint32_t kTextModeHt = 41336;
constexpr std::uint32_t kTextModeT = 41337;
constexpr std::uint32_t kTextModeTt = 41338;
constexpr std::uint32_t kTextUnit = 41373;           // "Unité"
constexpr std::uint32_t kTextPerCycle = 41376;       // "x durée du cycle"

// Passed as the page's code by the second totaliser, which shares its page with the first.
constexpr int kSecondGenerationPage = 1;

// Totaliser unit codes.
constexpr int kUnitTenths = 2;
constexpr int kUnitSeconds = 3;
constexpr int kUnitMinutes = 4;
constexpr int kUnitCycles = 6;

QString Text(std::uint32_t number)
{
    return LoadResString(number);
}

using fct_values::Code;
using fct_values::kSeparator;
using fct_values::Ps16;

// Parameters 0 to 2 of the preset and high-speed counters.
QString DirectionText(const CFctBase& block)
{
    // Parameter 1 gives the direction: 0 counts up to the preset, any other code counts down from
    // it.
    return Text(Code(block, 1) != 0 ? kTextCountDown : kTextCountUp);
}

// "Cycle " then the repeated cycle's pulse line, or the single cycle.
QString CycleTail(const CFctBase& block)
{
    QString text = Text(kTextCycle) + u' ';
    // Parameter 2 tells single from repeated. The pulse length matters only for a repeated cycle,
    // so a single one ends here.
    if (Code(block, 2) == 0)
        return text + Text(kTextSingle);
    // The pulse length is the whole of parameter 0, not just its low byte, in steps of 100 ms: 5
    // prints as "5 x 100 ms", half a second.
    return text + Text(kTextRepeated) + QStringLiteral("\n   ") + Text(kTextPulseDuration) + kSeparator +
           QString::number(block.GetEffectiveParamValue(0)) + u' ' + Text(kTextPer100Ms);
}

// Codes 0, 2 and 7 have their own mode names; any other code is shown with the name set at the
// start. The line ends in a newline, so the callers append the next part directly.
QString TotaliserModeLine(const CFctBase& block)
{
    std::uint32_t mode = kTextModeAt;
    switch (Code(block, 0)) {
    case 0:
        mode = kTextModeT;
        break;
    case 2:
        mode = kTextModeTt;
        break;
    case 7:
        mode = kTextModeHt;
        break;
    default:
        break;
    }
    return Text(kTextMode) + kSeparator + Text(mode) + u'\n';
}

}  // namespace

void CFctFbdCounter::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageCounter, {}}});
}

// For a single upward count to 100 the text is "Compte vers la présélection : 100", then "Cycle
// Unique" on the next line. The preset is taken as signed 16-bit, so a stored 40000 would read
// -25536.
QString CFctFbdCounter::GetParamSummary()
{
    return DirectionText(*this) + kSeparator + QString::number(Ps16(*this, 0)) + u'\n' + CycleTail(*this);
}

void CFctFbdUpDownCounter::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageUpDownCounter, {}}});
}

void CFctFbdHSCounter::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageHSCounter, {}}});
}

// The summary only refers to the details, where the full text is shown.
QString CFctFbdHSCounter::GetParamSummary()
{
    return Text(kTextSeeDetails);
}

// Holds the same facts as the summary of the preset counter, from the same helpers, but spread
// over indented lines under a heading.
QString CFctFbdHSCounter::GetDetailsText()
{
    return Text(kTextCounting) + QStringLiteral("\n   ") + DirectionText(*this) + QStringLiteral("\n   ") +
           Text(kTextPreset) + kSeparator + QString::number(Ps16(*this, 0)) + u'\n' + CycleTail(*this);
}

k52::platform::SurfaceRect CFctFbdHSCounter::MeasureDetails(k52::platform::IDrawSurface& dc,
                                                            const k52::platform::SurfaceRect& rect)
{
    const k52::platform::SurfaceSize size = fct::MeasureTextLines(dc, GetDetailsText());
    // Keeps a small border around the text: one unit at the sides, two above and below.
    return {rect.left - 1, rect.top - 2, rect.left + size.cx + 1, rect.top + size.cy + 2};
}

void CFctFbdHSCounter::DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    // Builds the text afresh from the present parameters, as the measuring does, so parameters
    // must not change between the two calls if the text is to fit.
    fct::DrawTextLines(dc, GetDetailsText(), rect);
}

void CFctFbdHMeter::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageHourMeter, {}}});
}

QString CFctFbdHMeter::GetParamSummary()
{
    // Output parameter 0 holds the hours of the preset and 1 the minutes, each printed on its own
    // indented line.
    return Text(kTextPreset) + QStringLiteral("\n   ") + Text(kTextHour) + kSeparator +
           QString::number(Ps16(*this, 0)) + QStringLiteral("\n   ") + Text(kTextMinute) + kSeparator +
           QString::number(Ps16(*this, 1));
}

void CFctFbdTotalisateur::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageTotalisateur, {}}});
}

// The preset is written in one of two ways. For seconds it becomes a finished hours, minutes and
// seconds text; for the other units a bare number comes first and the unit is added after it. A
// preset of 15 in minutes gives "15 x " followed by "1 min".
QString CFctFbdTotalisateur::GetParamSummary()
{
    const int unit = Code(*this, 1);
    const int preset = Ps16(*this, 0);
    QString text = TotaliserModeLine(*this) + Text(kTextT);
    if (unit == kUnitSeconds) {
        // This ends the line by itself, so the switch below has no case for seconds and returns
        // the text as it is.
        text += kSeparator + fct_timer::HmsText(preset) + u'\n';
    } else {
        text += kSeparator + QString::number(preset) + QStringLiteral(" x ");
    }
    switch (unit) {
    case kUnitTenths:
        return text + Text(kTextTenth) + u'\n';
    case kUnitMinutes:
        return text + Text(kTextMinuteUnit) + u'\n';
    // Here the preset counts program cycles, so the time it stands for depends on the cycle's
    // length.
    case kUnitCycles:
        return text + Text(kTextPerCycle) + u'\n';
    default:
        return text;
    }
}

void CFctFbdTotalisateur2::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings settings;
    // The page is the same as for the first totaliser; this code is the only thing that sets the
    // two apart when it opens.
    settings.code = kSecondGenerationPage;
    RunParamPages(index, {{kPageTotalisateur, settings}});
}

// Gives the mode and the unit but no preset, unlike the first totaliser. Unit code 3 yields "Unité
// : x 1 s".
QString CFctFbdTotalisateur2::GetParamSummary()
{
    // Tenths are also what any code other than seconds and minutes is shown as.
    std::uint32_t unit = kTextTenth;
    if (Code(*this, 1) == kUnitSeconds)
        unit = kTextSecond;
    else if (Code(*this, 1) == kUnitMinutes)
        unit = kTextMinuteUnit;
    return TotaliserModeLine(*this) + Text(kTextUnit) + QStringLiteral(" : x ") + Text(unit) + u'\n';
}
