// What the project document asks of the rest of the workshop: the main frame,
// the views of one document, the dialogs, the wait dialogs, the monitor
// thread, the connection sessions and the loader, simulator and plug-in
// bridges. Each is a small interface that its own subsystem fills in; the
// process holds one of each (not owned) and a missing one means "not there".
// Tests install fakes.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "DllIdentity.h"
#include "doc/DocProgramConfig.h"

class CBaseBuffer;
class CBaseObjet;
class CDevExtension;
class CDevVexa;
class CIhmProjetDoc;
class IFctBlockList;

namespace k52::platform {
class Event;
}

// Commands the document posts to the main window.
inline constexpr std::uint32_t kDocCmdEditionMode = 32811;
inline constexpr std::uint32_t kDocCmdFrontPanel = 32955;
inline constexpr std::uint32_t kDocCmdViewShown = 57649;

// Run states of a target.
inline constexpr int kDocTargetRunning = 21;
inline constexpr int kDocTargetStopped = 22;

// The main frame of the program.
class IDocMainFrame {
public:
    virtual ~IDocMainFrame() = default;
    virtual void SetCurrentDoc(CIhmProjetDoc* document) = 0;
    virtual CIhmProjetDoc* GetCurrentDoc() = 0;
    virtual void SetTargetRunState(int state) = 0;
    virtual void SetJauge(int total, int used, int flag) = 0;
    virtual void ShowFunctionBars(bool show) = 0;
    virtual void UpdateStandardBarMode(int mode) = 0;
    virtual void BuildMenus(int first, int second) = 0;
    // How many document templates have documents open.
    virtual int CountTemplatesWithDocuments() = 0;
    // How many documents are open, of every template.
    virtual int CountOpenDocuments() = 0;
    // The function bar re-selects its entry and reloads its block bar for the
    // active document.
    virtual void RefreshFunctionBars() = 0;
    // Posts a command id to the main window.
    virtual void PostCommand(std::uint32_t command) = 0;
    // Runs a command of the main window at once.
    virtual void SendCommand(std::uint32_t command) = 0;
};

// The views and frames of one document (its edit view and frame, the
// supervision view, the macro frame and views, the clock, analogue-input
// and front-face windows).
class IDocViews {
public:
    virtual ~IDocViews() = default;
    // Every view but the main-frame part and preview views empties its
    // object part (before an undo restore).
    virtual void EmptyObjectParts() = 0;
    virtual void RedrawViews(bool invalidate, bool relayout) = 0;
    // The simulated-clock window of the edit frame takes the date format.
    virtual void SetClockDateFormat(int format) = 0;
    // The 100 ms refresh timer of the main edit view.
    virtual void StopViewTimer() = 0;
    // Red cross over a block graphic (kind 0x40000020).
    virtual void SetCrossedOut(CBaseObjet* blockGraphic, bool on) = 0;
    // The edit frame's information bar and program header take the
    // controller's and the document's texts.
    virtual void UpdateHeaderTexts() = 0;

    // --- project file
    // The persistent object part of every diagram view but clone and macro
    // views, written before the graph.
    virtual void StoreObjectParts(CBaseBuffer& /*stream*/) {}
    // After an open: every diagram view rebuilds its layout and takes back
    // its placement (a macro frame stays hidden while the macros are
    // locked), the plots, block graphics and junctions refresh, the main
    // edit frame becomes active; false when the layout cannot be rebuilt.
    virtual bool RestoreAfterOpen(bool /*macrosLocked*/) { return true; }
    // Every diagram view drops the red frames it shows over blocks (before
    // a save, and before a compile flags blocks anew).
    virtual void DropFoundMarks() {}
    // Every diagram view rebuilds its layout and is redrawn, the edit frame
    // refreshes its title (after a save).
    virtual void RefreshAfterSave() {}

    // --- what the object loader and the blocks ask of the views (a host
    // without them has none) ----------------------------------------------------------
    // The object part of an existing window: the edit view (0x10000001), the
    // front-face bar (0x10000004) or the parameter view (0x10000100).
    virtual CBaseObjet* GetWindowObjectPart(std::uint32_t /*kind*/) { return nullptr; }
    // A macro view loaded into the supervision view: its initial update.
    virtual void InitialUpdateMacroView(CBaseObjet* /*viewPart*/) {}
    virtual void RebuildAnalogInputSliders() {}
    // The edit frame's block list view, when it is the active view.
    virtual void RefreshBlockListView() {}
    // The macro definition shown in the macro view.
    virtual IFctBlockList* GetEditedMacroDef() { return nullptr; }
};

// The dialogs the document runs; each is given its data and gives back the
// user's answer.
class IDocDialogs {
public:
    virtual ~IDocDialogs() = default;
    // The list dialog: the heading lines first, then the lines; the
    // platform's OK (1) or Cancel (2).
    virtual int ShowList(const QStringList& lines, std::uint32_t questionText) = 0;
    // The macro password dialog: the typed number, or none when cancelled.
    virtual std::optional<std::uint32_t> AskMacroPassword(std::optional<std::uint32_t> previousEntry) = 0;
};

