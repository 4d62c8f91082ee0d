// Objects that leave the diagram in the middle of an operation (an emptied
// link list, an unlinked macro pin) are detached at once but freed later:
// callers up the stack may still hold them. One queue on the UI thread; the
// first queued object posts a call that frees the queue once the current
// event has been handled.
#pragma once

class CBaseObjet;

namespace gfx {

// Queues the object (once); it must already be detached from its owner.
void DeferDelete(CBaseObjet* object);
// Frees every queued object now (closing a document, tests).
void FlushDeferredDeletes();
// Takes the object out of the queue: an object deleted by another owner
// first (the loader's clean-up) calls it from its destructor.
void CancelDeferredDelete(const CBaseObjet* object);
// Whether the object waits in the queue.
bool IsDeletePending(const CBaseObjet* object);

}  // namespace gfx
