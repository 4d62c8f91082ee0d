/*
 * Shows a row of icons that are switched on and off by a state per button. Create loads the
 * pictures once and sizes the bar; the states are then set singly or from a bit mask, and
 * InvalidateChangedButtons asks the view to redraw the buttons whose bits differ. Draw composes
 * the lit icons in an image of the zoomed bar and puts that image on the surface in one go. Button
 * places are relative to the bar, whose own place is m_rect.
 */
#include "gfx/GfxIconeBar.h"

#include "gfx/GfxDiagramView.h"
#include "gfx/GfxPictures.h"
#include "gfx/IhmZoomMapping.h"
#include "platform/gfx/QtDrawSurface.h"
#include "platform/gfx/QtPicture.h"

#include <QPainter>

#include <algorithm>

using k52::platform::IDrawSurface;
using k52::platform::SurfaceRect;

namespace {

SurfaceRect ToSurface(const BaseRect& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

CGfxIconeBar::CGfxIconeBar() = default;

CGfxIconeBar::~CGfxIconeBar() = default;

// Works once: a bar that already has buttons, a null table or a count below 1 gives 0 and changes
// nothing.
int CGfxIconeBar::Create(const GfxIconeButtonDesc* descriptions, int count, k52::platform::SurfaceColour background,
                         bool fill)
{
    if (count <= 0 || !descriptions || !m_buttons.empty())
        return 0;
    m_background = background;
    m_fill = fill;
    m_buttons.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Button& button = m_buttons[static_cast<std::size_t>(i)];
        button.x = descriptions[i].x;
        button.y = descriptions[i].y;
        button.bitmapNumber = descriptions[i].bitmapNumber;
        button.state = 0;
        // A button without a picture keeps its slot, so that indexes and mask bits still match the
        // table. It adds nothing to the extent.
        if (button.bitmapNumber == 0)
            continue;
        LoadButtonBitmap(button.bitmapNumber, button);
        // A button left of the bar widens nothing: only its right edge counts.
        m_extent.x = std::max(m_extent.x, button.x + button.width);
        m_extent.y = std::max(m_extent.y, button.y + button.height);
    }
    SetSize(m_extent);
    return 1;
}

void CGfxIconeBar::LoadButtonBitmap(int number, Button& button)
{
    button.icon = gfxpicture::LoadResourceBitmap(static_cast<std::uint32_t>(number));
    const QSize size = gfxpicture::GetBitmapSize(button.icon);
    button.width = size.width();
    button.height = size.height();
    // Emptied first, so that a picture that fails to load leaves a null image, which Draw passes
    // over.
    button.iconImage = QImage();
    button.mask = QImage();
    if (const QImage* image = k52::platform::GetQtImage(button.icon)) {
        button.iconImage = *image;
        button.mask = gfxpicture::MakeTransparentMask(button.iconImage, 0);
    }
}

int CGfxIconeBar::SetButtonState(int index, int state)
{
    if (index < 0 || index >= GetButtonCount())
        return 0;
    m_buttons[static_cast<std::size_t>(index)].state = state;
    return 1;
}

// Bit i drives button i, and the first index without a button ends the loop. A mask of 5 on three
// buttons lights 0 and 2 and puts out 1.
void CGfxIconeBar::SetButtonStates(std::uint32_t mask)
{
    for (int i = 0; i < kMaxMaskButtons; ++i)
        if (!SetButtonState(i, (mask >> i) & 1u))
            return;
}

// An index out of range reads as 0, the same as a button that is off.
int CGfxIconeBar::GetButtonState(int index) const
{
    return index >= 0 && index < GetButtonCount() ? m_buttons[static_cast<std::size_t>(index)].state : 0;
}

BaseRect CGfxIconeBar::GetButtonRect(int index) const
{
    if (index < 0 || index >= GetButtonCount())
        return {};
    const Button& button = m_buttons[static_cast<std::size_t>(index)];
    return {button.x, button.y, button.x + button.width, button.y + button.height};
}

// Changes no state itself; the caller sets the states separately. Masks 5 and 6 differ in bits 0
// and 1, so those two buttons are redrawn and button 2, lit in both, is not.
void CGfxIconeBar::InvalidateChangedButtons(IGfxDiagramView* view, std::uint32_t oldMask,
                                            std::uint32_t newMask) const
{
    if (!view)
        return;
    const std::uint32_t changed = oldMask ^ newMask;
    // The bound also keeps the shift below within the bits that SetButtonStates uses.
    const int count = std::min(GetButtonCount(), kMaxMaskButtons);
    for (int i = 0; i < count; ++i) {
        if (!(changed & (1u << i)))
            continue;
        BaseRect rect = GetButtonRect(i);
        // From a place in the bar to a place in the document, which is what the view expects.
        rect.left += m_rect.left;
        rect.right += m_rect.left;
        rect.top += m_rect.top;
        rect.bottom += m_rect.top;
        view->InvalidateDocRect(rect, false);
    }
}

void CGfxIconeBar::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view || m_buttons.empty())
        return;
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    const SurfaceRect dest = ToSurface(mapping.DocToClientRectNoScroll(m_rect));
    // Checked before the image is allocated, since its size follows the zoom.
    if (dest.Width() <= 0 || dest.Height() <= 0 || dest.Width() > gfxpicture::kMaxSide ||
        dest.Height() > gfxpicture::kMaxSide)
        return;

    // The composition has the zoomed size of the bar, so that every icon
    // placed at its zoomed place and size fits in it at any zoom.
    QImage bar(dest.Width(), dest.Height(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the ground has to be painted before the icons.
    bar.fill(Qt::white);
    {
        QPainter painter(&bar);
        k52::platform::QtDrawSurface composition(painter);
        for (const Button& button : m_buttons) {
            if (button.state == 0 || button.iconImage.isNull())
                continue;
            // The place is taken relative to the bar's corner, because the composition starts at
            // 0, 0; the bar's own offset comes in with dest.
            const SurfaceRect place = ToSurface(mapping.DocToClientRectNoScroll(
                {button.x, button.y, button.x + button.width, button.y + button.height}));
            gfxpicture::DrawTransparent(button.mask, composition, place, button.iconImage,
                                        QRect(0, 0, button.width, button.height));
        }
    }
    const QImage barMask = gfxpicture::MakeTransparentMask(bar, 0);
    // The background goes down first, so that it shows wherever the bar's mask lets it through.
    if (m_fill)
        surface.FillRect(dest, m_background);
    gfxpicture::DrawTransparent(barMask, surface, dest, bar, bar.rect());
}
