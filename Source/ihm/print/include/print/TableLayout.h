// Where the summary tables put each block, in which order the tables and
// detail sections print, and how their elements fall onto pages.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Tables 1 inputs, 2 keys, 3 outputs, 4 parameterisable functions; above 5
// the detail sections of one block type each.
inline constexpr int kTableInputs = 1, kTableKeys = 2, kTableOutputs = 3, kTableFunctions = 4;
inline constexpr int kTablePluginDetails = 31;

// The category of a block type; 0 for a type of no listed category (it
// prints in the functions table).
int TableCategoryOfType(std::uint16_t type);
// The lists a block goes to: inputs and outputs without a physical point
// print as functions, detail types also as functions, macros only there.
std::vector<int> TableListsOfBlock(std::uint16_t type, bool hasPhysicalPoint, bool isMacro);
// Tables 1 to 4, then the detail sections 6, 7, 9, 10, 11, 8, 12 to 30, 31.
const std::vector<int>& TableItemOrder();

// The texts of the option columns: "Modif" (the block's modification flag,
// for the types that have one) and the power-cut retention; "---" where the
// block has no such option.
QString ModifColumnText(std::uint16_t type, bool modificationLocked);
QString PowerCutColumnText(std::uint16_t type, bool hasPowerCutParam, bool retentionOn);

// Elements placed one after another down pages of a given height.
class CTablePaginator {
public:
    explicit CTablePaginator(int pageHeight) : m_pageHeight(pageHeight) {}
    // Places an element of height h; returns the page (from 0) it lands on.
    // One that does not fit the rest of the page starts the next; one taller
    // than a page stands alone on its page and the next element starts a new
    // one. A page height not yet known (1 or less) puts everything on page 0.
    // `stayOnPage` keeps it under what is there even when it does not fit
    // (a row too tall for any page stays under its header row).
    int Place(int height, bool stayOnPage = false);
    // Whether an element of height h fits the rest of the current page (any
    // element fits an empty page or a page of unknown height).
    bool Fits(int height) const { return m_pageHeight <= 1 || m_y == 0 || m_y + height <= m_pageHeight; }
    // Ends the current page; nothing on an empty one.
    void BreakPage();
    int CurrentPage() const { return m_page; }
    // Where the last element placed begins on its page.
    int Top() const { return m_top; }
    int Y() const { return m_y; }
    // True when the last element began a page (a table repeats its header).
    bool StartedPage() const { return m_startedPage; }
    // The pages holding something: a page that an element too tall for the
    // last page left open, with nothing after it, is not printed.
    int PageCount() const { return m_y > 0 ? m_page + 1 : m_page; }

private:
    int m_pageHeight;
    int m_page = 0;
    int m_y = 0;
    int m_top = 0;
    bool m_startedPage = false;
};
