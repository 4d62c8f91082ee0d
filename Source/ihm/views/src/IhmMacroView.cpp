// The macro view: one macro definition with its pins on the sheet's edges.
#include "views/IhmMacroView.h"

#include "base/BaseAbonne.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "doc/DiagramAutoPlacement.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctDiagramLinks.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxMacroConnexion.h"
#include "gfx/GfxNumBlock.h"
#include "gfx/GfxRect.h"
#include "views/IhmEditViewDiagramAuto.h"
#include "views/IhmMacroViewRecord.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace {

using namespace macroview;

constexpr int kEditionMode = 3;
constexpr BasePoint kPointSize{6, 11};
// Right of the sheet the view reaches past the outputs' points and their
// labels, as the left margin holds the inputs' ones.
constexpr int kMarginRightOfLabels =
    kPointSize.x + CGfxMacroConnexion::kLabelGap + CGfxMacroConnexion::kLabelWidth;

// Side of a connection point: a macro input acts as a source on the sheet.
int SideOf(const CGfxMacroConnexion& point)
{
    return point.IsInput() ? kSideOutputs : kSideInputs;
}

int GroupOfSide(int side)
{
    return side == kSideInputs ? kPinGroupOutput : kPinGroupInput;
}

CGfxConnexion* PinOfBlockGraphic(CFctBase* block, int group, int index)
{
    CBaseGestObjet graphics;
    CollectAbonnes(block, graphics, 1, BaseKind::kGfxFonction);
    for (CBaseObjet* graphic : graphics.Elements()) {
        CBaseGestObjet points;
        CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
        for (CBaseObjet* element : points.Elements()) {
            CGfxConnexion* pin = AsConnexion(element);
            if (pin && pin->GetGroup() == group && pin->GetIndex() == index)
                return pin;
        }
    }
    return nullptr;
}

CFctBase* DefinitionBlock(CFctMacroDef& definition, std::uint16_t number)
{
    for (CFctBase* block : BlocksOf(definition))
        if ((block->GetNumber() & 0xFF) == (number & 0xFF))
            return block;
    return nullptr;
}

// The number a pin's model name gives it: "I3L_" is 3, "O2R_" is 2.
int NumberOfModelName(const char* name)
{
    int number = 0;
    char side = 0;
    if (!name || (std::sscanf(name, "I%d%c", &number, &side) != 2 && std::sscanf(name, "O%d%c", &number, &side) != 2))
        return 0;
    return number;
}

// The column of each block of a definition drawn anew: one past the
// furthest of the blocks of the definition that feed it, 0 for a block fed
// from none of them. A loop stops growing once it reaches the number of
// blocks.
std::map<CFctBase*, int> RanksAlongLinks(CFctMacroDef& definition, const std::vector<CFctBase*>& blocks)
{
    std::map<CFctBase*, int> ranks;
    std::map<CFctBase*, std::vector<CFctBase*>> sources;
    for (CFctBase* block : blocks) {
        ranks[block] = 0;
        for (int i = 0; i < block->GetInputCount(); ++i) {
            const E_CNX* cell = block->GetInputCell(i);
            if (!cell)
                continue;
            CFctBase* source = nullptr;
            int pin = 0;
            if (cell->SourceS)
                source = definition.FindByOutputRecord(cell->SourceS, &pin);
            else if (cell->SourcePs)
                source = definition.FindByPsRecord(cell->SourcePs, &pin);
            if (source && source != block)
                sources[block].push_back(source);
        }
    }
    const int limit = static_cast<int>(blocks.size());
    for (bool changed = true; changed;) {
        changed = false;
        for (CFctBase* block : blocks)
            for (CFctBase* source : sources[block])
                if (ranks[source] + 1 > ranks[block] && ranks[source] + 1 <= limit) {
                    ranks[block] = ranks[source] + 1;
                    changed = true;
                }
    }
    return ranks;
}

