// Which controllers the type boxes of the controller choice let through,
// from the seventh and eighth characters of their reference.
#pragma once

#include <QString>

struct ModuleTypeBoxes {
    bool first = false;   // the line of references whose seventh character is '0' or '3'
    bool second = false;  // the line of references whose seventh character is '2'
    bool others = false;  // "Autres"
};

// '0' and '3' (first box) and '2' (second box) pass with their box when the
// eighth character is '3', and with "Autres" when it is not; '1', '5' and
// '6' pass exactly with "Autres"; anything else never. References shorter
// than eight characters never pass.
bool PassesModuleTypeFilter(const QString& reference, const ModuleTypeBoxes& boxes);
