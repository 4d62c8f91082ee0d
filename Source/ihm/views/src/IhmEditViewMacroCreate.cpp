// Macro creation from the selection of a program view.
#include "views/IhmEditViewMacroCreate.h"

#include "base/BaseAbonne.h"
#include "base/BaseDocument.h"
#include "base/BaseUserInteraction.h"
#include "doc/DocCommands.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroView.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "views/IhmBaseView.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

constexpr int kSfcLinkKind = 3;
constexpr std::uint16_t kInsideKey = 0xFF00;

MacroConfigDialogEntry& DialogEntry()
{
    static MacroConfigDialogEntry entry;
    return entry;
}

// One link crossing the selection's edge: the pin inside and how the link
// was drawn, to draw it again once the macro exists.
struct BoundaryLink {
    CGfxLien* link = nullptr;
    bool incoming = false;
    CFctBase* insideBlock = nullptr;
    std::uint16_t blockNumber = 0;
    std::uint8_t pin = 0;
    std::uint8_t group = 0;
    bool drawnAsLine = false;
    QString label;
};

bool IsDisplayOrText(const CFctBase* block)
{
    const std::uint16_t type = block ? block->GetType() : 0;
    return type == 7 || type == 125 || type == 98;
}

bool IsMacroType(std::uint16_t type)
{
    return type >= kFirstMacroKey && type <= kLastMacroKey;
}

int CountProgramMacros(CIhmProjetDoc& document)
{
    IDocGraph* graph = document.GetDocGraph();
    if (!graph)
        return 0;
    int count = 0;
    for (IDocBlock* block : graph->GetBlocks())
        count += IsMacroType(block->GetType()) ? 1 : 0;
    return count;
}

void ShowMessage(const QString& text)
{
    MessageBoxText(text, kBaseMbOk | kBaseMbIconError);
}

CGfxConnexion* PinOfGraphic(CGfxObjet* graphic, int group, int index)
{
    CBaseGestObjet points;
    CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
    for (CBaseObjet* element : points.Elements()) {
        CGfxConnexion* pin = AsConnexion(element);
        if (pin && pin->GetGroup() == group && pin->GetIndex() == index)
            return pin;
    }
    return nullptr;
}

// Gives the pins of a pin's block their ranks along their sides; a program
// read from a file has them unranked.
void NumberPinsOfBlock(CIhmBaseView& view, const CGfxConnexion& pin)
{
    CFctBase* block = pin.GetBlock();
    if (CBaseAbonne* graphic = block ? block->FindGfxInView(view.GetKind()) : nullptr)
        block->NumberConnexions(graphic);
}

// The pin of the macro block that stands for the inside pin of a record.
CGfxConnexion* FindMacroPinFor(CGfxObjet* macroGraphic, CFctMacroDef& definition, const BoundaryLink& record)
{
    const CFctLienExterne* pin = definition.FindPin(record.group, record.pin,
                                                    static_cast<std::uint8_t>(record.blockNumber & 0xFF));
    return pin ? PinOfGraphic(macroGraphic, record.group, pin->m_macroPin) : nullptr;
}

// The parameter records of display and text blocks at the edge, by key:
// the block's number outside, number | 0xFF00 inside.
using SavedParams = std::map<std::uint16_t, std::unique_ptr<ParamBlock>>;

void SaveParams(SavedParams& saved, CFctBase* block, std::uint16_t key)
{
    if (!IsDisplayOrText(block) || saved.count(key))
        return;
    auto record = std::make_unique<ParamBlock>();
    block->GetCurrentParamValues(record.get());
    saved.emplace(key, std::move(record));
}

