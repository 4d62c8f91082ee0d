// Message variables, their placeholders and tags, and the message body.
#include "display/IhmMessageCorps.h"

#include "base/BaseUserInteraction.h"

#include <algorithm>
#include <cstring>

namespace {

// Holds the one date order source shared by all message variables; it is null until
// SetMessageDateOrderSource is called.
MessageDateOrderFn& DateOrderSource()
{
    static MessageDateOrderFn source = nullptr;
    return source;
}

// The tags of the three date orders, by order.
constexpr const char* kDateTags[] = {"<J:M:A/>", "<M:J:A/>", "<A:M:J/>"};
// Indexed by the same order as kDateTags, so both tables must change together: order 0 pairs
// "<J:M:A/>" with "DD.MM.YY".
constexpr const char* kDatePlaceholders[] = {"DD.MM.YY", "MM.DD.YY", "YY.MM.DD"};
constexpr const char* kTimeTag = "<h:m:s/>";
constexpr const char* kLabelTag = "<plab/>";
constexpr int kValueCells = 6;

// The names of the kinds, by kind.
constexpr std::uint32_t kKindLabels[] = {36045, 41206, 34260, 10012};  // "Date", "Heure", "Valeur", "Label équipement"
constexpr int kLabelCells = 18;

// The size is compared first because the bytes need not end with a zero and memcmp must not read
// past them.
bool StartsWith(const char* bytes, std::size_t size, const char* tag)
{
    const std::size_t length = std::strlen(tag);
    return size >= length && std::memcmp(bytes, tag, length) == 0;
}

TextZoneRect Normalized(const TextZoneRect& rect)
{
    return rect.Normalized();
}

}  // namespace

void SetMessageDateOrderSource(MessageDateOrderFn source)
{
    DateOrderSource() = source;
}

// Gives -1 without a source. Date variables then have an empty placeholder and an empty tag.
int GetMessageDateOrder()
{
    const MessageDateOrderFn source = DateOrderSource();
    return source ? source() : -1;
}

// --- CIhmMessageVariable ----------------------------------------------------------

CIhmMessageVariable::CIhmMessageVariable(std::int32_t kind, std::uint8_t number, char16_t separator,
                                         std::int32_t decimalPos)
    : m_kind(kind)
{
    SetNumber(number);
    SetSeparator(separator);
    SetDecimalPos(decimalPos);
}

int CIhmMessageVariable::SetNumber(std::uint8_t number)
{
    m_number = number;
    return 1;
}

// Refuses 0 and keeps the separator already set; ParseTag relies on the 0 result to reject such a
// tag.
int CIhmMessageVariable::SetSeparator(char16_t separator)
{
    if (separator == 0)
        return 0;
    m_separator = separator;
    return 1;
}

// Takes any position; GetPlaceholder checks the range itself before it writes the separator.
int CIhmMessageVariable::SetDecimalPos(std::int32_t position)
{
    m_decimalPos = position;
    return 1;
}

// Builds the text that stands for the variable on the screen; its length decides how many cells
// the variable needs.
QString CIhmMessageVariable::GetPlaceholder() const
{
    switch (m_kind) {
    case kDate: {
        const int order = GetMessageDateOrder();
        return order >= 0 && order <= 2 ? QString::fromLatin1(kDatePlaceholders[order]) : QString();
    }
    case kTime:
        return QStringLiteral("HH:MM:SS");
    case kValue: {
        QString text(kValueCells, u'X');
        // Number 3 with '.' at position 2 gives "XX.XX3". A position outside the six cells leaves
        // the separator out.
        if (m_decimalPos >= 0 && m_decimalPos < kValueCells)
            text[m_decimalPos] = QChar(m_separator);
        // The number takes the last cell, or the one before it when the separator is there:
        // position 5 gives "XXXX3.".
        text[m_decimalPos == 5 ? 4 : 5] = QChar(u'0' + m_number);
        return text;
    }
    case kLabel:
        return QString(kLabelCells, u'*');
    default:
        return {};
    }
}

