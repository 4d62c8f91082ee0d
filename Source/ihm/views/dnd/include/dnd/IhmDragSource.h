// The drag source: writes the transfer record of a selection for a drag, the
// clipboard or the macro library, and runs the drag.
#pragma once

#include "base/BaseObjet.h"
#include "base/BaseTypes.h"
#include "fct/FctMacroList.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

class CGfxGestSelection;
class CGfxObjet;
class CIhmDragRect;
class IFctDocument;
class QMimeData;
class QWidget;

// What the drag source asks of the view it writes for.
class IIhmDragSourceView {
public:
    virtual ~IIhmDragSourceView() = default;
    // The view's kind, written as the record's source kind.
    virtual std::uint32_t GetSourceKind() const = 0;
    virtual IFctDocument* GetSourceDocument() = 0;
};

// The selection operations a record needs from the diagram graphics: the
// drag rectangles of the frames, the placeholders that keep a locked macro
// inside its document, and a frame fitted to a lone graphic (the palette's
// drags).
class IIhmSelectionTransfer {
public:
    virtual ~IIhmSelectionTransfer() = default;
    // A new selection frame holding the graphic; the caller deletes it.
    virtual CBaseObjet* CreateFrameFor(CGfxObjet& graphic) = 0;
    virtual void CollectDragRects(CGfxGestSelection& selection, BaseRect& bounds, CIhmDragRect* drags,
                                  int depth) = 0;
    virtual void MaskLockedMacros(CGfxGestSelection& selection, IFctDocument* document) = 0;
};
// Null: no drag rectangles, nothing masked and no palette drags.
void SetSelectionTransfer(IIhmSelectionTransfer* transfer);
IIhmSelectionTransfer* GetSelectionTransfer();

// Runs the platform's drag loop with copy and move allowed; tests replace it
// (the loop cannot run headless) and play the drop themselves.
class IIhmDragRunner {
public:
    virtual ~IIhmDragRunner() = default;
    virtual void Run(QWidget* source, std::unique_ptr<QMimeData> data) = 0;
};
// Null: the platform's drag.
void SetDragRunner(IIhmDragRunner* runner);

class CIhmDragSource : public CBaseObjet, public IFctDragSource {
public:
    CIhmDragSource();

    // Null when the owner is not a view (the palette).
    void SetSourceView(IIhmDragSourceView* view) { m_view = view; }
    IIhmDragSourceView* GetSourceView() const { return m_view; }

    // The macro library's record: `object` is the selection to write,
    // purpose as given, no drag rectangles, source window 0.
    bool WriteDragData(CBaseBuffer& stream, CBaseObjet* object, std::uint32_t totalSize,
                       std::uint8_t purpose) override;
    // The record in table order; the selection's written-with-followers
    // result (1 when written).
    int WriteDragData(CBaseBuffer& stream, CGfxGestSelection& selection, CIhmDragRect* drags,
                      std::uint32_t window, std::uint32_t totalSize, std::uint8_t purpose);
    // Counts the record, then writes it into a block of that size. 0, with
    // the exception's text shown and what it registered cleaned up, when
    // the stream failed.
    int MakeRecord(CGfxGestSelection& selection, CIhmDragRect* drags, std::uint32_t window,
                   std::uint8_t purpose, QByteArray& record);

    // Drags the selection out of `source` (window id `window`); 1 when the
    // drag ran, 0 when no record could be made. The selection ends as it
    // began on every path.
    int StartDrag(CGfxGestSelection& selection, QWidget* source, std::uint32_t window, int depth);
    // The record (copy or cut) onto the clipboard with the anchor at (0, 0);
    // 1 when it got there. The selection ends as it began.
    int CopyToClipboard(CGfxGestSelection& selection, std::uint32_t window, std::uint8_t purpose);

private:
    std::uint32_t SourceKind() const;
    IFctDocument* Document() const;

    IIhmDragSourceView* m_view = nullptr;
};
