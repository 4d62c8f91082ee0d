// The numbers a trace unit gives connection records, so that an input and the
// output that feeds it carry the same number in the trace. Numbers start at 1
// and are never reused or reset while the unit lives.
#pragma once

#include <cstdint>
#include <map>

class CConnexionList {
public:
    // The record's number, giving it the next one on first use.
    uint32_t GetNumber(const void* record);
    uint32_t GetLastNumber() const { return m_last; }

private:
    std::map<const void*, uint32_t> m_numbers;
    uint32_t m_last = 0;
};
