// Start-up fills a few megabytes of heap, and each fresh page of it costs a
// page fault: tens of microseconds on a virtual machine, a large part of the
// program's start. Growing the heap once by a reserve and asking the system
// for huge pages over it brings those megabytes in with a handful of faults.
#pragma once

#include <cstddef>

namespace k52::platform {

// Grows the heap by about `reserve` bytes (later growth goes in steps of the
// same size), marks the new part for huge pages, and keeps allocations up to
// a few megabytes in the heap, whose freed pages are used again instead of
// being mapped afresh. To be called first thing in `main`, before any thread
// starts. False when the heap could not be prepared (it is left as it was,
// or merely grown).
bool PrepareHeapForStartUp(std::size_t reserve);

}  // namespace k52::platform
