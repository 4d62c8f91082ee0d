/*
 * Decides from the seventh and eighth characters of a module reference whether the ticked boxes
 * let it through.
 */
#include "dialogs/ModuleTypeFilter.h"

bool PassesModuleTypeFilter(const QString& reference, const ModuleTypeBoxes& boxes)
{
    if (reference.size() < 8)
        return false;
    const QChar c7 = reference.at(6);
    const QChar c8 = reference.at(7);
    bool ownBox = false;
    if (c7 == u'0' || c7 == u'3')
        ownBox = boxes.first;
    else if (c7 == u'2')
        ownBox = boxes.second;
    else if (c7 == u'1' || c7 == u'5' || c7 == u'6')
        return boxes.others;
    else
        return false;
    // With '2' in seventh place, an eighth character '3' asks the second box, and '4' asks the
    // others box.
    return c8 == u'3' ? ownBox : boxes.others;
}
