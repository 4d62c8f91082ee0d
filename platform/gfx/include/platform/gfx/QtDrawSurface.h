// A drawing surface on a QPainter: a view, a printer page or an image.
#pragma once

#include "platform/DrawSurface.h"

#include <QFont>
#include <QPainter>
#include <QRegion>

namespace k52::platform {

class QtDrawSurface : public IDrawSurface {
public:
    // The painter stays the caller's and must outlive the surface.
    // A printer page says so (`printing`): some drawings change for paper.
    explicit QtDrawSurface(QPainter& painter, bool printing = false);

    void SetFont(std::u16string_view family, int pointSize, int weight) override;
    void SetColour(SurfaceColour colour) override;
    SurfaceSize MeasureText(std::u16string_view text) override;
    void DrawText(int x, int y, std::u16string_view text) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawPicture(int x, int y, const PictureHandle& picture) override;

    bool IsRectVisible(const SurfaceRect& rect) override;
    SurfaceRect GetClipBox() override;
    SurfacePen SelectPen(const SurfacePen& pen) override;
    SurfaceBrush SelectBrush(const SurfaceBrush& brush) override;
    void DrawRectangle(const SurfaceRect& rect) override;
    void DrawEllipse(const SurfaceRect& rect) override;
    void DrawRoundRect(const SurfaceRect& rect, int cornerWidth, int cornerHeight) override;
    void FillRect(const SurfaceRect& rect, SurfaceColour colour) override;
    void DrawPolyline(const SurfacePoint* points, int count) override;
    void FillWidenedPolyline(const SurfacePoint* points, int count, int width) override;
    int DrawTextInRect(std::u16string_view text, SurfaceRect& rect, unsigned format) override;
    void SetFontTenths(const SurfaceFont& font) override;
    void SetBackgroundMode(bool opaque) override;
    void SetBackColour(SurfaceColour colour) override;
    SurfaceColour GetBackColour() const override { return m_backColour; }
    bool IsPrinting() const override { return m_printing; }
    void DrawPictureStretched(const SurfaceRect& dest, const PictureHandle& picture) override;
    void DrawPictureAlpha(const SurfaceRect& dest, const PictureHandle& picture, int alpha) override;
    SurfacePoint SetViewportOrigin(SurfacePoint origin) override;
    SurfacePoint SetBrushOrigin(SurfacePoint origin) override;

    // The region being painted, in device pixels (a paint event's region);
    // without one the whole device is.
    void SetPaintRegion(const QRegion& region);
    QPainter& Painter() { return m_painter; }

    static QColor ToQColor(SurfaceColour colour);

    // The family drawn for a family the texts name: "Courier New" and
    // "Arial" are drawn with their metric-compatible Liberation fonts.
    static QString DrawnFamily(const QString& family);

private:
    void ApplyPen();
    void ApplyBrush();
    // The paint region in the current logical coordinates.
    QRegion LogicalPaintRegion() const;

    QPainter& m_painter;
    bool m_printing;
    SurfacePen m_pen;
    SurfaceBrush m_brush;
    SurfaceColour m_textColour = 0;
    SurfaceColour m_backColour = 0xFFFFFF;
    bool m_opaque = true;
    SurfacePoint m_origin;
    QRegion m_paintRegion;
    bool m_hasPaintRegion = false;
};

}  // namespace k52::platform
