#include "BaseTestSupport.h"
