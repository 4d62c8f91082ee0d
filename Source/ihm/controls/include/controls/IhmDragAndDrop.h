// The mix-in of every window that drags or takes diagram objects (the
// diagram views and the function-block palette): the state of one drag or
// drop, the reading of a dropped record's header, and whether a record from
// a given source may land on its carrier.
#pragma once

#include "base/BaseTypes.h"
#include "dnd/IhmDragSource.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxGestVue.h"
#include "gfx/IhmDragRect.h"

#include <QByteArray>

#include <cstdint>
#include <mutex>

class CBaseBuffer;
class IFctDocument;

class CIhmDragAndDrop {
public:
    CIhmDragAndDrop();
    virtual ~CIhmDragAndDrop();
    CIhmDragAndDrop(const CIhmDragAndDrop&) = delete;
    CIhmDragAndDrop& operator=(const CIhmDragAndDrop&) = delete;

    // The carrier's window id (as written into records) and kind.
    virtual std::uint32_t GetWindowHandle() = 0;
    virtual std::uint32_t GetTargetKind() = 0;
    // The active project document; views answer their own.
    virtual IFctDocument* GetActiveDocument();
    // The windows of the document's edit view and of its clone, 0 for none;
    // the views answer them.
    virtual std::uint32_t GetDocumentEditWindow(IFctDocument* document);
    virtual std::uint32_t GetDocumentCloneWindow(IFctDocument* document);

    virtual CGfxGestSelection* GetDragSelection() { return &m_dragSelection; }
    virtual CGfxGestSelection* GetSelection() { return &m_selection; }
    virtual CGfxGestVue* GetViewManager() { return &m_viewManager; }
    virtual CIhmDragSource* GetDragSource() { return &m_dragSource; }
    virtual BasePoint* GetDragPoint() { return &m_dragPoint; }
    virtual BasePoint* GetAnchor() { return &m_anchor; }
    virtual CIhmDragRect* GetDragRects() { return &m_dragRects; }
    virtual std::uint32_t* GetContentKind() { return &m_contentKind; }
    virtual std::uint32_t* GetSourceWindow() { return &m_sourceWindow; }
    virtual std::uint32_t* GetSourceKind() { return &m_sourceKind; }
    virtual std::uint32_t* GetSourceMainWindow() { return &m_sourceMainWindow; }
    virtual std::uint32_t* GetDropEffect() { return &m_dropEffect; }
    virtual std::uint32_t* GetKeyState() { return &m_keyState; }
    // For the users of the drag state; the mix-in never takes it. The clone
    // view hands out its master's.
    virtual std::recursive_mutex* GetLock() { return &m_lock; }
    virtual int* GetDragEntered() { return &m_dragEntered; }
    virtual int* GetDropAllowed() { return &m_dropAllowed; }

    // Attaches the stream to the block and reads the record's header: its
    // size (never beyond the block), instance, main window (kept as the
    // source main window) and format header, with the active document as
    // the stream's document. 1 when the format is one we read; 0 for a
    // newer one (37188 shown) or a record claiming fewer bytes than its
    // fixed fields. A block too short throws the stream's exception for the
    // carrier to catch. The caller reads source window, kind and purpose.
    virtual int ReadDropData(QByteArray& block, CBaseBuffer& stream);
    // Whether the recorded source may drop here; 0 with effect 0 when
    // refused, else 1 with the effect set to copy where the source must not
    // lose its objects, or left as given.
    virtual int CanAccept(std::uint32_t& effect, std::uint8_t purpose);

    // Whether the recorded source main window is this process's.
    bool IsSourceOurs() const;

private:
    CGfxGestSelection m_selection;
    CGfxGestSelection m_dragSelection;
    CGfxGestVue m_viewManager;
    CIhmDragSource m_dragSource;
    BasePoint m_dragPoint{};
    CIhmDragRect m_dragRects;
    std::uint32_t m_contentKind = 0;
    std::uint32_t m_sourceWindow = 0;
    std::uint32_t m_sourceKind = 0;
    std::uint32_t m_sourceMainWindow = 0;
    std::uint32_t m_dropEffect = 0;
    std::uint32_t m_keyState = 0;
    std::recursive_mutex m_lock;
    int m_dragEntered = 0;
    int m_dropAllowed = 0;
    BasePoint m_anchor{};
};
