/*
 * Turns a selection into one transfer record and sends it out by drag or by clipboard. Both ways
 * go through MakeRecord, which runs the same writer twice: once to count the bytes, once to fill a
 * block of that size. SelectionKeeper brackets the time in which the selection holds placeholders,
 * so the frames are back before a drag loop starts or the clipboard is filled. The two hooks are
 * plain global pointers that are not owned here: whoever sets one must reset it before the object
 * goes.
 */
#include "dnd/IhmDragSource.h"

#include "dnd/IhmTransfer.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseAbonne.h"
#include "base/BaseDocument.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxSelection.h"
#include "fct/FctServices.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/IhmDragRect.h"
#include "platform/MessageBox.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t kTransferMedium = 128;
constexpr std::uint32_t kTextOperationNotDone = 37703;
constexpr std::uint32_t kTextCorruptMacros = 37704;
constexpr std::uint32_t kTextCopyName = 39038;
constexpr std::uint32_t kTextCutName = 39003;

IIhmSelectionTransfer* g_selectionTransfer = nullptr;
IIhmDragRunner* g_dragRunner = nullptr;

// Blocks until the drag ends. The QDrag takes over the data and Qt disposes of the QDrag itself,
// so neither is deleted here. The action that exec returns is not passed on: nothing here removes
// the source after a move.
void RunPlatformDrag(QWidget* source, std::unique_ptr<QMimeData> data)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

// Keeps the selection's frames and puts them back on every path: the
// placeholders that masking added are taken out and deleted.
class SelectionKeeper {
public:
    // The copy must be taken before any masking: whatever is in the selection at the end but not
    // in this copy counts as a placeholder and is deleted.
    explicit SelectionKeeper(CGfxGestSelection& selection)
        : m_selection(selection), m_kept(selection.Elements().begin(), selection.Elements().end())
    {
    }
    ~SelectionKeeper()
    {
        // Gathered first, because RemoveAll leaves nothing to compare with.
        std::vector<CBaseObjet*> added;
        for (CBaseObjet* element : m_selection.Elements())
            if (std::find(m_kept.begin(), m_kept.end(), element) == m_kept.end())
                added.push_back(element);
        // The selection lets go of its frames before the placeholders are deleted, so it never
        // holds a pointer to a dead one. The kept frames then return in their old order, including
        // one that masking may have taken out.
        m_selection.RemoveAll();
        for (CBaseObjet* element : added)
            delete element;
        for (CBaseObjet* element : m_kept)
            m_selection.Add(element);
        m_selection.EndMasking();
    }
    SelectionKeeper(const SelectionKeeper&) = delete;
    SelectionKeeper& operator=(const SelectionKeeper&) = delete;

private:
    CGfxGestSelection& m_selection;
    std::vector<CBaseObjet*> m_kept;
};

// The names of the macros of the selection whose definition is not the one
// sound definition of the program under its number; empty when all are.
QString UnsoundMacros(CGfxGestSelection& selection, IFctDocument* document)
{
    // Without a graph there is nothing to compare with, so the answer is an empty list and the
    // caller carries on.
    auto* base = dynamic_cast<IBaseDocument*>(document);
    auto* graph = base ? dynamic_cast<CFctGraphe*>(base->GetGraphe()) : nullptr;
    if (!graph)
        return {};
    CBaseGestObjet graphics;
    for (CBaseObjet* element : selection.Elements())
        CollectAbonnes(element, graphics, 0xFFFF, BaseKind::kGfxFonction);
    QString list;
    for (CBaseObjet* element : graphics.Elements()) {
        auto* graphic = dynamic_cast<CGfxFonction*>(element);
        auto* macro = graphic ? dynamic_cast<CFctMacro*>(graphic->GetGraphicBlock()) : nullptr;
        CFctMacroDef* own = macro ? macro->GetMacroDef() : nullptr;
        if (!own)
            continue;
        // Counts the definitions that share the macro's key. With two under the same key, carriers
        // ends at 2 and the macro is listed even if both are equal.
        CFctMacroDef* carrier = nullptr;
        int carriers = 0;
        for (CFctMacroDef* definition : graph->MacroDefs())
            if (definition->GetKey() == own->GetKey()) {
                carrier = definition;
                ++carriers;
            }
        // The count is tested first: with no carrier the pointer is still null, and the short
        // circuit keeps it from being dereferenced. Each name brings its own line break, and a
        // macro placed twice is listed twice.
        if (carriers != 1 || !own->Compare(*carrier, true))
            list += u'\n' + own->GetMacroName();
    }
    return list;
}

}  // namespace

void SetSelectionTransfer(IIhmSelectionTransfer* transfer)
{
    g_selectionTransfer = transfer;
}

IIhmSelectionTransfer* GetSelectionTransfer()
{
    return g_selectionTransfer;
}

void SetDragRunner(IIhmDragRunner* runner)
{
    g_dragRunner = runner;
}

CIhmDragSource::CIhmDragSource() = default;

std::uint32_t CIhmDragSource::SourceKind() const
{
    return m_view ? m_view->GetSourceKind() : kDndKindPalette;
}

IFctDocument* CIhmDragSource::Document() const
{
    // Without a view the active project's document is the one used for masking and for the macro
    // check.
    return m_view ? m_view->GetSourceDocument() : GetActiveProjetDoc();
}

