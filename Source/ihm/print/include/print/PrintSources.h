// What a printout draws from: the diagrams (the program's edit view and one
// per open macro view) and the hidden cover and table views. The views
// implement these; the printout only lays their pages out.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

class IPrintDiagram {
public:
    virtual ~IPrintDiagram() = default;
    // The part to print in logical units: zone 1 the whole diagram, 2 the
    // selection (empty without one), any other the visible portion.
    virtual QRectF GetPrintArea(int zone) = 0;
    // Draws the diagram in its logical units, its grid and background only
    // when asked.
    virtual void DrawForPrint(QPainter& painter, bool background) = 0;
    // The section's title on its first page.
    virtual QString GetPrintTitle() const = 0;
};

class IPrintPagedView {
public:
    virtual ~IPrintPagedView() = default;
    // Lays itself out on pages of that size (screen pixels); its page count.
    virtual int Paginate(const QSizeF& pageSize) = 0;
    // Something to print at all.
    virtual bool HasContent() const = 0;
    // Draws page `page` (1-based) with its top-left corner at the origin.
    virtual void DrawPage(QPainter& painter, int page) = 0;
};
