#include "fct/FctBlocksOf.h"

#include "base/BaseGestObjet.h"
#include "fct/FctBase.h"

CFctBase* AsBlock(CBaseObjet* object)
{
    return dynamic_cast<CFctBase*>(object);
}

std::vector<CFctBase*> BlocksOf(const CBaseGestObjet& list)
{
    std::vector<CFctBase*> blocks;
    for (CBaseObjet* element : list.Elements()) {
        if (CFctBase* block = AsBlock(element))
            blocks.push_back(block);
    }
    return blocks;
}
