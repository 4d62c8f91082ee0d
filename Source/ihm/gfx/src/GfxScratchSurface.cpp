/*
 * Lends the caller's work a drawing surface over a one-pixel image; the surface must not be kept
 * afterwards.
 */
#include "gfx/GfxScratchSurface.h"

#include "platform/gfx/QtDrawSurface.h"

#include <QImage>
#include <QPainter>

void WithScratchSurface(const std::function<void(k52::platform::IDrawSurface&)>& work)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    k52::platform::QtDrawSurface surface(painter);
    work(surface);
}
