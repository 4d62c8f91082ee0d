// What the window draws of the blocks, for the tests that look at it.
#pragma once

#include "app/BaseRessources.h"
#include "app/ShellFctResources.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "fct/FctPictures.h"
#include "platform/ProgramFolder.h"

// The blocks' pictures and names as the program installs them at start-up:
// the pictogram maker, the picture files of the program folder (the drawn
// pictures where there is none) and the block-name catalogue.
struct BlockLook {
    BlockLook()
    {
        if (!GetPictoMaker())
            SetPaintObjects(&colours, &maker);
        ressources.SetLanguage(0);
        CFctPictureCache::Instance().Clear();
    }
    ~BlockLook()
    {
        CFctPictureCache::Instance().Clear();
        if (GetPictoMaker() == &maker)
            ResetPaintObjects();
    }
    CIhmColorManager colours;
    CGfxPictoMaker maker;
    CBaseRessources ressources{QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/', {}};
    CShellFctResources blockResources{ressources};
};

