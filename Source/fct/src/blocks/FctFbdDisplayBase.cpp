/*
 * Turns the stored parameters of a display block into a picture of the screen, with a star or
 * other placeholder in the cells its value will fill. The low 16 bits of the flags and of the kind
 * select an item, the item gives a placeholder text, and that text is laid into a tab-separated
 * grid from its start cell. Measuring and drawing build the same grid and stack the same edit-cell
 * lines beneath it, so a layout change has to be made in both. The parameter count kept in the
 * block's instance follows from the same flags and text.
 */
#include "fct/blocks/FctFbdDisplayBase.h"

#include "base/BaseUserInteraction.h"
#include "display/DisplayCodes.h"
#include "display/DisplayTexts.h"
#include "fct/FctDrawHelpers.h"
#include "fct/blocks/FctDisplayParams.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kColumns = display::kScreenColumns;
constexpr int kCells = display::kScreenCells;
constexpr int kStarsMax = 12;
constexpr int kTableMargin = 1;
constexpr int kDetailsFontPoints = 9;
constexpr int kDetailsLines = 4;
constexpr std::uint32_t kTextEditCell = 34311;   // "Modification autorisée en L%dC%d"

// The placeholder of the large digits: four tall digit frames, row by row.
#define K52_DIGITS_TOP u"   \u25AE\u2580\u25AE \u25AE\u2580\u25AE \u25AE\u2580\u25AE \u25AE\u2580\u25AE"
#define K52_DIGITS_MIDDLE u"   \u25AE \u25AE \u25AE \u25AE \u25AE \u25AE \u25AE \u25AE"
#define K52_DIGITS_BOTTOM u"   \u25AE\u2585\u25AE \u25AE\u2585\u25AE \u25AE\u2585\u25AE \u25AE\u2585\u25AE"

// FindItem searches this table by id, but the assertion below reads entry 14 by index, so keep
// each id equal to its position. The texts LINE and VAR are markers that FormatItem replaces with
// stars.
constexpr DisplayItem kItems[CFctFbdDisplayBase::kItemCount] = {
    {0, u"DYN"},
    {1, u"**/**/**"},
    {2, u"HH:MM"},
    {3, u"CCC"},
    {4, u"DYN"},
    {5, u"YYYY"},
    {6, u"VAR"},
    {7, u"*****"},
    {8, u"**"},
    {9, u"*******"},
    {10, u"HH"},
    {11, u"MM"},
    {12, u"LINE"},
    {13, u"LINE"},
    {14, K52_DIGITS_TOP K52_DIGITS_MIDDLE K52_DIGITS_MIDDLE K52_DIGITS_BOTTOM},
};
// Each row of the large digits is 18 characters: three spaces, four digits three wide and three
// gaps. Four rows make 72, and a shorter or longer row would shift all the cells after it.
static_assert(std::char_traits<char16_t>::length(kItems[14].text) == kCells);

// The table is indexed directly by kind, so the rows must stay in kind order. The lowest 32-bit
// value is written as a subtraction because 2147483648 does not fit an int literal.
constexpr DisplayKindDescriptor kKinds[CFctFbdDisplayBase::kItemCount] = {
    {0, 0, 0, false, false, false},
    {1, 0, 0, false, true, true},
    {2, 0, 0, false, true, true},
    {3, -59, 59, false, true, true},
    {4, -2147483647 - 1, 2147483647, true, false, true},
    {5, 1, 99, false, false, true},
    {6, 1, 12, false, false, true},
    {7, 1, 31, false, false, true},
    {8, 1, 31, false, false, true},
    {9, 1, 127, false, false, true},
    {10, 0, 23, false, false, true},
    {11, 0, 59, false, false, true},
    {12, 0, 18, false, false, false},
    {13, 0, 18, false, false, false},
    {14, 0, 9999, false, false, false},
};

std::int32_t Low16(std::int32_t value)
{
    return value & 0xFFFF;
}

}  // namespace

// The pointer leads into a constant table and is never owned by the caller. It is null for a kind
// outside the table.
const DisplayKindDescriptor* GetDisplayKindDescriptor(int kind)
{
    return kind >= 0 && kind < CFctFbdDisplayBase::kItemCount ? &kKinds[kind] : nullptr;
}

// Cells are numbered row by row from the top left, so cell kColumns + 2 is column 2 of row 1. The
// outputs are left untouched when the result is false.
bool SplitDisplayCell(int cell, int& column, int& row)
{
    if (cell < 0 || cell >= kCells)
        return false;
    column = cell % kColumns;
    row = cell / kColumns;
    return true;
}

// Column and row are checked separately because a column past the edge would otherwise give a
// valid cell in the next row.
bool MakeDisplayCell(int column, int row, int& cell)
{
    if (column < 0 || column >= kColumns || row < 0 || row >= display::kScreenRows)
        return false;
    cell = column + row * kColumns;
    return true;
}

