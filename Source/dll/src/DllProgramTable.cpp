/*
 * Orders a program table's instances by Id_IHM, through the installed sorter if there is one,
 * otherwise with a stable sort of the slots before the first null.
 */
#include "dll/DllProgramTable.h"

#include <algorithm>
#include <atomic>

namespace {

void SortUsedSlots(ProgramTable* table)
{
    BlockInstance** first = table->Instances;
    BlockInstance** end = std::find(first, first + kProgramTableSlots, nullptr);
    std::stable_sort(first, end, [](const BlockInstance* a, const BlockInstance* b) { return a->Id_IHM < b->Id_IHM; });
}

std::atomic<InstanceSorter> g_sorter{nullptr};

}  // namespace

void SetInstanceSorter(InstanceSorter sorter)
{
    g_sorter.store(sorter);
}

void SortInstancesByNumber(ProgramTable* table)
{
    if (!table)
        return;
    if (InstanceSorter sorter = g_sorter.load())
        sorter(table);
    else
        SortUsedSlots(table);
}
