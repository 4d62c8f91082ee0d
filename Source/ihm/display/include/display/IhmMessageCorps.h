// The body of a controller message: a grid of 20 columns by 8 rows of
// character cells in which variables (the date, the time, a numbered value,
// the equipment label) stand in for runs of cells. A stored message carries
// each variable as a short 8-bit tag ("<h:m:s/>", "<#2,1/>" ...); the body
// carries it as a placeholder over its cells.
#pragma once

#include "display/IhmTextZone.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

inline constexpr int kMessageColumns = 20;
inline constexpr int kMessageRows = 8;
inline constexpr int kMessageCells = kMessageColumns * kMessageRows;

class CIhmMessageVariable {
public:
    enum Kind : std::int32_t { kDate = 0, kTime = 1, kValue = 2, kLabel = 3 };

    CIhmMessageVariable() = default;
    CIhmMessageVariable(std::int32_t kind, std::uint8_t number, char16_t separator, std::int32_t decimalPos);
    virtual ~CIhmMessageVariable() = default;
    CIhmMessageVariable(const CIhmMessageVariable&) = default;
    CIhmMessageVariable& operator=(const CIhmMessageVariable&) = default;

    std::int32_t GetKind() const { return m_kind; }
    void SetKind(std::int32_t kind) { m_kind = kind; }
    std::uint8_t GetNumber() const { return m_number; }
    int SetNumber(std::uint8_t number);
    char16_t GetSeparator() const { return m_separator; }
    // Refuses 0.
    int SetSeparator(char16_t separator);
    std::int32_t GetDecimalPos() const { return m_decimalPos; }
    int SetDecimalPos(std::int32_t position);

    // The text standing for the variable, one character per cell.
    QString GetPlaceholder() const;
    int GetPlaceholderLength() const { return static_cast<int>(GetPlaceholder().size()); }
    // The kind's name in the lists of the pages ("Valeur 3" for value 3);
    // empty for an unknown kind.
    QString GetKindLabel() const;
    // The stored form; empty for a date without a date order.
    QByteArray GetTag() const;
    // Reads a tag at the start of `bytes` (at most `size` of them); the
    // number of bytes it took, 0 when they hold no tag.
    int ParseTag(const char* bytes, std::size_t size);

private:
    std::int32_t m_kind = kValue;
    std::uint8_t m_number = 0;
    char16_t m_separator = u'.';
    std::int32_t m_decimalPos = 5;
    std::int32_t m_reserved = 0;
};

// The date order the date variables follow: 0 day.month.year, 1
// month.day.year, 2 year.month.day; -1 when there is none (no active
// document). The program model supplies it.
using MessageDateOrderFn = int (*)();
void SetMessageDateOrderSource(MessageDateOrderFn source);
int GetMessageDateOrder();

// A variable placed at a cell of a body.
struct CMsgGridVar {
    int column = 0;
    int row = 0;
    CIhmMessageVariable variable;
    TextZoneRect GetRect() const
    {
        return {column, row, column + variable.GetPlaceholderLength(), row + 1};
    }
};

class CIhmMessageCorps {
public:
    CIhmMessageCorps() = default;
    virtual ~CIhmMessageCorps() = default;
    CIhmMessageCorps(const CIhmMessageCorps&) = default;
    CIhmMessageCorps& operator=(const CIhmMessageCorps&) = default;

    static int CellKey(int column, int row) { return column + row * kMessageColumns; }

    const TextZoneRect& GetRect() const { return m_rect; }
    const QString& GetBodyText() const { return m_text; }
    // Stores the rectangle (normalised) and the text; the variables stay.
    void SetRectAndText(const TextZoneRect& rect, const QString& text);
    // Empty rectangle, empty text, no variable.
    void Clear();
    // Position of the cell in the text; -1 outside the rectangle.
    int CellIndex(int column, int row) const;
    QString GetText(const TextZoneRect& rect) const;
    // The text of the rectangle (extended to whole variables) with each
    // variable's placeholder over its cells.
    QString GetTextWithVars(TextZoneRect& rect) const;
    // Stores a copy, moved left so that it ends within its row (a stored
    // text may place a variable further right than its row holds).
    bool PutVar(const CMsgGridVar& placed);
    bool AddVariable(const CIhmMessageVariable& variable, int cellKey);
    const CMsgGridVar* GetVarAt(int n) const;
    const CMsgGridVar* GetVarByKey(int cellKey) const;
    const CMsgGridVar* VarAt(int column, int row) const;
    int FindVarsInRect(const TextZoneRect& rect, std::vector<int>* keys = nullptr) const;
    bool GetVarRectByNumber(int number, TextZoneRect& rect) const;
    int GetVarCount() const { return static_cast<int>(m_vars.size()); }
    // Grows the rectangle until it cuts no variable, keeping its orientation.
    void ExtendRectToVars(TextZoneRect& rect) const;
    bool CopyRect(TextZoneRect& rect, CIhmMessageCorps& destination) const;
    bool Paste(const CIhmMessageCorps& other);
    // Blanks the rectangle (extended to whole variables) and drops its variables.
    void ClearRect(const TextZoneRect& rect);
    // Moves the body and its variables by the offset, limited so that it
    // stays within the bounds; nothing moves (and the offset stays) when it
    // is not within them to begin with.
    void MoveWithin(int& dx, int& dy, const TextZoneRect& bounds);

private:
    std::map<int, CMsgGridVar> m_vars;
    TextZoneRect m_rect{0, 0, kMessageColumns, kMessageRows};
    QString m_text;
    std::int32_t m_flag = 0;
};