// A definition whose blocks came without their graphics (from a library
// body, a transfer or a file written before these carried the record of
// the macro's view wherever it had one: its blocks and links only) is
// drawn in its view: its blocks in columns along their links, as a program
// read back from a controller is laid out, its links, and its pins on the
// sheet's edges joined to their blocks. A view that draws any of its
// blocks, and a macro being made from a selection, are left as they are.
void DrawBlocksWithoutGraphics(CIhmMacroView& view, CFctMacroDef& definition)
{
    CIhmProjetDoc* document = view.GetProjetDoc();
    if (document && document->IsBuildingMacro())
        return;
    const std::vector<CFctBase*> blocks = BlocksOf(definition);
    if (blocks.empty())
        return;
    for (CBaseObjet* element : view.Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction &&
            std::find(blocks.begin(), blocks.end(), BlockOfGraphic(element)) != blocks.end())
            return;  // the view draws the definition already

    // The blocks in columns along their links, as a program read back from
    // a controller is laid out.
    const std::map<CFctBase*, int> ranks = RanksAlongLinks(definition, blocks);
    std::vector<CFctBase*> ordered = blocks;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&ranks](CFctBase* a, CFctBase* b) { return ranks.at(a) < ranks.at(b); });
    std::vector<CGfxObjet*> graphics;
    std::vector<diagramauto::PlacementRecord> records;
    for (CFctBase* block : ordered) {
        CGfxObjet* graphic = AsGfx(view.CreateBlockGraphic(block, 0, 0));
        if (!graphic)
            continue;
        const BaseRect& rect = graphic->Rect();
        graphics.push_back(graphic);
        records.push_back({ranks.at(block), {rect.right - rect.left, rect.bottom - rect.top}, {}});
    }
    const diagramauto::Placement placement = diagramauto::PlaceByRank(
        records, view.GetGrille()->GetRect(), view.GetGrille()->GetStep(), SheetWithinViewLimits);
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        graphics[i]->MoveTo(placement.positions[i]);
        view.AddGraphic(graphics[i]);
    }
    DrawBlockLinks(definition, view);

    // Points bound to a pin but joined to nothing are made again with the
    // link to their block's pin.
    for (CGfxMacroConnexion* point : view.ConnexionPoints())
        if (point->GetExternalLink() && !point->GetFirstLink()) {
            view.Objects().Remove(point);
            delete point;
        }
    view.EnsureContentVisible();
    view.UpdatePinConnexions();
    for (CBaseObjet* element : view.Objects().Elements())
        if (CGfxLien* link = element->GetKind() == BaseKind::kGfxLien ? AsLien(element) : nullptr)
            link->ResetRoute(1);
    view.UpdateJunctionPoints();
    view.Objects().RebuildMasque();
    view.Viewport()->update();
}

}  // namespace

static MacroPropertiesEntry& PropertiesEntry()
{
    static MacroPropertiesEntry entry;
    return entry;
}

void SetMacroPropertiesEntry(MacroPropertiesEntry entry)
{
    PropertiesEntry() = std::move(entry);
}

const MacroPropertiesEntry& GetMacroPropertiesEntry()
{
    return PropertiesEntry();
}

CIhmMacroView* AsMacroView(QObject* object)
{
    return qobject_cast<CIhmMacroView*>(object);
}

CIhmMacroView::CIhmMacroView(QWidget* parent, std::uint32_t windowId)
    : CIhmEditView(parent), m_macroWindowId(windowId)
{
    SetKind(kKind);
    GetGrille()->SetRect(kInitialSheet);
    InstallMacroViewCommands();
}

CIhmMacroView::~CIhmMacroView()
{
    if (m_definition && m_definition->GetMacroView() == this)
        m_definition->SetMacroView(nullptr);
    m_macro = nullptr;
}

// --- the macro shown ---------------------------------------------------------------

void CIhmMacroView::ShowMacro(CFctMacro* macro)
{
    m_macro = macro;
    if (macro && macro->GetMacroDef()) {
        m_definition = macro->GetMacroDef();
        // A definition pasted, dropped or taken from the library came with
        // the record of its view: it shows as it was laid out.
        if (auto* record = dynamic_cast<CIhmMacroViewRecord*>(m_definition->GetMacroView()))
            TakeLayout(*record);
        m_definition->SetMacroView(this);
        DrawBlocksWithoutGraphics(*this, *m_definition);
    }
    CheckPinLimits();
}

