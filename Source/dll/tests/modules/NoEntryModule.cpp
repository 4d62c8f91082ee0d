// A module that loads but exports no entry of the system.
#include "TestModule.h"

TEST_MODULE_LIFETIME
