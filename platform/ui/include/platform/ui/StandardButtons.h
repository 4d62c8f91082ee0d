// The texts of the system's own dialog buttons (those its message boxes and
// wizards show, in the system's language), by the buttons' numbers.
#pragma once

#include <QString>

namespace k52::ui {

// OK, Cancel, Yes, No, Help, Apply, Back, Next and Finish; empty for any
// other number.
QString StandardButtonText(int id);

}  // namespace k52::ui
