/*
 * Keeps a rectangle of screen text with a small list of variables laid over it, and supports
 * reading, copying, pasting, clearing and moving parts of it. Rectangles are half-open and use
 * screen cells, also for the variables, so a copied zone still knows where it belongs. The text is
 * stored row by row without the placeholders, which are merged in only when GetTextWithVars is
 * called. Operations on part of a zone first grow the area, so that no variable is split.
 */
#include "display/IhmTextZone.h"

#include <algorithm>
#include <utility>

// Swaps reversed edges, as a selection dragged up or left may have them; the width and cell tests
// count on ordered edges.
TextZoneRect TextZoneRect::Normalized() const
{
    TextZoneRect rect = *this;
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    return rect;
}

// Right and bottom are exclusive, so columns 0 to 5 and 5 to 8 only touch and do not intersect.
bool TextZoneRect::Intersects(const TextZoneRect& other) const
{
    if (IsEmpty() || other.IsEmpty())
        return false;
    return std::max(left, other.left) < std::min(right, other.right) &&
           std::max(top, other.top) < std::min(bottom, other.bottom);
}

bool TextZoneRect::Contains(const TextZoneRect& other) const
{
    return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
}

// An empty rectangle adds nothing; without these checks a zeroed one would pull the union to the
// origin.
TextZoneRect TextZoneRect::United(const TextZoneRect& other) const
{
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
}

// Drops all variables, so it has to come before the AddVar calls.
void CIhmTextZone::SetRectAndText(const TextZoneRect& rect, const QString& text)
{
    m_rect = rect.Normalized();
    m_text = text;
    m_varCount = 0;
}

// Appends without looking for an equal key or cell. Once kMaxVars are held it returns false and
// changes nothing.
bool CIhmTextZone::AddVar(const CIhmTextZoneVar& variable)
{
    if (m_varCount >= kMaxVars)
        return false;
    m_vars[m_varCount++] = variable;
    return true;
}

const CIhmTextZoneVar* CIhmTextZone::GetVar(int index) const
{
    return index >= 0 && index < m_varCount ? &m_vars[index] : nullptr;
}

const CIhmTextZoneVar* CIhmTextZone::FindVarByKey(std::int32_t key) const
{
    for (int i = 0; i < m_varCount; ++i) {
        if (m_vars[i].Key() == key)
            return &m_vars[i];
    }
    return nullptr;
}

// Gives a variable only when exactly one touches the rectangle; null means none or several.
const CIhmTextZoneVar* CIhmTextZone::FindVarInRect(const TextZoneRect& rect) const
{
    const TextZoneRect area = rect.Normalized();
    const CIhmTextZoneVar* found = nullptr;
    for (int i = 0; i < m_varCount; ++i) {
        if (!m_vars[i].Cells().Intersects(area))
            continue;
        if (found)
            return nullptr;
        found = &m_vars[i];
    }
    return found;
}

int CIhmTextZone::GetZoneCellIndex(const TextZoneRect& zone, int column, int row)
{
    if (!zone.ContainsCell(column, row))
        return -1;
    return (column - zone.left) + zone.Width() * (row - zone.top);
}

// Takes ordered edges: a reversed rectangle gives an empty text. Cells past the stored text read
// as blanks.
QString CIhmTextZone::GetText(const TextZoneRect& rect) const
{
    QString text;
    for (int row = rect.top; row < rect.bottom; ++row) {
        for (int column = rect.left; column < rect.right; ++column) {
            const int index = GetZoneCellIndex(m_rect, column, row);
            if (index < 0)
                break;
            text += index < m_text.size() ? m_text[index] : QChar(u' ');
        }
    }
    return text;
}

void CIhmTextZone::ExtendRectToVars(TextZoneRect& rect) const
{
    const bool reversedX = rect.right < rect.left;
    const bool reversedY = rect.bottom < rect.top;
    TextZoneRect area = rect.Normalized();
    for (int i = 0; i < m_varCount;) {
        const TextZoneRect cells = m_vars[i].Cells();
        if (cells.Intersects(area) && !area.Contains(cells)) {
            area = area.United(cells);
            // The larger area may now touch variables that were already passed, so the scan starts
            // over.
            i = 0;
            continue;
        }
        ++i;
    }
    if (reversedX)
        std::swap(area.left, area.right);
    if (reversedY)
        std::swap(area.top, area.bottom);
    rect = area;
}

