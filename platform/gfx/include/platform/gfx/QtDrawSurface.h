// A drawing surface on a QPainter: a view, a printer page or an image.
#pragma once

#include "platform/DrawSurface.h"

#include <QFont>
#include <QPainter>

namespace k52::platform {

class QtDrawSurface : public IDrawSurface {
public:
    // The painter stays the caller's and must outlive the surface.
    explicit QtDrawSurface(QPainter& painter);

    void SetFont(std::u16string_view family, int pointSize, int weight) override;
    void SetColour(SurfaceColour colour) override;
    SurfaceSize MeasureText(std::u16string_view text) override;
    void DrawText(int x, int y, std::u16string_view text) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawPicture(int x, int y, const PictureHandle& picture) override;

    // The family drawn for a family the texts name: "Courier New" and
    // "Arial" are drawn with their metric-compatible Liberation fonts.
    static QString DrawnFamily(const QString& family);

private:
    QPainter& m_painter;
};

}  // namespace k52::platform
