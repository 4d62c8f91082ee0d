// The second pane of a split edit frame: a full edit view as far as its
// window, scrolling, zoom, fonts and mouse go, showing and editing the
// diagram of the document's edit view, its master. Every piece of diagram
// state it reaches through an accessor is the master's: the object list,
// selection, routing mask, grid, group list, gesture state (edit state,
// anchor, link gestures and marks...), terminal list, shape style and tool,
// and the drag-and-drop state with its drag source. Its own are its fonts,
// value text size, focus rectangle, picture path and drop target (the view
// base's, on its own window), with the drop rules of its kind. It is never saved with the document.
#pragma once

#include <QPointer>

#include "views/IhmEditView.h"

class CIhmCloneView : public CIhmEditView {
    Q_OBJECT
public:
    static constexpr std::uint32_t kKind = 0x10001000;

    // The master is the given edit view, else the active document's.
    explicit CIhmCloneView(CIhmEditView* master = nullptr, QWidget* parent = nullptr);
    ~CIhmCloneView() override;

    CIhmEditView* GetMaster() const { return m_master; }

    // --- the master's diagram state -------------------------------------------------
    CIhmGrille* GetGrille() override;
    CIhmBaseView& StateOwner() override;
    CIhmFormeView& ShapeStateOwner() override;
    CGfxGestObjet* GetPlotList() override;
    int* GetCursorOnPinFlag() override;
    void SetSheetRect(const BaseRect& rect, bool scrollToEdge) override;

    // --- the master's drag-and-drop state --------------------------------------------
    CGfxGestSelection* GetDragSelection() override;
    CGfxGestSelection* GetSelection() override;
    CGfxGestVue* GetViewManager() override;
    CIhmDragSource* GetDragSource() override;
    BasePoint* GetDragPoint() override;
    BasePoint* GetAnchor() override;
    CIhmDragRect* GetDragRects() override;
    std::uint32_t* GetContentKind() override;
    std::uint32_t* GetSourceWindow() override;
    std::uint32_t* GetSourceKind() override;
    std::uint32_t* GetSourceMainWindow() override;
    std::uint32_t* GetDropEffect() override;
    std::uint32_t* GetKeyState() override;
    std::recursive_mutex* GetLock() override;
    int* GetDragEntered() override;
    int* GetDropAllowed() override;

    void OnInitialUpdate() override;

protected:
    void OnPaintViewport(QPaintEvent& event) override;

private:
    // The pane draws the sheet with its own grid: it follows the master's.
    void FollowMasterSheet();

    QPointer<CIhmEditView> m_master;
    // What the master's drag source wrote for before this pane took it.
    IIhmDragSourceView* m_masterSourceView = nullptr;
};
