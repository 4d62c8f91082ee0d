// The blocks' resources in the running program: picture files by name and
// pictures by number through the shell's picture lookup, installed as the
// block library's resources while the object exists.
#pragma once

#include "app/RessourcePictures.h"
#include "fct/FctPictures.h"

class CShellFctResources : public IFctResources {
public:
    explicit CShellFctResources(const CBaseRessources& ressources);
    ~CShellFctResources() override;
    CShellFctResources(const CShellFctResources&) = delete;
    CShellFctResources& operator=(const CShellFctResources&) = delete;

    k52::platform::PictureHandle LoadPictureFile(const QString& fileName) override;
    k52::platform::PictureHandle LoadBitmapResource(std::uint32_t number) override;
    QSize GetBitmapResourceSize(std::uint32_t number) override;

private:
    CRessourcePictures m_pictures;
};
