// Objects entering a diagram view: a paste of the clipboard, a move dragged
// inside the view, and a drop of new objects from elsewhere. The record is
// read with a bounded reader: whatever it holds, what it loaded is released
// on every refusal and nothing it names is run or opened.
#include "views/IhmBaseView.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "doc/IhmProjetDoc.h"
#include "controls/IhmCtrlColorEdit.h"
#include "fct/FctGestFonction.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacroDef.h"
#include "fct/blocks/FctFbdDisplayBase.h"
#include "gfx/GfxLien.h"
#include "shell/ProgramFolders.h"
#include "app/ShellObjects.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroList.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "gfx/GfxWizard.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr std::uint32_t kReadMedium = 128;
constexpr int kWholeDepth = 0xFFFF;
constexpr int kMacroBlockLimit = 126;  // more macro blocks refuse the next one
constexpr std::uint16_t kFirstMacroWizard = 1001;
constexpr std::uint16_t kLastMacroWizard = 4000;

constexpr std::uint16_t kDisplayType = 7;
constexpr std::uint16_t kDisplay32Type = 125;

MacroConfigRunner& MacroConfig()
{
    static MacroConfigRunner runner;
    return runner;
}

// A loaded block graphic belongs to no view yet: its block goes with it here.
void DeleteWithBlock(CGfxObjet* graphic)
{
    if (auto* blockGraphic = dynamic_cast<CGfxFonction*>(graphic))
        if (CFctBase* block = blockGraphic->GetGraphicBlock(); block && !blockGraphic->GetView()) {
            // Inserted by the rules already: the program lets go of it first.
            if (IFctBlockList* list = block->GetGestFonction())
                list->RemoveFonction(block);
            block->RemoveGfxAndDelete(blockGraphic);
        }
    delete graphic;
}

// A library macro is read without the program it joins, so its definition
// may carry a key that a definition of the program already has, and its
// model may stand in the library under that key; the macro blocks name
// their definition by that key, so it takes a free one.
void TakeFreeMacroKey(CIhmProjetDoc* document, CGfxObjet& graphic)
{
    auto* macro = dynamic_cast<CFctMacro*>(BlockOfGraphic(&graphic));
    CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
    auto* graph = document ? dynamic_cast<CFctGraphe*>(document->GetBlockList()) : nullptr;
    if (!definition || !graph)
        return;
    const CFctMacroDef* holder = graph->FindMacroDef(definition->GetKey());
    if (!holder || holder == definition)
        return;
    // None free: the insertion's limit on macros refuses it.
    const std::uint16_t key = document->AllocateMacroKey(GetReservedMacroNumbers());
    if (key == kNoMacroKey)
        return;
    // The dropped macro is not in the program yet.
    definition->ChangeKey(key, {macro});
}

std::vector<CGfxSelection*> FramesOf(CBaseGestObjet& list)
{
    std::vector<CGfxSelection*> frames;
    for (CBaseObjet* element : list.Elements())
        if (auto* frame = dynamic_cast<CGfxSelection*>(element))
            frames.push_back(frame);
    return frames;
}

// The graphics a list's frames follow, directly or at any depth.
std::vector<CGfxObjet*> FollowersOf(CBaseGestObjet& list, int depth)
{
    CBaseGestObjet followers;
    for (CGfxSelection* frame : FramesOf(list))
        CollectAbonnes(frame, followers, depth, 0);
    std::vector<CGfxObjet*> graphics;
    for (CBaseObjet* follower : followers.Elements())
        if (CGfxObjet* graphic = AsGfx(follower); graphic && graphic->GetKind() != BaseKind::kGfxSelection)
            graphics.push_back(graphic);
    return graphics;
}

// Deletes a loaded list's frames with the graphics they follow (which take
// their own followers and blocks with them), then the list.
void DiscardLoaded(CGfxGestSelection* list)
{
    if (!list)
        return;
    const std::vector<CGfxObjet*> graphics = FollowersOf(*list, gfx::kDirectFollowers);
    const std::vector<CGfxSelection*> frames = FramesOf(*list);
    list->RemoveAll();
    for (CGfxSelection* frame : frames)
        delete frame;
    for (CGfxObjet* graphic : graphics)
        DeleteWithBlock(graphic);
    delete list;
}

