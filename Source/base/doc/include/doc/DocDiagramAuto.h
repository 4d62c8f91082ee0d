// What the automatic construction of a diagram after a read asks of the
// main edit view and of the program graph. The document's views implement
// the host beside IDocViews; the program model's graph answers the graph
// side (tests give fakes of both).
#pragma once

#include "base/BaseTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class CBaseObjet;
class IDocBlock;
class IFctDiagramView;
struct BlockInstance;

inline constexpr std::uint32_t kTextWorkInProgress = 41230;  // "Travail en cours...\nVeuillez patienter !"

// The main edit view of the document being built.
class IDocDiagramAutoHost {
public:
    virtual ~IDocDiagramAutoHost() = default;

    // The edit view as the graph fills it; null when there is none.
    virtual IFctDiagramView* GetDiagramView() = 0;
    // The sheet: its grid rectangle, grid step and snapping.
    virtual BaseRect GetSheetRect() = 0;
    virtual int GetGridStep() = 0;
    virtual BasePoint SnapPoint(BasePoint point) = 0;
    // Whether the view would take a sheet of that rectangle.
    virtual bool IsSheetAcceptable(const BaseRect& sheet) = 0;
    // The routing mask holds an obstacle on the segment.
    virtual bool FindObstacleOnSegment(BasePoint from, BasePoint to) = 0;
    // Where the number label showing `text` stands beside a block graphic
    // at `block`, shown or not (the numbers may be shown at any time).
    virtual BaseRect GetNumberLabelRect(const QString& text, const BaseRect& block, bool kind3Input) = 0;

    // Selection marks, and a macro of that number made silently from them.
    virtual void AddSelectionMark(CBaseObjet* graphic) = 0;
    virtual bool HasSelection() = 0;
    virtual void ClearSelectionMarks() = 0;
    virtual bool CreateMacroFromSelection(int number) = 0;

    // The block graphics of the view (kind 0x40000020).
    struct BlockGraphic {
        CBaseObjet* graphic = nullptr;
        BaseRect rect;
        bool drivesPhysicalOutput = false;
    };
    virtual std::vector<BlockGraphic> GetBlockGraphics() = 0;
    // Moves a graphic, its mask and its followers.
    virtual void OffsetGraphic(CBaseObjet* graphic, BasePoint delta) = 0;
    // Every link graphic routes afresh, then the junction points.
    virtual void ResetRoutes() = 0;
    // The view takes that sheet.
    virtual void SetSheetRect(const BaseRect& sheet) = 0;
};

// The program graph as the construction fills it.
class IDocDiagramAutoGraph {
public:
    virtual ~IDocDiagramAutoGraph() = default;
    // The size of the model block of a type.
    virtual BasePoint GetModelBlockSize(std::uint16_t type) = 0;
    // Whether a block of the type has an input of kind 3 (a sequence input).
    virtual bool HasKind3Input(std::uint16_t type) = 0;
    // The blocks of the records (null-terminated), at one point each; the
    // number made.
    virtual int CreateBlocksFromInstances(BlockInstance** records, const int (*points)[2], IFctDiagramView& view) = 0;
    virtual int DrawLinksFromInstances(IFctDiagramView& view) = 0;
    virtual void SetBlockNumber(IDocBlock& block, std::uint16_t number) = 0;
};