void RestoreParams(const SavedParams& saved, const std::map<std::uint16_t, CFctBase*>& outside, CFctMacro* macro)
{
    for (const auto& [key, record] : saved) {
        CFctBase* block = nullptr;
        if ((key & kInsideKey) != kInsideKey) {
            const auto found = outside.find(key);
            block = found != outside.end() ? found->second : nullptr;
        } else if (macro) {
            for (CFctBase* inner : BlocksOf(macro->GetInnerList())) {
                if ((inner->GetNumber() & 0xFF) == (key & 0xFF)) {
                    block = inner;
                    break;
                }
            }
        }
        if (block)
            block->UpdateParamValues(record.get());
    }
}

// Undoes the step just closed and forgets it as a redo: the program is as
// before the command, and so is its modified mark, which nothing is left to
// undo.
void TakeBackStep(CIhmBaseView& view, CIhmProjetDoc& document, bool wasModified)
{
    view.Objects().SetRedrawFlag(true);
    CIhmMainFrame* frame = view.MainFrame();
    if (!frame || !frame->Commands().Execute(kCommandUndo))
        document.Undo();
    document.ResetRedo();
    if (document.IsModified() != wasModified) {
        document.SetModifiedFlag(wasModified);
        document.UpdateFrameTitles();
    }
}

}  // namespace

void SetMacroConfigDialogEntry(MacroConfigDialogEntry entry)
{
    DialogEntry() = std::move(entry);
}