// The developer option W keeps each paste's raw record, in the user's own
// data folder (the program folder may be read-only and is shared).
void DumpClipboardRecord(const QByteArray& record)
{
    const CShellObjects* shell = GetShellObjects();
    if (!shell || !shell->clipboardDump || !EnsureUserDataFolder())
        return;
    QFile file(GetUserDataFolder() + QStringLiteral("K5Buffer.bin"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(record);
}

// The blocks the document's controller no longer allows go, with their
// graphics; frames left without an object go with them.
void RemoveUnavailable(CIhmProjetDoc* document, CGfxGestSelection& list)
{
    if (!document)
        return;
    document->RemoveUnavailableBlocks();
    list.PurgeOrphanFrames();
    // Every arriving macro is now in the program or gone: the arriving
    // definitions they left for the program's equal ones go too.
    if (auto* graph = dynamic_cast<CFctGraphe*>(document->GetGraphe()))
        graph->DropLeftDefinitions();
}

// Offers every definition without an identifier for naming, after 37676
// once. A program's definition whose identifier an arriving one took gets it
// back, and the newcomer is named instead: what the program had keeps its
// name. False when one stays unnamed.
bool NameMacroDefinitions(CIhmProjetDoc* document, CFctGraphe& graph,
                          const std::map<CFctMacroDef*, QString>& formerIdentifiers)
{
    bool named = true;
    bool warned = false;
    std::set<CFctMacroDef*> offered;
    for (CFctMacroDef* definition : graph.MacroDefs()) {
        if (offered.count(definition) || !definition->GetIdentifier().trimmed().isEmpty())
            continue;
        CFctMacroDef* unnamed = definition;
        const auto former = formerIdentifiers.find(definition);
        if (former != formerIdentifiers.end() && !former->second.trimmed().isEmpty())
            for (CFctMacroDef* other : graph.MacroDefs())
                if (other != definition && !formerIdentifiers.count(other) &&
                    other->GetIdentifier() == former->second) {
                    definition->SetIdentifier(former->second);
                    other->SetIdentifier(QString());
                    unnamed = other;
                    break;
                }
        offered.insert(unnamed);
        if (!warned)
            MessageBoxId(viewtext::kDuplicateMacroIds, kBaseMbOk | kBaseMbIconWarning);
        warned = true;
        const MacroConfigRunner& runner = MacroConfig();
        if (!runner || !runner(document, *unnamed) || unnamed->GetIdentifier().trimmed().isEmpty())
            named = false;
    }
    return named;
}

// A program opened without its macro password takes no new macro: a macro
// arriving from the library, another program or the clipboard is refused as
// the other macro commands are while its macros stay closed.
bool RefusesNewMacros(CIhmProjetDoc* document)
{
    return document && document->AreMacrosLocked();
}

}  // namespace

void SetMacroConfigRunner(MacroConfigRunner runner)
{
    MacroConfig() = std::move(runner);
}

// --- reading a record -------------------------------------------------------------------------

bool CIhmBaseView::ReadRecordSource(QByteArray& block, CBaseBuffer& stream)
{
    if (!ReadDropData(block, stream))
        return false;
    sFctTransferHeader header;
    ReadTransferSource(stream, header);
    *GetSourceWindow() = header.sourceWindow;
    *GetSourceKind() = header.sourceKind;
    m_dragPurpose = header.purpose;
    std::uint32_t effect = kDropEffectMove;
    return CanAccept(effect, header.purpose) != 0;
}

bool CIhmBaseView::ReadDragHeader(const QByteArray& record, bool keepRects)
{
    QByteArray block = record;
    CBaseBuffer stream(false, kReadMedium);
    try {
        if (!ReadRecordSource(block, stream))
            return false;
        if (m_dragPurpose != kTransferDrag || !keepRects)
            return true;
        stream.Skip(8);  // the drag rectangle list's header
        GetDragRects()->DeleteAll();
        GetDragRects()->Serialize(stream);
        // The selection's own record: its anchor and what it holds.
        stream.Skip(8);
        CGfxGestSelection dragged;
        dragged.Serialize(stream);
        *GetAnchor() = dragged.GetAnchor();
        *GetContentKind() = dragged.GetContentKind();
        return true;
    } catch (const CBaseError& error) {
        GetDragRects()->DeleteAll();
        QString text;
        error.GetErrorMessage(text);
        MessageBoxText(text, kBaseMbOk | kBaseMbIconError);
    }
    return false;
}

CGfxGestSelection* CIhmBaseView::ReadRecordObjects(const QByteArray& record)
{
    CIhmProjetDoc* document = GetProjetDoc();
    if (!document)
        return nullptr;
    QByteArray block = record;
    CBaseBuffer stream(false, kReadMedium);
    try {
        if (!ReadRecordSource(block, stream))
            return nullptr;
        if (m_dragPurpose == kTransferDrag) {
            stream.Skip(8);
            CIhmDragRect skipped;
            skipped.Serialize(stream);
        }
        ClearLoadMessages();
        TransferLoading loading(document);
        std::uint32_t storedId = 0;
        CBaseObjet* top = LoadObject(stream, storedId);
        LoadObjects(stream, GetKind(), document);
        auto* selection = dynamic_cast<CGfxGestSelection*>(top);
        if (!selection || FindLoadedObject(storedId) != top) {
            CleanupLoadedObjects();
            return nullptr;
        }
        PostLoadObjects(stream);
        // Only frames travel in a selection.
        for (CBaseObjet* element : std::vector<CBaseObjet*>(selection->Elements().begin(), selection->Elements().end()))
            if (!dynamic_cast<CGfxSelection*>(element))
                selection->Remove(element);
        NumberBlockConnexions(*selection);
        return selection;
    } catch (const CBaseException& error) {
        CleanupAfterStreamFailure(&error);
    } catch (const CBaseError& error) {
        CleanupAfterStreamFailure(nullptr);
        QString text;
        error.GetErrorMessage(text);
        MessageBoxText(text, kBaseMbOk | kBaseMbIconError);
    }
    return nullptr;
}

void CIhmBaseView::RerouteLinksOf(CGfxGestSelection& list)
{
    for (CGfxObjet* graphic : FollowersOf(list, kWholeDepth))
        if (auto* link = dynamic_cast<CGfxLien*>(graphic))
            link->SetMoveTogether();
}

void CIhmBaseView::SimplifyLinksOf(CGfxGestSelection& list)
{
    for (CGfxObjet* graphic : FollowersOf(list, kWholeDepth))
        if (auto* link = dynamic_cast<CGfxLien*>(graphic))
            link->SimplifyRoute(1);
}

void CIhmBaseView::NumberBlockConnexions(CGfxGestSelection& list)
{
    const std::uint32_t kind = GetKind();
    if (kind != kViewEdit && kind != kViewClone && kind != kViewMacro)
        return;
    for (CGfxObjet* graphic : FollowersOf(list, kWholeDepth))
        if (auto* blockGraphic = dynamic_cast<CGfxFonction*>(graphic))
            if (CFctBase* block = blockGraphic->GetGraphicBlock())
                block->NumberConnexions(blockGraphic);
}

void CIhmBaseView::AdoptPasted(CGfxGestSelection& pasted)
{
    const std::vector<CGfxObjet*> graphics = FollowersOf(pasted, kWholeDepth);
    const std::vector<CGfxSelection*> frames = FramesOf(pasted);
    pasted.RemoveAll();
    for (CGfxObjet* graphic : graphics)
        Objects().Add(graphic);
    for (CGfxSelection* frame : frames) {
        Selection().Add(frame);
        if (frame->IsPinned())
            Groups().Add(frame);
    }
}

// --- the program's rules ---------------------------------------------------------------------------

int CIhmBaseView::ApplyMacroInsertionRules(CGfxGestSelection& list)
{
    int result = 1;
    const std::uint32_t kind = GetKind();
    if (kind != kViewEdit && kind != kViewClone && kind != kViewMacro)
        return result;
    const bool macroView = kind == kViewMacro;
    CIhmProjetDoc* document = GetProjetDoc();
    auto* graph = document ? dynamic_cast<CFctGraphe*>(document->GetGraphe()) : nullptr;
    int macroBlocks = 0;
    // The identifiers before the insertion: an arriving definition that
    // differs from the program's one of the same identifier takes it and
    // leaves the program's one without (see FctGraphe's sharing).
    std::map<CFctMacroDef*, QString> formerIdentifiers;
    if (graph)
        for (CFctMacroDef* definition : graph->MacroDefs()) {
            macroBlocks += static_cast<int>(graph->CollectMacroInstances(definition).size());
            formerIdentifiers[definition] = definition->GetIdentifier();
        }
    bool refusedInMacro = false;
    bool refusedLocked = false;
    bool limitReached = false;
    QStringList refused;
    for (CGfxObjet* graphic : FollowersOf(list, gfx::kDirectFollowers)) {
        auto* blockGraphic = dynamic_cast<CGfxFonction*>(graphic);
        CFctBase* block = blockGraphic ? blockGraphic->GetGraphicBlock() : nullptr;
        if (!block)
            continue;
        // A display's message layout follows its parameters again.
        if (block->GetType() == kDisplayType || block->GetType() == kDisplay32Type)
            if (auto* display = dynamic_cast<CFctFbdDisplayBase*>(block))
                display->UpdateParamCount();
        auto* macro = dynamic_cast<CFctMacro*>(block);
        if (macro && macroView) {
            refusedInMacro = true;
            DeleteWithBlock(blockGraphic);
            continue;
        }
        if (macro && RefusesNewMacros(document)) {
            refusedLocked = true;
            DeleteWithBlock(blockGraphic);
            continue;
        }
        if (macro && macroBlocks > kMacroBlockLimit) {
            limitReached = true;
            DeleteWithBlock(blockGraphic);
            break;
        }
        if (macro) {
            macro->BuildInnerLinks();
            ++macroBlocks;
        }
        // The controller's check; the block takes its place in the program,
        // and its graphic shows what that gave it (number, comment).
        if (document) {
            // Into this view's own definition: the document's other macro
            // views, hidden behind this one, keep theirs.
            CFctGestFonction::CheckFonctionAvailability(block, document, macroView,
                                                        macroView ? GetShownMacroDef() : nullptr);
            // Refused by the program (no plug-in slot left, too many blocks
            // or of its type): the reason is shown with the load messages and
            // nothing of it stays, where it would stay unnumbered.
            if (block->HasPendingError()) {
                refused << block->GetPendingError();
                block->SetPendingError(QString());
                DeleteWithBlock(blockGraphic);
                continue;
            }
            block->NotifyGfxChanged();
        }
    }
    list.PurgeOrphanFrames();
    if (refusedInMacro)
        MessageBoxId(viewtext::kMacroInMacro, kBaseMbOk | kBaseMbIconWarning);
    if (refusedLocked)
        MessageBoxId(viewtext::kProtectedMacroAdd, kBaseMbOk | kBaseMbIconWarning);
    if (limitReached)
        MessageBoxId(viewtext::kMacroLimit, kBaseMbOk | kBaseMbIconWarning);
    if (!refused.isEmpty()) {
        // Each reason once: a paste past the block limit refuses many blocks
        // for one reason, and a line per block makes a box taller than the
        // screen.
        refused.removeDuplicates();
        MessageBoxText(refused.join(u'\n') + u'\n' + LoadResString(viewtext::kBlockDestroyed), kBaseMbOk | kBaseMbIconError);
        result = 0;
    }
    if (ReportLoadMessages(true) > 0)
        result = 0;
    // Definitions that came without an identifier are named before they stay.
    if (graph && !NameMacroDefinitions(document, *graph, formerIdentifiers))
        result = 0;
    return result;
}

void CIhmBaseView::RemoveNokTexts(CGfxGestSelection& list)
{
    static const QString kPlaceholder = QStringLiteral("*SYW*");
    bool found = false;
    for (CGfxSelection* frame : FramesOf(list)) {
        for (CGfxObjet* graphic : WatchedObjects(frame)) {
            auto* text = dynamic_cast<CGfxTexte*>(graphic);
            if (!text || graphic->GetKind() != gfxkind::kTexte || *text->TextTarget() != kPlaceholder)
                continue;
            found = true;
            Objects().Remove(text);
            delete text;
        }
    }
    list.PurgeOrphanFrames();
    Selection().PurgeOrphanFrames();
    if (found)
        MessageBoxId(viewtext::kProtectedMacroCopy, kBaseMbOk | kBaseMbIconWarning);
}

void CIhmBaseView::InsertDroppedWizards(CGfxGestSelection& list)
{
    // A wizard of another instance is never expanded here: its numbers are
    // that instance's.
    const bool ours = IsSourceOurs();
    for (CGfxSelection* frame : FramesOf(list)) {
        // A failed expansion may have taken later frames with their blocks.
        auto* wizard = list.Find(frame) ? dynamic_cast<CGfxWizard*>(frame->GetFollower()) : nullptr;
        if (!wizard)
            continue;
        const std::uint16_t number = wizard->GetWizardId();
        const bool macroWizard = number >= kFirstMacroWizard && number <= kLastMacroWizard;
        const bool intoMacro = macroWizard && GetKind() == kViewMacro;
        // Refused before its choice window: nothing the person picks could stay.
        const bool locked = macroWizard && RefusesNewMacros(GetProjetDoc());
        if (ours && !intoMacro && !locked) {
            CGfxGestSelection expanded;
            if (wizard->Instantiate(expanded) == 1 && expanded.GetCount() == 1) {
                if (CGfxObjet* object = AsGfx(expanded.GetHead())) {
                    TakeFreeMacroKey(GetProjetDoc(), *object);
                    object->MoveTo(wizard->GetTopLeft());
                    list.Add(NewFrameAround(*object));
                }
                expanded.RemoveAll();
            } else {
                for (CBaseObjet* element : std::vector<CBaseObjet*>(expanded.Elements().begin(), expanded.Elements().end()))
                    delete element;
                expanded.RemoveAll();
                // A wizard that did not expand to one object leaves no block
                // of this drop behind, macros with their blocks.
                for (CGfxObjet* graphic : FollowersOf(list, gfx::kDirectFollowers))
                    if (graphic->GetKind() == BaseKind::kGfxFonction)
                        DeleteWithBlock(graphic);
                list.PurgeOrphanFrames();
            }
        } else if (ours) {
            // This one goes; the wizards after it are left as they are.
            MessageBoxId(intoMacro ? viewtext::kWizardMacroInMacro : viewtext::kProtectedMacroAdd,
                         kBaseMbOk | kBaseMbIconWarning);
            list.Remove(frame);
            delete frame;
            delete wizard;
            return;
        }
        list.Remove(frame);
        delete frame;
        delete wizard;
    }
}

// --- paste -------------------------------------------------------------------------------------------

void CIhmBaseView::PasteFromClipboard(bool redraw)
{
    if (CIhmCtrlColorEdit* editor = GetEditCtrl()) {
        editor->paste();
        return;
    }
    if (Mode() != kDocModeEdition)
        return;
    const int position = BeginUndo(viewtext::kUndoPaste);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const std::optional<QByteArray> record = clipboard ? TransferRecordOf(clipboard->mimeData()) : std::nullopt;
    if (record)
        DumpClipboardRecord(*record);
    CGfxGestSelection* pasted = record ? ReadRecordObjects(*record) : nullptr;
    ClearSelection(true, nullptr);
    bool any = false;
    if (pasted) {
        // The rules speak to the user; a paste goes on whatever they say.
        ApplyMacroInsertionRules(*pasted);
        RemoveUnavailable(GetProjetDoc(), *pasted);
        RerouteLinksOf(*pasted);
        pasted->PlaceOnSheet(Gesture().pastePoint, &m_grille, VisibleDocRect());
        BaseRect bounds{};
        pasted->CollectDragRects(bounds, nullptr, kWholeDepth);
        const BaseRect sheet = m_grille.GetRect();
        if (bounds.right > sheet.right || bounds.bottom > sheet.bottom) {
            SetSheetRect({sheet.left, sheet.top, std::max(sheet.right, bounds.right), std::max(sheet.bottom, bounds.bottom)},
                         false);
            if (redraw)
                UpdateWithTwin();
        }
        AdoptPasted(*pasted);
        RemoveNokTexts(Selection());
        // The placeholders of protected macros are no paste: a clipboard of
        // nothing else leaves no step to undo.
        any = Selection().GetCount() > 0;
        SimplifyLinksOf(Selection());
        UpdateJunctionPoints();
        delete pasted;
        const BaseRect area = SelectionArea();
        Objects().RegisterOverlaps(area);
        InvalidateDocRect(area, false);
        if (redraw)
            UpdateWithTwin();
    }
    EndUndo(position, !any);
}

// --- drag and drop -----------------------------------------------------------------------------------

void CIhmBaseView::ShowDragFeedback()
{
    m_overlay.RemoveRange(1, 1 << 30);
    int key = 1;
    const auto show = [this, &key](const GfxDragOutline& outline, int thickness) {
        const BaseRect r = gfx::NormalizeRect(DocToClientRect(outline.rect, 1));
        m_overlay.Set(key++, {k52::ui::FeedbackShape::kOutline, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)),
                              thickness, outline.invalid});
    };
    for (CIhmRect* record : GetDragRects()->Records()) {
        if (!record->IsShown())
            continue;
        show(record->GetDrawnOutline(), 3);
        for (const GfxDragOutline& sub : record->GetDrawnSubOutlines())
            show(sub, 2);
    }
}

