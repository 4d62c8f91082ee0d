/*
 * Draws two kinds of picture shape, one from the document's shared picture list and one from a
 * program resource. Both fetch their image at the first Draw that needs it and then keep it. A
 * CGfxBitmap looks its entry up by id, falls back on the file name, and registers as a user of
 * that entry; its destructor takes the registration back.
 */
#include "gfx/GfxBitmap.h"

#include "base/BaseBuffer.h"
#include "doc/GfxGestBitmap.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctPictures.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxPictures.h"
#include "gfx/IhmMasque.h"
#include "gfx/IhmZoomMapping.h"
#include "platform/gfx/QtPicture.h"

using namespace k52::platform;

namespace {

CGfxGestBitmap* PicturesOf(IGfxDiagramView* view)
{
    CIhmProjetDoc* document = view ? view->GetProjetDoc() : nullptr;
    return document ? document->GetPictures() : nullptr;
}

}  // namespace

CGfxBitmap::CGfxBitmap() : CGfxForme(gfxkind::kBitmap) {}

CGfxBitmap::~CGfxBitmap()
{
    // The entry is looked up again by id rather than through m_entry, and while the shape is still
    // with its owner. Without a view, document or matching entry there is nothing to unregister.
    if (CGfxGestBitmap* pictures = PicturesOf(GetView()))
        if (CGfxBitmapInfo* entry = pictures->FindById(m_pictureId))
            entry->RemoveUser(this);
    LeaveOwner();
}

bool CGfxBitmap::Serialize(CBaseBuffer& stream)
{
    CGfxForme::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteString(m_fileName);
        return stream.WriteDword(m_pictureId);
    }
    stream.ReadString(m_fileName);
    stream.RequireBytes(4);
    stream.ReadDword(m_pictureId);
    ReservePictureId(m_pictureId);
    return true;
}

void CGfxBitmap::CopyFrom(const CBaseObjet& source)
{
    CGfxForme::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CGfxBitmap*>(&source)) {
        m_fileName = other->m_fileName;
        m_pictureId = other->m_pictureId;
        // The copy is not yet a user of the entry. With m_entry null, its first Draw looks the
        // entry up and registers the copy itself.
        m_entry = nullptr;
    }
}

uint32_t CGfxBitmap::GetMaskKind() const
{
    return gfxmask::kShapes;
}

void CGfxBitmap::GetDrawAttributes(GfxDrawAttributes& attributes) const
{
    attributes = {1, 0, 1};
}

void CGfxBitmap::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    if (m_fileName.isEmpty()) {
        CGfxForme::Draw(surface, view);
        return;
    }
    if (!m_entry) {
        if (CGfxGestBitmap* pictures = PicturesOf(view)) {
            m_entry = pictures->FindById(m_pictureId);
            // An unknown id falls back on the file name. The id is then taken from the entry
            // found, so the destructor and the stream use the one the list knows.
            if (!m_entry)
                m_entry = &gfxpicture::FindOrLoad(*pictures, m_fileName);
            m_entry->AddUser(this);
            m_pictureId = m_entry->id;
            m_decoded = {};
        }
    }
    const BaseRect r = view->GetZoomMapping().DocToClientRectNoScroll(m_rect);
    SurfaceRect client{r.left, r.top, r.right, r.bottom};
    if (m_penVisible) {
        // The picture shrinks by half the pen so that the frame has room: a width of 3 insets each
        // side by 1, a width of 1 by 0.
        const int inset = m_penWidth / 2;
        client = {client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
    }
    // Decoding waits until the entry has bytes, and the result is reused by later draws. An entry
    // still empty draws no picture but keeps its frame.
    if (m_entry && m_decoded.IsNull() && !m_entry->bytes.isEmpty())
        m_decoded = MakeQtPicture(gfxpicture::Decode(m_entry->bytes));
    if (!m_decoded.IsNull())
        surface.DrawPictureStretched(client, m_decoded);
    if (m_penVisible)
        gfx::DrawRectOrEllipse(surface, client, m_shape, m_penWidth, true, true, m_penColour, m_fillColour);
}

CGfxBitmapRes::CGfxBitmapRes() : CGfxForme(gfxkind::kBitmapRes)
{
    m_penWidth = 1;
    m_hollow = true;
}

CGfxBitmapRes::~CGfxBitmapRes()
{
    LeaveOwner();
}

bool CGfxBitmapRes::Serialize(CBaseBuffer& stream)
{
    CGfxForme::Serialize(stream);
    if (stream.IsStoring())
        return stream.WriteDword(m_resourceId);
    stream.RequireBytes(4);
    return stream.ReadDword(m_resourceId);
}

void CGfxBitmapRes::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    // Loaded once and kept. While no resource service is set the bitmap stays null, and the next
    // Draw tries again.
    if (m_bitmap.IsNull())
        if (IFctResources* resources = GetFctResources())
            m_bitmap = resources->LoadBitmapResource(m_resourceId);
    const BaseRect r = view->GetZoomMapping().DocToClientRectNoScroll(m_rect);
    gfx::DrawPictoInRect(m_bitmap, surface, {r.left, r.top, r.right, r.bottom}, true, false, false, m_option != 0);
}

// The caller receives a new shape that no list owns yet. No picture is loaded here; that waits for
// Draw.
CGfxBitmap* CreateGfxBitmap(BasePoint topLeft, BasePoint size, const QString& fileName)
{
    auto* picture = new CGfxBitmap;
    picture->MoveTo(topLeft);
    picture->SetSize(size);
    picture->SetFileName(fileName);
    return picture;
}

CGfxBitmapRes* CreateGfxBitmapRes(BasePoint topLeft, BasePoint size, uint32_t resourceId, bool penVisible, int option)
{
    auto* picture = new CGfxBitmapRes;
    picture->MoveTo(topLeft);
    picture->SetSize(size);
    picture->SetResourceId(resourceId);
    picture->SetPenVisible(penVisible);
    picture->SetOption(option);
    return picture;
}
