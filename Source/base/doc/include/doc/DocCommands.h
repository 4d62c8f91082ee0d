// The program-level commands of the project document (properties,
// communication target, module choice, renumbering, panel toggles, macro
// creation) and what they ask of the user interface: the dialogs run with
// the data below, the frames, bars and macro views of one document. The
// shell installs one command host for the process; tests install fakes.
#pragma once

#include "base/BaseHisto.h"
#include "dev/DevExtensionSettings.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CBaseObjet;
class CIhmProjetDoc;
class IDocBlock;

// Command ids of the document's message map.
inline constexpr std::uint32_t kDocCmdProperties = 32915;
inline constexpr std::uint32_t kDocCmdPropertiesGeneral = 33111;
inline constexpr std::uint32_t kDocCmdPropertiesConfig = 33134;
inline constexpr std::uint32_t kDocCmdPropertiesDate = 33135;
inline constexpr std::uint32_t kDocCmdCommunicationTarget = 42023;
inline constexpr std::uint32_t kDocCmdModuleChoice = 32976;
inline constexpr std::uint32_t kDocCmdModuleChoiceLast = 32979;
inline constexpr std::uint32_t kDocCmdRenumberBlocks = 32828;
inline constexpr std::uint32_t kDocCmdRenumberLinks = 32907;
inline constexpr std::uint32_t kDocCmdTimeProgJumpBar = 2063;
inline constexpr std::uint32_t kDocCmdAnalogInputs = 2064;
inline constexpr std::uint32_t kDocCmdSummaryTable = 2065;
inline constexpr std::uint32_t kDocCmdUndo = 57643;
inline constexpr std::uint32_t kDocCmdRedo = 57644;

// Bars of the edit frame.
inline constexpr std::uint32_t kDocBarTimeProgJump = 59451;
inline constexpr std::uint32_t kDocBarSummary = 59443;

// Window ids of macro views: those made by macro creation, and those the
// object loader asks for.
inline constexpr std::uint32_t kDocMacroViewFirstId = 59648;
inline constexpr std::uint32_t kDocLoadedMacroViewFirstId = 59904;

// The first page the properties sheet shows.
enum class DocPropertiesPage { kGeneral = 1, kConfig = 2, kDate = 3 };
// The page an extension in place 2 or 3 asks for.
enum class DocExtensionPage { kAnalog, kEthernet, kModbus, kGeneric };

// What the properties sheet shows and gives back.
struct DocProperties {
    struct Extension {
        int place = 0;  // 2 or 3
        DocExtensionPage page = DocExtensionPage::kGeneric;
        DevSettingsBlock settings{};
        friend bool operator==(const Extension&, const Extension&) = default;
    };

    QString title;   // at most 24 characters
    QString author;  // at most 32 characters
    std::uint8_t version = 0;
    std::uint8_t release = 0;
    QString comment;
    std::uint16_t macroPassword = 0;  // as typed, not in its stored form
    std::uint16_t cycle = 0;
    std::uint8_t watchdog = 0;
    std::uint8_t pwmFrequency = 0;
    std::uint8_t filter = 0;
    std::uint32_t compileOption = 0;
    std::uint8_t videoInverse = 0;
    std::uint8_t energySaving = 0;
    std::array<std::uint8_t, 6> summerTime{};
    int dateFormat = 0;
    bool panelRestricted = false;
    std::vector<Extension> extensions;
    std::vector<CBaseHisto::Texts> history;
    // Shown, not edited.
    std::uint8_t maxCycle = 0;
    std::uint8_t defaultCycle = 0;
    // Stored on every OK, apart from the rest.
    QString label;  // at most 18 characters
    std::uint8_t labelMode = 0;

    // The values whose change makes an undo step (not the label).
    bool SameSettings(const DocProperties& other) const;
};

// What the communication target dialog shows and gives back: the first 847
// bytes of the program table, the blocks of the program that depend on
// them, and the controller's communication variant.
inline constexpr std::size_t kDocCommHeaderBytes = 847;
struct DocCommTarget {
    std::array<std::uint8_t, kDocCommHeaderBytes> header{};
    bool hasModbusBlocks = false;      // types 100 to 103
    bool hasModbusTcpBlocks = false;   // types 139 to 142
    bool hasModbusIpBlocks = false;    // types 135 to 138 (Ethernet variant)
    std::int32_t commVariant = 0;
};

