// The text block: its variable parameter count, its descriptors and the
// screen it shows.
#include "fct/blocks/FctFbdText.h"

#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "display/DisplayCodes.h"
#include "fct/FctDrawHelpers.h"
#include "fct/blocks/FctDisplayParams.h"

#include <algorithm>

namespace {

constexpr std::string_view kPageText = "CIhmParamFbdTexte";
constexpr std::uint32_t kTextSeeDetails = 38206;       // "Voir détails plus loin"
constexpr std::uint32_t kTextModifiable = 41637;       // "Modification autorisée pour"
constexpr std::uint32_t kTextNotModifiable = 41638;    // "Modification non autorisée pour"

using display::kTextBlockDescriptors;
using display::kTextBlockExtendedLayout;
using display::kVariableInUse;
using display::kVariableUnplaced;
using display::kVariableValue;
constexpr int kKindLegacyCalibration = 3;
constexpr int kFirstValuePin = 2;
constexpr int kValuePinKind = 5;
constexpr int kFixedLayoutParams = 88;
constexpr int kExtraParams = 16;   // flags, offset, length, 4 x 3 descriptor words, the final 0
constexpr int kLegacyVersionBytes = 52;
constexpr int kLegacyVersionCalibration = 65;
constexpr int kDetailsFontPoints = 9;
constexpr int kTableMargin = 1;

}  // namespace

// UpdateParamCount may have lowered Nb_p below the block's full parameter count. The full count,
// capped at the record's limit, is put back here because the base destructors run next and must
// see it rather than the reduced one.
CFctFbdText::~CFctFbdText()
{
    if (BlockInstance* instance = GetInstance(); instance && GetModel())
        instance->Nb_p = static_cast<std::uint16_t>(std::min<int>(GetParamCount(), kInstanceMaxParameters));
}

bool CFctFbdText::Serialize(CBaseBuffer& stream)
{
    CFctStandardFBD<98>::Serialize(stream);
    // The count depends on the layout flag and the text length, which are known only once the
    // values have been loaded.
    if (!stream.IsStoring())
        UpdateParamCount();
    return true;
}

void CFctFbdText::UpdateParamCount(const ParamBlock& block)
{
    BlockInstance* instance = GetInstance();
    if (!instance)
        return;
    // In the extended layout the count follows the text: 20 cells give 20 + 16 = 36 parameters.
    // The fixed layout takes 88 whatever it holds.
    const int count = (block.Entries[0].Val & kTextBlockExtendedLayout) ? display::TextBlockLength(block) + kExtraParams
                                                                        : kFixedLayoutParams;
    // GetParamCount is the ceiling, so a long text cannot push Nb_p past the block's own
    // parameters.
    instance->Nb_p = static_cast<std::uint16_t>(std::min<int>(count, GetParamCount()));
}

void CFctFbdText::UpdateParamCount()
{
    UpdateParamCount(*ReadDisplayParams(*this, true));
}

// Gives the index of the first of the three words of descriptor d. In the extended layout flags,
// offset, length and the text come first: with length 20, descriptor 2 starts at 20 + 3 + 6 = 29.
// In the fixed layout descriptors start at 0. The clamp keeps a stored length that is negative or
// larger than the screen from shifting the index out of range.
int CFctFbdText::DescriptorStart(int d) const
{
    const std::int32_t flags = GetParamValue(0);
    const int first =
        (flags & kTextBlockExtendedLayout) ? std::clamp<int>(GetParamValue(2), 0, display::kScreenCells) + 3 : 0;
    return first + 3 * d;
}

void CFctFbdText::PostLoad(CBaseBuffer& stream)
{
    CFctStandardFBD<98>::PostLoad(stream);
    if (stream.IsStoring() || !GetInstance())
        return;
    const int version = stream.GetFormatVersion();
    auto values = ReadDisplayParams(*this, true);
    ParamBlockEntry* p = values->Entries;
    const int length = (p[0].Val & kTextBlockExtendedLayout) ? display::TextBlockLength(*values) : 0;
    // Before version 52 the text cells hold byte characters, converted here one by one to display
    // codes. The text starts at entry 3; in the fixed layout length is 0, so nothing is converted.
    if (version < kLegacyVersionBytes) {
        for (int i = 0; i < length; ++i)
            p[3 + i].Val = static_cast<std::int32_t>(display::ByteToDisplayCode(p[3 + i].Val & 0xFFFF, true));
    }
    if (version <= kLegacyVersionCalibration) {
        const int first = display::TextBlockFirstDescriptor(*values);
        for (int d = 0; d < kTextBlockDescriptors; ++d) {
            ParamBlockEntry* descriptor = p + first + 3 * d;
            // Descriptors in use are taken to be packed at the front, so the first free one ends
            // the search.
            if (!(descriptor[0].Val & kVariableInUse))
                break;
            if (descriptor[2].Val == kKindLegacyCalibration)
                descriptor[2].Val = display::kVariableCalibration;
        }
    }
    // One test covers both conversions, since a version below 52 is also at most 65. Newer files
    // are not written back.
    if (version <= kLegacyVersionCalibration)
        WriteDisplayParams(*this, *values);
}

