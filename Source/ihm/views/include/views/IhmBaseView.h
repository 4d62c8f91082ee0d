// The base of every diagram view: a sheet of graphics in a scrolling,
// zooming window. It owns the view's lists (through the drag-and-drop
// part), the sheet grid, fonts and the state of a mouse gesture; it draws
// the sheet double-buffered, stores itself in the project file, and carries
// the mouse, keyboard, edit-command, paste and drop handlers that the
// derived views chain to. Every edit runs in one undo step of the document.
#pragma once

#include "app/SessionSettings.h"
#include "base/BaseObjet.h"
#include "controls/IhmDragAndDrop.h"
#include "dnd/IhmDropTarget.h"
#include "dnd/IhmTransfer.h"
#include "frame/EditViewState.h"
#include "frame/IhmDocTemplate.h"
#include "frame/MenuBuilder.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxEvents.h"
#include "gfx/IhmGrille.h"
#include "platform/ui/FeedbackOverlay.h"
#include "views/IhmPrintView.h"

#include <QFont>
#include <QPoint>
#include <QTimer>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

class CFctBase;
class CFctMacroDef;
class CGfxConnexion;
class CGfxFonction;
class CGfxLien;
class CGfxObjet;
class CGfxSelection;
class CIhmCtrlColorEdit;
class CIhmMainFrame;
class CIhmViewInPlaceEdit;
class QMimeData;
class QPrinter;
struct PrintoutSources;


// Edit states of a mouse gesture.
enum : int {
    kEditIdle = 0,
    kEditToolChosen = 1,
    kEditDrawingShape = 2,
    kEditResizingShapes = 3,
    kEditDrawingLink = 4,
    kEditMovingSegment = 5,
    kEditRubberBand = 6,
    kEditMovingLinkEnd = 7,
    kEditCtrlLink = 8,
    kEditResizingSheet = 9,
};

// Undo step names and messages of the diagram views.
namespace viewtext {
inline constexpr std::uint32_t kDrawFailure = 37002;
inline constexpr std::uint32_t kOverlap = 37016;
inline constexpr std::uint32_t kBadDistribution = 37017;
inline constexpr std::uint32_t kOffGrid = 37018;
inline constexpr std::uint32_t kNoParamDialog = 37094;
inline constexpr std::uint32_t kNoLinkToMove = 37653;
inline constexpr std::uint32_t kOneLinkOnly = 37654;
inline constexpr std::uint32_t kLinkNotOnPin = 37655;
inline constexpr std::uint32_t kMacroInMacro = 37663;
inline constexpr std::uint32_t kMacroLimit = 37669;
inline constexpr std::uint32_t kBlockDestroyed = 37064;  // the function and its links will be destroyed
inline constexpr std::uint32_t kProtectedMacroCopy = 37671;
inline constexpr std::uint32_t kDuplicateMacroIds = 37676;
inline constexpr std::uint32_t kProtectedMacroCut = 37682;
inline constexpr std::uint32_t kProtectedMacroAdd = 61758;
inline constexpr std::uint32_t kLastMacrosCut = 37683;
inline constexpr std::uint32_t kLastMacrosErased = 37684;
inline constexpr std::uint32_t kWizardMacroInMacro = 37689;
inline constexpr std::uint32_t kOperationNotDone = 37703;
inline constexpr std::uint32_t kCorruptMacros = 37704;
inline constexpr std::uint32_t kUndoGroup = 39001;
inline constexpr std::uint32_t kUndoCut = 39003;
inline constexpr std::uint32_t kUndoDrop = 39004;
inline constexpr std::uint32_t kUndoUngroup = 39005;
inline constexpr std::uint32_t kUndoErase = 39006;
inline constexpr std::uint32_t kUndoMove = 39007;
inline constexpr std::uint32_t kUndoDistribute = 39008;
inline constexpr std::uint32_t kUndoPaste = 39009;
inline constexpr std::uint32_t kUndoFront = 39011;
inline constexpr std::uint32_t kUndoBack = 39012;
inline constexpr std::uint32_t kUndoParameters = 39021;
inline constexpr std::uint32_t kUndoText = 39022;
inline constexpr std::uint32_t kCopyName = 39038;
}  // namespace viewtext

