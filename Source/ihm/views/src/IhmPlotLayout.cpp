#include "views/IhmPlotLayout.h"

#include "DeviceRecords.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "doc/DocFileText.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctServices.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "gfx/IhmGrille.h"
#include "views/IhmBaseView.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kWidth = CGfxPlotES::kWidth;
constexpr int kHeight = CGfxPlotES::kHeight;
// A terminal's rectangle is tested against the others with this much room.
constexpr int kClearance = 2;
// Extensions with these configuration words have physical terminals.
bool HasPhysicalTerminals(std::int32_t configuration)
{
    return configuration == 1 || configuration == 3;
}

// Non-zero: the edge's terminals sit on one strip, 54 apart; 1: also framed.
std::uint32_t GroupingOf(const CDevExtension& extension, bool input)
{
    return input ? extension.Record().InputConnectionKind : extension.Record().OutputConnectionKind;
}

BaseRect PlotRectAt(BasePoint topLeft)
{
    return {topLeft.x, topLeft.y, topLeft.x + kWidth, topLeft.y + kHeight};
}

BaseRect Inflated(const BaseRect& rect, int by)
{
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

}  // namespace

CIhmPlotLayout::CIhmPlotLayout(CIhmBaseView& view) : m_view(view) {}

CIhmPlotLayout::~CIhmPlotLayout() = default;

std::vector<CGfxPlotES*> CIhmPlotLayout::PlotVector() const
{
    std::vector<CGfxPlotES*> plots;
    for (CBaseObjet* element : m_plots.Elements())
        if (auto* plot = dynamic_cast<CGfxPlotES*>(element))
            plots.push_back(plot);
    return plots;
}

// --- the layout -----------------------------------------------------------------------------

void CIhmPlotLayout::UpdatePlotsES(bool reset)
{
    CFctWaitCursor wait;
    m_view.ClearSelection(false, nullptr);
    const CDevVexa* controller = Controller();
    if (!controller)
        return;
    CIhmGrille& grid = *m_view.GetGrille();
    if (reset) {
        BaseRect sheet = grid.GetRect();
        sheet.bottom = sheet.top + CIhmBaseView::kMinHeight;
        m_view.CIhmBaseView::SetSheetRect(sheet, false);
    }
    const bool moveAll = FileVersion() < kKeptPositionsVersion;

    // The controller's own terminals start both columns one terminal
    // height below the sheet's top.
    BaseRect sheet = grid.GetRect();
    int leftEnd = sheet.top + kHeight;
    int rightEnd = sheet.top + kHeight;
    for (const bool input : {true, false}) {
        std::vector<CGfxPlotES*> created;
        const std::vector<CGfxPlotES*> current = CollectEdge(controller, nullptr, 0, input, created);
        RemoveStalePlots(current, 0, input);
        sheet = grid.GetRect();
        PlaceColumn(current, created, input, 0, input ? leftEnd : rightEnd, moveAll);
    }

    int number = 0;
    std::vector<std::uint32_t> laidOut{0};
    for (CBaseObjet* element : controller->Elements()) {
        const auto* extension = dynamic_cast<const CDevExtension*>(element);
        if (!extension)
            continue;
        ++number;
        if (!HasPhysicalTerminals(extension->GetIoKind()))
            continue;
        const auto owner = static_cast<std::uint32_t>(extension->position);
        laidOut.push_back(owner);
        for (const bool input : {true, false}) {
            std::vector<CGfxPlotES*> created;
            const std::vector<CGfxPlotES*> current = CollectEdge(controller, extension, number, input, created);
            RemoveStalePlots(current, owner, input);
            sheet = grid.GetRect();
            PlaceColumn(current, created, input, GroupingOf(*extension, input), input ? leftEnd : rightEnd,
                        moveAll);
        }
    }
    // Terminals of a place that no longer holds an extension with terminals
    // go: its extension was removed, or replaced by one without inputs and
    // outputs (an Ethernet or Modbus extension), or the file named a place
    // its controller does not have.
    DeletePlotsNotOwnedBy(laidOut);
    m_view.Groups().PurgeOrphanFrames();

    FitSheetBottom(sheet, leftEnd, rightEnd);
    SortPlots();
    m_view.Objects().RebuildMasque();
}

