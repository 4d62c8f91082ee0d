#include "fct/FctBlocksOf.h"

#include "base/BaseClassCast.h"
#include "base/BaseGestObjet.h"
#include "fct/FctBase.h"

CFctBase* AsBlock(CBaseObjet* object)
{
    // Asked for every element of every list a pass walks: answered once per class.
    return CachedCast<CFctBase>(object);
}

std::vector<CFctBase*> BlocksOf(const CBaseGestObjet& list)
{
    std::vector<CFctBase*> blocks;
    blocks.reserve(static_cast<std::size_t>(list.GetCount()));
    for (CBaseObjet* element : list.Elements()) {
        if (CFctBase* block = AsBlock(element))
            blocks.push_back(block);
    }
    return blocks;
}