void CIhmMacroView::TakeLayout(CIhmMacroViewRecord& record)
{
    // The sheet first: its right edge carries the output points along.
    SetSheetRect(record.GetSheetRect(), false);
    record.HandOver(Objects(), Selection(), Groups());
    m_definition->SetMacroView(nullptr);
    delete &record;
    // The points were read with no view to name the definition.
    for (CGfxMacroConnexion* point : ConnexionPoints())
        if (!point->GetExternalLink())
            point->BindToDefinition(*m_definition);
    Objects().RebuildMasque();
}

void CIhmMacroView::SetShownMacro(CFctMacroDef& definition, CFctMacro* macro)
{
    m_definition = &definition;
    m_macro = macro;
}

CBaseObjet* CIhmMacroView::GetStorablePart()
{
    return GetParentFrame() ? static_cast<CBaseObjet*>(this) : nullptr;
}

CFctMacroDef* CIhmMacroView::GetMacroDef() const
{
    return m_definition;
}

std::vector<CFctMacro*> CIhmMacroView::MacrosUsingDefinition() const
{
    return m_definition ? m_definition->CollectMacroInstances() : std::vector<CFctMacro*>{};
}

// --- links ---------------------------------------------------------------------------

MacroLinkPin CIhmMacroView::DescribePin(CGfxConnexion* pin) const
{
    MacroLinkPin described;
    if (!pin)
        return described;
    described.kind = pin->GetPinKind();
    if (pin->GetKind() == BaseKind::kGfxMacroConnexion) {
        auto* point = static_cast<CGfxMacroConnexion*>(pin);
        described.role = SideOf(*point) == kSideInputs ? MacroLinkPin::Role::MacroInputPoint
                                                       : MacroLinkPin::Role::MacroOutputPoint;
        described.connected = point->IsConnected();
        return described;
    }
    described.role = pin->IsInput() ? MacroLinkPin::Role::BlockInput : MacroLinkPin::Role::BlockOutput;
    described.connected = pin->GetFirstLink() != nullptr;
    CFctBase* block = pin->GetBlock();
    described.exposed = m_definition && block &&
                        m_definition->FindPin(pin->GetGroup(), pin->GetIndex(),
                                              static_cast<std::uint8_t>(block->GetNumber() & 0xFF)) != nullptr;
    return described;
}

bool CIhmMacroView::CheckLinkPins(CGfxConnexion* target, bool showMessage)
{
    CGfxConnexion* start = AsConnexion(GetLinkStart());
    if (!start || !target)
        return false;
    const bool startIsPoint = start->GetKind() == BaseKind::kGfxMacroConnexion;
    const bool targetIsPoint = target->GetKind() == BaseKind::kGfxMacroConnexion;
    // Between block pins only, the edit view's rules hold as well.
    if (!startIsPoint && !targetIsPoint && !CIhmEditView::CheckLinkPins(target, showMessage))
        return false;
    std::vector<std::uint32_t> messages;
    const bool accepted = CheckMacroLink(DescribePin(start), DescribePin(target), messages);
    if (showMessage)
        for (std::uint32_t text : messages)
            MessageBoxId(text, kBaseMbOk | kBaseMbIconWarning);
    return accepted;
}

int CIhmMacroView::CompleteLink(CGfxConnexion* target)
{
    CGfxConnexion* start = AsConnexion(GetLinkStart());
    int made = CIhmEditView::CompleteLink(target);
    CGfxConnexion* point = nullptr;
    CGfxConnexion* blockPin = nullptr;
    if (start && target) {
        point = start->GetKind() == BaseKind::kGfxMacroConnexion ? start : target;
        blockPin = point == start ? target : start;
    }
    if (made && m_definition && point && point->GetKind() == BaseKind::kGfxMacroConnexion && blockPin &&
        blockPin->GetKind() != BaseKind::kGfxMacroConnexion && blockPin->GetBlock()) {
        auto* macroPoint = static_cast<CGfxMacroConnexion*>(point);
        auto* pin = new CFctLienExterne(m_definition);
        pin->m_innerNumber = blockPin->GetBlock()->GetNumber() & 0xFF;
        pin->m_innerPin = static_cast<std::uint8_t>(blockPin->GetIndex());
        pin->m_pinGroup = static_cast<std::uint8_t>(blockPin->GetGroup());
        pin->m_macroPin = 0;
        if (m_definition->AddPin(pin)) {
            macroPoint->AttachExternalLink(pin);
            // Each macro block of the program shows the new pin at once.
            for (CFctMacro* macro : MacrosUsingDefinition()) {
                macro->RelayoutAllConnexions();
                macro->NotifyViews(0xFFFF, 1);
            }
        } else if (CGfxLien* link = macroPoint->GetFirstLink()) {
            delete link;  // the definition refused a 21st pin and said so
            made = 0;
        }
        CheckPinLimits();
        if (CIhmProjetDoc* document = GetProjetDoc())
            document->RedrawViews(true, false);
    }
    SetLinkStart(nullptr);
    Viewport()->update();
    return made;
}

