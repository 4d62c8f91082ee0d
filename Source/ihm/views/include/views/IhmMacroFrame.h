// The child frame of a program's macros: its first view and one view per
// macro shown, one visible at a time, under a toolbar with the sorted macro
// combo, the properties button and the way back to the program. The user
// never closes it: closing minimises it, and it hides itself whenever it
// would show its first view and while the macros are locked.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include <cstdint>
#include <functional>

#include "frame/ChildFrame.h"
#include "platform/LaterDeletes.h"
#include "platform/ui/Commands.h"
#include "views/IhmMacroView.h"

namespace k52::ui {
class Document;
class View;
}  // namespace k52::ui

class CFctBase;
class CIhmK5BarMacro;
class CIhmProjetDoc;
class QStackedWidget;

struct CMacroFrameEntries {
    // The view the frame is made with.
    std::function<k52::ui::View*(QWidget* parent)> firstView;
    // The document shows that macro block in its macro view.
    std::function<void(CFctBase* macro)> showMacro;
    // A blank first view of the macro kind; no macro is shown.
    static CMacroFrameEntries StandIns();
};

class CIhmMacroFrame : public QMdiSubWindow,
                       public k52::ui::CommandTarget,
                       public IChildFrameViews,
                       public IChildFrameOwnBar,
                       public IIhmMacroViewFrame {
    Q_OBJECT
public:
    static constexpr int kToolBarId = 59454;
    static constexpr int kComboWidth = 160;
    static constexpr int kSeparatorWidth = 15;
    static constexpr int kFirstPaneId = 0xE900;
    static constexpr unsigned kCmdProperties = 42001;
    static constexpr unsigned kCmdProgramView = 36137;
    static constexpr std::uint32_t kTextProperties = 41648;
    static constexpr std::uint32_t kTextProgramView = 35156;
    static constexpr std::uint32_t kTextTitle = 41633;

    explicit CIhmMacroFrame(CMacroFrameEntries entries = CMacroFrameEntries::StandIns());
    ~CIhmMacroFrame() override;

    // The toolbar and the first view for the document; false when either
    // cannot be made.
    bool Create(k52::ui::Document& document);

    k52::ui::Document* GetDocument() const { return m_document; }
    CIhmProjetDoc* GetProjetDoc() const;
    CIhmK5BarMacro& MacroBar() const { return *m_bar; }
    // The macro bar.
    QWidget* GetOwnBar() const override;
    k52::ui::View* GetActiveView() const override;
    k52::ui::View* GetFirstView() const { return m_firstView; }
    // The macro the active view shows: a macro view's own, else the one the
    // frame was last asked to show.
    CFctBase* GetShownMacro() const;

    // A view joins the frame, hidden; it leaves it when deleted. A macro
    // view whose definition lets go of it is deleted once no caller still
    // holds it (Undo and Redo read the macros back with views of their
    // own); the one the frame shows, once the frame turns from it.
    void AddView(k52::ui::View* view);
    // Makes the view the visible, active one; back on the first view the
    // frame hides.
    void SwitchToView(k52::ui::View* view);
    // The document shows `macro` in `view`: the frame switches to it and
    // comes to the front.
    void ShowMacro(k52::ui::View* view, CFctBase* macro);
    // Back to the first view, hidden, when `macro` is the one shown or
    // either is null.
    void ReturnToMainView(CFctBase* macro);
    // The program's edit frame shows the program and comes to the front.
    void ActivateEditFrame();
    // One entry per macro block: "ID - Mnn" or "ID - Mnn - name", sorted,
    // the shown macro's entry selected.
    void FillMacroCombo() override;
    // The title names the program and the macro shown.
    void UpdateMacroTitle(CFctBase* shown);
    void ClearMacroCombo() override;

protected:
    void closeEvent(QCloseEvent* event) override;

public:
    // Refuses to show the first view, or anything while the macros are
    // locked.
    void setVisible(bool visible) override;

private:
    bool ShowsFirstView() const;
    // The view, whose definition let go of it, goes when the program's loop
    // waits with no handler of the current operation on the stack: at that
    // moment nothing (an undo, a find, this frame) still holds it.
    void RetireView(k52::ui::View* view);
    void ShowRunningValues(k52::ui::View* view);
    void OnActivated();
    // The keys to the view shown, in place of the frame's first control.
    void GiveKeysToView();
    void OnSelectMacro(int index);

    CMacroFrameEntries m_entries;
    k52::ui::Document* m_document = nullptr;
    CIhmK5BarMacro* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    bool m_firstViewKnown = false;
    k52::ui::View* m_firstView = nullptr;
    CFctBase* m_shownMacro = nullptr;
    // Set while filling the list picks the macro a hidden frame will show:
    // the frame then stays hidden.
    bool m_quietShow = false;
    // A view whose definition went while the frame showed it.
    QPointer<k52::ui::View> m_leaving;
    // The views retired and not deleted yet; those left go with the frame.
    k52::platform::LaterDeletes m_retired;
};

// The combo text of a macro block.
QString MacroComboText(CFctBase& macro);