QString CIhmMessageVariable::GetKindLabel() const
{
    // The check keeps an unknown kind from indexing past kKindLabels.
    if (m_kind < kDate || m_kind > kLabel)
        return {};
    QString label = LoadResString(kKindLabels[m_kind]);
    if (m_kind == kValue)
        label += QStringLiteral(" %1").arg(m_number);
    return label;
}

// Writes the form that ParseTag reads back. Number 3, separator '.', position 2 becomes "<#3.2/>",
// always one byte per field, so only the low byte of the separator is kept.
QByteArray CIhmMessageVariable::GetTag() const
{
    switch (m_kind) {
    case kDate: {
        const int order = GetMessageDateOrder();
        return order >= 0 && order <= 2 ? QByteArray(kDateTags[order]) : QByteArray();
    }
    case kTime:
        return QByteArray(kTimeTag);
    case kValue: {
        QByteArray tag("<#");
        tag += static_cast<char>('0' + m_number);
        tag += static_cast<char>(m_separator & 0xFF);
        tag += static_cast<char>('0' + m_decimalPos);
        tag += "/>";
        return tag;
    }
    case kLabel:
        return QByteArray(kLabelTag);
    default:
        return {};
    }
}

// Returns the number of bytes the tag takes, so that a caller can step over it, or 0 when no
// complete tag starts here. The kind is set only once the whole tag has matched.
int CIhmMessageVariable::ParseTag(const char* bytes, std::size_t size)
{
    if (!bytes || size < 2 || bytes[0] != '<')
        return 0;
    switch (bytes[1]) {
    case '#': {
        // "<#", number, separator, decimal position, "/>".
        if (size < 7)
            return 0;
        SetNumber(static_cast<std::uint8_t>(bytes[2] - '0'));
        // Going through an unsigned byte keeps separators above 0x7F from being sign-extended into
        // another character.
        if (!SetSeparator(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[3]))))
            return 0;
        SetDecimalPos(bytes[4] - '0');
        if (bytes[5] != '/' || bytes[6] != '>')
            return 0;
        m_kind = kValue;
        return 7;
    }
    case 'A':
    case 'J':
    case 'M':
        // The three orders all give the same kind. The order found is not stored, so GetTag writes
        // the order in force at that time.
        for (const char* tag : kDateTags) {
            if (StartsWith(bytes, size, tag)) {
                m_kind = kDate;
                return 8;
            }
        }
        return 0;
    case 'h':
        if (!StartsWith(bytes, size, kTimeTag))
            return 0;
        m_kind = kTime;
        return 8;
    case 'p':
        if (!StartsWith(bytes, size, kLabelTag))
            return 0;
        m_kind = kLabel;
        return 7;
    default:
        return 0;
    }
}

// --- CIhmMessageCorps -------------------------------------------------------------

void CIhmMessageCorps::SetRectAndText(const TextZoneRect& rect, const QString& text)
{
    m_rect = Normalized(rect);
    m_text = text;
}

void CIhmMessageCorps::Clear()
{
    m_vars.clear();
    m_rect = {};
    m_text.clear();
}

// Index of a screen cell in m_text, row by row, or -1 outside the rectangle. With left 2, top 1
// and right 10, cell (4, 2) gives 2 + 1 * 8 = 10.
int CIhmMessageCorps::CellIndex(int column, int row) const
{
    if (!m_rect.ContainsCell(column, row))
        return -1;
    return column - m_rect.left + (row - m_rect.top) * m_rect.Width();
}

QString CIhmMessageCorps::GetText(const TextZoneRect& rect) const
{
    const TextZoneRect cells = Normalized(rect);
    QString text;
    for (int row = cells.top; row < cells.bottom; ++row) {
        for (int column = cells.left; column < cells.right; ++column) {
            const int index = CellIndex(column, row);
            // A cell outside the rectangle ends its row, so the result has one character per
            // requested cell only when the request lies inside m_rect.
            if (index < 0)
                break;
            // The stored text may be shorter than the rectangle; the missing cells read as blanks.
            text += index < m_text.size() ? m_text[index] : QChar(u' ');
        }
    }
    return text;
}

