// The cam block's page and its positions table.
#include "fct/blocks/FctFbdCamBloc.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctDrawHelpers.h"

#include <algorithm>

namespace {

// Parameter pages.
constexpr std::string_view kPageCamBloc = "CIhmParamCamBloc";

constexpr std::uint32_t kTextPosition = 34254;   // "Position"
constexpr std::uint32_t kTextOutput = 34255;     // "S%d"
constexpr std::uint32_t kTextSeeDetails = 38206;

constexpr int kTableRule = 1;
constexpr int kOutputs = 8;
// Parameter 1 holds the number of positions, and from parameter 2 on there is one word of output
// states for each position.
constexpr int kCountParam = 1;
constexpr int kFirstPositionParam = 2;

}  // namespace

void CFctFbdCamBloc::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings settings;
    settings.block = this;
    RunParamPages(index, {{kPageCamBloc, settings}});
}

QString CFctFbdCamBloc::GetParamSummary()
{
    return LoadResString(kTextSeeDetails);
}

// Gives a header line and one line for each position, with tabs between the cells. The blanks
// around the texts keep them off the ruled lines.
QString CFctFbdCamBloc::GetDetailsText()
{
    QString text = u' ' + LoadResString(kTextPosition) + u' ';
    const QString outputFormat = LoadResString(kTextOutput);
    for (int i = 1; i <= kOutputs; ++i)
        text += QStringLiteral("\t ") + FormatText(outputFormat, {QString::number(i)}) + u' ';
    text += u'\n';

    // The stored count is not relied on alone: it is also limited by kMaxPositions and by the
    // parameters the instance really has. With 12 instance parameters, at most 10 rows follow,
    // whatever the count says. With fewer than 2, the difference is negative and is raised to 0,
    // so only the header remains.
    const int stored = GetInstanceParamCount() - kFirstPositionParam;
    const int count = std::min({GetEffectiveParamValue(kCountParam) & 0xFF, kMaxPositions, std::max(stored, 0)});
    for (int p = 0; p < count; ++p) {
        const std::int32_t states = GetEffectiveParamValue(kFirstPositionParam + p);
        // Positions are numbered from 0, outputs from 1.
        text += u' ' + QString::number(p);
        // Bit b holds the state of output b + 1. A word of 5 shows 1 for outputs 1 and 3 and 0 for
        // the other six.
        for (int b = 0; b < kOutputs; ++b)
            text += QStringLiteral("\t ") + QString::number((states >> b) & 1);
        text += u'\n';
    }
    return text;
}

k52::platform::SurfaceRect CFctFbdCamBloc::MeasureDetails(k52::platform::IDrawSurface& dc,
                                                          const k52::platform::SurfaceRect& rect)
{
    const k52::platform::SurfaceSize size = fct::MeasureTextTable(dc, GetDetailsText(), kTableRule, false);
    // Leaves one unit at the sides and two above and below around the table.
    return {rect.left - 1, rect.top - 2, rect.left + size.cx + 1, rect.top + size.cy + 2};
}

void CFctFbdCamBloc::DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    const QString text = GetDetailsText();
    const k52::platform::SurfaceSize size = fct::MeasureTextTable(dc, text, kTableRule, false);
    // The table reaches to the right edge of the given rectangle when that is wider than the text
    // needs. Its height always follows the text.
    const int right = std::max(rect.left + size.cx, rect.right);
    fct::DrawTextTable(dc, text, {rect.left, rect.top, right, rect.top + size.cy}, kTableRule, false);
}