// Edit commands of the diagram views.
namespace viewcmd {
inline constexpr unsigned kCopy = 57634;
inline constexpr unsigned kCut = 57635;
inline constexpr unsigned kPaste = 57637;
inline constexpr unsigned kErase = 57632;
inline constexpr unsigned kSelectAll = 57642;
inline constexpr unsigned kAlignLeft = 32799;
inline constexpr unsigned kAlignRight = 32800;
inline constexpr unsigned kAlignTop = 32801;
inline constexpr unsigned kAlignBottom = 32802;
inline constexpr unsigned kCentreHorizontal = 32803;
inline constexpr unsigned kCentreVertical = 32804;
inline constexpr unsigned kDistributeHorizontal = 32805;
inline constexpr unsigned kDistributeVertical = 32806;
inline constexpr unsigned kFront = 32807;
inline constexpr unsigned kBack = 32808;
inline constexpr unsigned kGroup = 32809;
inline constexpr unsigned kUngroup = 32810;
inline constexpr unsigned kGrid = 32780;
inline constexpr unsigned kDependencies = 42003;
inline constexpr unsigned kParameterWindow = 32834;
inline constexpr unsigned kPrint = 57607;
inline constexpr unsigned kPrintPreview = 57609;
inline constexpr unsigned kEraseLinkRoute = 59461;
inline constexpr unsigned kForceMomentary = 32890;
inline constexpr unsigned kForceHold = 32891;
inline constexpr unsigned kForceRelease = 32892;
inline constexpr unsigned kZoomDisplayFirst = 32945;
inline constexpr unsigned kZoomDisplayLast = 32953;
}  // namespace viewcmd

// The distribute command's record of one selected frame.
struct CPosRectObj {
    CGfxSelection* frame = nullptr;
    BaseRect rect;
    std::uint32_t maskKind = 0;
};

// The state of a mouse or key gesture on the diagram: what the handlers
// remember between one event and the next. The panes of one diagram share it.
struct CIhmViewGesture {
    int resizeZone = 0;
    // The undo step of a sheet resize and the sheet before it.
    int resizeUndo = -1;
    BaseRect resizeFrom{};
    int editState = kEditIdle;
    BasePoint anchorPoint{};
    BaseRect trackRect{};
    CGfxObjet* foundObject = nullptr;
    BasePoint pastePoint{};
    BasePoint contextPoint{};
    CGfxObjet* contextObject = nullptr;
    bool arrowRepeat = false;
    bool wiringMode = true;
    std::vector<CGfxObjet*> dependencies;
    std::vector<CGfxLien*> markedLinks;
    CGfxLien* currentLink = nullptr;
    CGfxObjet* linkStart = nullptr;
    CGfxLien* movedLink = nullptr;
    CGfxObjet* movedFixedEnd = nullptr;
    CGfxObjet* movedMovedEnd = nullptr;
    std::array<BasePoint, 4> segmentPoints{};
    std::array<BasePoint, 6> segmentTrack{};
    bool segmentFirstMove = false;
    bool lineFirstMove = false;
};

