// What the main frame uses of the other subsystems, one small interface
// each. A neighbour that is missing is null: its commands are disabled.
#pragma once

#include <QStringList>

#include "app/ActiveDocument.h"

class QKeyEvent;
class CSessionComm;
class CDllK52DC46;
class ICarteFilleConfig;
class ILabelTable;

namespace k52::ui {
class CommandTarget;
class ControlBar;
}  // namespace k52::ui

// The project document as the frame reads it.
class IFrameDocument : public IShellDocument {
public:
    // The controller description's communication variant; -1 without one.
    virtual int GetCommVariant() const = 0;
    virtual int GetFreeSlots() const = 0;
    virtual int GetTotalSlots() const = 0;
    virtual bool IsModified() const = 0;
    // Asks the save question; false when the user cancelled.
    virtual bool SaveModified() = 0;
    // Redraws every view of the document, its layout too when asked.
    virtual void RedrawViews(int invalidate, int layout) = 0;
    // The daughter-board image and the label table as the loader exchanges
    // them; null when the document has none.
    virtual ICarteFilleConfig* GetBoardImage() { return nullptr; }
    virtual ILabelTable* GetLabelImage() { return nullptr; }
};

// A view that zooms (the diagram views): levels 0 to 9.
class IZoomableView {
public:
    static constexpr int kMaxZoomLevel = 9;
    virtual ~IZoomableView() = default;
    virtual int GetZoomLevel() const = 0;
    // Sets the level and redraws the view.
    virtual void SetZoomLevel(int level) = 0;
    virtual int GetZoomPercent() const = 0;
};

// The active child frame: its document and the kind of its active view.
struct ActiveChild {
    IFrameDocument* document = nullptr;
    std::uint32_t viewKind = 0;  // 0: no active view
    // Where commands go first: the active view, its document, the child frame.
    const k52::ui::CommandTarget* viewCommands = nullptr;
    const k52::ui::CommandTarget* documentCommands = nullptr;
    const k52::ui::CommandTarget* frameCommands = nullptr;
    IZoomableView* zoom = nullptr;  // the active view, when it zooms
};

// The bars of the frame and what the frame asks of them.
enum class BarKind { Standard, ZoomGauge, Function, Fbd, Draw, Simulation, Instrumentation, FrontFace };

class IFrameBarKit {
public:
    virtual ~IFrameBarKit() = default;
    // Fills the bar; false when it cannot be created.
    virtual bool Create(BarKind kind, k52::ui::ControlBar& bar) = 0;
    virtual void UpdateActivityIndicator(int show, int advance) = 0;
    virtual void SetGauge(bool visible, int maximum, int position) = 0;
    virtual void SetSimuMode(int mode, int programType) = 0;
    virtual void SelectFunctionTab(int tab) = 0;
    // The function bar re-selects its current tab and the function-block
    // bar reloads it (for the active document).
    virtual void ReloadFunctionBars() = 0;
    virtual bool IsFrontFaceRefreshing() = 0;
    virtual void FrontFaceKey(const QKeyEvent& key) = 0;
    // The zoom percentage shown on the zoom/gauge bar.
    virtual void ShowZoom(int percent) = 0;
    // The front face shows a screen image read from the controller; false
    // when the image carries no screen (the face keeps what it showed).
    virtual bool ShowFrontFaceScreen(const std::uint8_t*, std::size_t) { return false; }
};

// The function-bar catalogue.
class IFunctionBarCatalogue {
public:
    virtual ~IFunctionBarCatalogue() = default;
    // Loads the default file; false with the warnings when it is not valid.
    virtual bool LoadDefault(QStringList& warnings) = 0;
    virtual void RefillMacroTab() = 0;
};

// Connection sessions and the loader bridge of the library holder.
class IFrameConnections {
public:
    virtual ~IFrameConnections() = default;
    // The key of the last document that asked for its session (null: none
    // or the null key).
    virtual const void* LastSessionKey() = 0;
    virtual void CloseSession(const void* key) = 0;
    // The session kept under `key`, created with the idle time-out on first
    // use; null when it cannot be made.
    virtual CSessionComm* GetSession(const void* key, int idleSeconds) = 0;
    // The one loader bridge, bound to `session`.
    virtual CDllK52DC46* BindLoader(CSessionComm* session) = 0;
};

// Other services of the frame's commands and of closing.
class IFrameServices {
public:
    virtual ~IFrameServices() = default;
    virtual void StopRemoteFrontPanel() = 0;
    virtual void StopRecording() = 0;
    // Back to edition (command 32811).
    virtual void SetEditionMode() = 0;
    // Opens a dropped file as a project.
    virtual void OpenDocumentFile(const QString& path) = 0;
    virtual void ReleaseInstruOleLock() = 0;
    virtual void RevokeInstruClassObjects() = 0;
};

// Opens a help page (a file path or URL); false when it cannot.
using HelpOpener = std::function<bool(const QString& target)>;

struct FrameNeighbours {
    IFrameBarKit* bars = nullptr;  // null: empty bars
    IFunctionBarCatalogue* functionBars = nullptr;
    IFrameConnections* connections = nullptr;
    IFrameServices* services = nullptr;
    HelpOpener helpOpener;  // empty: the desktop's viewer
};

// The application flags that steer closing and the instrumentation bar.
struct FrameAppFlags {
    bool automation = false;
    bool launchedByAutomation = false;
    bool closeRequestedByAutomation = false;
};
