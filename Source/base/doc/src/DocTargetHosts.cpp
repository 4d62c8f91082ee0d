/*
 * Holds the one set of target services the document's session code works with, and finds the
 * session side of its graph, views, monitor, frame and dialogs by dynamic_cast. A host that is
 * absent or lacks that interface comes back null, so callers test each result. The rest waits on
 * workers and reads slot lists within their bounds.
 */
#include "doc/DocTargetHosts.h"

#include "doc/IhmProjetDoc.h"

#include "platform/Sync.h"

#include <algorithm>
#include <chrono>

namespace {
DocTargetServices g_services;
}

void SetDocTargetServices(const DocTargetServices& services)
{
    g_services = services;
}

const DocTargetServices& GetDocTargetServices()
{
    return g_services;
}

IDocSessionGraph* GetSessionGraph(const CIhmProjetDoc& document)
{
    return dynamic_cast<IDocSessionGraph*>(document.GetDocGraph());
}

IDocSessionViews* GetSessionViews(const CIhmProjetDoc& document)
{
    return dynamic_cast<IDocSessionViews*>(document.GetViews());
}

IDocSessionMonitor* GetSessionMonitor(const CIhmProjetDoc& document)
{
    return dynamic_cast<IDocSessionMonitor*>(document.GetMonitorThread());
}

IDocSessionFrame* GetSessionFrame()
{
    return dynamic_cast<IDocSessionFrame*>(GetDocServices().mainFrame);
}

IDocSessionDialogs* GetSessionDialogs()
{
    return dynamic_cast<IDocSessionDialogs*>(GetDocServices().dialogs);
}

bool IDocWaits::WaitBeforeDialog(k52::platform::Event& done, int milliseconds)
{
    return done.Wait(std::chrono::milliseconds(milliseconds));
}

// True means the event was seen signalled. On false the worker may still be writing to the
// caller's variables, so the caller must wait on the event before leaving, as
// StartMonitoringOnController does for its status. A manual-reset event keeps the final zero wait
// valid after an earlier wait saw it.
bool WaitForWorker(k52::platform::Event& done, int firstMilliseconds, const QString& text, bool animated)
{
    IDocWaits* waits = GetDocServices().waits;
    if (!waits) {
        done.Wait();
        return true;
    }
    if (waits->WaitBeforeDialog(done, firstMilliseconds))
        return true;
    const bool shownToTheEnd = animated ? waits->WaitWithAnimation(done, text) : waits->WaitWithProgress(done, text);
    // A wait window can close before the work ends (accepted from outside):
    // only the event says the worker is done with what the caller owns.
    return shownToTheEnd && done.Wait(std::chrono::milliseconds(0));
}

// The count byte is capped at the entries the list can hold.
std::size_t SlotListCount(const DocSlotList& list)
{
    return std::min<std::size_t>(list[0], (list.size() - kDocSlotListHeader) / kDocSlotEntryBytes);
}

DocSlotEntry SlotListEntry(const DocSlotList& list, std::size_t index)
{
    DocSlotEntry entry{};
    if (index < SlotListCount(list))
        std::copy_n(list.begin() + static_cast<std::ptrdiff_t>(kDocSlotListHeader + index * kDocSlotEntryBytes),
                    kDocSlotEntryBytes, entry.begin());
    return entry;
}
