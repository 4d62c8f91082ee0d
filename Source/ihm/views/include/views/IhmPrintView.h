// The printing base of the diagram views. Printing's own pages and preview
// come later; until then it is a zoom view of the print kind that draws
// nothing.
#pragma once

#include "views/IhmZoomView.h"

#include <cstdint>

inline constexpr std::uint32_t kViewKindPrint = 0x10000020;

class CIhmPrintView : public CIhmZoomView {
    Q_OBJECT
public:
    explicit CIhmPrintView(QWidget* parent = nullptr) : CIhmZoomView(parent) {}
    std::uint32_t GetViewKind() const override { return kViewKindPrint; }
};
