// The editor's pictures section of a project: the document's picture
// entries, also the picture store that blocks and macro definitions use for
// their custom pictures.
#pragma once

#include "doc/DocFileSections.h"
#include "doc/GfxGestBitmap.h"
#include "fct/FctServices.h"

#include <map>
#include <memory>

class CGfxPictureEntry;

class CGfxPictureSection : public DocDataSection<CGfxGestBitmap>, public IFctPictureStore {
public:
    CGfxPictureSection();
    ~CGfxPictureSection() override;

    IFctPictureEntry* FindByNameAndId(const QString& name, std::uint32_t id) override;
    std::unique_ptr<IFctPictureEntry> CreateEntry() override;
    IFctPictureEntry* AddEntry(std::unique_ptr<IFctPictureEntry> entry) override;
    IFctPictureEntry* FindOrLoad(const QString& fileName) override;

private:
    IFctPictureEntry* AdapterOf(CGfxBitmapInfo* info);

    std::map<CGfxBitmapInfo*, std::unique_ptr<CGfxPictureEntry>> m_adapters;
};

// Makes every new document keep its pictures in the editor's section.
void RegisterGfxPictureSection();