// A macro view made for a document.
class IDocMacroView {
public:
    virtual ~IDocMacroView() = default;
    virtual std::uint32_t GetWindowId() const = 0;
    // The view's persistent object part.
    virtual CBaseObjet* GetObjectPart() = 0;
    // The graphics of the selection move into the view, or back out of it.
    virtual void TakeGraphics(const std::vector<CBaseObjet*>& graphics) = 0;
    virtual void GiveGraphicsBack() = 0;
};

// The user interface of the commands.
class IDocCommandHost {
public:
    virtual ~IDocCommandHost() = default;

    // --- dialogs: TRUE on OK with the edited values in data.
    virtual bool RunProperties(CIhmProjetDoc& document, DocProperties& data, DocPropertiesPage first) = 0;
    virtual bool RunCommunicationTarget(CIhmProjetDoc& document, DocCommTarget& data) = 0;
    virtual void RunModuleChoiceSheet(bool flag) = 0;

    // --- parts of the document kept by other subsystems
    // The daughter-board settings that the communication dialog edited are
    // stored (inside the command's undo step); true when the image changed.
    virtual bool StoreDaughterBoardSettings(CIhmProjetDoc& document) = 0;
    // The daughter-board image updates its message modes from the table.
    virtual void UpdateMessageModes(CIhmProjetDoc& document) = 0;
    virtual void SetDaughterBoardLanguage(CIhmProjetDoc& document, unsigned language) = 0;
    // The print information takes the application's default texts; after a
    // change of controller its printing references are reset, which leaves
    // the person's page setup as it was.
    virtual void SetPrintTexts(CIhmProjetDoc& document, const QStringList& texts) = 0;
    virtual void ResetPrintRefSettings(CIhmProjetDoc& document) = 0;

    // --- frames and bars of the document
    // When the main edit view shows its input and output plots, they are
    // refreshed and the view redrawn (after a change of controller).
    virtual void RefreshIoPlots(CIhmProjetDoc& document) = 0;
    virtual void ToggleEditFrameBar(CIhmProjetDoc& document, std::uint32_t bar) = 0;
    virtual bool IsAnalogInputsShown(CIhmProjetDoc& document) = 0;
    // Fills the analog inputs window from the program, titles and shows it.
    virtual void ShowAnalogInputs(CIhmProjetDoc& document, const QString& title) = 0;
    virtual void HideAnalogInputs(CIhmProjetDoc& document) = 0;
    // The edit frame collects its objects and the function bar's block list
    // is filled from them.
    virtual void FillSummaryBlockList(CIhmProjetDoc& document) = 0;
    // The active frame is a visible edit frame that is not a macro frame.
    virtual bool IsActiveEditFrameVisible(CIhmProjetDoc& document) = 0;
    virtual void LayoutEditFrame(CIhmProjetDoc& document) = 0;
    // The edit view's frame shown (maximized or normal-sized), updated,
    // fitted and scrolled to the origin; the supervision and macro frames
    // updated, initialised and activated; afterEachView runs after each.
    virtual void ShowFramesAfterChange(CIhmProjetDoc& document, bool maximized,
                                       const std::function<void()>& afterEachView) = 0;
    virtual void UpdateFrameTitles(CIhmProjetDoc& document) = 0;
    // After an undo: the macro frame refills its list (when there is one),
    // the edit frame refreshes itself (when there is one).
    virtual void FillMacroCombo(CIhmProjetDoc& document) = 0;
    virtual void RefreshEditFrame(CIhmProjetDoc& document) = 0;
    // The macro frame's state flags (8: the program has macro blocks).
    virtual void SetMacroFrameState(CIhmProjetDoc& document, int flags) = 0;

    // --- macro views
    // A new macro view, child of the macro frame, with that window id.
    virtual IDocMacroView* CreateMacroView(CIhmProjetDoc& document, std::uint32_t windowId) = 0;
    virtual void DestroyMacroView(CIhmProjetDoc& document, IDocMacroView* view) = 0;
    // The macro frame switches to the view of that macro block.
    virtual void ShowMacroView(CIhmProjetDoc& document, IDocMacroView* view, IDocBlock* macroBlock) = 0;
    // The document's macro view (made when it has none yet) shows the macro
    // block, its frame in front.
    virtual void ShowMacro(CIhmProjetDoc& /*document*/, IDocBlock* /*macroBlock*/) {}
};

void SetDocCommandHost(IDocCommandHost* host);
IDocCommandHost* GetDocCommandHost();
