// The frame as a window: help, tooltips, closing, keys and dropped files.
#include "frame/IhmMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMimeData>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include "frame/HelpPages.h"
#include "platform/MessageBox.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Documents.h"
#include "platform/ui/MessageEntry.h"
#include "shell/FormatMessageText.h"
#include "MainFrameInternal.h"

using k52::ui::ControlBar;

namespace {

// Traces of the keys the print preview swallows: off unless asked for
// (QT_LOGGING_RULES="k52.frame.preview.debug=true").
Q_LOGGING_CATEGORY(PrintPreviewKeys, "k52.frame.preview", QtInfoMsg)

}  // namespace

int CIhmMainFrame::HelpContextForCommand(unsigned id) const
{
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && (modal->inherits("QPrintDialog") || modal->inherits("QPageSetupDialog")))
        return kPrintHelpContext;
    if (id == 57345 || id == 57664 || id == 57670)
        return 0;
    return static_cast<int>(id);
}

QString CIhmMainFrame::HelpFolder() const
{
    return m_programFolder + QStringLiteral("K7Help/vexa_%1/").arg(m_languageIndex);
}

void CIhmMainFrame::ShowHelp(int context)
{
    // Help missing from the program folder, or no viewer to show it, is
    // said, as for a help file a library names.
    const QString page = HelpPageFor(HelpFolder(), context);
    ShowHelpFile(page.isEmpty() ? HelpFolder() + QStringLiteral("index.html") : page);
}

void CIhmMainFrame::ShowHelpFile(const QString& path)
{
    const bool opened = QFileInfo(path).isFile()
                        && (m_neighbours.helpOpener ? m_neighbours.helpOpener(path)
                                                    : QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
    if (!opened)
        k52::platform::AppMessageBox(FormatMessageText(Text(37095), {path}),
                                     k52::platform::kMbOk | k52::platform::kMbIconStop);
}

QString CIhmMainFrame::TooltipText(int id) const
{
    const IFrameDocument* document = GetActiveDocument();
    if (id == 0)
        return QString();
    if (id == 0xE900)
        return document ? Text(id).section(QLatin1Char('\n'), 1).left(80) : QString();
    if (id == 32775) {
        if (!document)
            return QString();
        return FormatMessageText(Text(38055), {static_cast<long long>(document->GetFreeSlots()),
                                                static_cast<long long>(document->GetTotalSlots())})
            .left(80);
    }
    return k52::ui::SplitCommandText(Text(static_cast<std::uint32_t>(id))).tooltip.left(80);
}

bool CIhmMainFrame::AskModifiedDocuments()
{
    for (IFrameDocument* document : OpenDocuments())
        if (document && document->IsModified() && !document->SaveModified())
            return false;
    return true;
}

void CIhmMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_printPreview) {
        event->ignore();
        if (m_closePreview)
            m_closePreview();
        return;
    }
    IFrameServices* services = m_neighbours.services;
    const bool automationClose = m_flags.launchedByAutomation && !m_flags.closeRequestedByAutomation;
    // A workshop that the automation interface launched still asks about
    // modified documents before it ends, so that nothing is lost.
    if (automationClose && !AskModifiedDocuments()) {
        event->ignore();
        return;
    }
    if (services)
        services->StopRemoteFrontPanel();
    if (automationClose && services) {
        services->ReleaseInstruOleLock();
        services->RevokeInstruClassObjects();
    }
    if (m_functionBarsHidden && !automationClose) {
        ShowFunctionBars(true);
        m_functionBarsHidden = false;
    }
    if (services)
        services->StopRecording();
    if (!automationClose)
        SaveDockState();
    if (!m_endingSession && m_savePlacement)
        m_savePlacement();
    if (automationClose) {
        m_closing = true;
        m_messages->BeginClosing();
        event->accept();
        m_exit(0);
        return;
    }
    if (services)
        services->SetEditionMode();
    if (!AskModifiedDocuments()) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_messages->BeginClosing();
    if (k52::ui::DocManager* manager = k52::ui::GetDocManager())
        manager->CloseAllDocuments();
    event->accept();
}