void CIhmBaseView::ReleaseMoveRects(bool intoMask)
{
    if (!m_dragFromHere)
        return;
    if (intoMask)
        Objects().AddDragRectsToMasque(*GetDragRects());
    else
        Objects().RemoveDragRectsFromMasque(*GetDragRects());
}

std::uint32_t CIhmBaseView::OnDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint point)
{
    m_dragAccepted = false;
    if (Mode() != kDocModeEdition)
        return kDropEffectNone;
    *GetDropEffect() = kDropEffectNone;
    *GetKeyState() = keyState;
    m_dragInside = true;
    std::uint32_t effect = (keyState & kKeyControl) ? kDropEffectCopy : kDropEffectMove;
    const std::optional<QByteArray> record = TransferRecordOf(data);
    if (!record)
        return kDropEffectNone;
    BasePoint at = ToDoc(point);
    m_grille.SnapPoint(at);
    if (!ReadDragHeader(*record, true))
        return kDropEffectNone;
    m_dragAccepted = true;
    CanAccept(effect, static_cast<std::uint8_t>(m_dragPurpose));
    CIhmBaseView* twin = GetTwinView();
    m_dragFromHere = IsSourceOurs()
                     && (*GetSourceWindow() == m_windowId || (twin && *GetSourceWindow() == twin->m_windowId));
    // The moved objects must not block their own move.
    ReleaseMoveRects(false);
    *GetDragPoint() = at;
    if (effect == kDropEffectCopy && *GetContentKind() == gfxkind::kPlotES)
        return kDropEffectNone;
    m_feedbackPending = true;
    return effect;
}

