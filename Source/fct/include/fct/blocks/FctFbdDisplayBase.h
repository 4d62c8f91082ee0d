// What the 16-bit display block and its 32-bit twin share: one field on the
// controller's 4 x 18 text screen, held in the block's parameters.
//
//   P1  layout flags: 0x01 modifiable from the front panel, 0x02 four
//       parameters, 0x04 minimum and maximum set, 0x40 text, 0x80 value
//   P2  first cell, row x 18 + column
//   P3  text: the character count; value: the item kind
//   P4  text: the first display code; value: digits x 256 + decimals
//   P5. text: further codes; numeric value: the range words
//
// Numeric kinds: 45 unsigned and 46 signed 32-bit, 47 unsigned and 48 signed
// 16-bit; older files also hold 15..19 (unsigned) and 20..24 (signed).
#pragma once

#include "fct/FctBase.h"

#include <QString>

#include <cstdint>
#include <vector>

struct DisplayItem {
    std::uint32_t id;
    char16_t text[84];   // the placeholder, NUL-terminated
};

// Item ids: the index of the item's choice on the display page.
inline constexpr int kDisplayItemText = 0;
inline constexpr int kDisplayItemDate = 1;
inline constexpr int kDisplayItemCalibration = 3;
inline constexpr int kDisplayItemNumeric = 4;
inline constexpr int kDisplayItemLargeDigits = 14;

inline constexpr std::int32_t kDisplayModifiable = 0x01;
inline constexpr std::int32_t kDisplayFourParams = 0x02;
inline constexpr std::int32_t kDisplayRange = 0x04;
inline constexpr std::int32_t kDisplayTextLayout = 0x40;
inline constexpr std::int32_t kDisplayValueLayout = 0x80;

// What the display page offers for an item kind (the item id): the values
// it may take, whether a minimum and maximum apply, whether the controller
// sets it (date, time, calibration) and whether it may be modified from the
// front panel. The preview text is the item table's.
struct DisplayKindDescriptor {
    int kind;
    std::int32_t minimum;
    std::int32_t maximum;
    bool extremeValues;
    bool settable;
    bool modifiable;
};
// Null outside the kinds 0 to 14.
const DisplayKindDescriptor* GetDisplayKindDescriptor(int kind);

// Column and row of a cell (false above 71), and back (false off the screen).
bool SplitDisplayCell(int cell, int& column, int& row);
bool MakeDisplayCell(int column, int row, int& cell);

class CFctFbdDisplayBase {
public:
    static constexpr int kItemCount = 15;

    CFctFbdDisplayBase() { InitItemTable(); }
    virtual ~CFctFbdDisplayBase() = default;

    // The 4 x 18 grid with the field's placeholder in its cells.
    k52::platform::SurfaceRect MeasureDetails(CFctBase& block, k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect);
    void DrawDetails(CFctBase& block, k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect);
    QString GetDetailsText(CFctBase& block);

    // The field's first cell, moved back so that the field ends on the screen.
    int GetStartCell(ParamBlock& block) const;
    // Icon of a details line (-1: none) and the edit cell shown with it.
    virtual int GetLineIcon(int line) = 0;
    virtual void GetEditCell(int line, int& column, int& row) = 0;
    virtual void UpdateParamCount() = 0;

    const DisplayItem* GetItemTable() const { return m_items; }
    const DisplayItem* FindItem(int id) const;
    int ClassifyItem(const ParamBlock& block) const;
    int GetItemCount() const { return static_cast<int>(m_itemCount); }
    virtual bool Is32Bit() const = 0;
    // The placeholder of the field: its text, or as many stars as it shows
    // characters.
    QString FormatItem(const ParamBlock& block) const;
    bool GetNumberFormat(int& digits, int& decimals, bool& isSigned, const ParamBlock& block) const;
    void SetNumberFormat(ParamBlock& block, int digits, int decimals, bool isSigned) const;
    virtual bool GetRange(std::int32_t& minimum, std::int32_t& maximum, bool& modifiable,
                          const ParamBlock& block) const = 0;
    virtual void SetRange(ParamBlock* block, std::int32_t minimum, std::int32_t maximum, bool modifiable) const = 0;
    virtual void ClearRange(ParamBlock* block, bool modifiable) const = 0;
    // Whether the item shows the value input (not a text, date or time).
    bool NeedsValueInput(const ParamBlock& block) const;
    virtual void SyncWithValueInput() = 0;
    virtual void ResetLayout(bool valueLayout) = 0;
    virtual void InitItemTable();

protected:
    // The lines under the details grid: the edit cell of each line with an icon.
    struct EditCellLine {
        bool ticked;
        QString column;
        QString row;
    };
    std::vector<EditCellLine> GetEditCellLines();
    // The instance's parameter count follows the layout.
    void UpdateParamCount(CFctBase& block);
    void SetUsableItems(std::uint32_t count) { m_itemCount = count; }

private:
    std::uint32_t m_itemCount = 0;
    const DisplayItem* m_items = nullptr;
};