int CIhmMainFrame::ToolIdAt(QWidget* widget) const
{
    // A tool of our bars: a button of a command, or a control with its number.
    for (QWidget* tool = widget; tool && tool != this; tool = tool->parentWidget()) {
        if (auto* button = qobject_cast<QToolButton*>(tool); button && button->defaultAction())
            return static_cast<int>(k52::ui::ActionCommand(button->defaultAction()));
        if (const int id = tool->property(kToolIdProperty).toInt(); id != 0)
            return id;
        if (qobject_cast<ControlBar*>(tool))
            break;
    }
    return 0;
}

bool CIhmMainFrame::IsKeyOfTheWorkshopWindow(const QWidget& target) const
{
    // The Escape that closes a menu or a message box, the text typed in a
    // dialog, must not press the controller's keys as well.
    const QWidget* window = target.window();
    return window == this || (window->parentWidget() == this && window->windowType() == Qt::Tool);
}

bool CIhmMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isWindow())
        KeepPlacedWindowOnScreen(*static_cast<QWidget*>(watched));
    if (event->type() == QEvent::ToolTip) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (const int id = widget && isAncestorOf(widget) ? ToolIdAt(widget) : 0) {
            const QString text = TooltipText(id);
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Each key once: an ignored key goes up to the parents as the same event.
        const SeenKey seen{event, event->type(), key->key(), key->timestamp()};
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && !(seen == m_lastKey)) {
            m_lastKey = seen;
            if (IsKeyOfTheWorkshopWindow(*target))
                m_neighbours.bars->FrontFaceKey(*key);
            // The print preview's views cannot take Ctrl+Tab: it is traced and swallowed.
            if (m_printPreview && event->type() == QEvent::KeyPress) {
                qCDebug(PrintPreviewKeys).noquote() << "\nCONTROL";
                if (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ControlModifier)) {
                    qCDebug(PrintPreviewKeys).noquote() << " + TAB ! INTERDIT";
                    return true;
                }
            }
        }
    }
    // The workshop comes to the front whenever the application is activated,
    // but never over its own modal window or open menu: the activation these
    // bring would otherwise hide them where no window manager keeps them above.
    if (watched == qApp && event->type() == QEvent::ApplicationStateChange && isVisible()
        && static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive
        && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
        raise();
        // Its floating bars stay in front of it where no window manager
        // keeps them there.
        for (QWidget* floating : QApplication::topLevelWidgets())
            if (floating != this && floating->isVisible() && floating->windowType() == Qt::Tool)
                floating->raise();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CIhmMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    m_sizeMoveEnd.start();
}

void CIhmMainFrame::resizeEvent(QResizeEvent* event)
{
    // The client area keeps its minimised children inside itself.
    QMainWindow::resizeEvent(event);
    m_sizeMoveEnd.start();
}

void CIhmMainFrame::OnSizeMoveEnded()
{
    if (IFrameDocument* document = GetActiveDocument())
        document->RedrawViews(1, 1);
}

void CIhmMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

bool CIhmMainFrame::IsProjectFile(const QString& path) const
{
    k52::ui::DocManager* manager = k52::ui::GetDocManager();
    if (!manager)
        return true;  // the opening itself checks the file
    for (k52::ui::DocTemplate* docTemplate : manager->GetTemplates()) {
        k52::ui::Document* open = nullptr;
        const auto confidence = docTemplate->MatchDocType(path, open);
        if (confidence == k52::ui::DocTemplate::kYesAttemptNative
            || confidence == k52::ui::DocTemplate::kYesAlreadyOpen)
            return true;
    }
    return false;
}

void CIhmMainFrame::dropEvent(QDropEvent* event)
{
    activateWindow();
    // Only the first file, and only a project that a template claims. The
    // opening may ask (its locked macros' password) or tell why the file
    // cannot be read: it runs from the event loop once the drop is
    // answered, not inside the desktop's drag.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile() && m_neighbours.services) {
        const QString path = urls.constFirst().toLocalFile();
        if (IsProjectFile(path))
            QMetaObject::invokeMethod(
                this,
                [this, path] {
                    if (m_neighbours.services)
                        m_neighbours.services->OpenDocumentFile(path);
                },
                Qt::QueuedConnection);
    }
    event->acceptProposedAction();
}