// --- connection points -----------------------------------------------------------------

std::vector<CGfxMacroConnexion*> CIhmMacroView::ConnexionPoints()
{
    std::vector<CGfxMacroConnexion*> points;
    for (CBaseObjet* element : Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxMacroConnexion)
            points.push_back(static_cast<CGfxMacroConnexion*>(element));
    return points;
}

CGfxMacroConnexion* CIhmMacroView::AddConnexionPoint(int side, int kind, bool enabled)
{
    CGfxMacroConnexion* point = CreateGfxMacroConnexion(GroupOfSide(side), 0, kPointSize, {0, 0});
    point->SetKindCache(static_cast<std::uint32_t>(kind));
    point->ApplyKindStyle();
    point->SetVisible(enabled);
    Objects().Add(point);
    return point;
}

void CIhmMacroView::EnsurePlaceholder(std::vector<CGfxMacroConnexion*>& loose, int side, int kind, bool enabled)
{
    bool found = false;
    for (CGfxMacroConnexion* point : loose) {
        if (SideOf(*point) == side && point->GetPinKind() == kind) {
            point->SetVisible(enabled);
            found = true;
        }
    }
    if (!found)
        AddConnexionPoint(side, kind, enabled);
}

bool CIhmMacroView::IsActiveInActiveFrame() const
{
    CIhmMainFrame* frame = MainFrame();
    // The current sub-window is the active one even while the main window
    // itself is not.
    QMdiSubWindow* active = frame && frame->MdiArea() ? frame->MdiArea()->currentSubWindow() : nullptr;
    return active && active->isAncestorOf(this);
}

void CIhmMacroView::CheckPinLimits()
{
    std::vector<CGfxMacroConnexion*> loose;
    int connected[2] = {0, 0};
    for (CGfxMacroConnexion* point : ConnexionPoints()) {
        point->RefreshFromExternalLink();
        if (point->IsConnected())
            ++connected[SideOf(*point)];
        else
            loose.push_back(point);
    }
    for (CGfxMacroConnexion* point : loose)
        Objects().Remove(point);
    for (int side : {kSideInputs, kSideOutputs})
        for (int kind : kPlaceholderKinds)
            EnsurePlaceholder(loose, side, kind, connected[side] < kMaxPinsPerSide);
    for (CGfxMacroConnexion* point : loose)
        Objects().Add(point);

    // Each warning once per crossing of the limit.
    const auto warn = [this](bool full, bool& warned, std::uint32_t text) {
        if (!full) {
            warned = false;
            return;
        }
        if (warned || !IsActiveInActiveFrame())
            return;
        MessageBoxId(text, kBaseMbOk | kBaseMbIconInformation);
        warned = true;
    };
    warn(connected[kSideOutputs] >= kMaxPinsPerSide, m_outputLimitWarned, kTextOutputsFull);
    warn(connected[kSideInputs] >= kMaxPinsPerSide, m_inputLimitWarned, kTextInputsFull);
    LayoutConnexionPoints();
    Viewport()->update();
}

