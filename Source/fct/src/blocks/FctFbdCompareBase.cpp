/*
 * Builds the texts and the small drawing with which comparison blocks show what they compare. The
 * methods take the block as an argument and read their data from it: the operator code, 1 to 6,
 * from parameter 0, and the operands' names from inputs 1 and 2. Measuring and drawing are
 * separate steps over the same rectangle. The caption works on a copy of the current parameter
 * values and can show a constant in place of the second operand.
 */
#include "fct/blocks/FctFbdCompareBase.h"

#include "fct/FctDrawHelpers.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kSymbolWidth = 32;
constexpr int kMinimumHeight = 32;

// A null name becomes an empty string, so measuring and drawing need no test of their own.
QString ModelNameOfInput(const CFctBase& block, int i)
{
    const char* name = block.GetInputModelName(i);
    return QString::fromLatin1(name ? name : "");
}

// The name without its prefix up to "_", and a blank.
QString CutName(const QString& name)
{
    // Without an underscore, indexOf gives -1 and mid(0) keeps the whole name. "A_B" becomes "B ".
    return name.mid(name.indexOf(u'_') + 1) + u' ';
}

// The symbols carry their own blanks. Code 1 and unknown codes both take the default branch.
QString ColumnOperator(int op)
{
    switch (op) {
    case 2: return QStringLiteral(" < ");
    case 3: return QStringLiteral(" > ");
    case 4: return QStringLiteral(" <> ");
    case 5: return QStringLiteral(" <= ");
    case 6: return QStringLiteral(" >= ");
    default: return QStringLiteral(" = ");
    }
}

}  // namespace

// An unknown code returns false but still sets the text to "=", so a caller may ignore the result
// and print something usable.
bool CFctFbdCompareBase::GetOperatorSymbol(int op, QString& text)
{
    static const char* const kSymbols[] = {"=", "<", ">", "<>", "<=", ">="};
    const bool known = op >= 1 && op <= 6;
    text = QString::fromLatin1(known ? kSymbols[op - 1] : "=");
    return known;
}

k52::platform::SurfaceRect CFctFbdCompareBase::MeasureParamSummary(CFctBase& block, k52::platform::IDrawSurface& dc,
                                                                   const k52::platform::SurfaceRect& rect)
{
    const k52::platform::SurfaceSize first = dc.MeasureText(CutName(ModelNameOfInput(block, 1)).toStdU16String());
    const k52::platform::SurfaceSize second = dc.MeasureText(CutName(ModelNameOfInput(block, 2)).toStdU16String());
    // The names are measured without their prefix, and a fixed width is kept between them for the
    // symbol.
    const int width = first.cx + second.cx + kSymbolWidth;
    const int height = std::max(second.cy, kMinimumHeight);
    return {rect.left - 1, rect.top - 2, rect.left + width + 1, rect.top + height + 2};
}

void CFctFbdCompareBase::DrawParamSummary(CFctBase& block, k52::platform::IDrawSurface& dc,
                                          const k52::platform::SurfaceRect& rect)
{
    const int op = block.GetEffectiveParamValue(0) & 0xFF;
    // Passes the names uncut, while the measuring above works on the cut names.
    fct::DrawComparisonLine(dc, rect.left, rect.top, ModelNameOfInput(block, 1), ModelNameOfInput(block, 2), op);
}

QString CFctFbdCompareBase::GetParamSummary(CFctBase& block)
{
    return block.GetChoiceTitle(0);
}

void CFctFbdCompareBase::GetColumnText(CFctBase& block, int column, QString& text)
{
    if (column != 3) {
        // The qualified call skips virtual dispatch. A block whose own GetColumnText forwards here
        // would otherwise be called again without end.
        block.CFctBase::GetColumnText(column, text);
        return;
    }
    QString first;
    QString second;
    block.GetInputLabel(1, first);
    block.GetInputLabel(2, second);
    text = first + ColumnOperator(block.GetEffectiveParamValue(0) & 0xFF) + second;
}

// Empty when the block has no current values. Otherwise the caption reads like "V1 <= V2", or "V1
// <= 10" with a constant.
QString CFctFbdCompareBase::GetCompareCaption(const CFctBase& block) const
{
    auto values = std::make_unique<ParamBlock>();
    if (!block.GetCurrentParamValues(values.get()))
        return {};
    QString symbol;
    GetOperatorSymbol(values->Entries[0].Val, symbol);
    QString right = QStringLiteral("V2");
    // Entry 1 tells whether the second operand is the constant in entry 2.
    if (values->Entries[1].Val != 0) {
        const std::int32_t constant = values->Entries[2].Val;
        // Constants are shown unsigned at the width of the block: -1 reads 4294967295 for 32 bits
        // and 65535 for 16 bits.
        right = Is32Bit() ? QString::number(static_cast<std::uint32_t>(constant))
                          : QString::number(constant & 0xFFFF);
    }
    return QStringLiteral("V1 ") + symbol + u' ' + right;
}