void CFctFbdText::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings settings;
    settings.block = this;
    RunParamPages(index, {{kPageText, settings}});
}

QString CFctFbdText::GetParamSummary()
{
    return LoadResString(kTextSeeDetails);
}

display::TextBlockItems CFctFbdText::GetItems() const
{
    display::TextBlockItems items;
    const IFctDocument* document = GetActiveProjetDoc();
    items.hardClock = document && document->HasControllerCapability(QStringLiteral("HARD_CLOCK"));
    items.dateFormatText = GetDateFormatText();
    for (int slot = 0; slot < kTextBlockDescriptors; ++slot) {
        QString label;
        if (const CFctBase* source = GetValueSource(slot, &label))
            items.valueLabels[slot] = source->FormatNumber() + u' ' + label;
    }
    return items;
}

// Follows the wire on input pin 2 + slot back to the block that feeds it, so slot 1 looks at pin
// 3. The result is null for a slot out of range, a missing pin, cell or list, a pin of another
// kind, or a cell without a source. label may be null and is written only when a source is found.
CFctBase* CFctFbdText::GetValueSource(int slot, QString* label) const
{
    IFctBlockList* list = GetGestFonction();
    if (!list && GetActiveProjetDoc())
        list = GetActiveProjetDoc()->GetBlockList();
    const int pin = kFirstValuePin + slot;
    if (slot < 0 || slot >= kTextBlockDescriptors || pin >= GetInputCount() || !list)
        return nullptr;
    const E_CNX* cell = GetInputCell(pin);
    if (GetInputKind(pin) != kValuePinKind || !cell)
        return nullptr;
    int index = -1;
    QString text;
    CFctBase* source = nullptr;
    // An output record takes precedence; the Ps record is looked up only when the cell has no
    // output source.
    if (cell->SourceS) {
        source = list->FindByOutputRecord(cell->SourceS, &index);
        if (source)
            source->GetOutputLabel(index, text);
    } else if (cell->SourcePs) {
        source = list->FindByPsRecord(cell->SourcePs, &index);
        if (source)
            source->GetPsLabel(index, text);
    }
    if (source && label)
        *label = text;
    return source;
}

QString CFctFbdText::BuildScreenText(const ParamBlock& block, std::array<QString, 4>* names) const
{
    return display::BuildTextBlockDisplay(block, GetItems(), names);
}

QString CFctFbdText::GetDetailsText()
{
    auto values = std::make_unique<ParamBlock>();
    GetCurrentParamValues(values.get());
    const QString screen = BuildScreenText(*values);
    QString text;
    for (int i = 0; i < display::kScreenCells; ++i) {
        // Tabs part the cells and a line break starts each new row, the form the table helpers
        // measure and draw. Cell 0 has no separator before it.
        if (i > 0)
            text += i % display::kScreenColumns == 0 ? u'\n' : u'\t';
        // The built text may be shorter than the screen; cells beyond its end count as blank.
        const QChar c = i < screen.size() ? screen[i] : QChar();
        // A blank cell shows as a single space, as an empty one.
        if (!c.isNull() && c != u' ')
            text += u' ' + c + u' ';
        else
            text += u' ';
    }
    return text + u'\n';
}

// Returns -1 when variable k is not placed, otherwise the lowest flag bit. k runs backwards
// through the descriptors, so with four of them k = 0 reads descriptor 3; VariableLines reverses
// its name index in the same way.
int CFctFbdText::IsVariableModifiable(int k) const
{
    if (k < 0 || k >= kTextBlockDescriptors)
        return -1;
    const int start = DescriptorStart(kTextBlockDescriptors - 1 - k);
    // Nb_p may have been lowered, so the descriptor's three words must all lie within the current
    // count before they are read.
    if (start + 2 >= GetInstanceParamCount() || GetParamValue(start + 1) == kVariableUnplaced)
        return -1;
    return GetParamValue(start) & 0x01;
}