std::vector<CGfxPlotES*> CIhmPlotLayout::CollectEdge(const CDevVexa* controller, const CDevExtension* extension,
                                                     int extensionNumber, bool input,
                                                     std::vector<CGfxPlotES*>& created)
{
    const CDevBase& device = extension ? static_cast<const CDevBase&>(*extension) : *controller;
    int count = 0;
    const DES_ES* entries = nullptr;
    std::uint32_t grouping = 0;
    std::uint32_t owner = 0;
    if (extension) {
        const DES_X_K5& record = extension->Record();
        count = input ? record.Nb_e : record.Nb_s;
        entries = input ? record.TabE : record.TabS;
        grouping = GroupingOf(*extension, input);
        owner = static_cast<std::uint32_t>(extension->position);
    } else {
        const DES_K7& record = controller->Record();
        count = input ? record.Nb_e : record.Nb_s;
        entries = input ? record.TabEK7 : record.TabSK7;
    }
    // The counts come from project files and the catalogue.
    count = std::min(count, kDesMaxIo);

    std::vector<CGfxPlotES*> current;
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::uint16_t>(i);
        const GfxTerminalDescriptor descriptor = DescriptorOf(entries[i]);
        CGfxPlotES* plot = FindPlotFor(index, owner, descriptor, input, grouping);
        if (plot) {
            plot->Init(index, owner, descriptor, input);
        } else {
            plot = CreatePlot(index, owner, descriptor, input);
            created.push_back(plot);
        }
        if (extension) {
            plot->SetName(FormatText(device.GetIoLabel(i, input), {QString::number(extensionNumber)}));
            plot->SetComment(device.GetDesignation() + QLatin1Char(':') + device.GetName());
        } else {
            plot->SetName(device.GetIoLabel(i, input));
        }
        plot->BuildLabel();
        current.push_back(plot);
    }
    return current;
}

void CIhmPlotLayout::PlaceColumn(const std::vector<CGfxPlotES*>& plots, const std::vector<CGfxPlotES*>& created,
                                 bool input, std::uint32_t grouping, int& y, bool moveAll)
{
    std::vector<CGfxPlotES*> group;
    for (CGfxPlotES* plot : plots) {
        BasePoint point{input ? 0 : m_view.GetGrille()->GetRect().right, y};
        EnsureSheetRoomFor(point, input);
        // A terminal goes where it is put back on its edge after the program
        // is read again, so that a reopened program looks as it was drawn.
        // Grouped terminals are made anew at every layout, the one after a
        // read included: their strip keeps its even spacing.
        if (grouping == 0)
            point = CornerOnEdge(point, input);
        if (moveAll || std::find(created.begin(), created.end(), plot) != created.end())
            MovePlotTo(plot, point);
        if (grouping != 0) {
            group.push_back(plot);
            y += kGroupedRowStep;
        } else {
            y += kRowStep;
        }
    }
    if (grouping == 1) {
        y += kHeight;
        MakeGroupFrame(group);
    }
}

void CIhmPlotLayout::MakeGroupFrame(const std::vector<CGfxPlotES*>& plots)
{
    if (plots.empty())
        return;
    CBaseGestObjet members;
    for (CGfxPlotES* plot : plots)
        members.Add(plot);
    CGfxSelection* frame = NewGfxSelection(nullptr, CGfxSelection::kFollowersAndNext);
    frame->AttachToList(members);
    frame->SetPinned(true);
    m_view.Groups().Add(frame);
}

void CIhmPlotLayout::DeletePlotsNotOwnedBy(const std::vector<std::uint32_t>& owners)
{
    for (CGfxPlotES* plot : PlotVector())
        if (std::find(owners.begin(), owners.end(), plot->GetOwner()) == owners.end())
            DeletePlot(plot);
}

void CIhmPlotLayout::FitSheetBottom(BaseRect sheet, int leftEnd, int rightEnd)
{
    sheet.bottom = std::max({sheet.bottom, leftEnd, rightEnd});
    m_view.CIhmBaseView::SetSheetRect(sheet, false);
    // An object drawn below the terminals keeps the sheet under it.
    CGfxGestVue& objects = m_view.Objects();
    objects.RebuildMasque();
    const BaseRect below{sheet.left, sheet.bottom, sheet.right, sheet.bottom + kBelowSheetProbe};
    BasePoint extent{};
    if (objects.GetMasque().Query(below, &extent) != 0) {
        sheet.bottom = std::max(sheet.bottom, extent.y + kBottomMargin);
        m_view.CIhmBaseView::SetSheetRect(sheet, false);
    }
}

// --- single terminals -------------------------------------------------------------------------

CGfxPlotES* CIhmPlotLayout::FindPlotFor(std::uint16_t index, std::uint32_t owner,
                                        const GfxTerminalDescriptor& descriptor, bool input,
                                        std::uint32_t searchDisabled)
{
    // Grouped terminals are made anew at every layout.
    if (searchDisabled != 0)
        return nullptr;
    for (CGfxPlotES* plot : PlotVector())
        if (plot->MatchesWithNames(index, owner, descriptor, input))
            return plot;
    return nullptr;
}

CGfxPlotES* CIhmPlotLayout::FindPlotES(int index, int owner, bool input)
{
    for (CGfxPlotES* plot : PlotVector())
        if (plot->Matches(static_cast<std::uint16_t>(index), static_cast<std::uint32_t>(owner), input))
            return plot;
    return nullptr;
}

