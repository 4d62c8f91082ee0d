/*
 * Carries the model library's queries and additions over to the CDllDC41 bridge, turning its
 * integer answers into booleans. The bridge is looked up again at each call, and without one the
 * queries, additions and removals return false. CDevModelLibraryScope makes one library the
 * current one for as long as the scope lives.
 */
#include "app/DevModelLibrary.h"

#include <memory>

#include "dll/DllDC41.h"
#include "dll/DllGestDll.h"

CDevModelLibrary::CDevModelLibrary()
    : m_bridge([]() -> CDllDC41* {
          // Runs at each call, not at construction: this object can be built before the holder
          // exists, and it keeps no bridge pointer that could go stale.
          CDllGestDll* holder = GetGestDll();
          return holder ? holder->GetDllModele() : nullptr;
      })
{
}

// The records are large: each query gets its buffer from the heap.
bool CDevModelLibrary::GetModeleK5(std::uint32_t catalogueNumber)
{
    CDllDC41* bridge = m_bridge();
    if (!bridge)
        return false;
    auto buffer = std::make_unique<DES_K7>();
    // The record read is dropped with the buffer; the caller learns only whether the bridge
    // answered non-zero.
    return bridge->GetModeleK5(static_cast<std::int32_t>(catalogueNumber), buffer.get()) != 0;
}

bool CDevModelLibrary::AddModeleK5(std::uint32_t catalogueNumber, const DES_K7& record)
{
    CDllDC41* bridge = m_bridge();
    if (!bridge)
        return false;
    // The library keeps its own copy; the caller's record stays as it is.
    auto copy = std::make_unique<DES_K7>(record);
    return bridge->AddModeleK5(static_cast<std::int32_t>(catalogueNumber), copy.get()) != 0;
}

bool CDevModelLibrary::RemoveModeleK5(std::uint32_t catalogueNumber)
{
    CDllDC41* bridge = m_bridge();
    return bridge && bridge->RemoveModeleK5(static_cast<std::int32_t>(catalogueNumber)) != 0;
}

bool CDevModelLibrary::GetModeleX(std::uint8_t family, const char reference[8])
{
    CDllDC41* bridge = m_bridge();
    if (!bridge)
        return false;
    auto buffer = std::make_unique<DES_X_K5>();
    return bridge->GetModeleX(family, reference, buffer.get()) != 0;
}

bool CDevModelLibrary::AddModeleX(std::uint8_t family, const char[8], const DES_X_K5& record)
{
    // The library keys the record by its own family and reference.
    CDllDC41* bridge = m_bridge();
    if (!bridge)
        return false;
    auto copy = std::make_unique<DES_X_K5>(record);
    return bridge->AddModeleX(family, copy.get()) != 0;
}

bool CDevModelLibrary::AddModelePerf(std::uint8_t category, const ExecutionTimeTable& table)
{
    CDllDC41* bridge = m_bridge();
    if (!bridge)
        return false;
    auto copy = std::make_unique<ExecutionTimeTable>(table);
    return bridge->AddModelePerf(category, copy.get()) != 0;
}

bool CDevModelLibrary::GetErrorDisplay() const
{
    CDllDC41* bridge = m_bridge();
    // Without a bridge this reads false, the same as a display that is switched off.
    return bridge && bridge->GetErrorDisplay() != 0;
}

void CDevModelLibrary::SetErrorDisplay(bool on)
{
    if (CDllDC41* bridge = m_bridge())
        bridge->SetErrorDisplay(on ? 1 : 0);
}

CDevModelLibraryScope::CDevModelLibraryScope(IDevModelLibrary& library) : m_library(library)
{
    // The library is held by reference and must outlive this scope.
    SetDevModelLibrary(&library);
}

CDevModelLibraryScope::~CDevModelLibraryScope()
{
    // Withdraws the library only while it is still the current one. If scope B opened after scope
    // A, the end of B leaves no current library, and the end of A then changes nothing.
    if (GetDevModelLibrary() == &m_library)
        SetDevModelLibrary(nullptr);
}
