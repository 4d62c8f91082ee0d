// A block as the summary tables print it: its number, symbol, function,
// options, parameters and comment, and its detail drawing. The program's
// blocks answer through an adapter; tests give their own.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/DrawSurface.h"
#include "platform/Picture.h"

class CIhmProjetDoc;

class IPrintTableBlock {
public:
    virtual ~IPrintTableBlock() = default;
    virtual std::uint16_t Type() const = 0;
    // An input or output block with its physical point assigned.
    virtual bool HasPhysicalPoint() const = 0;
    virtual bool IsMacro() const = 0;
    virtual QString NumberLabel() const = 0;
    // The label of its physical input or output.
    virtual QString IoLabel(bool input) const = 0;
    virtual k52::platform::PictureHandle Symbol() = 0;
    virtual QString FunctionName() = 0;
    // The "Modif" and power-cut columns.
    virtual QString ModifText() = 0;
    virtual QString PowerCutText() = 0;
    virtual QString Summary() = 0;
    virtual k52::platform::SurfaceRect MeasureSummary(k52::platform::IDrawSurface& dc,
                                                      const k52::platform::SurfaceRect& rect) = 0;
    virtual void DrawSummary(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) = 0;
    virtual QString Comment() const = 0;
    // The title of its detail section (its first choice's).
    virtual QString DetailTitle() = 0;
    virtual k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                                      const k52::platform::SurfaceRect& rect) = 0;
    virtual void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) = 0;
};

using PrintTableBlocks = std::vector<std::unique_ptr<IPrintTableBlock>>;

// The program's blocks (not those inside macros), in the graph's order.
PrintTableBlocks DocumentTableBlocks(CIhmProjetDoc& document);