// The caller's rectangle is changed: it comes back grown so that no placeholder is cut at its
// edge.
QString CIhmMessageCorps::GetTextWithVars(TextZoneRect& rect) const
{
    ExtendRectToVars(rect);
    QString text = GetText(rect);
    const TextZoneRect cells = Normalized(rect);
    for (const auto& [key, placed] : m_vars) {
        if (!placed.GetRect().Intersects(cells))
            continue;
        const QString placeholder = placed.variable.GetPlaceholder();
        const int at = CellIndex(placed.column, placed.row);
        for (int i = 0; at >= 0 && i < placeholder.size() && at + i < text.size(); ++i)
            text[at + i] = placeholder[i];
    }
    return text;
}

// Shifts a variable left until its placeholder ends within the row: six cells starting two before
// the end move back by four. The map key is taken from the corrected column, and a variable
// already starting at that cell is replaced.
bool CIhmMessageCorps::PutVar(const CMsgGridVar& placed)
{
    CMsgGridVar copy = placed;
    const int length = copy.variable.GetPlaceholderLength();
    if (copy.column + length > kMessageColumns)
        copy.column = std::max(0, kMessageColumns - length);
    m_vars[CellKey(copy.column, copy.row)] = copy;
    return true;
}

// Expects the key as row * kMessageColumns + column and splits it again.
bool CIhmMessageCorps::AddVariable(const CIhmMessageVariable& variable, int cellKey)
{
    CMsgGridVar placed;
    placed.column = cellKey % kMessageColumns;
    placed.row = cellKey / kMessageColumns;
    placed.variable = variable;
    return PutVar(placed);
}

// Counts in key order, not in order of insertion, so adding or moving a variable can change what n
// refers to. The pointer goes stale once that entry is erased.
const CMsgGridVar* CIhmMessageCorps::GetVarAt(int n) const
{
    if (n < 0 || n >= static_cast<int>(m_vars.size()))
        return nullptr;
    auto it = m_vars.begin();
    std::advance(it, n);
    return &it->second;
}

// Finds a variable by its first cell only; VarAt also matches the other cells it covers.
const CMsgGridVar* CIhmMessageCorps::GetVarByKey(int cellKey) const
{
    const auto found = m_vars.find(cellKey);
    return found == m_vars.end() ? nullptr : &found->second;
}

const CMsgGridVar* CIhmMessageCorps::VarAt(int column, int row) const
{
    for (const auto& [key, placed] : m_vars) {
        if (placed.GetRect().ContainsCell(column, row))
            return &placed;
    }
    return nullptr;
}

// Appends to keys without clearing it first; pass null to get the count alone.
int CIhmMessageCorps::FindVarsInRect(const TextZoneRect& rect, std::vector<int>* keys) const
{
    const TextZoneRect cells = Normalized(rect);
    int count = 0;
    for (const auto& [key, placed] : m_vars) {
        if (!placed.GetRect().Intersects(cells))
            continue;
        ++count;
        if (keys)
            keys->push_back(key);
    }
    return count;
}

// Takes the first match in key order and leaves rect untouched when there is none.
bool CIhmMessageCorps::GetVarRectByNumber(int number, TextZoneRect& rect) const
{
    for (const auto& [key, placed] : m_vars) {
        if (placed.variable.GetNumber() == number) {
            rect = placed.GetRect();
            return true;
        }
    }
    return false;
}

// Grows the rectangle until every variable it touches lies wholly inside, then restores the
// direction in which the caller gave it.
void CIhmMessageCorps::ExtendRectToVars(TextZoneRect& rect) const
{
    const bool reversedColumns = rect.right < rect.left;
    const bool reversedRows = rect.bottom < rect.top;
    TextZoneRect cells = Normalized(rect);
    bool changed = true;
    while (changed) {
        changed = false;
        for (const auto& [key, placed] : m_vars) {
            const TextZoneRect own = placed.GetRect();
            // Each union may reach further variables, hence the restart. Columns 4 to 6 over two
            // rows touch a variable at 5 to 11 on the first row; the grown area then touches one
            // at 10 to 16 on the second and ends as 4 to 16. Variables already inside no longer
            // match, so the loop ends.
            if (own.Intersects(cells) && !cells.Contains(own)) {
                cells = cells.United(own);
                changed = true;
                break;
            }
        }
    }
    rect = cells;
    if (reversedColumns)
        std::swap(rect.left, rect.right);
    if (reversedRows)
        std::swap(rect.top, rect.bottom);
}

