/*
 * Decides which summary lists a block appears in, the order of those lists, how elements fall on
 * pages and what two of the columns say. Block types map to categories through a fixed table, and
 * TableListsOfBlock turns a category into lists. CTablePaginator is separate from this: it keeps a
 * running page and height that each Place call moves on.
 */
#include "print/TableLayout.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/BaseUserInteraction.h"

namespace {

constexpr std::uint32_t kTextNo = 38049;
constexpr std::uint32_t kTextYes = 38061;

const std::map<std::uint16_t, int>& TypeCategories()
{
    static const std::map<std::uint16_t, int> categories = [] {
        std::map<std::uint16_t, int> map;
        for (std::uint16_t type : {33, 35, 88, 99, 106})
            map[type] = kTableInputs;
        for (std::uint16_t type : {51, 52, 54, 55, 56, 57})
            map[type] = kTableKeys;
        for (std::uint16_t type : {37, 38, 61, 89})
            map[type] = kTableOutputs;
        const std::pair<std::uint16_t, int> details[] = {{3, 6},    {82, 7},   {29, 8},   {7, 9},  {125, 10},
                                                         {98, 11},  {84, 12},  {144, 13}, {105, 14}};
        for (const auto& [type, category] : details)
            map[type] = category;
        // Four groups of four types fill categories 15 to 30. For i = 1, types 101, 108, 112 and
        // 116 get 19, 20, 21 and 22.
        for (int i = 0; i < 4; ++i) {
            map[static_cast<std::uint16_t>(100 + i)] = 15 + 4 * i;
            map[static_cast<std::uint16_t>(107 + i)] = 16 + 4 * i;
            map[static_cast<std::uint16_t>(111 + i)] = 17 + 4 * i;
            map[static_cast<std::uint16_t>(115 + i)] = 18 + 4 * i;
        }
        return map;
    }();
    return categories;
}

}  // namespace

int TableCategoryOfType(std::uint16_t type)
{
    // The range stops short of 0xFFFF, which is looked up like an ordinary type and, not being in
    // the table, gives 0.
    if (type >= 0x8000 && type <= 0xFFFE)
        return kTablePluginDetails;
    const auto& categories = TypeCategories();
    const auto found = categories.find(type);
    return found == categories.end() ? 0 : found->second;
}

std::vector<int> TableListsOfBlock(std::uint16_t type, bool hasPhysicalPoint, bool isMacro)
{
    int category = TableCategoryOfType(type);
    if (category == 0)
        return {kTableFunctions};
    // An input or output without a physical point is listed among the functions instead.
    if ((category == kTableInputs || category == kTableOutputs) && !hasPhysicalPoint)
        category = kTableFunctions;
    std::vector<int> lists;
    if (!isMacro)
        lists.push_back(category);
    // Categories above 5 appear in their own list and among the functions: type 82 gives category
    // 7 and the functions. Inside a macro only the functions remain. The search prevents a second
    // entry when the category is already the functions.
    if ((category > 5 || isMacro) && std::find(lists.begin(), lists.end(), kTableFunctions) == lists.end())
        lists.push_back(kTableFunctions);
    return lists;
}

const std::vector<int>& TableItemOrder()
{
    static const std::vector<int> order = [] {
        // Category 8 comes after 11, so this order is not simply numeric.
        std::vector<int> items{1, 2, 3, 4, 6, 7, 9, 10, 11, 8};
        for (int category = 12; category <= 30; ++category)
            items.push_back(category);
        items.push_back(kTablePluginDetails);
        return items;
    }();
    return order;
}

// Returns the page an element lands on and leaves its top in m_top. With a page height of 100 and
// 80 used, a height of 30 goes to the top of the next page. With stayOnPage it stays at 80, and
// the next element starts a new page.
int CTablePaginator::Place(int height, bool stayOnPage)
{
    m_startedPage = false;
    // A page height of 1 or less turns paging off: elements stack up on the current page.
    if (m_pageHeight <= 1) {
        m_top = m_y;
        m_y += height;
        return m_page;
    }
    if (m_y > 0 && m_y + height > m_pageHeight && !stayOnPage) {
        ++m_page;
        m_y = 0;
    }
    m_startedPage = m_y == 0;
    m_top = m_y;
    const int page = m_page;
    m_y += height;
    // Taller than a page: alone on its page, the next element on a new one.
    if (m_y > m_pageHeight) {
        ++m_page;
        m_y = 0;
    }
    return page;
}

void CTablePaginator::BreakPage()
{
    // A page with nothing on it is not broken again, so repeated calls leave no blank pages.
    if (m_y == 0)
        return;
    ++m_page;
    m_y = 0;
}

QString ModifColumnText(std::uint16_t type, bool modificationLocked)
{
    static const std::set<std::uint16_t> withFlag{5, 6, 8, 9, 10, 24, 29, 49, 82, 84, 90, 123};
    if (!withFlag.contains(type))
        return QStringLiteral("---");
    // The column tells whether modification is allowed, so a locked block reads as the "no" text.
    return LoadResString(modificationLocked ? kTextNo : kTextYes);
}

QString PowerCutColumnText(std::uint16_t type, bool hasPowerCutParam, bool retentionOn)
{
    // Type 98 shows dashes even when it has the parameter.
    if (!hasPowerCutParam || type == 98)
        return QStringLiteral("---");
    return LoadResString(retentionOn ? kTextYes : kTextNo);
}
