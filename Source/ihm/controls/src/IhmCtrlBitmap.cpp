/*
 * A widget that shows one picture and gives it back when another replaces it or the widget goes.
 * The setters that bring a picture end in Show, which swaps it and repaints; paintEvent then draws
 * it in the fixed draw size, or in the whole widget when none is set.
 */
#include "controls/IhmCtrlBitmap.h"

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "controls/GfxPictoMaker.h"
#include "fct/FctPictures.h"
#include "gfx/GfxDrawPrimitives.h"
#include "platform/gfx/QtDrawSurface.h"

#include <QPainter>
#include <QPaintEvent>

CIhmCtrlBitmap::CIhmCtrlBitmap(QWidget* parent) : QWidget(parent) {}

CIhmCtrlBitmap::CIhmCtrlBitmap(int width, int height, QWidget* parent) : QWidget(parent)
{
    SetDrawSize(width, height);
}

CIhmCtrlBitmap::~CIhmCtrlBitmap()
{
    GiveBack();
}

void CIhmCtrlBitmap::GiveBack()
{
    if (m_picture.IsNull())
        return;
    // The resource layer hands it back to the maker; without one, straight
    // to the maker so that no kept picture is left behind.
    if (const CBaseRessources* ressources = GetBaseRessources())
        ressources->DeleteBitmap(m_picture);
    else if (CGfxPictoMaker* maker = GetPictoMaker())
        maker->DeleteBitmap(m_picture);
    m_picture.Reset();
}

void CIhmCtrlBitmap::Show(const k52::platform::PictureHandle& picture)
{
    // Setting the picture already shown must not give it back, as it is still to be painted.
    if (!(picture == m_picture))
        GiveBack();
    m_picture = picture;
    repaint();
}

void CIhmCtrlBitmap::SetBitmapId(std::uint32_t number)
{
    if (number == 0)
        return;
    m_bitmapId = number;
    // The old picture goes before the new one is loaded, so a failed load leaves the widget empty.
    // Number 0 changes nothing.
    GiveBack();
    const CBaseRessources* ressources = GetBaseRessources();
    Show(ressources ? CRessourcePictures(*ressources).LoadBitmapHandleById(number) : k52::platform::PictureHandle());
}

void CIhmCtrlBitmap::SetBitmap(const k52::platform::PictureHandle& picture)
{
    Show(picture);
}

void CIhmCtrlBitmap::SetBlockPicture(std::uint16_t type, int index, int state)
{
    if (type == 0)
        return;
    const k52::platform::PictureHandle picture = CFctPictureCache::LoadBlockBitmap(type, index, state);
    // Unlike SetBitmapId, a failed load here keeps the previous picture on show.
    if (!picture.IsNull())
        Show(picture);
}

void CIhmCtrlBitmap::SetDrawSize(int width, int height)
{
    m_drawWidth = width;
    m_drawHeight = height;
}

void CIhmCtrlBitmap::UpdateSizeFromBitmap()
{
    if (!m_picture.IsNull())
        SetDrawSize(m_picture.Width(), m_picture.Height());
}

void CIhmCtrlBitmap::SetMargins(int value)
{
    // One value drives both flags, which paintEvent reads only as zero or not zero.
    m_transparent = value;
    m_gradient = value;
}

QRect CIhmCtrlBitmap::GetDrawRect() const
{
    // Both sides must be set: a size of 80 x 0 falls back to the widget's rectangle.
    if (m_drawWidth != 0 && m_drawHeight != 0)
        return {0, 0, m_drawWidth, m_drawHeight};
    return rect();
}

void CIhmCtrlBitmap::paintEvent(QPaintEvent* event)
{
    if (m_picture.IsNull())
        return;
    QPainter painter(this);
    k52::platform::QtDrawSurface surface(painter);
    surface.SetPaintRegion(event->region());
    const QRect area = GetDrawRect();
    // Right and bottom are computed because QRect::right() is one less than left plus width: 99,
    // not 100, for a width of 100 from 0.
    gfx::DrawPictoInRect(m_picture, surface, {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()},
                         m_transparent != 0, m_gradient != 0, false, false);
}
