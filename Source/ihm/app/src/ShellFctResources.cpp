#include "app/ShellFctResources.h"

#include "platform/gfx/QtPicture.h"

CShellFctResources::CShellFctResources(const CBaseRessources& ressources) : m_pictures(ressources)
{
    SetFctResources(this);
}

CShellFctResources::~CShellFctResources()
{
    if (GetFctResources() == this)
        SetFctResources(nullptr);
}

// The picture cache keeps these for the whole run: copies, so that the
// pictogram maker keeps nothing for them.
k52::platform::PictureHandle CShellFctResources::LoadPictureFile(const QString& fileName)
{
    return k52::platform::MakeQtPicture(m_pictures.LoadImageByName(fileName));
}

k52::platform::PictureHandle CShellFctResources::LoadBitmapResource(std::uint32_t number)
{
    return k52::platform::MakeQtPicture(m_pictures.LoadBitmapById(number));
}