class CIhmBaseView : public CIhmPrintView,
                     public CBaseObjet,
                     public CIhmDragAndDrop,
                     public IGfxDiagramView,
                     public IIhmDropHandler,
                     public IEditViewPlacement,
                     public IEditViewState {
    Q_OBJECT
public:
    // Sheet margins and limits, in document units.
    static constexpr int kMarginLeft = 121;
    static constexpr int kMarginRight = 100;
    static constexpr int kMarginTop = 22;
    static constexpr int kMarginBottom = 50;
    static constexpr int kMinWidth = 490;
    static constexpr int kMaxWidth = 21000;
    static constexpr int kMinHeight = 350;
    static constexpr int kMaxHeight = 21000;
    static constexpr int kValueTextSize = 65;  // tenths of a point
    static constexpr int kPasteStep = 12;
    // The refresh timer's period (the document's timer number 2).
    static constexpr int kViewTimerMs = 100;

    explicit CIhmBaseView(QWidget* parent = nullptr);
    ~CIhmBaseView() override;

    // --- identity ------------------------------------------------------------------
    std::uint32_t GetViewKind() const override { return GetKind(); }
    bool IsEditView() const { return GetKind() == kViewEdit; }
    // The id that stands for this window in transfer records.
    std::uint32_t GetWindowHandle() override { return m_windowId; }
    std::uint32_t GetTargetKind() override { return GetKind(); }
    IFctDocument* GetActiveDocument() override;
    // The project document of the view: its own, else the active one.
    CIhmProjetDoc* GetProjetDoc() override;
    CIhmMainFrame* MainFrame() const;

    // --- lists -----------------------------------------------------------------------
    CGfxGestVue& Objects() { return *GetViewManager(); }
    CGfxGestSelection& Selection() { return *GetSelection(); }
    CGfxGestSelection& Groups() { return StateOwner().m_groups; }
    // The view whose gesture state, group list and link marks this view
    // edits: itself, or the view of the diagram another pane shows.
    virtual CIhmBaseView& StateOwner() { return *this; }

    // --- state -----------------------------------------------------------------------
    int GetEditState() const { return Gesture().editState; }
    // Also tells the document that a gesture is under way (state not 0).
    void SetEditState(int state);
    virtual void ResetEditState();
    int GetSheetResizeZone() const { return Gesture().resizeZone; }
    BasePoint GetAnchorPoint() const { return Gesture().anchorPoint; }
    const BaseRect& GetTrackRect() const { return Gesture().trackRect; }
    BasePoint GetPastePoint() const { return Gesture().pastePoint; }
    void SetPastePoint(BasePoint point) { Gesture().pastePoint = point; }
    BasePoint GetContextPoint() const { return Gesture().contextPoint; }
    CGfxObjet* GetContextObject() const { return Gesture().contextObject; }
    void SetContextObject(CGfxObjet* object) { Gesture().contextObject = object; }
    bool GetArrowRepeat() const { return Gesture().arrowRepeat; }
    bool GetWiringMode() const { return Gesture().wiringMode; }
    void SetWiringMode(bool wired) { Gesture().wiringMode = wired; }
    k52::platform::SurfaceColour GetOutsideColour() const { return m_outsideColour; }
    // The edit view paints a lighter surround than the other views.
    void SetOutsideColour(k52::platform::SurfaceColour colour) { m_outsideColour = colour; }
    const WindowPlacement* GetSavedPlacement() const override { return m_hasPlacement ? &m_savedPlacement : nullptr; }
    std::uint32_t GetLoadedListId() const { return m_loadedIds[0]; }
    std::uint32_t GetLoadedSelectionId() const { return m_loadedIds[1]; }
    std::uint32_t GetLoadedGroupsId() const { return m_loadedIds[2]; }
    const std::vector<CGfxObjet*>& GetDependencyList() const { return Gesture().dependencies; }
    // --- links: the one last clicked, the marked ones, and a link gesture
    CGfxLien* GetCurrentLink() const { return Gesture().currentLink; }
    void SetCurrentLink(CGfxLien* link) { Gesture().currentLink = link; }
    // The marked links still in the view, the last marked first.
    std::vector<CGfxLien*> GetMarkedLinks();
    void MarkLink(CGfxLien* link);
    // Unmarks the link (all of them without one); their area into `area`.
    void UnmarkLinks(BaseRect* area, CGfxLien* link = nullptr);
    CGfxObjet* GetLinkStart() const override { return Gesture().linkStart; }
    void SetLinkStart(CGfxObjet* pin) { Gesture().linkStart = pin; }
    CGfxLien* GetMovedLink() const { return Gesture().movedLink; }
    CGfxObjet* GetMovedLinkFixedEnd() const { return Gesture().movedFixedEnd; }
    CGfxObjet* GetMovedLinkMovedEnd() const { return Gesture().movedMovedEnd; }
    const std::array<BasePoint, 4>& GetSegmentPoints() const { return Gesture().segmentPoints; }
    bool GetSegmentFirstMove() const { return Gesture().segmentFirstMove; }
    bool GetLineFirstMove() const { return Gesture().lineFirstMove; }
    // Every output pin's link list places its junction dots again.
    void UpdateJunctionPoints();
    CGfxGestVue* GetObjectList() override { return GetViewManager(); }
    CGfxObjet* GetFoundObject() const { return Gesture().foundObject; }
    void SetFoundObject(CGfxObjet* object) { Gesture().foundObject = object; }
    k52::ui::FeedbackOverlay& Overlay() { return m_overlay; }

    // --- drawing and the sheet -------------------------------------------------------
    const CIhmZoomMapping& GetZoomMapping() const override { return CIhmZoomView::GetZoomMapping(); }
    void InvalidateDocRect(const BaseRect& rect, bool erase) override;
    bool HasLiveWindow() const override;
    bool HasCompletedInitialUpdate() const override { return m_initialUpdateDone; }
    bool IsDrawEnabled() const override { return m_drawEnabled; }
    // Derived views enable drawing at the end of their initial update.
    void SetDrawEnabled(bool enabled) { m_drawEnabled = enabled; }
    CIhmGrille* GetGrille() override { return &m_grille; }
    k52::platform::SurfaceFont GetTextFont() const override { return m_textFont; }
    // Arial, 8 points scaled by the zoom; larger at 25, 50 and 66 %.
    k52::platform::SurfaceFont GetTextFontAt(const CIhmZoom& zoom) const override;
    // "Vav1", 15 pixels high (height -15) at every zoom.
    QFont GetFixedFont() const;
    int GetValueTextSize() const override { return kValueTextSize; }
    void RefitFrameOf(CGfxObjet& graphic) override;
    // A graphic leaving the sheet is no longer the context object, nor is a
    // pin's value box that goes with its pin.
    void OnGraphicLeft(CGfxObjet& graphic) override;
    bool IsDependencyHighlighted(const CGfxObjet* graphic) const override;
    // Width, height clamped from the left/top edge; the grid takes it and the
    // view scrolls and repaints for the new extent.
    virtual void SetSheetRect(const BaseRect& rect, bool scrollToEdge);
    // The sheet with its margins.
    virtual BasePoint GetSheetSize() const;
    void UpdateScrollSizes();
    void UpdateScrollLayout();
    void UpdateFontsForZoom();
    void FitSheetToWindow();
    virtual void RefreshAll(bool rebuildMask);
    virtual void UpdateForMode(int mode);
    // The visible part of the sheet area, in document units.
    BaseRect VisibleDocRect() const;
    // Paints the sheet into the painter as the window shows it (client
    // pixels, scroll applied).
    void DrawSheet(QPainter& painter, const QRect& clip);
    // The twin pane of a split edit frame; this view when there is none.
    CIhmBaseView* GetTwinView();
    // This view and its twin are repainted now.
    void UpdateWithTwin();
    void ActivateViewFrame();

    // --- objects and selection ---------------------------------------------------------
    // The object under the point: the first of the list, except that what is
    // drawn over a free drawing wins over it, the block graphic drawn on top
    // there wins over a terminal, a link or anything it is drawn over; where
    // the list has nothing, outside edition, a pin's value box shown there.
    CGfxObjet* TopObjectAt(BasePoint point);
    // The value box shown uppermost at the point, or null.
    CGfxObjet* ValueBoxAt(BasePoint point);
    // The object under the point as above (found markers there are removed).
    CGfxObjet* HitObjectAt(BasePoint point);
    int RemoveFoundMarks(CGfxObjet* object);
    CGfxSelection* AddSelectionMark(CGfxObjet* object);
    void InvalidateObject(CGfxObjet* object);
    // Empties the selection (its area united into `area` when given).
    virtual void ClearSelection(bool unmarkLinks, BaseRect* area);
    virtual void ClearView();
    void AddToGestVue(CBaseGestObjet& list);
    // The group frame that watches the object, or null.
    CGfxSelection* FindGroupOf(const CGfxObjet* object);
    // The selection frame that watches the object, or null.
    CGfxSelection* FindFrameOf(const CGfxObjet* object);
    bool IsTerminalSelection();
    // The union of what the selected frames cover.
    BaseRect SelectionArea();
    void SelectInRect(const BaseRect& rect, bool nested);

    // --- the project file -----------------------------------------------------------
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;
    virtual void SaveObjects(CBaseBuffer& stream);

    // --- the document's refresh timer -----------------------------------------------
    bool StartViewTimer();
    void StopViewTimer();
    bool IsViewTimerActive() const { return m_viewTimer.isActive(); }
    void OnViewTimerTick();

    // --- mouse ------------------------------------------------------------------------
    virtual void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint client);
    virtual void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint client);
    virtual void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint client);
    virtual void OnLButtonDblClk(QPoint client);
    virtual void OnRButtonDown(QPoint client);
    // The block's parameter dialog in one undo step (cancelled unless it
    // answers 1); its answer.
    int EditBlockParameters(CGfxFonction* block);
    // Folds or unfolds a block's comment whose fold icon lies under the
    // point (window coordinates); false, with nothing done, elsewhere.
    bool ToggleCommentAt(CGfxObjet* object, QPoint client);
    // The block the parameter window (32834) opens on: the one selected in
    // edition, the one right-clicked otherwise; null when none.
    CGfxFonction* ParameterWindowBlock();
    // One step of the sheet resize toward the document point.
    void ResizeSheetTo(BasePoint point);
    // The step of autoscrolling: 0 when the pointer is inside the window.
    int AutoScroll(QPoint client);
    int GetAutoScrollCounter() const { return m_autoScrollCounter; }
    // The context menu a right click on the object would open; 0 none.
    int ContextMenuFor(CGfxObjet* object, int mode) const;
    // Forcing (32890-32892) on the context object; false when refused.
    bool OnForcing(unsigned command);
    bool CanForce() const;

    // --- keys -------------------------------------------------------------------------
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key);
    // The arrow step of the n-th repeated press: 2 × trunc(ln(n²)) + 2.
    static int ArrowStep(int n);
    // Moves every selected frame by the delta where it may go; true when one moved.
    bool MoveSelectionBy(int dx, int dy);

    // --- edit commands ----------------------------------------------------------------
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void EraseSelection();
    // The current link forgets its bends and is routed afresh, in an
    // "Effacer" step.
    void OnEraseLinkRoute();
    // Deletes what the selection holds (terminals stay); true when anything
    // left the sheet.
    bool DeleteSelection(bool cut);
    void OnSelectAll();
    void OnAlign(unsigned command);
    void OnDistribute(unsigned command);
    void OnFrontBack(unsigned command);
    void OnGroup();
    void OnUngroup();
    void OnToggleGrid();
    void OnToggleDependencies();
    bool CanEditCommand(unsigned command);
    // Print preview: the edit frame maximised, the main frame's bars and
    // menu hidden and its preview flag set while the printing side's preview
    // shows; its end puts them back.
    void OnPrintPreview();
    void OnEndPrintPreview();
    // Prints the view's document through the print dialog.
    void OnFilePrint();
    // --- printing: the area of a zone, the drawing and the section title
    QRectF GetPrintArea(int zone) override;
    void DrawForPrint(QPainter& painter, bool background) override;
    QString GetPrintTitle() const override;
    void HideBarsForPreview();
    void RestoreBarsAfterPreview();

    // --- paste and drop ---------------------------------------------------------------
    // --- what the main frame's clipboard commands ask of the active view
    bool HasSelection() const override;
    bool HasMarkedLinks() const override;
    bool HasInPlaceEditor() const override { return HasEditCtrl(); }
    // Typed text lives in the in-place editor only; nothing waits elsewhere.
    bool HasPendingTextEdit() const override { return false; }
    bool CanPaste() const override;
    void UndoInPlaceEdit() override;
    // The record read and loaded; the pasted selection list (caller owns) or null.
    CGfxGestSelection* ReadRecordObjects(const QByteArray& record);
    void PasteFromClipboard(bool redraw);
    // 1 when the insertion may go on.
    int ApplyMacroInsertionRules(CGfxGestSelection& list);
    void RemoveNokTexts(CGfxGestSelection& list);
    void InsertDroppedWizards(CGfxGestSelection& list);
    std::uint32_t OnDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    std::uint32_t OnDragOver(std::uint32_t keyState, QPoint point) override;
    void OnDragLeave() override;
    bool OnDrop(const QMimeData* data, std::uint32_t effect, QPoint point) override;
    virtual bool DropData(const QMimeData* data, std::uint32_t effect, QPoint point);
    // The links that follow the list's objects: marked to move with them,
    // then their routes simplified once placed.
    void RerouteLinksOf(CGfxGestSelection& list);
    void SimplifyLinksOf(CGfxGestSelection& list);
    // The blocks of the list's block graphics number their pins (the views
    // that own blocks only).
    void NumberBlockConnexions(CGfxGestSelection& list);

    // --- in-place text editing --------------------------------------------------------
    // Ends any editing, then opens an editor over the client rectangle.
    IGfxInPlaceEdit* OpenInPlaceEdit(const BaseRect& clientRect, std::uint32_t style) override;
    // The editor's text goes to its object in one "Changer texte" step when
    // it was modified; 0 when no editor was open.
    virtual int EndInPlaceEdit();
    bool HasEditCtrl() const;
    CIhmCtrlColorEdit* GetEditCtrl() const;

    // --- marks and dependencies -------------------------------------------------------
    // A red found marker on the first graphic in a view of this kind of every
    // block the compile check refused.
    void HighlightFlaggedBlock(const std::vector<CFctBase*>& blocks);
    // Scrolls the object into sight and fits the main frame's found marker
    // to it; 1 when the object is in this view.
    int ScrollToAndMarkObject(CGfxObjet* object);
    // The block graphic of the block in a view of this view's kind, or null.
    CGfxFonction* GraphicInViewOfKind(CFctBase* block) const;
    // The block graphics downstream of the graphic join the dependency list.
    void AddDependenciesOf(CGfxObjet* graphic);
    // A click in dependency display: the list starts again from the block
    // graphic or the links under the point.
    void UpdateDependenciesAt(CGfxObjet* object, BasePoint point);
    void InvalidateDependencies();
    // Zoom display commands: the main frame's zoom box shows this view's zoom.
    void OnZoomCommand(unsigned command);

