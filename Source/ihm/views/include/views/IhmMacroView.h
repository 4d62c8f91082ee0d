// The view of one macro's contents: the blocks and links of its definition,
// with the macro's pins drawn as connection points on the sheet's left
// (inputs) and right (outputs) edges. A link drawn to a free connection
// point makes a new macro pin; every change is pushed to the macro blocks
// of the program that use the definition. At most 20 pins a side.
#pragma once

#include "doc/DocCommands.h"
#include "fct/FctMacroLinkRules.h"
#include "fct/FctMacroView.h"
#include "views/IhmEditView.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CFctMacro;
class CFctMacroDef;
class CGfxMacroConnexion;
class CIhmMacroViewRecord;

namespace macroview {
inline constexpr unsigned kMacroProperties = 42001;
inline constexpr std::uint32_t kTextOutputsFull = 37674;
inline constexpr std::uint32_t kTextInputsFull = 37675;
inline constexpr int kSideInputs = 0;
inline constexpr int kSideOutputs = 1;
// The pin kinds that get a free connection point on each side.
inline constexpr int kPlaceholderKinds[] = {2, 5, 6};
inline constexpr int kMaxPinsPerSide = 20;
inline constexpr BaseRect kInitialSheet{121, 22, 726, 528};
inline constexpr int kMinSheetWidth = 605;
inline constexpr int kMinSheetHeight = 506;
// Files from this version on keep a macro sheet as the user sized it.
inline constexpr int kFirstVersionWithFreeSheet = 50;
inline constexpr int kPointPitch = 33;
}  // namespace macroview

// What the macro frame does for its views (the frame implements it).
class IIhmMacroViewFrame {
public:
    virtual ~IIhmMacroViewFrame() = default;
    virtual void FillMacroCombo() = 0;
    virtual void ClearMacroCombo() = 0;
};

// The macro's configuration dialog on a definition: true on OK. Without one
// installed the definition keeps its values.
using MacroPropertiesEntry = std::function<bool(CFctMacroDef& definition)>;
void SetMacroPropertiesEntry(MacroPropertiesEntry entry);
const MacroPropertiesEntry& GetMacroPropertiesEntry();

class CIhmMacroView : public CIhmEditView, public IDocMacroView, public IFctMacroView {
    Q_OBJECT
public:
    static constexpr std::uint32_t kKind = 0x10004000;

    // windowId: 59648 + macro number, or 59904 + a counter for a loaded view.
    explicit CIhmMacroView(QWidget* parent = nullptr, std::uint32_t windowId = 0);
    ~CIhmMacroView() override;

    // --- the macro shown ------------------------------------------------------------
    // Shows the macro's definition (null: none) and checks the pin limits.
    void ShowMacro(CFctMacro* macro);
    CFctMacroDef* GetMacroDef() const;
    // The view only carries objects through a read and goes after it.
    void SetDiscardAfterLoad(bool discard) { m_discardAfterLoad = discard; }
    bool IsDiscardAfterLoad() const { return m_discardAfterLoad; }
    // The view as a macro view (the other diagram views answer null).
    CIhmMacroView* AsMacroView() { return this; }
    CFctMacroDef* GetShownMacroDef() override { return m_definition; }
    // The printed section's title: the macro's identifier and description.
    QString GetPrintTitle() const override;
    // A printed page shows the macro's current inner parameters.
    void DrawForPrint(QPainter& painter, bool background) override;
    // A window the person can reach shows the view, minimised or not; the
    // macro frame keeps a hidden view for every definition read with the
    // program, and shows one at a time. Only open views print.
    bool IsOpen() const;

    // --- edit-view operations it replaces -------------------------------------------
    bool CheckLinkPins(CGfxConnexion* target, bool showMessage) override;
    int CompleteLink(CGfxConnexion* target) override;
    void SetSheetRect(const BaseRect& rect, bool scrollToEdge) override;
    BasePoint GetSheetSize() const override;
    void ClearView() override;
    void UpdateForMode(int mode) override;
    void OnInitialUpdate() override;
    void PostLoad(CBaseBuffer& stream) override;
    bool OnDrop(const QMimeData* data, std::uint32_t effect, QPoint point) override;
    void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint client) override;
    void OnLButtonDblClk(QPoint client) override;
    void OnKeyDown(int key) override;

    // --- connection points -----------------------------------------------------------
    void CheckPinLimits();
    void LayoutConnexionPoints();
    void EnsurePlaceholder(std::vector<CGfxMacroConnexion*>& loose, int side, int kind, bool enabled);
    std::vector<CGfxMacroConnexion*> ConnexionPoints();
    // What the link rules know of a pin of this view.
    MacroLinkPin DescribePin(CGfxConnexion* pin) const;
    void FitSheetToContent();
    void OnMacroProperties();

    // --- IFctMacroView ----------------------------------------------------------------
    CFctMacro* GetShownMacro() const override { return m_macro; }
    // Null while the view has no frame to store its placement from.
    CBaseObjet* GetStorablePart() override;
    CBaseObjet* GetObjectPart() override { return this; }
    void SetShownMacro(CFctMacroDef& definition, CFctMacro* macro) override;
    void NotifyConnexionPoints(int code, int argument) override;
    void RefreshConnexionPoints() override;
    void RedrawNow() override;
    void ForgetDefinition() override;
    void EnsureContentVisible() override;
    void UpdatePinConnexions() override;
    std::vector<MacroViewLink> CollectBlockLinks() override;
    std::vector<CFctBase*> CollectShownBlocks() override;
    void BindBlockLinks() override;

    // --- IDocMacroView ----------------------------------------------------------------
    std::uint32_t GetWindowId() const override { return m_macroWindowId; }
    void TakeGraphics(const std::vector<CBaseObjet*>& graphics) override;
    void GiveGraphicsBack() override;

signals:
    // The definition let go of the view for good: no macro shows in it
    // again (a macro shows in its definition's view, and a definition read
    // or made anew gets a view of its own).
    void DefinitionForgotten();

private:
    // The sheet, graphics and frames of the record that stood for the view.
    void TakeLayout(CIhmMacroViewRecord& record);
    void InstallMacroViewCommands();
    // Runs a base handling and pushes the change to the macros using the
    // definition when it made an undo step (or the history is in error).
    void PushIfChanged(const std::function<void()>& handling, const std::function<void()>& push);
    void ForEachMacro(const std::function<void(CFctMacro&)>& action);
    // Every macro using the definition takes its links and blocks again.
    void RebuildEveryMacro();
    std::vector<CFctMacro*> MacrosUsingDefinition() const;
    // After a parameter dialog: the shown macro takes the definition's
    // display blocks and parameters, every macro its appearance.
    void AfterParameters();
    bool IsActiveInActiveFrame() const;
    CGfxMacroConnexion* AddConnexionPoint(int side, int kind, bool enabled);

    bool m_inputLimitWarned = false;
    bool m_outputLimitWarned = false;
    bool m_discardAfterLoad = false;
    CFctMacro* m_macro = nullptr;
    CFctMacroDef* m_definition = nullptr;
    std::uint32_t m_macroWindowId = 0;
    // Graphics taken from another view while a macro is made, with the list
    // they came from.
    std::vector<std::pair<CBaseObjet*, CGfxGestVue*>> m_taken;
};

// The view as a macro view, or null.
CIhmMacroView* AsMacroView(QObject* object);
