// The printing base of the diagram views: a zoom view of the print kind
// that draws nothing on screen. The printout asks the diagram views for
// their print area, their drawing and their section title; this base has
// no diagram and answers an empty area.
#pragma once

#include "print/PrintSources.h"
#include "views/IhmZoomView.h"

#include <cstdint>

inline constexpr std::uint32_t kViewKindPrint = 0x10000020;

class CIhmPrintView : public CIhmZoomView, public IPrintDiagram {
    Q_OBJECT
public:
    explicit CIhmPrintView(QWidget* parent = nullptr) : CIhmZoomView(parent) {}
    std::uint32_t GetViewKind() const override { return kViewKindPrint; }

    QRectF GetPrintArea(int /*zone*/) override { return {}; }
    void DrawForPrint(QPainter& /*painter*/, bool /*background*/) override {}
    QString GetPrintTitle() const override { return {}; }
};
