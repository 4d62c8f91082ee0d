// The program edit view: the sheet on which a project's program is drawn,
// edited, simulated and monitored. Over the shape view it adds the input
// and output terminals along the sheet's edges, links drawn with the mouse
// under the pin rules, the link text and wiring mode, dropped input and
// output blocks attached to terminals, the macro commands and zoom with
// Ctrl and the wheel. Its mouse feedback lives in IhmEditViewFeedback.h.
#pragma once

#include "fct/FctGraphe.h"
#include "gfx/GfxGestObjet.h"
#include "gfx/GfxPlotES.h"
#include "views/IhmFormeView.h"
#include "views/IhmPlotLayout.h"

#include <cstdint>
#include <memory>

class CFctBase;
class CGfxConnexion;
class CGfxFonction;
class CIhmEditFeedback;
namespace k52::ui {
class Document;
}

// Commands of the edit view.
namespace editcmd {
inline constexpr unsigned kWiringTextual = 32825;
inline constexpr unsigned kWiringWired = 32826;
inline constexpr unsigned kCreateMacro = 42000;
inline constexpr unsigned kShowMacro = 42002;
inline constexpr unsigned kSaveMacro = 42004;
}  // namespace editcmd

// Messages and undo names of the edit view.
namespace edittext {
inline constexpr std::uint32_t kDuplicateLabel = 37003;
inline constexpr std::uint32_t kIncompatibleTypes = 37125;
inline constexpr std::uint32_t kIncompatibleParams = 41815;
inline constexpr std::uint32_t kUndoLink = 39018;
inline constexpr std::uint32_t kUndoLinkMode = 39026;
}  // namespace edittext

class CIhmEditView : public CIhmFormeView, public IFctDiagramView {
    Q_OBJECT
public:
    static constexpr std::uint32_t kKind = 0x10000001;
    static constexpr std::uint32_t kOutsideColour = 0xDCDCDC;
    static constexpr std::uint32_t kGridBackground = 0xFFFFFF;
    // The menu of the menu tables whose presence enables the wiring commands.
    static constexpr int kWiringMenu = 10;

    explicit CIhmEditView(QWidget* parent = nullptr);
    ~CIhmEditView() override;

    // --- operations the macro and clone views override, in this order ----------
    // Finishes a link between the link start and the target; 1 when the
    // pins were accepted.
    virtual int CompleteLink(CGfxConnexion* target);
    // Whether the link start and the target may be joined; the refusal's
    // message is shown when asked.
    virtual bool CheckLinkPins(CGfxConnexion* target, bool showMessage);
    // The terminals of the sheet (the object list owns them).
    virtual CGfxGestObjet* GetPlotList();
    // 1 while the pointer has been pulled onto a pin's centre.
    virtual int* GetCursorOnPinFlag();

    // --- the view's life -------------------------------------------------------------
    void OnInitialUpdate() override;
    void PostLoad(CBaseBuffer& stream) override;
    void ClearView() override;
    void SetSheetRect(const BaseRect& rect, bool scrollToEdge) override;

    // --- terminals: laid out by the terminal layout the view owns --------------
    // Lays out every terminal from the document's controller description.
    void UpdatePlotsES(bool reset);
    CGfxPlotES* FindPlotFor(std::uint16_t index, std::uint32_t owner, const GfxTerminalDescriptor& descriptor,
                            bool input, std::uint32_t searchDisabled);
    CGfxPlotES* CreatePlot(std::uint16_t index, std::uint32_t owner, const GfxTerminalDescriptor& descriptor,
                           bool input);
    void MovePlotTo(CGfxPlotES* terminal, BasePoint point);
    void PlacePlotOnEdge(CGfxPlotES* terminal);
    void DeletePlot(CGfxPlotES* terminal);
    void PushPlotDown(CGfxPlotES* terminal, int dx, int dy);
    void EnsureSheetRoomFor(BasePoint& point, bool input);
    void RemoveStalePlots(const std::vector<CGfxPlotES*>& kept, std::uint32_t owner, bool input);
    CIhmPlotLayout& PlotLayout() { return m_plotLayout; }
    // The first terminal of that index (16 bits), owner and direction.
    CGfxPlotES* FindPlotByIdentity(int index, std::uint32_t owner, bool input);

