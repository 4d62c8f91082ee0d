// The input/output terminals along the edges of a program sheet: one input
// terminal on the left edge per physical input of the controller and of its
// extensions, one output terminal on the right edge per physical output. The
// layout creates, finds, places, spaces, pushes, removes and sorts them from
// the document's controller description, and grows the sheet to hold them.
// The program edit view owns one and forwards its terminal operations to it;
// the terminals themselves belong to the view's object list.
#pragma once

#include "base/BaseTypes.h"
#include "gfx/GfxGestObjet.h"
#include "gfx/GfxPlotES.h"

#include <cstdint>
#include <vector>

class CDevExtension;
class CDevVexa;
class CIhmBaseView;
class CIhmGrille;
struct DES_ES;

class CIhmPlotLayout {
public:
    // Rows of one edge: two terminal heights and a gap of 2.
    static constexpr int kRowStep = 2 * CGfxPlotES::kHeight + 2;  // 88
    // Rows of an extension whose terminals sit on one strip.
    static constexpr int kGroupedRowStep = CGfxPlotES::kHeight + 11;  // 54
    // A terminal in the way is pushed down by this much.
    static constexpr int kPushStep = 2 * CGfxPlotES::kHeight;  // 86
    // Files older than this have every terminal laid out anew.
    static constexpr int kKeptPositionsVersion = 50;
    // An object below the terminals keeps the sheet's bottom this far under it.
    static constexpr int kBottomMargin = 11;
    // How far below the sheet the mask is asked for objects.
    static constexpr int kBelowSheetProbe = 10000;

    explicit CIhmPlotLayout(CIhmBaseView& view);
    virtual ~CIhmPlotLayout();
    CIhmPlotLayout(const CIhmPlotLayout&) = delete;
    CIhmPlotLayout& operator=(const CIhmPlotLayout&) = delete;

    // The terminal list of the view (it does not own the terminals).
    CGfxGestObjet& Plots() { return m_plots; }
    std::vector<CGfxPlotES*> PlotVector() const;

    // Lays out every terminal of the sheet; with reset the sheet first
    // shrinks to its minimum height and grows again only as far as needed.
    void UpdatePlotsES(bool reset);

    // The first terminal of the list with that identity whose model names
    // the descriptor still lists; null at once when searchDisabled is not 0.
    CGfxPlotES* FindPlotFor(std::uint16_t index, std::uint32_t owner, const GfxTerminalDescriptor& descriptor,
                            bool input, std::uint32_t searchDisabled);
    // The first terminal of the list of that index, owner and direction.
    CGfxPlotES* FindPlotES(int index, int owner, bool input);
    // A new terminal off the sheet at (-55, -43) with that identity and a
    // hidden label note, in the view's object list and the terminal list.
    CGfxPlotES* CreatePlot(std::uint16_t index, std::uint32_t owner, const GfxTerminalDescriptor& descriptor,
                           bool input);
    // Deletes the terminals of that owner and direction not in `kept`.
    void RemoveStalePlots(const std::vector<CGfxPlotES*>& kept, std::uint32_t owner, bool input);
    // The attached block graphic moves inwards by its width + 10 and stays;
    // the terminal's notes and the terminal go.
    void DeletePlot(CGfxPlotES* plot);
    // Grows the sheet for a row at the point, then puts the point on the
    // nearer edge (an input's 55 units left of it).
    void EnsureSheetRoomFor(BasePoint& point, bool input);
    // The first terminal in the way is pushed down, then the terminal moves.
    void MovePlotTo(CGfxPlotES* plot, BasePoint point);
    // Moves the terminal by the delta, pushing first whatever is in its way
    // and growing the sheet under it.
    void PushPlotDown(CGfxPlotES* plot, int dx, int dy);
    // Puts the terminal back on its edge (inputs snapped to the grid) and
    // aligns its block graphic on it again.
    void PlacePlotOnEdge(CGfxPlotES* plot);
    // Where a terminal's top-left corner lies on its edge, from a point at
    // its height: an input's on the left edge at the nearest grid node, 55
    // units left of it; an output's on the right edge.
    BasePoint CornerOnEdge(BasePoint point, bool input) const;
    static BasePoint CornerOnEdge(const CIhmGrille& grid, BasePoint point, bool input);
    // How far an arrow key that asks for dy moves the terminal along its
    // edge. An output takes dy. An input goes to the corner its edge gives
    // the height dy away, and at least to the next grid node that way, so
    // that reading the program back (an undo, a redo, an open), which puts
    // it on its edge again, finds it where the key left it. 0: no move.
    static int StepAlongEdge(const CIhmGrille& grid, const CGfxPlotES& plot, int dy);
    // 1 when the first name is greater, case-insensitive; else 0.
    static int ComparePlotLabels(const CGfxPlotES& first, const CGfxPlotES& second);
    // The terminal list in name order, ascending, case-insensitive.
    void SortPlots();

    // --- the view's upkeep ----------------------------------------------------------
    // After loading: every terminal of the object list goes on its edge,
    // into the terminal list and to the back of the drawing order, in the
    // order they were read (nothing without a controller description).
    void AdoptLoadedPlots();
    // After the sheet rectangle was set (before: the sheet until then): when
    // the right edge moved, the output terminals follow it; when it stayed,
    // every terminal's mask entry is renewed. Junction points recomputed.
    void AfterSheetRectChange(const BaseRect& before);
    // Empties the terminal list (the object list deletes the terminals).
    void Clear();

    // The terminal descriptor of a device's input or output, its model
    // count taken as at most 8.
    static GfxTerminalDescriptor DescriptorOf(const DES_ES& entry);

protected:
    // The document's controller description (null without either) and the
    // format version of the file it was read from; tests give their own.
    virtual const CDevVexa* Controller();
    virtual int FileVersion();

private:
    // Finds or creates the terminals of one device edge and names them.
    std::vector<CGfxPlotES*> CollectEdge(const CDevVexa* controller, const CDevExtension* extension,
                                         int extensionNumber, bool input, std::vector<CGfxPlotES*>& created);
    void PlaceColumn(const std::vector<CGfxPlotES*>& plots, const std::vector<CGfxPlotES*>& created, bool input,
                     std::uint32_t grouping, int& y, bool moveAll);
    void MakeGroupFrame(const std::vector<CGfxPlotES*>& plots);
    void DeletePlotsNotOwnedBy(const std::vector<std::uint32_t>& owners);
    void FitSheetBottom(BaseRect sheet, int leftEnd, int rightEnd);

    CIhmBaseView& m_view;
    CGfxGestObjet m_plots;
};