signals:
    // A context menu was asked for at the screen point (tests read it).
    void ContextMenuRequested(int menu, QPoint screenPoint);

protected:
    void OnInitialUpdate() override;
    void OnFrameMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnZoomChanged() override;
    void OnPaintViewport(QPaintEvent& event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The document's mode, edition without a document.
    int Mode();
    // Opens an undo step on the document; -1 without one.
    int BeginUndo(std::uint32_t name);
    void EndUndo(int position, bool cancel);
    BasePoint ToDoc(QPoint client) const;
    // The drop feedback of the drag rectangles, shown in the overlay.
    void ShowDragFeedback();
    // The frames of a loaded list join the view: selection, object list, groups.
    void AdoptPasted(CGfxGestSelection& pasted);

private:
    friend class CIhmViewSelectionTransfer;
    void InstallEditCommands();
    void DrawObjects(QPainter& painter, const QRect& clip);
    void FillOutsideSheet(QPainter& painter, const QRect& clip);
    void ReportDrawFailure(const QString& text);
    bool IsSelectionShown() const;
    void StartRubberBand(BasePoint point);
    void ClickObject(CGfxObjet* object, Qt::KeyboardModifiers modifiers, BasePoint point);
    void ClickPin(CGfxConnexion* pin, Qt::KeyboardModifiers modifiers);
    void ClickLink(CGfxLien* link, Qt::KeyboardModifiers modifiers, BasePoint point);
    // Ends a link gesture the derived view did not take over.
    void EndLinkGesture();
    void StartMove(CGfxObjet* clicked, BasePoint point);
    void StartPendingDrag();
    int EdgeZoneAt(BasePoint point) const;
    bool ShrinkAllowed(const BaseRect& newSheet) const;
    // Tests and moves one frame as align and distribute do.
    enum class FrameMove { kMoved, kOverlap, kOffSheet, kNone };
    FrameMove TryMoveFrame(CGfxSelection* frame, BasePoint delta);
    bool CanStepFrame(CGfxSelection* frame, const BaseRect& rect, int dx, int dy, bool terminal);
    std::vector<CGfxSelection*> SelectedFrames();
    std::vector<CGfxObjet*> WatchedObjects(CGfxSelection* frame, int depth = gfx::kDirectFollowers);
    // Moves the objects of the list found in the view to its tail (front) or
    // head, keeping their order among themselves (terminals stay); the area
    // they cover.
    BaseRect MoveToEndInOrder(CBaseGestObjet& objects, bool front);
    // Attaches the stream to the record and reads its header and source:
    // false when the format or the source is refused here.
    bool ReadRecordSource(QByteArray& block, CBaseBuffer& stream);
    bool ReadDragHeader(const QByteArray& record, bool keepRects);
    void ReleaseMoveRects(bool intoMask);

    CIhmViewGesture& Gesture() { return StateOwner().m_gesture; }
    const CIhmViewGesture& Gesture() const { return const_cast<CIhmBaseView*>(this)->StateOwner().m_gesture; }

    CGfxGestSelection m_groups;
    CIhmViewGesture m_gesture;
    CIhmGrille m_grille;
    WindowPlacement m_savedPlacement;
    bool m_hasPlacement = false;
    k52::platform::SurfaceColour m_outsideColour;
    CIhmDropTarget m_dropTarget;
    std::uint32_t m_loadedIds[3] = {0, 0, 0};
    k52::platform::SurfaceFont m_textFont;
    bool m_drawEnabled = false;
    bool m_initialUpdateDone = false;
    std::uint32_t m_windowId;
    k52::ui::FeedbackOverlay m_overlay;
    QTimer m_viewTimer;
    QPoint m_lastClient;
    int m_autoScrollCounter = 1;
    // A press on selected objects: their drag starts once the pointer has
    // moved the platform's drag distance away.
    CGfxObjet* m_pressedObject = nullptr;
    BasePoint m_pressedPoint{};
    QPoint m_pressedClient;
    bool m_dragInside = false;
    bool m_feedbackPending = false;
    bool m_dragAccepted = false;
    bool m_dragFromHere = false;
    std::uint32_t m_dragPurpose = 0;
    std::unique_ptr<CIhmViewInPlaceEdit> m_inPlaceEdit;
};