    // --- IFctDiagramView: a diagram read back from a controller -------------------
    CBaseObjet* CreateBlockGraphic(CFctBase* block, int x, int y) override;
    std::uint32_t GetRoutingKind(CBaseObjet* graphic) override;
    CBaseObjet* FindPlotES(int bank, int index, bool input) override;
    void AlignBlockGraphic(CBaseObjet* graphic, CBaseObjet* terminal) override;
    void AddGraphic(CBaseObjet* graphic) override;
    int AddLinkGraphic(CFctBase* source, int group, int pin, CFctBase* destination, int input) override;

    // --- links ------------------------------------------------------------------------
    // The pin under a release point: in the other pane of a split frame
    // only block pins, here a block pin else a macro pin; null when none.
    CGfxConnexion* FindLinkTarget(QPoint client);
    // The link text dialog on the link; OK applies text and mode.
    void EditLinkText(CGfxLien* link);
    // The marked links take the mode in one step; wired ones are routed simply.
    void SetMarkedLinksMode(bool wired);
    // Every link of the active edit or macro view but `except` whose source
    // carries the label (exact, case-insensitive), once each.
    static void FindLinksWithLabel(CGfxLien* except, const QString& label, std::vector<CGfxLien*>& out);
    // The routing and drawing of links ask about the other links of the sheet.
    int CollectLinkCrossings(BasePoint a, BasePoint b, std::vector<BasePoint>& out) override;
    CGfxLien* FindOverlappingLink(BasePoint a, BasePoint b, CBasePos& position, CGfxLien* asking, int index) override;
    void OnWiringMode(unsigned command);
    bool IsWiringCommandEnabled() const;
    bool IsWiringCommandChecked(unsigned command) const;

    // --- dropped blocks and terminals ----------------------------------------------
    // Attaches every dropped frame's input or output block to the terminal
    // under it; the routing mask is rebuilt when any was.
    void AttachDroppedBlocks(CGfxGestSelection& list);
    // 1 when a terminal took the block or refused it with a message.
    int AttachDroppedBlock(CGfxSelection* frame);
    // A block the terminal under it did not take goes inwards, off the
    // other blocks.
    void MoveRefusedBlockInwards(CGfxFonction* graphic, const CGfxPlotES& terminal);
    bool OnDrop(const QMimeData* data, std::uint32_t effect, QPoint point) override;

    // --- macros ------------------------------------------------------------------------
    // The macro block whose graphic is the only selection, unless the
    // document's macros are locked; null otherwise.
    CFctBase* GetSelectedMacroBlock();
    void OnShowMacro();
    void OnSaveMacro();
    // One zoom step of the active view with Ctrl, else the scroll.
    bool OnMouseWheel(Qt::KeyboardModifiers modifiers, int delta);

    // --- mouse ---------------------------------------------------------------------------
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint client) override;
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint client) override;
    void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint client) override;
    void OnLButtonDblClk(QPoint client) override;

    CIhmEditFeedback& Feedback() { return *m_feedback; }

protected:
    void OnPaintViewport(QPaintEvent& event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InstallEditViewCommands();
    void EndLinkDrawing(Qt::KeyboardModifiers modifiers, QPoint client);
    void EndLinkEndMove(QPoint client);
    void ClearPlotList();

    CIhmPlotLayout m_plotLayout{*this};
    int m_cursorOnPin = 0;
    std::unique_ptr<CIhmEditFeedback> m_feedback;
};

// The view as an edit view (edit, macro and clone views), or null.
CIhmEditView* AsEditView(QObject* object);
// The document's main diagram view: its first edit view that is not a
// macro view; null when none.
CIhmEditView* FindMainEditView(k52::ui::Document& document);
