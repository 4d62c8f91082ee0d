/*
 * Copies a display block's parameters into a ParamBlock and back, and gives the text for the
 * active document's date format. Code that changes a layout reads a copy, edits it and writes it
 * back; the block sees nothing of the edit before the write.
 */
#include "fct/blocks/FctDisplayParams.h"

#include "display/DisplayTexts.h"

#include <algorithm>
#include <optional>

std::unique_ptr<ParamBlock> ReadDisplayParams(const CFctBase& block, bool programmed)
{
    auto values = std::make_unique<ParamBlock>();
    if (block.GetParamValues(values.get(), programmed))
        return values;
    // When the block cannot fill the copy itself, values and input states are gathered one by one,
    // capped to the arrays' sizes.
    const int count = std::min<int>(block.GetParamCount(), kInstanceMaxParameters);
    for (int i = 0; i < count; ++i)
        values->Entries[i].Val = block.GetParamValue(i);
    const int inputs = std::min<int>(block.GetInputCount(), kInstanceMaxInputs);
    for (int i = 0; i < inputs; ++i)
        values->InputConnected[i] = block.IsInputConnected(i) ? 1 : 0;
    return values;
}

void WriteDisplayParams(CFctBase& block, const ParamBlock& values, int count)
{
    const int models = std::min<int>(block.GetParamCount(), kInstanceMaxParameters);
    // A negative count means all parameters; a larger count than the block has is cut down.
    const int last = count < 0 ? models : std::min(count, models);
    for (int i = 0; i < last; ++i)
        block.SetParamValue(i, values.Entries[i].Val);
}

QString GetDateFormatText()
{
    const IFctDocument* document = GetActiveProjetDoc();
    return display::GetDateFormatText(document ? std::optional<int>(document->GetDateFormat()) : std::nullopt);
}