bool CIhmMessageCorps::CopyRect(TextZoneRect& rect, CIhmMessageCorps& destination) const
{
    // Tests the rectangle as requested, before it is grown. The copy keeps its screen cells, so
    // Paste puts it back in the same place unless MoveWithin has shifted it.
    if (!m_rect.Contains(Normalized(rect)))
        return false;
    ExtendRectToVars(rect);
    const TextZoneRect cells = Normalized(rect);
    destination.m_rect = cells;
    destination.m_text = GetText(cells);
    for (const auto& [key, placed] : m_vars) {
        if (placed.GetRect().Intersects(cells))
            destination.m_vars[key] = placed;
    }
    return true;
}

bool CIhmMessageCorps::Paste(const CIhmMessageCorps& other)
{
    const TextZoneRect area = other.m_rect;
    if (!m_rect.Contains(area))
        return false;
    // Own variables that touch the area go first, even those only partly inside; erasing after the
    // insertion below would remove the new ones too.
    for (auto it = m_vars.begin(); it != m_vars.end();) {
        if (it->second.GetRect().Intersects(area))
            it = m_vars.erase(it);
        else
            ++it;
    }
    for (const auto& [key, placed] : other.m_vars) {
        if (placed.GetRect().Intersects(area))
            m_vars[key] = placed;
    }
    if (m_rect.IsEmpty())
        return false;
    // Brings the text to the full size of the rectangle, so that every cell has a character to
    // overwrite.
    QString text = GetText(m_rect);
    for (int row = area.top; row < area.bottom; ++row) {
        for (int column = area.left; column < area.right; ++column) {
            const int own = CellIndex(column, row);
            if (own < 0 || own >= text.size())
                continue;
            const int theirs = other.CellIndex(column, row);
            text[own] = theirs >= 0 && theirs < other.m_text.size() ? other.m_text[theirs] : QChar(u' ');
        }
    }
    m_text = text;
    return true;
}

// Pastes a zone without text or variables: Paste drops the variables in the area and fills it with
// blanks. Growing the area first blanks a partly hit variable over its whole length.
void CIhmMessageCorps::ClearRect(const TextZoneRect& rect)
{
    TextZoneRect cells = rect;
    ExtendRectToVars(cells);
    CIhmMessageCorps blank;
    blank.m_rect = Normalized(cells);
    Paste(blank);
}

void CIhmMessageCorps::MoveWithin(int& dx, int& dy, const TextZoneRect& bounds)
{
    // Also guarantees that each lower limit below is at most 0 and each upper one at least 0, as
    // std::clamp needs ordered limits.
    if (!bounds.Contains(m_rect))
        return;
    // The caller gets back the distance really moved. Columns 5 to 10 within 0 to 20, asked to
    // move by 15, move by 10.
    dx = std::clamp(dx, bounds.left - m_rect.left, bounds.right - m_rect.right);
    dy = std::clamp(dy, bounds.top - m_rect.top, bounds.bottom - m_rect.bottom);
    m_rect = {m_rect.left + dx, m_rect.top + dy, m_rect.right + dx, m_rect.bottom + dy};
    // Keys depend on the cell, so the map is built anew; changing it in place could overwrite a
    // variable not yet moved.
    std::map<int, CMsgGridVar> moved;
    for (auto [key, placed] : m_vars) {
        placed.column += dx;
        placed.row += dy;
        moved[CellKey(placed.column, placed.row)] = placed;
    }
    m_vars = std::move(moved);
}