// The modal wait dialogs of long operations: they close when the event is
// set; false when the user closed one first.
class IDocWaits {
public:
    virtual ~IDocWaits() = default;
    virtual bool WaitWithProgress(k52::platform::Event& done, const QString& text) = 0;
    virtual bool WaitWithAnimation(k52::platform::Event& done, const QString& text) = 0;
    // The moment before a wait dialog shows: waits up to `milliseconds` for
    // the event; true when it is set. A window's host keeps its loop
    // answering meanwhile.
    virtual bool WaitBeforeDialog(k52::platform::Event& done, int milliseconds);
};

// The document's monitor thread: the cyclic exchange with the target.
class IDocMonitorThread {
public:
    virtual ~IDocMonitorThread() = default;
    virtual bool IsRunning() const = 0;
    // Stops the thread and waits for it (up to 9000 ms).
    virtual void StopAndWait() = 0;
    virtual void SetHalted(bool halted) = 0;
    virtual void SetTargetStopped(bool stopped) = 0;
};

// The connection sessions of the documents.
class IDocSessionManager {
public:
    virtual ~IDocSessionManager() = default;
    virtual void CloseDocSession(CIhmProjetDoc* document) = 0;
};

// Identity of a connected controller: 361 bytes as the loader reads it.
using DocIdentity = std::array<std::uint8_t, 361>;
// Version summary of the base or of an extension: 24 bytes.
using DocVersionSummary = std::array<std::uint8_t, 24>;

// The loader bridge bound to the current document's session.
class IDocLoaderBridge {
public:
    virtual ~IDocLoaderBridge() = default;
    // The target's identity; false on failure.
    virtual bool ReadIdentiteCible(int destination, DocIdentity& identity, int& status) = 0;
    // Summary of the base (position 0) or of the extension in position 2 or 3.
    virtual DocVersionSummary BuildVersionBytes(const DocIdentity& identity, int position) = 0;
    // Catalogue number of the extension connected at position 2 or 3; 0 none.
    virtual std::uint32_t GetIdentityNumber(const DocIdentity& identity, int position) = 0;
    // Whether the reference text matches the identity code (true when there
    // is nothing to compare).
    virtual bool CheckIdentityCode(const QString& reference, const DocIdentity& identity) = 0;
};

// A loaded plug-in block library.
class IDocPluginLibrary {
public:
    virtual ~IDocPluginLibrary() = default;
    // Option bytes 1, 3 and 2 of its block model: major, minor and build.
    virtual void GetModeleVersion(std::uint8_t& major, std::uint8_t& minor, std::uint8_t& build) = 0;
    virtual QString GetModeleName() = 0;
    // The version and index of the library itself, as a controller's slot
    // holds them in its bytes 4 and 5.
    virtual void GetVersion(std::uint8_t& version, std::uint8_t& index) = 0;
};

// The plug-in library manager and the simulator bridge.
class IDocBridges {
public:
    virtual ~IDocBridges() = default;
    // The plug-in library whose block type is that number, or null.
    virtual IDocPluginLibrary* FindByType(std::uint16_t type) = 0;
    // Command 4 of the simulator: the shared simulator interface's identity;
    // 0 on success.
    virtual int GetInterfaceVersion(DllIdentity& identity) = 0;
    // Old-firmware test of an extension model against its summary.
    virtual bool IsOldExtensionFirmware(const CDevExtension& extension, const DocVersionSummary& summary) = 0;
};

// The program's recipients (in its daughter-board image) and the
// application's recipient directory.
class IDocRecipients {
public:
    virtual ~IDocRecipients() = default;
    virtual bool ProgramMatchesDirectory(CIhmProjetDoc& document) = 0;
    // The program's recipients become the application's directory.
    virtual void DirectoryFromProgram(CIhmProjetDoc& document) = 0;
    // The program takes the application's directory.
    virtual void ProgramFromDirectory(CIhmProjetDoc& document) = 0;
};

// The process's document services (not owned).
struct DocServices {
    IDocMainFrame* mainFrame = nullptr;
    IDocDialogs* dialogs = nullptr;
    IDocWaits* waits = nullptr;
    IDocSessionManager* sessions = nullptr;
    IDocLoaderBridge* loader = nullptr;
    IDocBridges* bridges = nullptr;
    IDocRecipients* recipients = nullptr;
    // Makes the monitor thread object of a new document; null leaves the
    // document without one.
    std::function<std::unique_ptr<IDocMonitorThread>()> makeMonitor;
    // The GPRS settings of the remote-service variant; none: empty texts.
    std::function<DocGprsDefaults()> gprsDefaults;
};

void SetDocServices(const DocServices& services);
const DocServices& GetDocServices();
// The loader bridge bound to the current document's session, or null.
IDocLoaderBridge* GetCurrentDllChargeur();
