// Parameter access shared by the display and text blocks.
#pragma once

#include "fct/FctBase.h"

#include <QString>

#include <memory>

// The block's parameters as its pages see them (edited values outside
// edition, unless `programmed`); without a document, its programmed values.
std::unique_ptr<ParamBlock> ReadDisplayParams(const CFctBase& block, bool programmed = false);
// Writes the first `count` parameters back as programmed values (all the
// model's when count is -1).
void WriteDisplayParams(CFctBase& block, const ParamBlock& values, int count = -1);
// The date placeholder of the active document's date format.
QString GetDateFormatText();
