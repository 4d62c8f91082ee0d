// The header and footer of a page: their heights, measured once a
// printout, and their drawing with the current page's texts and the cells'
// pictures, loaded once a printout.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QStringList>

#include <array>

#include "doc/PrintTemplates.h"
#include "platform/Picture.h"

class QFontMetricsF;
class QPaintDevice;
class QPainter;

// The lines a header or footer cell shows of a text taller than the cell:
// the lines typed stay lines, each wrapped at its words to the width; the
// last line shown ends in an ellipsis when text is left out.
QStringList FitCellLines(const QString& text, const QFontMetricsF& metrics, qreal width, int lines);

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

    CHeaderFooterPainter() = default;
    ~CHeaderFooterPainter() { Release(); }
    CHeaderFooterPainter(const CHeaderFooterPainter&) = delete;
    CHeaderFooterPainter& operator=(const CHeaderFooterPainter&) = delete;

    // Forgets the pictures of this printout.
    void Release();

private:
    void DrawCells(QPainter& painter, const PrintCells& expanded, int first, const QRectF& textBox,
                   const QRectF& pictureBox);
    void DrawCellPicture(QPainter& painter, int cell, const QRectF& rect, int column);

    // The pictures as measured, from regular files only, and as made for
    // their cells by the pictogram maker, once a printout.
    std::array<QImage, kPrintCellCount> m_pictures;
    std::array<QString, kPrintCellCount> m_paths;
    std::array<k52::platform::PictureHandle, kPrintCellCount> m_arrLogos;
};
