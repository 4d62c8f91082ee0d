#include "app/ShellFctResources.h"

#include "controls/BlockPictures.h"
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
// pictogram maker keeps nothing for them. A block picture that the images
// folder does not hold is the program's own drawing of the block type.
k52::platform::PictureHandle CShellFctResources::LoadPictureFile(const QString& fileName)
{
    const QImage file = m_pictures.LoadImageByName(fileName);
    if (file.isNull())
        return block_pictures::MakePicture(fileName);
    return k52::platform::MakeQtPicture(file);
}

k52::platform::PictureHandle CShellFctResources::LoadBitmapResource(std::uint32_t number)
{
    return k52::platform::MakeQtPicture(m_pictures.LoadBitmapById(number));
}

QSize CShellFctResources::GetBitmapResourceSize(std::uint32_t number)
{
    return m_pictures.GetBitmapSizeById(number);
}
