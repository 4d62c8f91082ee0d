// The display blocks: layout resets on the value input's connections,
// conversions of older files and the twin-specific range words.
#include "fct/blocks/FctFbdDisplay.h"

#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "display/DisplayCodes.h"
#include "display/DisplayTexts.h"
#include "fct/FctPages.h"
#include "fct/blocks/FctDisplayParams.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

constexpr std::uint32_t kTextSeeDetails = 38206;   // "Voir détails plus loin"
// Connecting or releasing this input switches the block between a value layout and a text layout;
// the other inputs leave the layout alone.
constexpr int kValueInput = 1;
// Flags word of a fresh text layout. ResetLayout writes it when the value is released and later
// recognises it when a value is connected.
constexpr std::int32_t kNewTextLayout = 64;
// The default layouts' 132 is 0x84; this is the same word with bit 0 set as well.
constexpr std::int32_t kConvertedValueLayout = 0x85;
constexpr int kLegacyVersionBytes = 52;      // files below hold 8-bit characters and byte-pair ranges
constexpr int kLegacyVersionRange = 65;      // files up to it keep the range in P4, P5
constexpr int kLegacyVersionKind46 = 66;

// Default value layouts: range set, cell 0, signed, 5 or 10 digits, the
// type's whole range.
constexpr std::array<std::int32_t, 7> kDefaultLayout16 = {132, 0, 48, 1280, -32768, 32767, 0};
// Each 32-bit limit takes two words, the low one first: 0 and 0x8000 make -2147483648, 0xFFFF and
// 0x7FFF make 2147483647. That is why this layout is two entries longer than the 16-bit one. The
// order must match GetRange and SetRange.
constexpr std::array<std::int32_t, 9> kDefaultLayout32 = {132, 0, 46, 2560, 0, 0x8000, 0xFFFF, 0x7FFF, 0};

std::int32_t Low16(std::int32_t value)
{
    return value & 0xFFFF;
}

// Changes this one bit and keeps all other flags.
std::int32_t WithModifiable(std::int32_t flags, bool modifiable)
{
    return modifiable ? flags | kDisplayModifiable : flags & ~kDisplayModifiable;
}

}  // namespace

template <std::uint16_t N, bool Wide>
CFctFbdDisplayT<N, Wide>::CFctFbdDisplayT()
{
    if constexpr (Wide)
        SetUsableItems(kItemCount - 1);   // no large digits
    this->SetHasAutoComment(true);
    this->SetAutoInsert(true);
}

// Leaves the parameter count in the instance, capped to the number it can hold. Without an
// instance or a model, nothing is written.
template <std::uint16_t N, bool Wide>
CFctFbdDisplayT<N, Wide>::~CFctFbdDisplayT()
{
    if (BlockInstance* instance = this->GetInstance(); instance && this->GetModel())
        instance->Nb_p = static_cast<std::uint16_t>(std::min<int>(this->GetParamCount(), kInstanceMaxParameters));
}

// The base class must read the parameters first, as the conversion works on them and depends on
// the format version of the file.
template <std::uint16_t N, bool Wide>
bool CFctFbdDisplayT<N, Wide>::Serialize(CBaseBuffer& stream)
{
    CFctStandardFBD<N>::Serialize(stream);
    if (!stream.IsStoring())
        ConvertLoadedLayout(stream.GetFormatVersion());
    return true;
}

template <std::uint16_t N, bool Wide>
void CFctFbdDisplayT<N, Wide>::ConvertLoadedLayout(int version)
{
    if (!this->GetInstance())
        return;
    // Conversion starts from the programmed values. The count is updated last, when the layout has
    // its final form.
    auto values = ReadDisplayParams(*this, true);
    ConvertLegacyLayout(*values, version);
    UpdateParamCount();
}

// Only value layouts from versions 65 and 66 are touched, and only their flags word is replaced.
// Text layouts and other versions stay as loaded. CFctFbdDisplay has a longer conversion of its
// own.
template <std::uint16_t N, bool Wide>
void CFctFbdDisplayT<N, Wide>::ConvertLegacyLayout(ParamBlock& values, int version)
{
    if (version != kLegacyVersionRange && version != kLegacyVersionKind46)
        return;
    if (!(values.Entries[0].Val & kDisplayTextLayout)) {
        values.Entries[0].Val = kConvertedValueLayout;
        WriteDisplayParams(*this, values);
    }
}

