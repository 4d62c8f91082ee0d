// The header and footer of a page: their heights, measured once a
// printout, and their drawing with the current page's texts and the cells'
// pictures, loaded once a printout.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>

#include <array>

#include "doc/PrintTemplates.h"

class QPaintDevice;
class QPainter;

class CHeaderFooterPainter {
public:
    // 8-point sans serif (Arial's metric twin).
    static QFont Font();

    // Heights in inches of the header (cells 0 to 2) or footer (3 to 5) on a
    // device, for cells of `cellWidth` device pixels; pictures are loaded
    // here. `footerText` receives the footer's text-only height.
    double Measure(const PrintCells& templates, const PrintCells& expanded, QPaintDevice& device, double cellWidth,
                   bool footer, double* footerText = nullptr);

    // Draws the header into `box` (the printable width, from the top
    // printable margin, `height` inches high) or the footer (ending at the
    // bottom printable margin).
    void DrawHeader(QPainter& painter, const PrintCells& expanded, const QRectF& page, double height, double dpiY);
    void DrawFooter(QPainter& painter, const PrintCells& expanded, const QRectF& page, double height,
                    double textHeight, double dpiY);

    void Release() { m_pictures = {}; }

private:
    void DrawCells(QPainter& painter, const PrintCells& expanded, int first, const QRectF& textBox,
                   const QRectF& pictureBox);

    std::array<QImage, kPrintCellCount> m_pictures;
};