CGfxPlotES* CIhmPlotLayout::CreatePlot(std::uint16_t index, std::uint32_t owner,
                                       const GfxTerminalDescriptor& descriptor, bool input)
{
    CGfxPlotES* plot = CreateGfxPlotES({-kWidth, -kHeight}, {kWidth, kHeight});
    plot->Init(index, owner, descriptor, input);
    m_view.Objects().Add(plot);
    m_plots.Add(plot);
    // The label stays hidden until the terminal is named.
    CGfxNote* label = CreateGfxNote({-kWidth, -kHeight}, {kWidth, kHeight}, QString(), false, true);
    label->SetVisible(false);
    m_view.Objects().Add(label);
    plot->AddSubscriber(label);
    return plot;
}

void CIhmPlotLayout::RemoveStalePlots(const std::vector<CGfxPlotES*>& kept, std::uint32_t owner, bool input)
{
    for (CGfxPlotES* plot : PlotVector())
        if (plot->GetOwner() == owner && plot->IsInput() == input &&
            std::find(kept.begin(), kept.end(), plot) == kept.end())
            DeletePlot(plot);
}

void CIhmPlotLayout::DeletePlot(CGfxPlotES* plot)
{
    if (!plot)
        return;
    // The attached block stays on the sheet, beside where the terminal was.
    if (CGfxObjet* block = FindGfxFonction(plot)) {
        UnsubscribeAbonne(plot, block);
        const int width = block->Rect().right - block->Rect().left;
        block->Offset({plot->IsInput() ? width + 10 : -(width + 10), 0});
    }
    CBaseGestObjet notes;
    CollectAbonnes(plot, notes, gfx::kDirectFollowers, gfxkind::kNote);
    for (CBaseObjet* note : notes.Elements())
        delete note;
    m_plots.Remove(plot);
    delete plot;
}

void CIhmPlotLayout::EnsureSheetRoomFor(BasePoint& point, bool input)
{
    CIhmGrille& grid = *m_view.GetGrille();
    BaseRect sheet = grid.GetRect();
    // The point's y is absolute: adding the top again grows the sheet a
    // little more than the row needs, which does no harm.
    if (sheet.bottom - sheet.top < point.y + kHeight) {
        sheet.bottom = point.y + 2 * kHeight + sheet.top;
        m_view.CIhmBaseView::SetSheetRect(sheet, false);
    }
    grid.ClampToEdge(point, CIhmGrille::kSideNearest);
    if (input)
        point.x -= kWidth;
}

void CIhmPlotLayout::MovePlotTo(CGfxPlotES* plot, BasePoint point)
{
    if (!plot)
        return;
    const BaseRect wanted = Inflated(PlotRectAt(point), kClearance);
    for (CGfxPlotES* other : PlotVector())
        if (other != plot && other->IntersectsRect(wanted)) {
            PushPlotDown(other, 0, kPushStep);
            break;
        }
    plot->MoveTo(point);
}

void CIhmPlotLayout::PushPlotDown(CGfxPlotES* plot, int dx, int dy)
{
    if (!plot)
        return;
    const BaseRect wanted = gfx::OffsetRect(Inflated(PlotRectAt({plot->Rect().left, plot->Rect().top}), kClearance),
                                            {dx, dy});
    for (CGfxPlotES* other : PlotVector())
        if (other != plot && other->IntersectsRect(wanted)) {
            // The chain follows the column downwards only, so it ends.
            if (dy > 0 && other->Rect().top > plot->Rect().top)
                PushPlotDown(other, dx, dy);
            break;
        }
    BaseRect sheet = m_view.GetGrille()->GetRect();
    if (sheet.bottom <= plot->Rect().top + kClearance + kHeight) {
        sheet.bottom += kClearance + 2 * kHeight;
        m_view.CIhmBaseView::SetSheetRect(sheet, false);
    }
    plot->Offset({dx, dy});
    m_view.UpdateJunctionPoints();
}

void CIhmPlotLayout::PlacePlotOnEdge(CGfxPlotES* plot)
{
    if (!plot)
        return;
    const BasePoint point = CornerOnEdge(plot->GetTopLeft(), plot->IsInput());
    // The terminal goes to its corner itself (its block and label follow);
    // a frame around it is fitted again. Moving the terminal through its
    // frame would move it by the frame's own move, which is off whenever
    // the frame was not exactly around it, as after a project was read
    // again with the terminal selected. A terminal read back on its edge
    // is not moved: the move would reroute the links of its block.
    if (point != plot->GetTopLeft())
        plot->MoveTo(point);
    if (CGfxSelection* frame = plot->GetFrame(); frame && !frame->IsPinned())
        frame->FitTo(plot->Rect());
    if (CGfxObjet* block = FindGfxFonction(plot))
        plot->AlignBlockGraphic(block);
}

