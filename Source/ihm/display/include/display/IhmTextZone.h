// A text zone: a rectangle of character cells of the controller's display
// with its text and up to four embedded variables (each shows a value in a
// run of cells of one row). Display and message editors, the parameter
// pages of the text and display blocks and the message blocks cut, copy,
// paste, move and clear parts of a display text with it.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

// Cells covered: columns left to right - 1, rows top to bottom - 1.
struct TextZoneRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool ContainsCell(int column, int row) const { return column >= left && column < right && row >= top && row < bottom; }
    // Swaps reversed sides.
    TextZoneRect Normalized() const;
    bool Intersects(const TextZoneRect& other) const;
    // Whether `other` lies wholly inside this rectangle.
    bool Contains(const TextZoneRect& other) const;
    TextZoneRect United(const TextZoneRect& other) const;
    friend bool operator==(const TextZoneRect&, const TextZoneRect&) = default;
};

struct CIhmTextZoneVar {
    int column = 0;
    int row = 0;
    // What the variable shows; its length is the number of cells it covers.
    QString text;
    // Described by the zone's users; the zone copies them and finds a
    // variable by the last one, its key.
    std::array<std::int32_t, 5> values{};

    std::int32_t Key() const { return values[4]; }
    TextZoneRect Cells() const { return {column, row, column + static_cast<int>(text.size()), row + 1}; }
};

class CIhmTextZone {
public:
    static constexpr int kMaxVars = 4;

    const TextZoneRect& GetRect() const { return m_rect; }
    const QString& GetZoneText() const { return m_text; }
    int GetVarCount() const { return m_varCount; }

    // Stores the rectangle (normalised) and the text; drops every variable.
    void SetRectAndText(const TextZoneRect& rect, const QString& text);
    // False when the zone already holds four variables.
    bool AddVar(const CIhmTextZoneVar& variable);
    const CIhmTextZoneVar* GetVar(int index) const;
    const CIhmTextZoneVar* FindVarByKey(std::int32_t key) const;
    // The only variable whose cells meet the rectangle; null for none or several.
    const CIhmTextZoneVar* FindVarInRect(const TextZoneRect& rect) const;
    // Index in the zone's text of the cell; -1 outside the rectangle.
    static int GetZoneCellIndex(const TextZoneRect& zone, int column, int row);

    // The zone's characters of the rectangle row by row (spaces past the
    // text's end); a cell outside the zone ends its row early.
    QString GetText(const TextZoneRect& rect) const;
    // Grows the rectangle until it cuts no variable; a reversed rectangle
    // comes back reversed.
    void ExtendRectToVars(TextZoneRect& rect) const;
    // The text of the rectangle (extended to whole variables) with every
    // variable's text written over its cells.
    QString GetTextWithVars(TextZoneRect& rect) const;
    // Spaces in place of the cells the variables cover.
    void BlankVars();
    // Copies the rectangle (extended to whole variables) with its variables
    // into `destination`; false when it is not wholly inside the zone.
    bool CopyRect(TextZoneRect& rect, CIhmTextZone& destination) const;
    // Writes the other zone over its cells; false when it does not lie inside
    // this zone, or when its variables would make more than four.
    bool Paste(const CIhmTextZone& other);
    // Blanks the rectangle (extended to whole variables) and drops its variables.
    void ClearRect(const TextZoneRect& rect);
    // Moves the zone and its variables by the offset, kept within the bounds
    // and before the limit cell in reading order (else no move: (0, 0)).
    void MoveWithin(int& dx, int& dy, const TextZoneRect& bounds, int limitColumn, int limitRow);
    void CopyFrom(const CIhmTextZone& other) { *this = other; }

private:
    TextZoneRect m_rect;
    QString m_text;
    int m_varCount = 0;
    std::array<CIhmTextZoneVar, kMaxVars> m_vars{};
};
