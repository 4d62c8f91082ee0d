/*
 * Holds object pointers and sorts them in place by the left or top edge of the rectangle that
 * m_rectOf gives for each. Only DeleteAll deletes the objects; the destructor leaves them alone.
 */
#include "base/BaseArray.h"

#include <utility>

CBaseArray::CBaseArray(RectOf rectOf) : m_rectOf(std::move(rectOf)) {}

CBaseArray::~CBaseArray() = default;

void CBaseArray::DeleteAll()
{
    for (CBaseObjet* element : m_elements)
        delete element;
    m_elements.clear();
}

int CBaseArray::Sort(bool skip, int command)
{
    const int count = GetSize();
    if (count < 2)
        return 0;
    // Passes repeat until one exchanges nothing. Left edges 3, 1, 2 become 1, 2, 3 in the first
    // pass, and the second confirms it. Equal edges are not exchanged, which keeps their order and
    // lets the loop end.
    bool exchanged = true;
    while (exchanged && !skip) {
        exchanged = false;
        for (int i = 0; i + 1 < count; ++i)
            exchanged |= SwapIfGreater(i, command);
    }
    return count - 1;
}

bool CBaseArray::SwapIfGreater(int index, int command)
{
    if (!m_rectOf || index < 0 || index + 1 >= GetSize())
        return false;
    const BaseRect a = m_rectOf(m_elements[static_cast<std::size_t>(index)]);
    const BaseRect b = m_rectOf(m_elements[static_cast<std::size_t>(index) + 1]);
    bool greater = false;
    if (command == kBaseSortByLeft)
        greater = a.left > b.left;
    else if (command == kBaseSortByTop)
        greater = a.top > b.top;
    if (greater)
        std::swap(m_elements[static_cast<std::size_t>(index)],
                  m_elements[static_cast<std::size_t>(index) + 1]);
    return greater;
}