void CFctFbdDisplayBase::InitItemTable()
{
    m_items = kItems;
    m_itemCount = kItemCount;
}

// A negative id turns into a very large unsigned number and so matches no entry.
const DisplayItem* CFctFbdDisplayBase::FindItem(int id) const
{
    for (std::uint32_t i = 0; i < m_itemCount; ++i) {
        if (m_items[i].id == static_cast<std::uint32_t>(id))
            return &m_items[i];
    }
    return nullptr;
}

int CFctFbdDisplayBase::ClassifyItem(const ParamBlock& block) const
{
    const std::int32_t flags = Low16(block.Entries[0].Val);
    // The text layout wins when both flags are set, and a block with neither flag is treated as
    // text too.
    if ((flags & kDisplayTextLayout) || !(flags & kDisplayValueLayout))
        return kDisplayItemText;
    // Kinds not listed here count as numeric, and GetNumberFormat decides later whether they
    // really have a number format. Kind 5, for example, has none, so its text comes out empty.
    switch (Low16(block.Entries[2].Val)) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 10;
    case 4: return 11;
    case 6: return 8;
    case 7: return 6;
    case 8: return 5;
    case 9: return 7;
    case 10: return 9;
    case 30: return 3;
    case 34: return 12;
    case 35: return 13;
    case 128: return kDisplayItemLargeDigits;
    default:
        return kDisplayItemNumeric;
    }
}

// Digits sit in the second byte and decimals in the lowest: 0x0502 means 5 digits, 2 of them
// decimals. Both are filled in even when the kind is not a number and the result is false.
bool CFctFbdDisplayBase::GetNumberFormat(int& digits, int& decimals, bool& isSigned, const ParamBlock& block) const
{
    const std::int32_t format = block.Entries[3].Val;
    digits = std::max(1, (format >> 8) & 0xFF);
    decimals = format & 0xFF;
    const std::int32_t kind = Low16(block.Entries[2].Val);
    if ((kind >= 15 && kind <= 19) || kind == 45 || kind == 47) {
        isSigned = false;
        return true;
    }
    if ((kind >= 20 && kind <= 24) || kind == 46 || kind == 48) {
        isSigned = true;
        return true;
    }
    return false;
}

// This is the reverse of GetNumberFormat: 5 digits and 2 decimals are stored as 1282, which is
// 0x0502. Decimals must stay below 256 or they would carry into the digits.
void CFctFbdDisplayBase::SetNumberFormat(ParamBlock& block, int digits, int decimals, bool isSigned) const
{
    block.Entries[3].Val = static_cast<std::uint16_t>(digits * 256 + decimals);
    if (Is32Bit())
        block.Entries[2].Val = isSigned ? 46 : 45;
    else
        block.Entries[2].Val = isSigned ? 48 : 47;
}

QString CFctFbdDisplayBase::FormatItem(const ParamBlock& block) const
{
    const int id = ClassifyItem(block);
    if (id == kDisplayItemText)
        return display::DisplayLineToText(block);
    if (id == kDisplayItemDate)
        return GetDateFormatText();
    if (id == kDisplayItemNumeric) {
        int digits = 0;
        int decimals = 0;
        bool isSigned = false;
        if (!GetNumberFormat(digits, decimals, isSigned, block))
            return {};
        // A stored format wider than the stars shows as many as there are.
        const int width = std::min(kStarsMax, digits + (isSigned ? 1 : 0) + (decimals > 0 ? 1 : 0));
        // With 5 digits, 2 decimals and a sign the width is 5 + 1 + 1 = 7 and the point falls at
        // index 4, giving "****.**".
        QString text(width, u'*');
        // The index turns negative when the decimals fill the whole capped width, for example 12
        // decimals in 12 stars, and then no point is drawn.
        const int point = width - decimals - 1;
        if (decimals > 0 && point >= 0)
            text[point] = u'.';
        return text;
    }
    const DisplayItem* item = FindItem(id);
    if (!item)
        return {};
    const QString text = QString::fromUtf16(item->text);
    if (text == QStringLiteral("LINE"))
        return QString(kColumns, u'*');
    if (text == QStringLiteral("VAR"))
        return QString(10, u'*');
    return text;
}

int CFctFbdDisplayBase::GetStartCell(ParamBlock& block) const
{
    return display::ClampDisplayFieldWidth(block, static_cast<int>(FormatItem(block).size()));
}

// This relies on the numeric order of the item ids, so renumbering them changes which items ask
// for a value.
bool CFctFbdDisplayBase::NeedsValueInput(const ParamBlock& block) const
{
    return ClassifyItem(block) >= kDisplayItemCalibration;
}

