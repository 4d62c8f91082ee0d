// Pictures on a sheet: an image file shown through the document's shared
// picture entries (its bytes travel in the project), and a bitmap of the
// program's resources.
#pragma once

#include "gfx/GfxForme.h"
#include "platform/Picture.h"

#include <QString>

class CGfxBitmapInfo;

class CGfxBitmap : public CGfxForme {
public:
    CGfxBitmap();  // kind 0x40000001
    // Lets go of its entry when the document is still there.
    ~CGfxBitmap() override;
    // The shape part, the file name and the picture id.
    bool Serialize(CBaseBuffer& stream) override;
    // Shape attributes, and file name and id of another sheet picture; the
    // entry is found again at the next drawing.
    void CopyFrom(const CBaseObjet& source) override;
    // Finds or loads its entry in the view's document, then draws the picture
    // stretched, under its outline.
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    uint32_t GetMaskKind() const override;
    void GetDrawAttributes(GfxDrawAttributes& attributes) const override;

    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    const QString& GetFileName() const { return m_fileName; }
    uint32_t GetPictureId() const { return m_pictureId; }
    CGfxBitmapInfo* GetEntry() const { return m_entry; }

private:
    CGfxBitmapInfo* m_entry = nullptr;
    QString m_fileName;
    uint32_t m_pictureId = 0;
    k52::platform::PictureHandle m_decoded;
};

class CGfxBitmapRes : public CGfxForme {
public:
    CGfxBitmapRes();  // kind 0x40000002, hollow
    ~CGfxBitmapRes() override;
    // The shape part and the resource number.
    bool Serialize(CBaseBuffer& stream) override;
    // The resource bitmap, loaded once, drawn transparently (opaque with
    // the option).
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    void SetResourceId(uint32_t id) { m_resourceId = id; }
    uint32_t GetResourceId() const { return m_resourceId; }

private:
    k52::platform::PictureHandle m_bitmap;
    uint32_t m_resourceId = 0;
};

CGfxBitmap* CreateGfxBitmap(BasePoint topLeft, BasePoint size, const QString& fileName);
CGfxBitmapRes* CreateGfxBitmapRes(BasePoint topLeft, BasePoint size, uint32_t resourceId, bool penVisible,
                                  int option);