CGfxObjet* BuildMacroFromObjects(CIhmBaseView& view, std::vector<CGfxObjet*> objects, bool silent,
                                 std::uint16_t number)
{
    CIhmProjetDoc* document = view.GetProjetDoc();
    if (!document)
        return nullptr;
    const bool wasModified = document->IsModified();
    document->SetCompiledImageStale();
    const int step = document->BeginUndoStep(macrotext::kUndoCreateMacro);
    const auto refuse = [&](const QString& text) -> CGfxObjet* {
        ShowMessage(text);
        document->EndUndoStep(step, true);
        return nullptr;
    };

    const auto blockGraphics = std::count_if(objects.begin(), objects.end(), [](CGfxObjet* object) {
        return object->GetKind() == BaseKind::kGfxFonction;
    });
    if (blockGraphics > kMacroMaxBlockGraphics)
        return refuse(FormatText(LoadResString(macrotext::kTooManyBlocks),
                                 {QString::number(kMacroMaxBlockGraphics)}));
    if (CountProgramMacros(*document) > kMacroMaxExistingMacros)
        return refuse(LoadResString(macrotext::kTooManyMacros));

    // Every check comes before the first change.
    const std::set<CBaseObjet*> inside(objects.begin(), objects.end());
    std::vector<BoundaryLink> boundary;
    std::vector<SDescES> pins;
    int inputs = 0;
    int outputs = 0;
    for (CGfxObjet* object : objects) {
        CGfxLien* link = object->GetKind() == BaseKind::kGfxLien ? AsLien(object) : nullptr;
        CGfxConnexion* source = link ? link->GetSource() : nullptr;
        CGfxConnexion* destination = link ? link->GetDestination() : nullptr;
        if (!source || !destination)
            continue;
        const bool sourceInside = inside.count(source) != 0;
        const bool destinationInside = inside.count(destination) != 0;
        if (sourceInside == destinationInside)
            continue;  // wholly inside moves with the blocks; never wholly outside here
        if (link->GetLinkKind() == kSfcLinkKind)
            return refuse(LoadResString(macrotext::kIncompleteSfc));
        CGfxConnexion* pin = destinationInside ? destination : source;
        BoundaryLink record{link,
                            destinationInside,
                            pin->GetBlock(),
                            static_cast<std::uint16_t>(pin->GetBlock() ? pin->GetBlock()->GetNumber() : 0),
                            static_cast<std::uint8_t>(pin->GetIndex()),
                            static_cast<std::uint8_t>(pin->GetGroup()),
                            link->IsDrawnAsLine(),
                            link->GetLinkText()};
        if (record.incoming) {
            ++inputs;
        } else {
            // One inside output feeding several outside inputs is one pin.
            const bool shared = std::any_of(boundary.begin(), boundary.end(), [&](const BoundaryLink& other) {
                return !other.incoming && other.blockNumber == record.blockNumber && other.pin == record.pin &&
                       other.group == record.group;
            });
            outputs += shared ? 0 : 1;
        }
        pins.push_back({record.insideBlock, record.pin, record.group});
        boundary.push_back(std::move(record));
    }
    if (inputs > kMacroMaxPinsPerSide)
        return refuse(LoadResString(macrotext::kTooManyInputs));
    if (outputs > kMacroMaxPinsPerSide)
        return refuse(LoadResString(macrotext::kTooManyOutputs));

    // The links at the edge let go of their inside pins; the display and
    // text blocks they reached keep their parameters for afterwards.
    SavedParams saved;
    std::map<std::uint16_t, CFctBase*> outsideBlocks;
    for (BoundaryLink& record : boundary) {
        if (record.incoming) {
            SaveParams(saved, record.insideBlock, static_cast<std::uint16_t>(record.blockNumber | kInsideKey));
            UnsubscribeAbonne(record.link->GetDestination(), record.link);
        } else {
            CFctBase* outside = record.link->GetDestination()->GetBlock();
            if (outside) {
                SaveParams(saved, outside, outside->GetNumber());
                outsideBlocks.emplace(outside->GetNumber(), outside);
            }
            UnsubscribeAbonne(record.link->GetSource(), record.link);
        }
    }
    std::vector<CBaseObjet*> moved;
    for (CGfxObjet* object : objects) {
        const bool atEdge = std::any_of(boundary.begin(), boundary.end(),
                                        [object](const BoundaryLink& record) { return record.link == object; });
        if (!atEdge)
            moved.push_back(object);
    }
    view.Objects().SetRedrawFlag(false);
    BaseRect area{};
    for (CBaseObjet* object : moved)
        static_cast<CGfxObjet*>(object)->GetBoundingRect(area, 0);

    bool shownInView = false;
    // The blocks may be gone from here on: a new definition equal to one of
    // the program's is dropped, with its blocks, for the one it equals. The
    // pins are found by the low byte noted above.
    auto* macroGraphic = AsGfx(document->CreateMacro(moved, pins, number, shownInView));
    auto* macroBlock = macroGraphic && macroGraphic->GetKind() == BaseKind::kGfxFonction
                           ? dynamic_cast<CFctMacro*>(static_cast<CGfxFonction*>(macroGraphic)->GetGraphicBlock())
                           : nullptr;
    if (!macroGraphic || !macroBlock) {
        // The edge links have left their inside pins already: the step is
        // kept and taken back so that the program is whole again.
        document->EndUndoStep(step, false);
        TakeBackStep(view, *document, wasModified);
        view.Objects().SetRedrawFlag(true);
        return nullptr;
    }

    // The macro block takes the place of the objects, on the grid.
    BaseRect own{};
    macroGraphic->GetBoundingRect(own, 0);
    BasePoint corner{(area.left + area.right) / 2 - (own.right - own.left) / 2,
                     (area.top + area.bottom) / 2 - (own.bottom - own.top) / 2};
    view.GetGrille()->SnapPoint(corner);
    macroGraphic->MoveTo(corner);
    view.ClearSelection(false, nullptr);

    CFctMacroDef* definition = macroBlock->GetMacroDef();
    // The macro's pins and the outside pins they join ranked along their
    // sides, as a dropped block's: the new links are staggered by rank and
    // do not run into one another.
    macroBlock->NumberConnexions(macroGraphic);
    for (BoundaryLink& record : boundary) {
        if (!definition || !view.Objects().Find(record.link))
            continue;
        view.Objects().Remove(record.link);
        CGfxConnexion* outside = record.incoming ? record.link->GetSource() : record.link->GetDestination();
        CGfxConnexion* pin = FindMacroPinFor(macroGraphic, *definition, record);
        delete record.link;
        record.link = nullptr;
        if (!outside || !pin)
            continue;
        NumberPinsOfBlock(view, *outside);
        CGfxLien* link = record.incoming ? CreateGfxLien(outside, pin, true) : CreateGfxLien(pin, outside, true);
        if (!link)
            continue;
        link->Offset({0, 0});
        view.Objects().Add(link);
        link->SetDrawAsLine(record.drawnAsLine);
        link->SetLinkText(record.label);
    }
    if (shownInView && definition && definition->GetMacroView()) {
        definition->GetMacroView()->EnsureContentVisible();
        definition->GetMacroView()->UpdatePinConnexions();
    }
    RestoreParams(saved, outsideBlocks, macroBlock);

    for (CBaseObjet* object : moved)
        if (view.Objects().Find(object))
            view.Objects().Remove(object);
    CBaseGestObjet drawn;
    drawn.Add(macroGraphic);
    CollectAbonnes(macroGraphic, drawn, 0xFFFF, 0);
    view.AddToGestVue(drawn);
    drawn.RemoveAll();
    view.AddSelectionMark(macroGraphic);

    const bool accepted = silent || !DialogEntry() || !definition || DialogEntry()(*definition);
    view.Objects().RebuildMasque();
    document->EndUndoStep(step, false);
    if (!accepted) {
        TakeBackStep(view, *document, wasModified);
        return nullptr;
    }
    // The macro's frame showed it before the dialog named it: its list and
    // title take the name now, its connection points the pins' labels.
    if (IDocCommandHost* host = GetDocCommandHost())
        host->FillMacroCombo(*document);
    if (shownInView && definition && definition->GetMacroView())
        definition->GetMacroView()->RefreshConnexionPoints();
    if (shownInView) {
        macroBlock->SyncInnerParams();
        macroBlock->CopyInnerInputSources();
        CBaseGestObjet links;
        CollectAbonnes(macroGraphic, links, 2, BaseKind::kGfxLien);
        for (CBaseObjet* element : links.Elements())
            if (CGfxLien* link = AsLien(element))
                link->ResetRoute(1);
    }
    view.UpdateJunctionPoints();
    view.Objects().SetRedrawFlag(true);
    return macroGraphic;
}