BasePoint CIhmPlotLayout::CornerOnEdge(BasePoint point, bool input) const
{
    return CornerOnEdge(*m_view.GetGrille(), point, input);
}

BasePoint CIhmPlotLayout::CornerOnEdge(const CIhmGrille& grid, BasePoint point, bool input)
{
    if (input)
        grid.PlaceOnEdge(point, -kWidth, 0, CIhmGrille::kSideLeft);
    else
        grid.ClampToEdge(point, CIhmGrille::kSideRight);
    return point;
}

int CIhmPlotLayout::StepAlongEdge(const CIhmGrille& grid, const CGfxPlotES& plot, int dy)
{
    if (!plot.IsInput() || dy == 0)
        return dy;
    const BasePoint from = plot.GetTopLeft();
    const int way = dy > 0 ? 1 : -1;
    int to = CornerOnEdge(grid, {from.x, from.y + dy}, true).y;
    // A step shorter than half a cell would snap back to where it started.
    if ((to - from.y) * way <= 0)
        to = CornerOnEdge(grid, {from.x, from.y + dy + way * grid.GetStep()}, true).y;
    // Held against the sheet's top or bottom, the edge gives nothing further.
    return (to - from.y) * way > 0 ? to - from.y : 0;
}

int CIhmPlotLayout::ComparePlotLabels(const CGfxPlotES& first, const CGfxPlotES& second)
{
    return QString::compare(first.GetName(), second.GetName(), Qt::CaseInsensitive) > 0 ? 1 : 0;
}

void CIhmPlotLayout::SortPlots()
{
    m_plots.SortList(0, [](CBaseObjet* first, CBaseObjet* second) {
        const auto* a = dynamic_cast<const CGfxPlotES*>(first);
        const auto* b = dynamic_cast<const CGfxPlotES*>(second);
        return a && b ? ComparePlotLabels(*a, *b) : 0;
    });
}

// --- the view's upkeep ------------------------------------------------------------------------

void CIhmPlotLayout::AdoptLoadedPlots()
{
    if (!Controller())
        return;
    CGfxGestVue& objects = m_view.Objects();
    std::vector<CGfxPlotES*> loaded;
    for (CBaseObjet* element : objects.Elements())
        if (element->GetKind() == gfxkind::kPlotES)
            if (auto* plot = dynamic_cast<CGfxPlotES*>(element))
                loaded.push_back(plot);
    for (CGfxPlotES* plot : loaded) {
        PlacePlotOnEdge(plot);
        m_plots.Add(plot);
    }
    // Each goes to the head from the last one back, so that they keep the
    // order they were read in: a project read again (an undo reads its
    // snapshot) gives the same drawing order and the same stored bytes.
    for (auto plot = loaded.rbegin(); plot != loaded.rend(); ++plot)
        objects.MoveToEnd(*plot, false);
}

void CIhmPlotLayout::AfterSheetRectChange(const BaseRect& before)
{
    CGfxGestVue& objects = m_view.Objects();
    if (m_view.GetGrille()->GetRect().right != before.right) {
        for (CGfxPlotES* plot : PlotVector()) {
            if (plot->IsInput())
                continue;
            BaseRect bounds{};
            plot->GetBoundingRect(bounds, gfx::kDirectFollowers);
            objects.InvalidateDocRect(bounds);
            PlacePlotOnEdge(plot);
        }
    } else {
        // The refused change took nothing from the mask that stays.
        for (CGfxPlotES* plot : PlotVector())
            objects.AddRectToMasque(plot->Rect(), plot->GetMaskKind());
    }
    m_view.UpdateJunctionPoints();
}

void CIhmPlotLayout::Clear()
{
    m_plots.RemoveAll();
}

GfxTerminalDescriptor CIhmPlotLayout::DescriptorOf(const DES_ES& entry)
{
    GfxTerminalDescriptor descriptor;
    std::memcpy(descriptor.name, entry.Nom, sizeof descriptor.name);
    descriptor.modelCount = std::min<std::uint8_t>(entry.NbTypes, GfxTerminalDescriptor::kMaxModels);
    std::memcpy(descriptor.models, entry.NomType, sizeof descriptor.models);
    return descriptor;
}

const CDevVexa* CIhmPlotLayout::Controller()
{
    CIhmProjetDoc* document = m_view.GetProjetDoc();
    return document ? document->GetController() : nullptr;
}

int CIhmPlotLayout::FileVersion()
{
    CIhmProjetDoc* document = m_view.GetProjetDoc();
    if (!document)
        return kDocFileFormatVersion;
    // A document not read from a file (a new one) keeps what the user moved.
    const int version = document->GetFileVersion();
    return version == 0 ? kDocFileFormatVersion : version;
}