QString CFctFbdDisplayBase::GetDetailsText(CFctBase& block)
{
    auto values = ReadDisplayParams(block);
    const QString item = FormatItem(*values);
    const int start = GetStartCell(*values);
    QString text;
    for (int i = 0; i < kCells; ++i) {
        // The separator goes before a cell, not after it, so a line break appears exactly where a
        // new row begins.
        if (i > 0)
            text += i % kColumns == 0 ? u'\n' : u'\t';
        // With a start of 20 and five characters, cells 20 to 24 are filled. Whatever would run
        // past the last cell is cut off.
        const int offset = i - start;
        if (offset >= 0 && offset < item.size() && !item[offset].isNull())
            text += u' ' + item[offset] + u' ';
        else
            text += u' ';
    }
    return text + u'\n';
}

k52::platform::SurfaceRect CFctFbdDisplayBase::MeasureDetails(CFctBase& block, k52::platform::IDrawSurface& dc,
                                                              const k52::platform::SurfaceRect& rect)
{
    dc.SetFont(display::kDisplayFontFamily, kDetailsFontPoints, k52::platform::kFontWeightNormal);
    const k52::platform::SurfaceSize table = fct::MeasureTextTable(dc, GetDetailsText(block), kTableMargin, true);
    int width = table.cx;
    int height = table.cy;
    // Only the size of a piece matters here, so it is measured at the origin. Heights add up while
    // the widest piece sets the width.
    for (const EditCellLine& line : GetEditCellLines()) {
        const k52::platform::SurfaceRect piece =
            fct::MeasureIconTextById(dc, kTextEditCell, line.ticked, {0, 0, 0, 0}, line.column, line.row);
        height += piece.Height();
        width = std::max(width, piece.Width());
    }
    return {rect.left, rect.top, rect.left + width, rect.top + height};
}

void CFctFbdDisplayBase::DrawDetails(CFctBase& block, k52::platform::IDrawSurface& dc,
                                     const k52::platform::SurfaceRect& rect)
{
    dc.SetFont(display::kDisplayFontFamily, kDetailsFontPoints, k52::platform::kFontWeightNormal);
    const QString text = GetDetailsText(block);
    const k52::platform::SurfaceSize table = fct::MeasureTextTable(dc, text, kTableMargin, false);
    fct::DrawTextTable(dc, text, {rect.left, rect.top, rect.left + table.cx, rect.top + table.cy}, kTableMargin,
                       true);
    int top = rect.top + table.cy;
    // Each line starts as an empty rectangle at the current top, and its measured bottom becomes
    // the top of the next.
    for (const EditCellLine& line : GetEditCellLines()) {
        const k52::platform::SurfaceRect piece = fct::MeasureIconTextById(
            dc, kTextEditCell, line.ticked, {rect.left, top, rect.left, top}, line.column, line.row);
        fct::DrawIconTextById(dc, kTextEditCell, line.ticked, piece, line.column, line.row);
        top = piece.bottom;
    }
}

std::vector<CFctFbdDisplayBase::EditCellLine> CFctFbdDisplayBase::GetEditCellLines()
{
    std::vector<EditCellLine> lines;
    for (int line = 0; line < kDetailsLines; ++line) {
        const int icon = GetLineIcon(line);
        // A line with icon -1 is left out without leaving a gap.
        if (icon == -1)
            continue;
        int column = 0;
        int row = 0;
        GetEditCell(line, column, row);
        // The text shows the row first: its fields take the second value first.
        lines.push_back({icon == 1, QString::number(column), QString::number(row)});
    }
    return lines;
}

void CFctFbdDisplayBase::UpdateParamCount(CFctBase& block)
{
    BlockInstance* instance = block.GetInstance();
    if (!instance || !instance->P_FCT[0].Cnx)
        return;
    const std::int32_t flags = block.GetParamValue(0);
    int count = 0;
    // A text block counts its characters plus four, so ten characters give 14.
    if (flags & kDisplayTextLayout) {
        count = static_cast<int>(FormatItem(*ReadDisplayParams(block)).size()) + 4;
    } else if (flags & kDisplayValueLayout) {
        const std::int32_t kind = block.GetParamValue(2);
        // The four-parameter flag is tested first and wins over the range flag. Kinds 45 to 48,
        // the ones SetNumberFormat writes, take one more parameter than the other plain values.
        if (flags & kDisplayFourParams)
            count = 4;
        else if (flags & kDisplayRange)
            count = Is32Bit() ? 9 : 7;
        else
            count = kind >= 45 && kind <= 48 ? 5 : 4;
    } else {
        // With neither layout flag the stored count stays as it was.
        return;
    }
    // Never more than the cells the instance was made with.
    instance->Nb_p = static_cast<std::uint16_t>(std::min<int>(count, block.GetParamCount()));
}
