// The boolean function block: its page, and its truth table as details.
#include "fct/blocks/FctFbdLogic.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctDrawHelpers.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kTextSeeDetails = 38206;     // "Voir détails plus loin"
constexpr std::uint32_t kTextOutputOffWhenTrue = 34017;
constexpr std::uint32_t kTextOutputOnWhenTrue = 34018;

// Four inputs give the 16 rows of the table, which is why a 16-bit word can hold either a set of
// rows or the whole output column.
constexpr int kInputs = 4;
constexpr int kTableMargin = 1;
// Rows of the truth table in which input i is 1.
constexpr std::uint16_t kRowsWithInput[kInputs] = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00};

// A null model name is turned into an empty one before the prefix is cut off.
QString StrippedName(const char* modelName)
{
    return CFctBase::StripUpToUnderscore(QString::fromLatin1(modelName ? modelName : ""));
}

}  // namespace

void CFctFbdBooleen::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings settings;
    settings.block = this;
    RunParamPages(index, {{kPageBooleen, settings}});
}

QString CFctFbdBooleen::GetParamSummary()
{
    return LoadResString(kTextSeeDetails);
}

// Parameter 1 tells which output state goes with a true result. Codes other than 0 and 1 give an
// empty line.
QString CFctFbdBooleen::GetOutputModeLine() const
{
    switch (GetEffectiveParamValue(1)) {
    case 0:
        return LoadResString(kTextOutputOffWhenTrue);
    case 1:
        return LoadResString(kTextOutputOnWhenTrue);
    default:
        return {};
    }
}

// Builds the truth table as text, with tabs between columns and a newline after each row, the form
// the table helpers measure and draw. Unconnected inputs get no column, and only the rows in which
// they are 0 are listed.
QString CFctFbdBooleen::GetDetailsText()
{
    bool connected[kInputs];
    QString text;
    // Bit r stands for row r. All 16 rows are in at first, and each unconnected input removes
    // those in which it is 1. With only inputs 0 and 1 connected, 0xFFFF shrinks to 0x0F0F and
    // then 0x000F, which leaves rows 0 to 3. With no input connected, row 0 alone remains.
    std::uint16_t rows = 0xFFFF;
    for (int i = 0; i < kInputs; ++i) {
        connected[i] = IsInputConnected(i);
        if (connected[i])
            text += StrippedName(GetInputModelName(i)) + u'\t';
        else
            rows &= static_cast<std::uint16_t>(~kRowsWithInput[i]);
    }
    text += StrippedName(GetOutputModelName(0)) + u'\n';

    // Bit r of parameter 0 is the output for row r, and bit i of r is the state of input i. For
    // two connected inputs, a value of 0x0008 gives output 1 in row 3 only, where both inputs are
    // 1.
    const auto truth = static_cast<std::uint16_t>(GetEffectiveParamValue(0));
    for (int r = 0; r < 16; ++r) {
        if (!(rows & (1u << r)))
            continue;
        for (int i = 0; i < kInputs; ++i) {
            if (connected[i])
                text += QString::number((r >> i) & 1) + u'\t';
        }
        text += QString::number((truth >> r) & 1) + u'\n';
    }
    return text;
}

k52::platform::SurfaceRect CFctFbdBooleen::MeasureDetails(k52::platform::IDrawSurface& dc,
                                                          const k52::platform::SurfaceRect& rect)
{
    // The mode line stands above the table, so the heights add up while the wider of the two sets
    // the width.
    const k52::platform::SurfaceSize mode = dc.MeasureText(GetOutputModeLine().toStdU16String());
    const k52::platform::SurfaceSize table = fct::MeasureTextTable(dc, GetDetailsText(), kTableMargin, true);
    const int width = std::max(table.cx, mode.cx);
    return {rect.left, rect.top, rect.left + width, rect.top + table.cy + mode.cy};
}

// Must stack the mode line and the table just as MeasureDetails adds them up, with the same margin
// and flag, or the drawing would not fit the measured space.
void CFctFbdBooleen::DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    const std::u16string mode = GetOutputModeLine().toStdU16String();
    dc.DrawText(rect.left, rect.top, mode);
    const int modeHeight = dc.MeasureText(mode).cy;
    const QString text = GetDetailsText();
    const k52::platform::SurfaceSize table = fct::MeasureTextTable(dc, text, kTableMargin, true);
    const int top = rect.top + modeHeight;
    fct::DrawTextTable(dc, text, {rect.left, top, rect.left + table.cx, top + table.cy}, kTableMargin, true);
}
