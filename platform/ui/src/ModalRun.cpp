#include "platform/ui/ModalRun.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWindow>

namespace k52::ui {

namespace {
ModalHook& Hook()
{
    static ModalHook hook;
    return hook;
}
FileChooser& Chooser()
{
    static FileChooser chooser;
    return chooser;
}

FolderChooser& FolderChooserHook()
{
    static FolderChooser chooser;
    return chooser;
}

bool DesktopFolderChooser(FolderChoice& choice)
{
    QFileDialog dialog(nullptr, choice.title, choice.folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    choice.folder = dialog.selectedFiles().constFirst();
    return true;
}

// Without a window manager nobody gives the keyboard back to the window that
// had it when a dialog closes: the keys would go nowhere until a click.
// Given back unless another window has taken it meanwhile.
void GiveKeyboardBack(const QPointer<QWidget>& window)
{
    if (!window || !window->isVisible() || !window->isEnabled())
        return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active != window && active->isVisible())
        return;
    window->activateWindow();
}

bool DesktopChooser(FileChoice& choice)
{
    QStringList nameFilters;
    for (const FileFilter& filter : choice.filters) {
        QString patterns = filter.pattern;
        nameFilters << QStringLiteral("%1 (%2)").arg(filter.name, patterns.replace(QLatin1Char(';'), QLatin1Char(' ')));
    }
    QFileDialog dialog(nullptr, choice.title, choice.initialFolder);
    dialog.setAcceptMode(choice.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(choice.folder ? QFileDialog::Directory
                                     : choice.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (choice.folder)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    // The type list shows the program's own names, which often give their
    // patterns already ("Picture files (*.bmp;*.jpg;*.gif)"), not these again.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(nameFilters);
    if (choice.selectedFilter >= 1 && choice.selectedFilter <= nameFilters.size())
        dialog.selectNameFilter(nameFilters.at(choice.selectedFilter - 1));
    dialog.setDefaultSuffix(choice.defaultSuffix);
    if (!choice.fileName.isEmpty())
        dialog.selectFile(choice.fileName);
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    choice.fileName = dialog.selectedFiles().constFirst();
    return true;
}
}  // namespace

void SetModalHook(ModalHook hook)
{
    Hook() = std::move(hook);
}

int RunModal(QDialog& dialog)
{
    if (Hook())
        return Hook()(dialog);
    return ExecModal(dialog);
}

int ExecModal(QDialog& dialog)
{
    // A gesture that holds the mouse would keep the dialog from its clicks.
    if (QWidget* holder = QWidget::mouseGrabber())
        holder->releaseMouse();
    const QPointer<QWidget> before = QApplication::activeWindow();
    const int result = dialog.exec();
    GiveKeyboardBack(before);
    return result;
}

int RunModalOverClosable(QDialog& dialog, QWidget& owner)
{
    if (Hook())
        return Hook()(dialog);
    if (QWidget* holder = QWidget::mouseGrabber())
        holder->releaseMouse();
    const QPointer<QWidget> before = QApplication::activeWindow();
    const QPointer<QWidget> window = owner.window();
    // Disabling the window takes the focus from its widget for good: the
    // window would give it, when next activated, to the first widget of its
    // tab chain (another document frame, which that activates).
    const QPointer<QWidget> focused = window->focusWidget();
    const bool wasEnabled = window->isEnabled();
    window->setEnabled(false);
    dialog.setWindowModality(Qt::NonModal);
    // Kept above the window it belongs to.
    dialog.winId();
    if (dialog.windowHandle() && window->windowHandle())
        dialog.windowHandle()->setTransientParent(window->windowHandle());
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    // A window that is not modal gets the keyboard from the window manager
    // alone: without one, no key (Escape) would reach it until clicked.
    dialog.raise();
    dialog.activateWindow();
    if (dialog.isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (window)
        window->setEnabled(wasEnabled);
    if (focused && focused->isVisible() && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
    GiveKeyboardBack(before);
    return dialog.result();
}

ModalHookScope::ModalHookScope(ModalHook hook) : m_previous(Hook())
{
    Hook() = std::move(hook);
}

ModalHookScope::~ModalHookScope()
{
    Hook() = std::move(m_previous);
}

void SetFileChooser(FileChooser chooser)
{
    Chooser() = std::move(chooser);
}

bool ChooseFile(FileChoice& choice)
{
    const bool chosen = Chooser() ? Chooser()(choice) : DesktopChooser(choice);
    if (chosen && !choice.open && !choice.folder)
        choice.fileName = WithDefaultSuffix(choice.fileName, choice.defaultSuffix);
    return chosen;
}

void SetFolderChooser(FolderChooser chooser)
{
    FolderChooserHook() = std::move(chooser);
}

bool ChooseFolder(FolderChoice& choice)
{
    FolderChoice answer = choice;
    const bool chosen = FolderChooserHook() ? FolderChooserHook()(answer) : DesktopFolderChooser(answer);
    if (chosen && !answer.folder.isEmpty())
        choice.folder = answer.folder;
    return chosen && !answer.folder.isEmpty();
}

QString WithDefaultSuffix(const QString& fileName, const QString& suffix)
{
    if (fileName.isEmpty() || suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

}  // namespace k52::ui
