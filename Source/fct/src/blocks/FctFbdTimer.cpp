// Pages and parameter summaries of the timers.
#include "fct/blocks/FctFbdTimer.h"

#include "FctBlockValues.h"
#include "base/BaseUserInteraction.h"
#include "shell/TimeText.h"

namespace {

// Parameter pages.
constexpr std::string_view kPageTimerAc = "CIhmParamFbdTimerAc";
constexpr std::string_view kPageTimerBh = "CIhmParamFbdTimerBh";
constexpr std::string_view kPageTimerBw = "CIhmParamFbdTimerBw";
constexpr std::string_view kPageTimerLi = "CIhmParamFbdTimerLi";
constexpr std::string_view kPageTimer2 = "CIhmParamFbdTimer2";

constexpr std::uint32_t kTextOnDelay = 34010;        // "Retard MARCHE"
constexpr std::uint32_t kTextOffDelay = 34011;       // "Retard ARRET"
constexpr std::uint32_t kTextPulseWhen = 34026;      // "Impulsion quand l'entrée passe"
constexpr std::uint32_t kTextFalling = 34027;        // "de MARCHE à ARRET"
constexpr std::uint32_t kTextRising = 34028;         // "de ARRET à MARCHE"
constexpr std::uint32_t kTextBothEdges = 34029;
constexpr std::uint32_t kTextFlashCount = 34046;     // "Nombre de clignotements"
constexpr std::uint32_t kTextFlashDuration = 34048;  // "Durée de clignotement"
constexpr std::uint32_t kTextFlashContinuous = 34050;
constexpr std::uint32_t kTextFunctionB = 34055;
constexpr std::uint32_t kTextFunctionH = 34056;
constexpr std::uint32_t kTextOnTime = 34244;         // "Temps de marche"
constexpr std::uint32_t kTextOffTime = 34245;        // "Temps d'arrêt"
constexpr std::uint32_t kTextSeconds = 40019;        // "S"
constexpr std::uint32_t kTextHours = 40022;          // "H"
constexpr std::uint32_t kTextMinutes = 40023;        // "M"
constexpr std::uint32_t kTextFunctionLi = 41357;
constexpr std::uint32_t kTextFunctionL = 41358;
constexpr std::uint32_t kTextUnit = 41373;           // "Unité"
constexpr std::uint32_t kTextPerSecond = 41374;      // "x 1 s"
constexpr std::uint32_t kTextPerTenth = 41375;       // "x 0,1 s"
constexpr std::uint32_t kTextPerCycle = 41376;       // "x durée du cycle"

constexpr int kSecondGenerationPage = 1;

// Matches code 0 of the Li blocks. The mode also decides how Ps16 value 2 is read: as a plain
// number in kModeCount and as a time in kModeDuration, while kModeContinuous leaves it out of the
// summary.
enum FlasherMode { kModeCount = 1, kModeDuration = 2, kModeContinuous = 3 };

QString Text(std::uint32_t number)
{
    return LoadResString(number);
}

// Only code 0 equal to 0 gives the B text. Every other value gives the H text, so an unexpected
// code still yields a line.
QString FunctionText(const CFctBase& block)
{
    return Text(fct_values::Code(block, 0) == 0 ? kTextFunctionB : kTextFunctionH);
}

// Reads code 3 with the test turned round against FunctionText: here a nonzero code picks the
// first text.
QString StartText(const CFctBase& block)
{
    return Text(fct_values::Code(block, 3) != 0 ? kTextFunctionLi : kTextFunctionL);
}

// Time base codes: tenths of a second, multiples of the cycle time; any
// other code counts whole seconds.
constexpr int kBaseTenths = 2;
constexpr int kBaseCycles = 6;

// Steers both the format chosen in TimeLine and the closing line break in
// CFctFbdTimerAc::GetParamSummary. A further counted base has to be added here and in UnitText
// together, or its value is shown as hours, minutes and seconds.
bool IsCountedBase(int base)
{
    return base == kBaseTenths || base == kBaseCycles;
}

// The unit of a counted base; of a second-generation block, also "x 1 s".
QString UnitText(int base)
{
    switch (base) {
    case kBaseTenths:
        return Text(kTextPerTenth);
    case kBaseCycles:
        return Text(kTextPerCycle);
    // TimeLine calls in only for counted bases, so this branch serves the second-generation
    // summaries, which pass their base unchecked.
    default:
        return Text(kTextPerSecond);
    }
}

// "label : value unit", or in seconds "label :  hH mM sS" (the blank after
// the separator comes from the format).
QString TimeLine(std::uint32_t label, int value, int base)
{
    // The value is printed unscaled next to its unit: 25 with base 2 reads "25 x 0,1 s", and the
    // multiplication is left to the reader.
    if (IsCountedBase(base))
        return Text(label) + fct_values::kSeparator + QString::number(value) + u' ' + UnitText(base);
    return Text(label) + fct_values::kSeparator + u' ' + fct_timer::HmsText(value);
}

// "unit label : U" of the second-generation blocks.
QString UnitLine(int base)
{
    return Text(kTextUnit) + fct_values::kSeparator + UnitText(base);
}

}  // namespace

