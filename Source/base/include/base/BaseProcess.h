// The process-wide state of the object model, in one place for tests.
#pragma once

// Empties the load context and the reserved macro keys, deletes every
// subscriber list, forgets the registered creators and restarts the id
// counter. Live objects are not deleted.
void ResetBaseProcessState();