std::uint32_t CIhmBaseView::OnDragOver(std::uint32_t keyState, QPoint point)
{
    *GetKeyState() = keyState;
    if (Mode() != kDocModeEdition || !m_dragAccepted)
        return kDropEffectNone;
    std::uint32_t effect = (keyState & kKeyControl) ? kDropEffectCopy : kDropEffectMove;
    CanAccept(effect, static_cast<std::uint8_t>(m_dragPurpose));
    BasePoint at = ToDoc(point);
    if (!(keyState & kKeyAlt))
        m_grille.SnapPoint(at);
    if (at != *GetDragPoint() || m_feedbackPending) {
        m_feedbackPending = false;
        const BasePoint delta{at.x - GetAnchor()->x, at.y - GetAnchor()->y};
        const int valid = GetDragRects()->DrawFeedback(&Objects(), &delta, keyState, &m_grille);
        ShowDragFeedback();
        *GetDragPoint() = at;
        if (!valid)
            effect = kDropEffectNone;
    } else {
        effect = *GetDropEffect();
    }
    ReleaseMoveRects(effect == kDropEffectCopy);
    if (effect == kDropEffectCopy && *GetContentKind() == gfxkind::kPlotES)
        effect = kDropEffectNone;
    *GetDropEffect() = effect;
    return effect;
}

