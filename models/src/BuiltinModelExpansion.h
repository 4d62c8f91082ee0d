// Turning a row of the built-in model table into a block model record.
#pragma once

#include "BlockModelRecord.h"
#include "BuiltinModelTable.h"

namespace modlog {

// Fills a zeroed `record` from its row and its names (nullptr: default
// numbering). Only the header, the descriptors within the counts and the
// trailer are written, so the pages of the unused descriptors stay untouched.
void ExpandBuiltinModel(const BuiltinModel& model, const BuiltinModelNames* names,
                        BlockModelRecord& record);

} // namespace modlog
