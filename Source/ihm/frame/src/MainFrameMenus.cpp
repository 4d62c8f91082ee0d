// The frame's menu bar, its updaters, the recent files and the context menus.
#include "frame/IhmMainFrame.h"

#include <algorithm>

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "frame/ChildFrame.h"
#include "platform/ui/Documents.h"
#include "MainFrameInternal.h"

// The menus are rebuilt only for an active child with a document and a view kind; the simulation
// bar is refreshed in either case.
void CIhmMainFrame::RebuildMenusForMode(int mode)
{
    const ActiveChild child = GetActiveChild();
    if (child.document && child.viewKind != 0)
        BuildMenus(mode, child.viewKind);
    ShowSimuBar(mode, 0);
}

void CIhmMainFrame::BuildMenus(int mode, std::uint32_t viewKind)
{
    const ActiveChild child = GetActiveChild();
    IFrameDocument* document = GetActiveDocument();
    MenuSituation situation;
    situation.automation = m_flags.automation;
    situation.hasDocument = document != nullptr;
    situation.imported = document && document->IsImportDocument();
    // A zero argument means "take it from what is active". BuildMenus(0, 0) with no document and
    // no child view gives mode 0 and kViewNone.
    situation.mode = mode ? mode : document ? document->GetMode() : 0;
    situation.viewKind = viewKind ? viewKind : child.viewKind ? child.viewKind : kViewNone;
    situation.programType = document ? document->GetProgramType() : 0;

    auto* bar = new QMenuBar(this);
    m_presence = FillMenuBar(*bar, situation, [this](std::uint32_t number) { return Text(number); });
    // Set after FillMenuBar, whose result replaces the whole of m_presence.
    m_presence.view = situation.viewKind != kViewFrontFace && situation.viewKind != kViewPreview
                      && situation.mode == IShellDocument::kModeEdition;
    if (QMenu* file = FindSubmenuByString(*bar, 35092, [this](std::uint32_t number) { return Text(number); })) {
        ShowRecentFiles(*file);
        // The menu is itself the sender, so the connection ends with it and the captured pointer
        // cannot outlive it.
        connect(file, &QMenu::aboutToShow, this, [this, file] { ShowRecentFiles(*file); });
    }
    if (QMenu* windows = FindSubmenuByString(*bar, 35108, [this](std::uint32_t number) { return Text(number); }))
        connect(windows, &QMenu::aboutToShow, this, [this, windows] { ShowWindowList(*windows); });
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        // findChildren goes down through the nested submenus but leaves out the menu itself, hence
        // the prepend.
        QList<QMenu*> menus = menu->findChildren<QMenu*>();
        menus.prepend(menu);
        for (QMenu* each : menus) {
            m_router.Attach(each);
            connect(each, &QMenu::hovered, this, &CIhmMainFrame::TrackMenuCommand);
        }
    }
    // The previous bar may be the one whose command runs now, perhaps with a
    // question open or a wait: it goes once the program's loop idles.
    auto* previous = qobject_cast<QMenuBar*>(menuWidget());
    // Read before setMenuBar, because QMainWindow hides the bar it replaces. The attribute tells a
    // bar hidden on purpose from one that was merely never shown, so only a deliberate hide
    // carries over to the new bar.
    const bool hiddenByUs = previous && previous->isHidden() && previous->testAttribute(Qt::WA_WState_ExplicitShowHide);
    setMenuBar(bar);
    if (previous && previous != bar)
        m_replacedBars.FollowPastNestedLoops(previous);
    // Shown at once rather than when the loop turns: a program frame
    // maximised before then finds no bar to hold its system menu and buttons,
    // and keeps them nowhere.
    bar->setVisible(!hiddenByUs);
    // Last, because the updaters search menuBar(), which is the new bar only from here on.
    RunMenuUpdaters();
}

// Adjusts the current bar to the document. The active child's document and GetActiveDocument() are
// followed separately, each with its own last-seen pointer, so UpdateStandardBarMode runs when
// that document changes and not on every call.
void CIhmMainFrame::RunMenuUpdaters()
{
    QMenuBar* bar = menuBar();
    const auto texts = [this](std::uint32_t number) { return Text(number); };
    const ActiveChild child = GetActiveChild();
    IFrameDocument* document = child.document;
    // No document and an imported document both count as mode 0.
    const auto documentMode = [](const IFrameDocument* d) {
        return d && !d->IsImportDocument() ? d->GetMode() : 0;
    };
    if (document) {
        if (document != m_lastSeenByController) {
            UpdateStandardBarMode(documentMode(document));
            m_lastSeenByController = document;
        }
        if (QMenu* controller = FindSubmenuByString(*bar, 35101, texts)) {
            const int mode = document->GetMode();
            // The items are found by their caption's string number and greyed. Nothing in this
            // method enables them again.
            if (mode == IShellDocument::kModeSimulation || mode == IShellDocument::kModeDebugging)
                for (std::uint32_t caption : {35125u, 36092u, 35111u}) {
                    const int position = FindMenuItemByString(*controller, caption, texts);
                    if (position >= 0)
                        controller->actions().at(position)->setEnabled(false);
                }
        }
    }
    if (IFrameDocument* active = GetActiveDocument()) {
        if (active != m_lastSeenByDirectory) {
            UpdateStandardBarMode(documentMode(active));
            m_lastSeenByDirectory = active;
        }
        const int variant = active->GetCommVariant();
        // Variants 1 to 4 keep the item and so does a negative one; 0 or 5, for example, takes it
        // off the bar.
        if (variant >= 0 && (variant < 1 || variant > 4)) {
            const int position = FindMenuItemByString(*bar, 41915, texts);
            if (position >= 0)
                bar->removeAction(bar->actions().at(position));
        }
    }
}

