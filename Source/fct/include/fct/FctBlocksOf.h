// The program's blocks among the objects of a list.
#pragma once

#include <vector>

class CBaseGestObjet;
class CBaseObjet;
class CFctBase;

// The object as a block, or null.
CFctBase* AsBlock(CBaseObjet* object);
// The blocks of the list in its order; other objects are left out.
std::vector<CFctBase*> BlocksOf(const CBaseGestObjet& list);
