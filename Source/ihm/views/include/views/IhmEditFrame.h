// The program's child frame: the splitter with the edit view (and its
// clone pane when split), the block list that can take the splitter's
// place, the title-block bar, the floating simulated-time and function bars
// and the analogue-input window. It gives the frame title and the status
// texts of its bars, the split command, the view switch and the states of
// the edit view's macro commands, and closes the program on its close box.
#pragma once

#include <QMdiSubWindow>

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/ChildFrame.h"
#include "platform/ui/Commands.h"
#include "views/IhmEditFrameParts.h"
#include "views/IhmEditPanes.h"

namespace k52::ui {
class ControlBar;
class Document;
class View;
}  // namespace k52::ui

class CBaseSplitter;
class CDevVexa;
class CFctBase;
class CIhmBaseView;
class CIhmBlocBarreFonct;
class CIhmDialogBar;
class CIhmK5BarCartouche;
class CIhmLdParamView;
class CIhmProjetDoc;
class QStackedWidget;
class QVBoxLayout;

class CIhmEditFrame : public QMdiSubWindow,
                      public k52::ui::CommandTarget,
                      public IChildFrameViews,
                      public IChildFrameOwnBar,
                      public IIhmFrameMessageStrings,
                      public IIhmEditPanes {
    Q_OBJECT
public:
    static constexpr int kFirstPaneId = 0xE900;
    static constexpr int kParamViewId = 0xE901;
    static constexpr int kMaximumRows = 2;
    static constexpr int kMinimumPane = 20;
    static constexpr int kTitleBlockBarId = 59440;
    static constexpr unsigned kTitleBlockBarStyle = 0x2800;
    static constexpr unsigned kFloatStyle = 0x2000;
    static constexpr std::uint32_t kBackgroundSimulatedTime = 0x66DAF4;  // COLORREF
    // Commands and messages.
    static constexpr unsigned kCmdToggleSplit = 36140;
    static constexpr unsigned kCmdParamView = 33113;
    static constexpr unsigned kCmdProgramView = 36137;
    static constexpr unsigned kCmdMagnetoBar = 33001;
    static constexpr unsigned kCmdCreateMacro = 42000;
    static constexpr unsigned kCmdShowMacro = 42002;
    static constexpr unsigned kCmdSaveMacro = 42004;
    static constexpr unsigned kMsgMagnetoAction = 0x0400 + 47;
    static constexpr unsigned kMsgAnswerZero = 0x0400 + 44;

    explicit CIhmEditFrame(CEditFrameEntries entries = CEditFrameEntries::Defaults());
    ~CIhmEditFrame() override;

    // Makes the bars, the analogue-input window, the splitter with the edit
    // view and the hidden block list for the document; false when any part
    // cannot be made (the frame is then of no use).
    bool Create(k52::ui::Document& document);

    k52::ui::Document* GetDocument() const { return m_document; }
    CIhmProjetDoc* GetProjetDoc() const;
    CBaseSplitter& Splitter() const { return *m_splitter; }
    // --- the panes as the views reach them ------------------------------------------
    CIhmBaseView* GetFirstPane() const override;
    CIhmBaseView* GetSecondPane() const override;
    CIhmBaseView* GetActivePane() const override;
    // The function-bar dialog of bar 59443, when it is one.
    CIhmBlocBarreFonct* GetFunctionBar() const override;
    CIhmLdParamView* ParamView() const { return m_paramView; }
    // The view the commands go to: the splitter's active pane, or the block
    // list while it is shown.
    k52::ui::View* GetActiveView() const override;
    // 0x10000100 while the block list is shown, else 0x10000001.
    std::uint32_t GetActiveViewKind() const;
    bool IsSplit() const override;
    // 33113 shows the block list, 36137 the program (the split kept).
    void SwitchView(unsigned command);
    // SwitchView, then the frame is restored when iconic, else made the
    // active child.
    void ShowViewInFront(unsigned command);
    // While the frame is the active child, the main frame's menus follow the
    // document's mode and the active view kind, and its views refresh.
    void RefreshModeBars();
    void RefreshParamView();
    // The function bar draws the block's row again (every row for null).
    void RedrawFunctionRow(const CFctBase* block);
    // The function bar and the parameter view draw every row again: the
    // blocks' current values changed.
    void RedrawBlockRows();
    // The program's blocks outside macros, less those with nothing to show
    // (no parameters, empty comment), less the hidden inner blocks of
    // locked macros.
    std::vector<CFctBase*> CollectParamBlocks() const;

    // --- bars -----------------------------------------------------------------------
    k52::ui::ControlBar* GetMagnetoBar() const;
    k52::ui::ControlBar* GetFunctionDialogBar() const;
    QWidget* GetWndMagneto() const;
    // What bar 59443 hosts.
    QWidget* GetBlocBarreFonct() const;
    QWidget* GetAnalogInputWindow() const { return m_analogInputs; }
    CIhmK5BarCartouche* GetTitleBlockBar() const { return m_titleBlock; }
    // The title-block bar.
    QWidget* GetOwnBar() const override;
    // Makes the title-block bar once; 1.
    int EnsureTitleBlockBar();
    // Shows or hides the bar with that id (59451 or 59443).
    void ToggleBar(std::uint32_t barId);
    // Leaving simulation (3) or monitoring (1) hides what that mode showed;
    // nothing without a document or for an imported one.
    void UpdateBarsForMode(int mode);
    // The program header's title, author and version into the title block.
    void UpdateProgramHeaderTexts();
    // The controller's name and its first two extensions' (empty when
    // absent) into the title block.
    void UpdateInfoBarTexts(const CDevVexa* controller);

    // --- texts ----------------------------------------------------------------------
    QString FrameTitle() const;
    void UpdateFrameTitle();
    // The status text of one of the frame's bar items when the command has
    // none of its own; empty otherwise.
    static QString GetMessageString(unsigned command);
    // The tooltip of a bar control that has none of its own: the command's
    // own tooltip text, else its status text above.
    static QString GetToolTipText(unsigned command);
    QString GetFrameMessageString(unsigned command) const override { return GetMessageString(command); }

    // --- macro commands of the edit view ---------------------------------------------
    bool CanCreateMacro() const;
    bool CanShowMacro() const;
    bool CanSaveMacro() const;

    // A message posted to the frame (47: simulated-time action, 44: nothing);
    // answered 0.
    long OnFrameMessage(unsigned message, int wParam);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool CreateBars();
    // Every control of the bar without a tooltip of its own gets its
    // command's (GetToolTipText).
    static void GiveToolTips(QWidget& bar);
    bool CreateClient();
    void InstallCommands();
    // The one selected object's macro block when it is the only one.
    CFctBase* SelectedSingleMacro() const;
    bool ParamViewShown() const;

    CEditFrameEntries m_entries;
    k52::ui::Document* m_document = nullptr;
    QWidget* m_client = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QStackedWidget* m_stack = nullptr;
    CBaseSplitter* m_splitter = nullptr;
    bool m_splitterCreated = false;
    CIhmLdParamView* m_paramView = nullptr;
    CIhmDialogBar* m_magnetoBar = nullptr;
    CIhmDialogBar* m_functionBar = nullptr;
    QWidget* m_analogInputs = nullptr;
    CIhmK5BarCartouche* m_titleBlock = nullptr;
};

// The edit frame that holds the view, or null.
CIhmEditFrame* EditFrameOf(const QWidget* view);