void CIhmBaseView::OnDragLeave()
{
    if (!m_dragInside)
        return;
    m_dragInside = false;
    GetDragRects()->DrawFeedback(&Objects(), nullptr, 0, &m_grille);
    m_overlay.RemoveRange(1, 1 << 30);
    *GetKeyState() = 0;
    *GetDropEffect() = kDropEffectNone;
    ReleaseMoveRects(true);
    m_dragFromHere = false;
}

bool CIhmBaseView::OnDrop(const QMimeData* data, std::uint32_t effect, QPoint point)
{
    const bool dropped = DropData(data, effect, point);
    UpdateJunctionPoints();
    return dropped;
}

bool CIhmBaseView::DropData(const QMimeData* data, std::uint32_t effect, QPoint point)
{
    if (Mode() != kDocModeEdition)
        return false;
    m_dragInside = false;
    m_overlay.RemoveRange(1, 1 << 30);
    const bool copy = effect & kDropEffectCopy;
    const std::optional<QByteArray> record = TransferRecordOf(data);
    const auto finish = [this](bool result) {
        // The macro numbers the drop's reads took are in the program now, or
        // nowhere: none stays taken for the next macro.
        ClearReservedMacroNumbers();
        ReleaseMoveRects(true);
        GetDragRects()->DeleteAll();
        m_dragFromHere = false;
        m_dragAccepted = false;
        return result;
    };
    if (!record || (copy && *GetContentKind() == gfxkind::kPlotES))
        return finish(false);
    const bool alt = *GetKeyState() & kKeyAlt;
    BasePoint at = ToDoc(point);
    if (!alt)
        m_grille.SnapPoint(at);
    if (!ReadDragHeader(*record, true))
        return finish(false);
    if (copy && *GetContentKind() == gfxkind::kPlotES)
        return finish(false);
    CIhmBaseView* twin = GetTwinView();
    const bool fromHere = IsSourceOurs()
                          && (*GetSourceWindow() == m_windowId || (twin && *GetSourceWindow() == twin->m_windowId));
    BaseRect area = SelectionArea();
    const CIhmGrille* grid = alt ? nullptr : &m_grille;
    if (!copy && fromHere) {
        const int position = BeginUndo(viewtext::kUndoMove);
        // The cells the move freed come back before the objects move off them.
        if (m_dragFromHere)
            Objects().AddDragRectsToMasque(*GetDragRects());
        m_dragFromHere = false;
        {
            SelectionMoving moving(GetProjetDoc());
            Selection().MoveFramesTo(at, grid);
        }
        EndUndo(position, false);
    } else {
        const int position = BeginUndo(viewtext::kUndoDrop);
        ClearSelection(true, &area);
        // Numbers that reads outside a transfer left taken (the library's
        // macros read for its list) do not count against this one's.
        ClearReservedMacroNumbers();
        const BasePoint anchor = *GetAnchor();
        // A drop that places nothing leaves no step to undo, and the steps
        // that Redo would restore stay.
        CGfxGestSelection* dropped = ReadRecordObjects(*record);
        if (!dropped) {
            EndUndo(position, true);
            return finish(false);
        }
        InsertDroppedWizards(*dropped);
        if (dropped->GetCount() == 0) {
            // A wizard whose window was cancelled: the drop made nothing,
            // and leaves no step to undo nor a modified program.
            DiscardLoaded(dropped);
            EndUndo(position, true);
            return finish(false);
        }
        if (!ApplyMacroInsertionRules(*dropped)) {
            // Refused by the program's rules: what entered the program
            // leaves it with the loaded objects.
            DiscardLoaded(dropped);
            EndUndo(position, true);
            return finish(false);
        }
        RemoveNokTexts(*dropped);
        RerouteLinksOf(*dropped);
        dropped->SetAnchor(anchor);
        dropped->MoveFramesTo(at, grid);
        AdoptPasted(*dropped);
        delete dropped;
        RemoveUnavailable(GetProjetDoc(), Selection());
        // The placeholders of protected macros are no drop: a drop of
        // nothing else placed nothing, and leaves no step to undo.
        if (Selection().GetCount() == 0) {
            EndUndo(position, true);
            InvalidateDocRect(area, true);
            return finish(false);
        }
        EndUndo(position, false);
    }
    InvalidateDocRect(gfx::UnionRect(area, SelectionArea()), true);
    if (!fromHere)
        ActivateViewFrame();
    return finish(true);
}