void CIhmMacroView::LayoutConnexionPoints()
{
    const BaseRect sheet = GetGrille()->GetRect();
    const BlockModelRecord* model = m_definition ? m_definition->GetModelRecord() : nullptr;
    // The number of a connected point in its model: "I%d%c" for inputs,
    // the output's or parameter output's "O%d%c" name otherwise.
    const auto numberOf = [model](CGfxMacroConnexion* point) {
        const CFctLienExterne* pin = point->GetExternalLink();
        if (!pin || !model)
            return 0;
        const int slot = pin->m_macroPin;
        if (pin->m_pinGroup == kPinGroupInput)
            return slot < model->inputCount ? NumberOfModelName(model->inputs[slot].name) : 0;
        if (pin->m_pinGroup == kPinGroupPs)
            return slot < model->psCount ? NumberOfModelName(model->ps[slot].name) : 0;
        return slot < model->outputCount ? NumberOfModelName(model->outputs[slot].name) : 0;
    };
    int needed = sheet.bottom;
    for (int side : {kSideInputs, kSideOutputs}) {
        std::vector<CGfxMacroConnexion*> connected;
        std::vector<CGfxMacroConnexion*> placeholders;
        for (CGfxMacroConnexion* point : ConnexionPoints()) {
            if (SideOf(*point) != side)
                continue;
            (point->IsConnected() ? connected : placeholders).push_back(point);
        }
        std::stable_sort(connected.begin(), connected.end(),
                         [&](CGfxMacroConnexion* a, CGfxMacroConnexion* b) { return numberOf(a) < numberOf(b); });
        std::stable_sort(placeholders.begin(), placeholders.end(), [](CGfxMacroConnexion* a, CGfxMacroConnexion* b) {
            return a->GetPinKind() < b->GetPinKind();
        });
        connected.insert(connected.end(), placeholders.begin(), placeholders.end());
        const int x = side == kSideInputs ? sheet.left - kPointSize.x : sheet.right;
        int line = sheet.top + kPointPitch;
        for (CGfxMacroConnexion* point : connected) {
            InvalidateObject(point);
            // A point already in its place stays: any move, even by
            // nothing, makes its link find its route anew, and the route the
            // person left (bent, or running under a block) would be lost
            // whenever the pins are checked or another macro shows.
            if (const BasePoint place{x, line - kPointSize.y / 2}; place != point->GetTopLeft()) {
                point->MoveTo(place);
                InvalidateObject(point);
            }
            line += kPointPitch;
        }
        needed = std::max(needed, line);
    }
    if (needed > sheet.bottom)
        SetSheetRect({sheet.left, sheet.top, sheet.right, needed}, false);
}

void CIhmMacroView::UpdatePinConnexions()
{
    if (!m_definition)
        return;
    std::vector<CGfxLien*> made;
    for (CFctLienExterne* pin : m_definition->Pins()) {
        const bool input = pin->m_pinGroup == kPinGroupInput;
        CGfxMacroConnexion* point =
            CreateGfxMacroConnexion(GroupOfSide(input ? kSideInputs : kSideOutputs), pin->m_macroPin, kPointSize, {0, 0});
        Objects().Add(point);
        point->AttachExternalLink(pin);
        point->ApplyKindStyle();
        CFctBase* block = DefinitionBlock(*m_definition, pin->m_innerNumber);
        CGfxConnexion* blockPin = block ? PinOfBlockGraphic(block, pin->m_pinGroup, pin->m_innerPin) : nullptr;
        if (!blockPin)
            continue;
        CGfxConnexion* source = input ? static_cast<CGfxConnexion*>(point) : blockPin;
        CGfxConnexion* destination = input ? blockPin : static_cast<CGfxConnexion*>(point);
        if (!source->GetLinkList())
            source->CreateLinkList();
        if (CGfxLien* link = CreateGfxLien(source, destination, false)) {
            Objects().Add(link);
            made.push_back(link);
        }
    }
    CheckPinLimits();
    // Routed once the points stand on the sheet's edges: a route drawn to
    // where they were made runs off the sheet. A link is stored by its
    // route: one without bends would not read back.
    for (CGfxLien* link : made)
        link->ResetRoute(1);
    // The content came from the program's sheet and was moved into view:
    // the dots where its links part follow the routes they have here.
    UpdateJunctionPoints();
}

std::vector<MacroViewLink> CIhmMacroView::CollectBlockLinks()
{
    return BlockLinksAmong({Objects().Elements().begin(), Objects().Elements().end()});
}

std::vector<CFctBase*> CIhmMacroView::CollectShownBlocks()
{
    return BlocksDrawnAmong(GraphicsOfRead(Objects(), GetLoadedListId()));
}

void CIhmMacroView::BindBlockLinks()
{
    BindBlockLinksAmong(GraphicsOfRead(Objects(), GetLoadedListId()));
}

void CIhmMacroView::RefreshConnexionPoints()
{
    for (CGfxMacroConnexion* point : ConnexionPoints()) {
        point->RefreshFromExternalLink();
        InvalidateObject(point);
    }
}