// The recent files stand where the menu's "Recent file" item stands, which
// stays, greyed, while the list is empty. Each open adds to the list after the
// bar was built, so the entries are laid out again each time the menu opens.
void CIhmMainFrame::ShowRecentFiles(QMenu& file)
{
    // Marks the entries made here. The command number alone cannot do it, since the first entry
    // and the placeholder both carry kFirstRecentFile.
    static const char* const kRecentEntry = "k52RecentEntry";
    const auto isRecent = [](const QAction* action) {
        const unsigned id = k52::ui::ActionCommand(action);
        return id >= kFirstRecentFile && id < kFirstRecentFile + kRecentFileCount;
    };
    const QList<QAction*> actions = file.actions();
    const auto first = std::find_if(actions.begin(), actions.end(), isRecent);
    // Without an item in the recent range there is no place to put the files, so the menu stays as
    // it is.
    if (first == actions.end())
        return;
    const auto after = std::find_if_not(first, actions.end(), isRecent);
    // The first action after the run of recent items. It lies outside the range, so the deletions
    // below leave it alive as the insertion point; null makes insertAction append at the end.
    QAction* const before = after == actions.end() ? nullptr : *after;

    QAction* placeholder = nullptr;
    // Searches the menu's children rather than its actions: a placeholder taken out by an earlier
    // call is no longer among the actions but is still a child. The returned list is a copy, so
    // deleting while walking it is harmless.
    for (QAction* action : file.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action->property(kRecentEntry).toBool())
            delete action;
        else if (k52::ui::ActionCommand(action) == kFirstRecentFile)
            placeholder = action;
    }
    const k52::ui::RecentFileList* recent = k52::ui::CurrentRecentFiles();
    const QStringList files = recent ? recent->Files() : QStringList();
    if (files.isEmpty()) {
        // A placeholder still in the menu keeps its place; only one removed earlier is put back.
        if (placeholder && !file.actions().contains(placeholder))
            file.insertAction(before, placeholder);
        return;
    }
    if (placeholder)
        file.removeAction(placeholder);
    // At most four entries, even from a longer list. They read "&1 path" to "&4 path", the digit
    // being the access key, and carry commands 57616 to 57619.
    for (int i = 0; i < files.size() && i < static_cast<int>(kRecentFileCount); ++i) {
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files.at(i))),
                                  &file);
        entry->setProperty(kRecentEntry, true);
        k52::ui::SetActionCommand(entry, kFirstRecentFile + i);
        file.insertAction(before, entry);
    }
}

void CIhmMainFrame::TrackMenuCommand(QAction* action)
{
    const unsigned id = k52::ui::ActionCommand(action);
    // An action without a command leaves the tracked command and the status bar as they were.
    if (id == 0)
        return;
    m_trackedCommand = id;
    // The menu also hands the window its item's status tip, after this
    // signal: the prompt is that tip, or the tip would clear the prompt.
    const QString prompt = k52::ui::SplitCommandText(Text(id)).prompt;
    // Set only when different, as each change makes the action signal that it changed.
    if (action->statusTip() != prompt)
        action->setStatusTip(prompt);
    statusBar()->showMessage(prompt);
}

// The frame's own string comes first. If its prompt is empty, the search climbs from the control
// through its parents, and the first one that implements IIhmFrameMessageStrings decides, even if
// its answer is empty too.
void CIhmMainFrame::ShowCommandPrompt(unsigned id, const QWidget* control)
{
    QString prompt = k52::ui::SplitCommandText(Text(id)).prompt;
    for (const QWidget* up = control; prompt.isEmpty() && up; up = up->parentWidget())
        if (const auto* frame = dynamic_cast<const IIhmFrameMessageStrings*>(up)) {
            prompt = frame->GetFrameMessageString(id);
            break;
        }
    statusBar()->showMessage(prompt);
}

void CIhmMainFrame::ClearCommandPrompt()
{
    statusBar()->clearMessage();
}

bool CIhmMainFrame::FillPopupMenuByType(QMenu& menu, int objectType, std::uint32_t filterFlags)
{
    return FillContextMenu(menu, objectType, filterFlags, menuBar(),
                           [this](std::uint32_t number) { return Text(number); });
}

void CIhmMainFrame::TrackPopupMenuByType(int objectType, const QPoint& screenPoint, std::uint32_t filterFlags)
{
    QMenu menu(this);
    if (!FillPopupMenuByType(menu, objectType, filterFlags))
        return;
    // BuildMenus attaches the router only to the menus of the bar, so this one is updated by hand
    // before it shows.
    m_router.UpdateMenu(&menu);
    // A runner, if set, stands in for exec and must also return the chosen action, or null when
    // the menu is dismissed.
    QAction* chosen = m_popupRunner ? m_popupRunner(menu, screenPoint) : menu.exec(screenPoint);
    if (chosen)
        m_router.Execute(k52::ui::ActionCommand(chosen));
    // Must come after the command has run, since the chosen action may belong to a submenu, and
    // before the local menu is destroyed on return.
    ReleaseBorrowedSubmenus(menu);
}