template <std::uint16_t N, bool Wide>
void CFctFbdDisplayT<N, Wide>::PostLoad(CBaseBuffer& stream)
{
    CFctStandardFBD<N>::PostLoad(stream);
    if constexpr (Wide) {
        // Large digits cannot be shown by the 32-bit display: an unsigned
        // 4-digit number over the whole range instead.
        auto values = ReadDisplayParams(*this, true);
        if (ClassifyItem(*values) == kDisplayItemLargeDigits) {
            SetNumberFormat(*values, 4, 0, false);
            // The cast turns the maximum into -1, but SetRange cuts it into two words of 0xFFFF,
            // which read as 4294967295 when taken as unsigned.
            SetRange(values.get(), 0, static_cast<std::int32_t>(0xFFFFFFFFu), false);
            WriteDisplayParams(*this, *values);
            UpdateParamCount();
        }
    }
}

template <std::uint16_t N, bool Wide>
void CFctFbdDisplayT<N, Wide>::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings settings;
    settings.block = this;
    this->RunParamPages(index, {{kPageDisplay, settings}});
}

// Without current values there is nothing to format, and the caption is empty.
template <std::uint16_t N, bool Wide>
QString CFctFbdDisplayT<N, Wide>::GetCaption() const
{
    auto values = std::make_unique<ParamBlock>();
    if (!this->GetCurrentParamValues(values.get()))
        return {};
    return FormatItem(*values);
}

template <std::uint16_t N, bool Wide>
QString CFctFbdDisplayT<N, Wide>::GetParamSummary()
{
    return LoadResString(kTextSeeDetails);
}

template <std::uint16_t N, bool Wide>
E_CNX* CFctFbdDisplayT<N, Wide>::SetInputSourcePs(PS_CNX* record, int i)
{
    E_CNX* cell = CFctBase::SetInputSourcePs(record, i);
    // The layout changes only after the base class has made the connection. A refused one returns
    // null and leaves the display as it was.
    if (cell && i == kValueInput)
        ResetLayout(true);
    return cell;
}

template <std::uint16_t N, bool Wide>
E_CNX* CFctFbdDisplayT<N, Wide>::SetInputSourceOutput(S_CNX* record, int i)
{
    E_CNX* cell = CFctBase::SetInputSourceOutput(record, i);
    // Follows the same rule as a connection to an output parameter.
    if (cell && i == kValueInput)
        ResetLayout(true);
    return cell;
}

template <std::uint16_t N, bool Wide>
IFctDocument* CFctFbdDisplayT<N, Wide>::Disconnect(int index, int group, const E_CNX* key)
{
    // While a macro is built from a selection, links are only moved.
    const IFctDocument* document = GetActiveProjetDoc();
    // The reset clears the parameters, so it is done only when a value is really connected.
    // Releasing an input that is already free must not wipe a text entered meanwhile. Without an
    // active document the layout is also left alone.
    if (group == kPinGroupInput && index == kValueInput && document && !document->IsBuildingMacro() &&
        this->IsInputConnected(kValueInput))
        ResetLayout(false);
    return CFctBase::Disconnect(index, group, key);
}

template <std::uint16_t N, bool Wide>
int CFctFbdDisplayT<N, Wide>::GetLineIcon(int line)
{
    // Icon 1 marks a value the user may change; -1 means no icon.
    return line == 0 && (this->GetEffectiveParamValue(0) & kDisplayModifiable) ? 1 : -1;
}

template <std::uint16_t N, bool Wide>
void CFctFbdDisplayT<N, Wide>::GetEditCell(int /*line*/, int& column, int& row)
{
    const std::int32_t cell = this->GetEffectiveParamValue(1);
    // A cell equal to the number of cells lies just past the screen. Division would put it in
    // column 0, so column and row are both set past their last index instead.
    if (cell == display::kScreenCells) {
        column = display::kScreenColumns;
        row = display::kScreenRows;
        return;
    }
    // Cells are numbered row by row: a cell of kScreenColumns + 2 is column 2 of row 1.
    column = cell % display::kScreenColumns;
    row = cell / display::kScreenColumns;
}

