/*
 * Numbers each record address once, advancing the counter only on insertion.
 */
#include "instru/ConnexionList.h"

uint32_t CConnexionList::GetNumber(const void* record)
{
    const auto [it, added] = m_numbers.try_emplace(record, m_last + 1);
    if (added)
        ++m_last;
    return it->second;
}
