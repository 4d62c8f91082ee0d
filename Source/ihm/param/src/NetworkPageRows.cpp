/*
 * Takes the range rows already used by other blocks of a type out of a page's choices, and fills
 * and indexes the list of decimal factors.
 */
#include "param/NetworkPageRows.h"

#include <algorithm>

#include <QComboBox>

#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctReseau.h"

void DropRowsOfOtherBlocks(std::vector<const RangeChoice_s*>& rows, const CFctBase* self, std::uint16_t type,
                           int noRangeCode)
{
    IFctDocument* document = GetActiveProjetDoc();
    auto* program = document ? dynamic_cast<CFctGestFonction*>(document->GetBlockList()) : nullptr;
    if (!program)
        return;
    CBaseGestObjet found;
    program->CollectByType(found, type);
    for (CBaseObjet* element : found.Elements()) {
        auto* other = dynamic_cast<CFctBase*>(element);
        if (!other || other == self)
            continue;
        const int param = other->FindParam(kParamAdresse);
        // A block without the address parameter counts as using code 0. The value is cut to signed
        // 16 bits before it is compared with the row codes, and a block set to noRangeCode takes
        // no row away.
        const auto used = static_cast<std::int16_t>(param >= 0 ? other->GetEffectiveParamValue(param) : 0);
        if (used == noRangeCode)
            continue;
        const auto row =
            std::find_if(rows.begin(), rows.end(), [used](const RangeChoice_s* r) { return r->code == used; });
        if (row != rows.end())
            rows.erase(row);
    }
}

// The entries run 1/1, 1/10, 1/100 and so on, so an entry's index is its number of decimals.
void FillDecimalList(QComboBox& list)
{
    list.clear();
    int power = 1;
    for (int decimals = 0; decimals < kDecimalChoices; ++decimals, power *= 10)
        list.addItem(QStringLiteral("1/%1").arg(power));
}

int DecimalIndex(int decimals)
{
    return decimals >= 0 && decimals < kDecimalChoices ? decimals : 0;
}