template <std::uint16_t N, bool Wide>
bool CFctFbdDisplayT<N, Wide>::GetRange(std::int32_t& minimum, std::int32_t& maximum, bool& modifiable,
                                        const ParamBlock& block) const
{
    const ParamBlockEntry* p = block.Entries;
    modifiable = (p[0].Val & kDisplayModifiable) != 0;
    if constexpr (Wide) {
        // The low word is masked so that a sign-extended value cannot spill into the upper half,
        // and the high word is shifted as unsigned to keep clear of signed overflow.
        minimum = static_cast<std::int32_t>((static_cast<std::uint32_t>(p[5].Val) << 16) | Low16(p[4].Val));
        maximum = static_cast<std::int32_t>((static_cast<std::uint32_t>(p[7].Val) << 16) | Low16(p[6].Val));
    } else {
        minimum = p[4].Val;
        maximum = p[5].Val;
    }
    return true;
}

// Counterpart of GetRange, with the same entries and word order. It also marks the layout as
// having a range. A null block is ignored.
template <std::uint16_t N, bool Wide>
void CFctFbdDisplayT<N, Wide>::SetRange(ParamBlock* block, std::int32_t minimum, std::int32_t maximum,
                                        bool modifiable) const
{
    if (!block)
        return;
    ParamBlockEntry* p = block->Entries;
    p[0].Val = WithModifiable(p[0].Val | kDisplayRange, modifiable);
    if constexpr (Wide) {
        p[4].Val = Low16(minimum);
        p[5].Val = Low16(static_cast<std::int32_t>(static_cast<std::uint32_t>(minimum) >> 16));
        p[6].Val = Low16(maximum);
        p[7].Val = Low16(static_cast<std::int32_t>(static_cast<std::uint32_t>(maximum) >> 16));
        // The entry after the last limit is set to zero, as in the default layouts.
        p[8].Val = 0;
    } else {
        p[4].Val = minimum;
        p[5].Val = maximum;
        p[6].Val = 0;
    }
}

template <std::uint16_t N, bool Wide>
void CFctFbdDisplayT<N, Wide>::ClearRange(ParamBlock* block, bool modifiable) const
{
    if (!block)
        return;
    ParamBlockEntry* p = block->Entries;
    p[0].Val = WithModifiable(p[0].Val & ~kDisplayRange, modifiable);
    const int last = Wide ? 7 : 6;
    // Starts at entry 3, so the digits entry goes along with the limits.
    for (int i = 3; i <= last; ++i)
        p[i].Val = 0;
}

// Resets only when the connection and the layout disagree, that is, a value without a value layout
// or the reverse. A layout that already fits keeps the user's settings.
template <std::uint16_t N, bool Wide>
void CFctFbdDisplayT<N, Wide>::SyncWithValueInput()
{
    auto values = ReadDisplayParams(*this);
    const bool connected = values->InputConnected[kValueInput] != 0;
    if (connected != NeedsValueInput(*values)) {
        ResetLayout(connected);
        UpdateParamCount();
    }
}

template <std::uint16_t N, bool Wide>
void CFctFbdDisplayT<N, Wide>::ResetLayout(bool valueLayout)
{
    if (valueLayout) {
        const std::int32_t flags = this->GetParamValue(0);
        // Default values replace only a layout with the four-parameter flag or an untouched new
        // text. Any other layout is kept, so connecting another source does not lose its format.
        if ((flags & kDisplayFourParams) || flags == kNewTextLayout) {
            // The two arrays have different lengths and thus different types; wrapping both in a
            // span gives the conditional one common type.
            const auto& layout = Wide ? std::span<const std::int32_t>(kDefaultLayout32)
                                      : std::span<const std::int32_t>(kDefaultLayout16);
            for (std::size_t i = 0; i < layout.size(); ++i)
                this->SetParamValue(static_cast<int>(i), layout[i]);
        }
    } else {
        this->SetParamValue(0, kNewTextLayout);
        // Runs over the count of the old layout, before it is updated below, so none of its values
        // are left behind.
        for (int i = 1; i < this->GetParamCount(); ++i)
            this->SetParamValue(i, 0);
    }
    UpdateParamCount();
    // The caption is made from the parameters just written, so this has to come after them.
    auto values = std::make_unique<ParamBlock>();
    if (this->GetParamValues(values.get(), false))
        this->SetCaption(FormatItem(*values));
}