// Graphics the user selects and moves as objects of the sheet: pictures,
// shapes, block graphics and free texts (not terminals, pins or links).
bool IsSelectableKind(std::uint32_t kind);

// The preview of the view's document; it calls the view's OnEndPrintPreview
// when the preview closes. Null puts back the printing side's preview.
using PrintPreviewEntry = std::function<void(CIhmBaseView& view)>;
void SetPrintPreviewEntry(PrintPreviewEntry entry);
// What the view's document prints: the program's edit view, every open macro
// view showing a macro, the document's page fields.
PrintoutSources ViewPrintSources(CIhmBaseView& view);
// Prints the view's document on the printer (its dialog unless direct),
// then redraws the document's views; false when cancelled.
bool PrintViewDocument(CIhmBaseView& view, QPrinter& printer, bool direct);

// The macro configuration dialog on a definition whose identifier must be
// given; true when accepted. Null: none can run, the identifier stays empty.
using MacroConfigRunner = std::function<bool(CIhmProjetDoc* document, CFctMacroDef& definition)>;
void SetMacroConfigRunner(MacroConfigRunner runner);

// The graphics' side of transfer records, for the drag source; the first
// view installs it when no other is.
void InstallViewSelectionTransfer();

// The diagram view whose window holds the id, or null.
CIhmBaseView* FindViewByWindowId(std::uint32_t id);