CGfxObjet* CreateMacroFromSelection(CIhmBaseView& view, bool silent, std::uint16_t number)
{
    CIhmProjetDoc* document = view.GetProjetDoc();
    if (!document)
        return nullptr;
    // The selected objects with their pins and the pins' links.
    CBaseGestObjet followers;
    for (CBaseObjet* element : view.Selection().Elements())
        if (auto* frame = dynamic_cast<CGfxSelection*>(element))
            CollectAbonnes(frame, followers, 3, 0);
    std::vector<CGfxObjet*> objects;
    std::set<CGfxObjet*> seen;
    for (CBaseObjet* element : followers.Elements()) {
        CGfxObjet* graphic = AsGfx(element);
        if (graphic && graphic->GetKind() != BaseKind::kGfxSelection && seen.insert(graphic).second)
            objects.push_back(graphic);
    }
    followers.RemoveAll();

    const bool wasBuilding = document->IsBuildingMacro();
    document->SetBuildingMacro(true);
    CGfxObjet* made = BuildMacroFromObjects(view, std::move(objects), silent, number);
    document->SetBuildingMacro(wasBuilding);
    document->UpdateMacroState();

    if (made && view.Objects().Find(made)) {
        BaseRect reach{};
        made->GetBoundingRect(reach, 0xFFFF);
        const BaseRect sheet = view.GetGrille()->GetRect();
        if (reach.bottom > sheet.bottom)
            view.CIhmBaseView::SetSheetRect({sheet.left, sheet.top, sheet.right, reach.bottom + 11}, false);
    }
    view.RefreshAll(false);
    view.UpdateWithTwin();
    return made;
}