// These two instantiations supply the member bodies for the 16-bit and 32-bit displays.
template class CFctFbdDisplayT<7, false>;
template class CFctFbdDisplayT<125, true>;

// Old files kept sign and decimals in one kind number: 15 to 19 unsigned, 20 to 24 signed, always
// with 5 digits. Kind 22 is index 2 of the table, so signed with 3 decimals. For any other kind
// the result is false, and decimals and sign are left unset.
bool CFctFbdDisplay::DecodeLegacyKind(int& digits, int& decimals, bool& isSigned, const ParamBlock& block) const
{
    static constexpr int kDecimals[] = {0, 4, 3, 2, 1};
    const std::int32_t kind = Low16(block.Entries[2].Val);
    digits = 5;
    if (kind >= 15 && kind <= 19) {
        decimals = kDecimals[kind - 15];
        isSigned = false;
        return true;
    }
    if (kind >= 20 && kind <= 24) {
        decimals = kDecimals[kind - 20];
        isSigned = true;
        return true;
    }
    return false;
}

// The old layout holds the limits in entries 3 and 4, one place before those used by GetRange.
bool CFctFbdDisplay::ReadLegacyRange(std::int32_t& minimum, std::int32_t& maximum, bool& modifiable,
                                     const ParamBlock& block) const
{
    minimum = block.Entries[3].Val;
    maximum = block.Entries[4].Val;
    modifiable = (block.Entries[0].Val & kDisplayModifiable) != 0;
    return true;
}

// Up to three steps run in order, each leaving the form the next expects. A file below version 52
// takes the first two, version 65 the last two and version 66 only the last. Each step writes its
// result to the block.
void CFctFbdDisplay::ConvertLegacyLayout(ParamBlock& values, int version)
{
    ParamBlockEntry* p = values.Entries;
    if (version < kLegacyVersionBytes) {
        if (p[0].Val & kDisplayTextLayout) {
            // 8-bit characters; a damaged count converts no more than the screen.
            const int count = std::min<int>(Low16(p[2].Val), display::kScreenCells);
            // Entry 2 holds the number of characters and the characters start at entry 3. They are
            // converted in place.
            for (int i = 0; i < count; ++i)
                p[3 + i].Val = static_cast<std::int32_t>(display::ByteToDisplayCode(Low16(p[3 + i].Val), true));
        } else {
            // Ranges stored as byte pairs.
            p[3].Val = static_cast<std::int16_t>(p[3].Val * 256) + p[4].Val;
            // The pairs must be joined in this order, since entry 4 is the low byte of the minimum
            // until the line above has used it. Bytes 3 and 232 give 3 * 256 + 232 = 1000; bytes
            // 255 and 255 give -256 + 255 = -1.
            p[4].Val = static_cast<std::int16_t>(p[5].Val * 256) + p[6].Val;
            p[5].Val = 0;
        }
        WriteDisplayParams(*this, values);
    }
    if (version <= kLegacyVersionRange) {
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        bool modifiable = false;
        // The old limits have to be read before anything is rewritten: the new layout puts the
        // digits in entry 3, where the old minimum is, and SetRange stores the new minimum over
        // the old maximum in entry 4.
        ReadLegacyRange(minimum, maximum, modifiable, values);
        const int id = ClassifyItem(values);
        if (id == kDisplayItemNumeric) {
            int digits = 0;
            int decimals = 0;
            bool isSigned = false;
            if (DecodeLegacyKind(digits, decimals, isSigned, values))
                SetNumberFormat(values, digits, decimals, isSigned);
            // The range moves to its new place even when the kind number is not one of the old
            // ones.
            SetRange(&values, minimum, maximum, modifiable);
        } else if (id != kDisplayItemText) {
            // Items that are neither numbers nor texts have no range, but keep their modifiable
            // flag. Texts are left out because their characters start at entry 3 and would be
            // erased.
            ClearRange(&values, modifiable);
        }
        WriteDisplayParams(*this, values);
    }
    if ((version == kLegacyVersionRange || version == kLegacyVersionKind46) && !(p[0].Val & kDisplayTextLayout)) {
        // 48 is the value the 16-bit default layout has in this entry, while 46 is that of the
        // 32-bit one.
        if (Low16(p[2].Val) == 46)
            p[2].Val = 48;
        p[0].Val = kConvertedValueLayout;
        WriteDisplayParams(*this, values);
    }
}