void CIhmMacroView::NotifyConnexionPoints(int code, int argument)
{
    for (CGfxMacroConnexion* point : ConnexionPoints())
        point->NotifyChanged(code, static_cast<std::uint32_t>(argument));
}

void CIhmMacroView::RedrawNow()
{
    Viewport()->repaint();
}

void CIhmMacroView::ForgetDefinition()
{
    // The definition deletes its blocks next: the graphics here let go of
    // them first (a block graphic of this view would delete its block) and
    // leave while the blocks still stand.
    for (CBaseObjet* element : std::vector<CBaseObjet*>(Objects().Elements().begin(), Objects().Elements().end()))
        if (element->GetKind() == BaseKind::kGfxFonction)
            UnsubscribeAbonneEverywhere(static_cast<CBaseAbonne*>(element));
    m_macro = nullptr;
    m_definition = nullptr;
    CIhmEditView::ClearView();
    emit DefinitionForgotten();
}

// --- sheet -----------------------------------------------------------------------------

void CIhmMacroView::SetSheetRect(const BaseRect& rect, bool scrollToEdge)
{
    BaseRect sheet = rect;
    // Files before this version keep a macro sheet at its least size.
    CIhmProjetDoc* document = GetProjetDoc();
    if (!document || document->GetFileVersion() < kFirstVersionWithFreeSheet) {
        sheet.right = std::max(sheet.right, sheet.left + kMinSheetWidth);
        sheet.bottom = std::max(sheet.bottom, sheet.top + kMinSheetHeight);
    }
    const int oldRight = GetGrille()->GetRect().right;
    CIhmEditView::SetSheetRect(sheet, scrollToEdge);
    const int moved = GetGrille()->GetRect().right - oldRight;
    if (moved == 0)
        return;
    for (CGfxMacroConnexion* point : ConnexionPoints()) {
        if (SideOf(*point) != kSideOutputs)
            continue;
        InvalidateObject(point);
        point->Offset({moved, 0});
        InvalidateObject(point);
    }
}

BasePoint CIhmMacroView::GetSheetSize() const
{
    const BaseRect& sheet = const_cast<CIhmMacroView*>(this)->GetGrille()->GetRect();
    return {sheet.right - sheet.left + kMarginLeft + std::max(kMarginRight, kMarginRightOfLabels),
            sheet.bottom - sheet.top + kMarginTop + kMarginBottom};
}

void CIhmMacroView::EnsureContentVisible()
{
    const BaseRect sheet = GetGrille()->GetRect();
    const auto moves = [](CBaseObjet* element) {
        const std::uint32_t kind = element->GetKind();
        return kind != BaseKind::kGfxMacroConnexion && kind != gfxkind::kPlotES &&
               kind != BaseKind::kGfxNumBlock && kind != BaseKind::kGfxComment;
    };
    BaseRect content{};
    for (CBaseObjet* element : Objects().Elements())
        if (moves(element))
            if (CGfxObjet* graphic = AsGfx(element))
                graphic->GetBoundingRect(content, 0);
    if (gfx::IsRectEmpty(content))
        return;
    const BasePoint shift{sheet.left + kMarginRight - content.left, sheet.top + kMarginBottom - content.top};
    if (shift.x != 0 || shift.y != 0) {
        // A graphic carries its followers (a block its pins, comment and
        // number; a pin its links): only those that follow none of the
        // moved graphics are moved, or the followers would move twice and
        // leave their blocks.
        std::set<CBaseObjet*> carried;
        for (CBaseObjet* element : Objects().Elements()) {
            if (!moves(element))
                continue;
            CBaseGestObjet followers;
            CollectAbonnes(element, followers, 1, 0);
            carried.insert(followers.Elements().begin(), followers.Elements().end());
        }
        std::vector<CGfxObjet*> moved;
        for (CBaseObjet* element : Objects().Elements())
            if (moves(element) && element->GetKind() != BaseKind::kGfxLien && !carried.count(element))
                if (CGfxObjet* graphic = AsGfx(element))
                    moved.push_back(graphic);
        // A link between two moved pins hears of both moves: it takes its
        // bends along as a whole instead of being bent at each end in turn,
        // so the content keeps the routes it was drawn with.
        for (CBaseObjet* element : Objects().Elements())
            if (CGfxLien* link = element->GetKind() == BaseKind::kGfxLien ? AsLien(element) : nullptr)
                if (carried.count(link->GetSource()) && carried.count(link->GetDestination()))
                    link->SetMoveTogether();
        for (CGfxObjet* graphic : moved)
            graphic->Offset(shift);
    }
    BaseRect blocks{};
    for (CBaseObjet* element : Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction || element->GetKind() == BaseKind::kGfxNumBlock)
            if (CGfxObjet* graphic = AsGfx(element))
                graphic->GetBoundingRect(blocks, 0);
    BaseRect grown = GetGrille()->GetRect();
    grown.bottom = std::max(grown.bottom, blocks.bottom + kMarginBottom);
    grown.right = std::max(grown.right, blocks.right + kMarginRight);
    SetSheetRect(grown, false);
    Objects().RebuildMasque();
}