namespace fct_timer {

// All three units are shown even when zero, and nothing is padded: 0 h, 1 min and 5 s read "0H 1M
// 5S". The letters come from the string resources, so they follow the language of those.
QString HmsText(int seconds)
{
    int h = 0;
    int m = 0;
    int s = 0;
    SecondsToHms(seconds, h, m, s);
    return QString::number(h) + Text(kTextHours) + u' ' + QString::number(m) + Text(kTextMinutes) + u' ' +
           QString::number(s) + Text(kTextSeconds);
}

k52::platform::SurfaceRect MeasurePadded(CFctBase& block, k52::platform::IDrawSurface& dc,
                                         const k52::platform::SurfaceRect& rect)
{
    // The qualified name runs the base class version even for a block that overrides the method,
    // so an override can call this helper without calling itself.
    k52::platform::SurfaceRect measured = block.CFctBase::MeasureParamSummary(dc, rect);
    // One unit is added on each side: top 10 and bottom 40 become 9 and 41. The width stays as
    // measured.
    measured.top -= 1;
    measured.bottom += 1;
    return measured;
}

}  // namespace fct_timer

using fct_values::Code;
using fct_values::Ps16;

void CFctFbdTimerAc::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageTimerAc, {}}});
}

QString CFctFbdTimerAc::GetParamSummary()
{
    // Lines in H M S each end with a line break; counted ones do not.
    const int base = Code(*this, 1);
    return TimeLine(kTextOnDelay, Ps16(*this, 0), base) + u'\n' + TimeLine(kTextOffDelay, Ps16(*this, 1), base) +
           (IsCountedBase(base) ? QString() : QStringLiteral("\n"));
}

void CFctFbdTimerAc2::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings settings;
    // The page settings carry the generation. CFctFbdTimerLi2 opens the same page with default
    // settings, so this code is what sets the two calls apart.
    settings.code = kSecondGenerationPage;
    RunParamPages(index, {{kPageTimer2, settings}});
}

QString CFctFbdTimerAc2::GetParamSummary()
{
    // Only the unit is listed here; the two delays do not appear in the second-generation summary.
    return UnitLine(Code(*this, 1));
}

void CFctFbdTimerBh::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageTimerBh, {}}});
}

QString CFctFbdTimerBh::GetParamSummary()
{
    // The time base sits in code 2 for this block, not in code 1 as in the Ac blocks, because code
    // 0 already holds the function.
    return TimeLine(kTextOnTime, Ps16(*this, 0), Code(*this, 2)) + u'\n' + FunctionText(*this);
}

void CFctFbdTimerBh2::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings settings;
    // The page is the one CFctFbdTimerBh uses, and this code alone tells it which generation it is
    // showing.
    settings.code = kSecondGenerationPage;
    RunParamPages(index, {{kPageTimerBh, settings}});
}

QString CFctFbdTimerBh2::GetParamSummary()
{
    return UnitLine(Code(*this, 2)) + QStringLiteral(" \n") + FunctionText(*this);
}

void CFctFbdTimerBw::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageTimerBw, {}}});
}

QString CFctFbdTimerBw::GetParamSummary()
{
    // The heading and its line break are returned for every code. A value outside 1 to 3 therefore
    // leaves a heading with an empty second line.
    QString text = Text(kTextPulseWhen) + fct_values::kSeparator + u'\n';
    switch (Code(*this, 0)) {
    case 1:
        return text + Text(kTextBothEdges);
    case 2:
        return text + Text(kTextRising);
    case 3:
        return text + Text(kTextFalling);
    default:
        return text;
    }
}

void CFctFbdTimerLi::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageTimerLi, {}}});
}

QString CFctFbdTimerLi::GetParamSummary()
{
    const int base = Code(*this, 2);
    // Three lines are started here: on time, off time, and the start text followed by a dash. The
    // switch below completes the third line, so an unknown mode ends at the dash.
    QString text = TimeLine(kTextOnTime, Ps16(*this, 0), base) + u'\n' + TimeLine(kTextOffTime, Ps16(*this, 1), base) +
                   u'\n' + StartText(*this) + QStringLiteral(" - ");
    switch (Code(*this, 0)) {
    case kModeCount:
        return text + Text(kTextFlashCount) + fct_values::kSeparator + QString::number(Ps16(*this, 2));
    case kModeDuration:
        // The flash duration has no base of its own and is read in the base of the on and off
        // times.
        return text + TimeLine(kTextFlashDuration, Ps16(*this, 2), base);
    case kModeContinuous:
        return text + Text(kTextFlashContinuous);
    default:
        return text;
    }
}

void CFctFbdTimerLi2::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageTimer2, {}}});
}

QString CFctFbdTimerLi2::GetParamSummary()
{
    const int base = Code(*this, 2);
    // The blank after the separator is added by hand here, whereas UnitLine goes without it.
    QString text = Text(kTextUnit) + fct_values::kSeparator + u' ' + UnitText(base) + u'\n';
    switch (Code(*this, 0)) {
    case kModeCount:
        text += Text(kTextFlashCount);
        break;
    case kModeDuration:
        text += Text(kTextFlashDuration) + fct_values::kSeparator + u' ' + UnitText(base);
        break;
    case kModeContinuous:
        text += Text(kTextFlashContinuous);
        break;
    default:
        break;
    }
    // The start text closes the summary on a line of its own. An unknown mode adds nothing above
    // it, which leaves the middle line blank but keeps this one third.
    return text + u'\n' + StartText(*this);
}