bool CIhmDragSource::WriteDragData(CBaseBuffer& stream, CBaseObjet* object, std::uint32_t totalSize,
                                   std::uint8_t purpose)
{
    // A null object or one that is not a selection gives false before a byte is written.
    auto* selection = dynamic_cast<CGfxGestSelection*>(object);
    return selection && WriteDragData(stream, *selection, nullptr, 0, totalSize, purpose) == 1;
}

int CIhmDragSource::WriteDragData(CBaseBuffer& stream, CGfxGestSelection& selection, CIhmDragRect* drags,
                                  std::uint32_t window, std::uint32_t totalSize, std::uint8_t purpose)
{
    // The fixed fields take 28 bytes, and readers depend on their order: size at 0, the zero at 4,
    // token at 8, the 7 byte short header at 12, window at 19, kind at 23, purpose at 27.
    stream.WriteDword(totalSize);
    stream.WriteDword(0);  // module instance: meaningless to any reader
    stream.WriteDword(GetMainWindowToken());
    stream.WriteShortHeader();
    stream.WriteDword(window);
    stream.WriteDword(SourceKind());
    stream.WriteByte(purpose);
    // A null list leaves no empty marker behind: the selection then starts right at byte 28.
    if (drags)
        drags->Serialize(stream);
    return selection.WriteWithFollowers(stream);
}

int CIhmDragSource::MakeRecord(CGfxGestSelection& selection, CIhmDragRect* drags, std::uint32_t window,
                               std::uint8_t purpose, QByteArray& record)
{
    record.clear();
    try {
        // The size is not known yet, so 0 stands in its field; a dword takes four bytes whatever
        // its value. Both passes must write the same bytes, so the selection must not change
        // between them.
        CBaseBufferTaille counter(kTransferMedium);
        WriteDragData(counter, selection, drags, window, 0, purpose);
        const std::uint32_t size = counter.GetCount();
        QByteArray block(static_cast<qsizetype>(size), '\0');
        CBaseBuffer writer(true, kTransferMedium);
        writer.Attach(block.data(), size);
        if (WriteDragData(writer, selection, drags, window, size, purpose) != 1)
            return 0;
        // Set only after a full write; on every failure the caller finds the record empty.
        record = block;
        return 1;
    } catch (const CBaseException& error) {
        CleanupAfterStreamFailure(&error);
    } catch (...) {
        // An exception of another type offers no CBaseException to pass on, but what was
        // registered still has to be cleaned up.
        CleanupAfterStreamFailure(nullptr);
    }
    return 0;
}

int CIhmDragSource::StartDrag(CGfxGestSelection& selection, QWidget* source, std::uint32_t window, int depth)
{
    QByteArray record;
    {
        // The inner scope ends the keeper before the drag runs, so a drop inside this program
        // meets the selection without placeholders. The early return passes through its destructor
        // too.
        SelectionKeeper keeper(selection);
        CIhmDragRect drags;
        BaseRect bounds{};
        if (g_selectionTransfer) {
            // Rectangles are collected before masking, so they describe the real frames and not
            // the placeholders.
            g_selectionTransfer->CollectDragRects(selection, bounds, &drags, depth);
            g_selectionTransfer->MaskLockedMacros(selection, Document());
        }
        // The list is passed even when no hook filled it, so a drag record has its rectangle part
        // in either case.
        if (!MakeRecord(selection, &drags, window, kTransferDrag, record))
            return 0;
    }
    std::unique_ptr<QMimeData> data = MakeTransferMimeData(record);
    // What a target tells while the drag runs (a record it cannot read)
    // shows once the drag is over; the drop's own work runs after it.
    const k52::platform::HeldMessages held;
    if (g_dragRunner)
        g_dragRunner->Run(source, std::move(data));
    else
        RunPlatformDrag(source, std::move(data));
    // Tells that the drag ran, not that anything was dropped.
    return 1;
}

int CIhmDragSource::CopyToClipboard(CGfxGestSelection& selection, std::uint32_t window, std::uint8_t purpose)
{
    // A macro whose definition is doubled or differs from the program's
    // would travel corrupt: nothing goes, and the clipboard is emptied.
    const QString unsound = UnsoundMacros(selection, Document());
    if (!unsound.isEmpty()) {
        const QString operation = LoadResString(purpose == kTransferCut ? kTextCutName : kTextCopyName);
        MessageBoxText(FormatText(LoadResString(kTextOperationNotDone), {operation})
                           + FormatText(LoadResString(kTextCorruptMacros), {unsound}),
                       kBaseMbOk | kBaseMbIconError);
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->clear();
        return 0;
    }
    QByteArray record;
    {
        SelectionKeeper keeper(selection);
        // The keeper restores frames only, so the anchor is saved and put back by hand. MakeRecord
        // answers a stream failure with 0 instead of throwing it on, so the reset below is reached
        // then as well.
        const BasePoint anchor = selection.GetAnchor();
        // Unlike StartDrag, this masks only when a view is set.
        if (m_view && g_selectionTransfer)
            g_selectionTransfer->MaskLockedMacros(selection, Document());
        selection.SetAnchor({0, 0});
        const int made = MakeRecord(selection, nullptr, window, purpose, record);
        selection.SetAnchor(anchor);
        if (!made)
            return 0;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return 0;
    // The clipboard takes ownership of the data, hence the release.
    clipboard->setMimeData(MakeTransferMimeData(record).release());
    return 1;
}