QString CIhmTextZone::GetTextWithVars(TextZoneRect& rect) const
{
    ExtendRectToVars(rect);
    const TextZoneRect area = rect.Normalized();
    QString text = GetText(area);
    for (int i = 0; i < m_varCount; ++i) {
        const CIhmTextZoneVar& variable = m_vars[i];
        if (!variable.Cells().Intersects(area))
            continue;
        // The index is relative to the grown area, because text holds only that area and not the
        // whole zone.
        const int position = GetZoneCellIndex(area, variable.column, variable.row);
        if (position < 0 || position > text.size())
            continue;
        // Removing as many characters as are inserted keeps the following cells in place. A
        // placeholder that runs past the end makes the text longer.
        text.remove(position, variable.text.size());
        text.insert(position, variable.text);
    }
    return text;
}

// Writes blanks into the stored text beneath each variable. The variables stay in the list, and
// the text comes out at the full size of the zone.
void CIhmTextZone::BlankVars()
{
    QString text = GetText(m_rect);
    for (int i = 0; i < m_varCount; ++i) {
        const CIhmTextZoneVar& variable = m_vars[i];
        if (!variable.Cells().Intersects(m_rect))
            continue;
        const int position = GetZoneCellIndex(m_rect, variable.column, variable.row);
        if (position < 0 || position >= text.size())
            continue;
        // Limits the blanks to the characters left, so the text keeps its length.
        const int count = std::min<int>(variable.text.size(), text.size() - position);
        text.replace(position, count, QString(count, u' '));
    }
    m_text = text;
}

bool CIhmTextZone::CopyRect(TextZoneRect& rect, CIhmTextZone& destination) const
{
    if (!m_rect.Contains(rect.Normalized()))
        return false;
    ExtendRectToVars(rect);
    const TextZoneRect area = rect.Normalized();
    destination.m_rect = area;
    // What the destination held before is discarded, variables included.
    destination.m_varCount = 0;
    destination.m_text = GetText(area);
    for (int i = 0; i < m_varCount; ++i) {
        if (m_vars[i].Cells().Intersects(area))
            destination.AddVar(m_vars[i]);
    }
    return true;
}

bool CIhmTextZone::Paste(const CIhmTextZone& other)
{
    const TextZoneRect& area = other.m_rect;
    if (!m_rect.Contains(area))
        return false;
    // Closes the gaps in place: kept never passes i, so no variable is overwritten before it has
    // been looked at.
    int kept = 0;
    for (int i = 0; i < m_varCount; ++i) {
        if (!m_vars[i].Cells().Intersects(area))
            m_vars[kept++] = m_vars[i];
    }
    m_varCount = kept;
    for (int i = 0; i < other.m_varCount; ++i) {
        if (!AddVar(other.m_vars[i]))
            return false;
    }
    // Pads the text to the whole zone first; otherwise cells beyond a short text would be skipped
    // below.
    m_text = GetText(m_rect);
    if (m_rect.IsEmpty())
        return false;
    for (int row = area.top; row < area.bottom; ++row) {
        for (int column = area.left; column < area.right; ++column) {
            const int target = GetZoneCellIndex(m_rect, column, row);
            const int source = GetZoneCellIndex(area, column, row);
            if (target < 0 || target >= m_text.size() || source < 0)
                continue;
            // A source without text yields blanks, which is what ClearRect uses to erase.
            m_text[target] = source < other.m_text.size() ? other.m_text[source] : QChar(u' ');
        }
    }
    return true;
}

void CIhmTextZone::ClearRect(const TextZoneRect& rect)
{
    TextZoneRect area = rect;
    ExtendRectToVars(area);
    area = area.Normalized();
    if (!m_rect.Contains(area))
        return;
    CIhmTextZone blank;
    blank.SetRectAndText(area, QString());
    Paste(blank);
}

// Moves the zone and its variables together and reports the distance really moved through dx and
// dy. Nothing changes when the zone is not inside bounds to begin with.
void CIhmTextZone::MoveWithin(int& dx, int& dy, const TextZoneRect& bounds, int limitColumn, int limitRow)
{
    if (!bounds.Contains(m_rect))
        return;
    dx = std::clamp(dx, bounds.left - m_rect.left, bounds.right - m_rect.right);
    dy = std::clamp(dy, bounds.top - m_rect.top, bounds.bottom - m_rect.bottom);
    const int lastColumn = m_rect.right - 1 + dx;
    const int lastRow = m_rect.bottom - 1 + dy;
    // The last cell must come before the limit cell in reading order, or the whole move is
    // dropped. With limit column 6 on row 3, ending at column 5 of that row is accepted and at
    // column 6 is not.
    if (lastRow > limitRow || (lastRow == limitRow && lastColumn >= limitColumn)) {
        dx = 0;
        dy = 0;
    }
    m_rect = {m_rect.left + dx, m_rect.top + dy, m_rect.right + dx, m_rect.bottom + dy};
    for (int i = 0; i < m_varCount; ++i) {
        m_vars[i].column += dx;
        m_vars[i].row += dy;
    }
}