void CFctFbdText::GetVariablePosition(int& column, int& line, int k) const
{
    column = 0;
    line = 0;
    if (k < 0 || k >= kTextBlockDescriptors)
        return;
    const int start = DescriptorStart(kTextBlockDescriptors - 1 - k);
    if (start + 2 >= GetInstanceParamCount() || (GetParamValue(start) & 0xFF) == 0)
        return;
    const std::int32_t cell = GetParamValue(start + 1);
    column = cell % display::kScreenColumns + 1;
    line = cell / display::kScreenColumns + 1;
}

IFctDocument* CFctFbdText::Disconnect(int index, int group, const E_CNX* key)
{
    // This must come before the base call, since it needs the pin to be still connected. The pin
    // number minus 2 is the descriptor itself, without the reversal used in IsVariableModifiable.
    if (group == kPinGroupInput && index >= kFirstValuePin && index < kFirstValuePin + kTextBlockDescriptors &&
        IsInputConnected(index)) {
        const int start = DescriptorStart(index - kFirstValuePin);
        if (start + 2 < GetInstanceParamCount() && (GetParamValue(start) & kVariableInUse) &&
            GetParamValue(start + 2) == kVariableValue) {
            // The descriptor stays reserved as a value but loses its place on the screen; writing
            // kVariableInUse alone drops the other flag bits.
            SetParamValue(start, kVariableInUse);
            SetParamValue(start + 1, kVariableUnplaced);
            SetParamValue(start + 2, kVariableValue);
            UpdateParamCount();
        }
    }
    return CFctBase::Disconnect(index, group, key);
}

namespace {

// The lines under the table: one per placed variable, whether it may be
// modified and its description.
QStringList VariableLines(const CFctFbdText& block)
{
    auto values = std::make_unique<ParamBlock>();
    block.GetCurrentParamValues(values.get());
    std::array<QString, 4> names;
    block.BuildScreenText(*values, &names);
    QStringList lines;
    for (int k = 0; k < kTextBlockDescriptors; ++k) {
        const int modifiable = block.IsVariableModifiable(k);
        if (modifiable == -1)
            continue;
        lines << LoadResString(modifiable == 1 ? kTextModifiable : kTextNotModifiable) + u' ' +
                     names[kTextBlockDescriptors - 1 - k];
    }
    return lines;
}

}  // namespace

k52::platform::SurfaceRect CFctFbdText::MeasureDetails(k52::platform::IDrawSurface& dc,
                                                       const k52::platform::SurfaceRect& rect)
{
    // Text sizes depend on the font, so it is set before measuring and must be the same one as in
    // DrawDetails.
    dc.SetFont(display::kDisplayFontFamily, kDetailsFontPoints, k52::platform::kFontWeightNormal);
    const k52::platform::SurfaceSize table = fct::MeasureTextTable(dc, GetDetailsText(), kTableMargin, false);
    int width = table.cx;
    int height = table.cy;
    for (const QString& line : VariableLines(*this)) {
        const k52::platform::SurfaceSize size = dc.MeasureText(line.toStdU16String());
        width = std::max(width, size.cx);
        // DrawDetails steps down by the same line height plus 2; change both together, or the
        // lines no longer fit the measured rectangle.
        height += size.cy + 2;
    }
    return {rect.left, rect.top, rect.left + width, rect.top + height};
}

void CFctFbdText::DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    dc.SetFont(display::kDisplayFontFamily, kDetailsFontPoints, k52::platform::kFontWeightNormal);
    const QString text = GetDetailsText();
    const k52::platform::SurfaceSize table = fct::MeasureTextTable(dc, text, kTableMargin, false);
    fct::DrawTextTable(dc, text, {rect.left, rect.top, rect.left + table.cx, rect.top + table.cy}, kTableMargin,
                       false);
    int top = rect.top + table.cy;
    for (const QString& line : VariableLines(*this)) {
        const std::u16string wide = line.toStdU16String();
        dc.DrawText(rect.left, top, wide);
        top += dc.MeasureText(wide).cy + 2;
    }
}
