#include "dnd/IhmDragSource.h"

#include "dnd/IhmTransfer.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseLoader.h"
#include "fct/FctServices.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/IhmDragRect.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t kTransferMedium = 128;

IIhmSelectionTransfer* g_selectionTransfer = nullptr;
IIhmDragRunner* g_dragRunner = nullptr;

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
    explicit SelectionKeeper(CGfxGestSelection& selection)
        : m_selection(selection), m_kept(selection.Elements().begin(), selection.Elements().end())
    {
    }
    ~SelectionKeeper()
    {
        std::vector<CBaseObjet*> added;
        for (CBaseObjet* element : m_selection.Elements())
            if (std::find(m_kept.begin(), m_kept.end(), element) == m_kept.end())
                added.push_back(element);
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
    return m_view ? m_view->GetSourceDocument() : GetActiveProjetDoc();
}

bool CIhmDragSource::WriteDragData(CBaseBuffer& stream, CBaseObjet* object, std::uint32_t totalSize,
                                   std::uint8_t purpose)
{
    auto* selection = dynamic_cast<CGfxGestSelection*>(object);
    return selection && WriteDragData(stream, *selection, nullptr, 0, totalSize, purpose) == 1;
}

int CIhmDragSource::WriteDragData(CBaseBuffer& stream, CGfxGestSelection& selection, CIhmDragRect* drags,
                                  std::uint32_t window, std::uint32_t totalSize, std::uint8_t purpose)
{
    stream.WriteDword(totalSize);
    stream.WriteDword(0);  // module instance: meaningless to any reader
    stream.WriteDword(GetMainWindowToken());
    stream.WriteShortHeader();
    stream.WriteDword(window);
    stream.WriteDword(SourceKind());
    stream.WriteByte(purpose);
    if (drags)
        drags->Serialize(stream);
    return selection.WriteWithFollowers(stream);
}

int CIhmDragSource::MakeRecord(CGfxGestSelection& selection, CIhmDragRect* drags, std::uint32_t window,
                               std::uint8_t purpose, QByteArray& record)
{
    record.clear();
    try {
        CBaseBufferTaille counter(kTransferMedium);
        WriteDragData(counter, selection, drags, window, 0, purpose);
        const std::uint32_t size = counter.GetCount();
        QByteArray block(static_cast<qsizetype>(size), '\0');
        CBaseBuffer writer(true, kTransferMedium);
        writer.Attach(block.data(), size);
        if (WriteDragData(writer, selection, drags, window, size, purpose) != 1)
            return 0;
        record = block;
        return 1;
    } catch (const CBaseException& error) {
        CleanupAfterStreamFailure(&error);
    } catch (...) {
        CleanupAfterStreamFailure(nullptr);
    }
    return 0;
}

int CIhmDragSource::StartDrag(CGfxGestSelection& selection, QWidget* source, std::uint32_t window, int depth)
{
    QByteArray record;
    {
        SelectionKeeper keeper(selection);
        CIhmDragRect drags;
        BaseRect bounds{};
        if (g_selectionTransfer) {
            g_selectionTransfer->CollectDragRects(selection, bounds, &drags, depth);
            g_selectionTransfer->MaskLockedMacros(selection, Document());
        }
        if (!MakeRecord(selection, &drags, window, kTransferDrag, record))
            return 0;
    }
    std::unique_ptr<QMimeData> data = MakeTransferMimeData(record);
    if (g_dragRunner)
        g_dragRunner->Run(source, std::move(data));
    else
        RunPlatformDrag(source, std::move(data));
    return 1;
}

int CIhmDragSource::CopyToClipboard(CGfxGestSelection& selection, std::uint32_t window, std::uint8_t purpose)
{
    QByteArray record;
    {
        SelectionKeeper keeper(selection);
        const BasePoint anchor = selection.GetAnchor();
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
    clipboard->setMimeData(MakeTransferMimeData(record).release());
    return 1;
}