void CIhmMacroView::FitSheetToContent()
{
    BaseRect extent{};
    Objects().GetBoundingRect(extent, 0);
    const BaseRect sheet = GetGrille()->GetRect();
    SetSheetRect({sheet.left, sheet.top, std::max(extent.right, sheet.left), std::max(extent.bottom, sheet.top)},
                 true);
}

// --- life ------------------------------------------------------------------------------

void CIhmMacroView::ClearView()
{
    m_macro = nullptr;
    CIhmEditView::ClearView();
    if (auto* frame = dynamic_cast<IIhmMacroViewFrame*>(GetParentFrame()))
        frame->ClearMacroCombo();
}

void CIhmMacroView::UpdateForMode(int mode)
{
    CIhmEditView::UpdateForMode(mode);
    if (!m_macro)
        return;
    if (mode == kEditionMode) {
        m_macro->NotifyViews(0xFFFF, 1);
        m_macro->CopyInnerInputSources();
        return;
    }
    if (GetProjetDoc()) {
        m_macro->CopyInnerValues();
        m_macro->NotifyViews(0xFFFF, 1);
        RedrawNow();
    }
}

void CIhmMacroView::OnInitialUpdate()
{
    CIhmEditView::OnInitialUpdate();
}

void CIhmMacroView::PostLoad(CBaseBuffer& stream)
{
    CIhmEditView::PostLoad(stream);
    if (!m_discardAfterLoad)
        return;
    // The view only carried objects through the read.
    for (CBaseObjet* element : std::vector<CBaseObjet*>(Objects().Elements().begin(), Objects().Elements().end()))
        if (element->GetKind() == BaseKind::kGfxFonction)
            UnsubscribeAbonneEverywhere(static_cast<CBaseAbonne*>(element));
    deleteLater();
}

// --- graphics lent while a macro is made ---------------------------------------------------

void CIhmMacroView::TakeGraphics(const std::vector<CBaseObjet*>& graphics)
{
    m_taken.clear();
    // Each list lets its graphics go at once: the selection is most often
    // all of one view's.
    std::vector<std::pair<CGfxGestVue*, std::vector<CGfxObjet*>>> leaving;
    std::set<CGfxObjet*> seen;
    for (CBaseObjet* object : graphics) {
        CGfxObjet* graphic = AsGfx(object);
        if (!graphic || !seen.insert(graphic).second)
            continue;
        CGfxGestVue* from = graphic->GetGestVue();
        if (from == &Objects())
            continue;
        m_taken.emplace_back(graphic, from);
        if (!from)
            continue;
        const auto list = std::find_if(leaving.begin(), leaving.end(),
                                       [from](const auto& entry) { return entry.first == from; });
        (list != leaving.end() ? list->second : leaving.emplace_back(from, std::vector<CGfxObjet*>{}).second)
            .push_back(graphic);
    }
    for (auto& [from, taken] : leaving)
        from->RemoveGraphics(taken);
    for (const auto& [graphic, from] : m_taken)
        Objects().Add(graphic);
}

void CIhmMacroView::GiveGraphicsBack()
{
    for (auto it = m_taken.rbegin(); it != m_taken.rend(); ++it) {
        Objects().Remove(it->first);
        if (it->second)
            it->second->Add(it->first);
    }
    m_taken.clear();
}
