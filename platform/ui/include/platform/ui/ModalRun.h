// Every modal run of the program (dialogs and the file chooser; message
// boxes go through the platform's message routine) passes through one hook,
// so that tests answer them without a screen.
#pragma once

#include <functional>

#include <QList>
#include <QString>

class QDialog;
class QWidget;

namespace k52::ui {

// Runs the dialog and returns its result. Null restores QDialog::exec.
using ModalHook = std::function<int(QDialog&)>;
void SetModalHook(ModalHook hook);
int RunModal(QDialog& dialog);
// Runs the dialog in its own loop, past the hook (for boxes that have hooks
// of their own), then gives the keyboard back to the window that had it.
int ExecModal(QDialog& dialog);
// Runs a dialog without parent modally over `owner`'s window, whose close
// box still reaches it (for the owner to end the dialog): the window is
// disabled while the dialog shows, not blocked as by a modal window, which
// the window system's close would not pass. The dialog takes the keyboard as
// it shows, which goes back as after RunModal. Through the hook like RunModal.
int RunModalOverClosable(QDialog& dialog, QWidget& owner);

class ModalHookScope {
public:
    explicit ModalHookScope(ModalHook hook);
    ~ModalHookScope();
    ModalHookScope(const ModalHookScope&) = delete;
    ModalHookScope& operator=(const ModalHookScope&) = delete;

private:
    ModalHook m_previous;
};

// One line of a file chooser's type list.
struct FileFilter {
    QString name;
    QString pattern;  // "*.pk7;*.pk5"
    bool operator==(const FileFilter&) const = default;
};

// What the program asks of the file chooser, and what the user chose.
struct FileChoice {
    bool open = true;
    QString title;
    QList<FileFilter> filters;
    int selectedFilter = 1;  // counted from 1
    QString defaultSuffix;   // without the dot; added to a bare name
    QString initialFolder;
    QString fileName;        // in: the start text; out: the chosen path
    bool folder = false;     // a folder is chosen, not a file
};

// Shows the chooser; false when the user cancelled. Null restores the
// desktop's file dialog.
using FileChooser = std::function<bool(FileChoice&)>;
void SetFileChooser(FileChooser chooser);
bool ChooseFile(FileChoice& choice);

// What the program asks of the folder chooser, and what the user chose.
struct FolderChoice {
    QString title;
    QString folder;  // in: where it opens; out: the chosen folder
};

// Shows the folder chooser; false when the user cancelled (the folder is then
// unchanged). Null restores the desktop's folder dialog.
using FolderChooser = std::function<bool(FolderChoice&)>;
void SetFolderChooser(FolderChooser chooser);
bool ChooseFolder(FolderChoice& choice);

// The chosen name with the default suffix when it has none.
QString WithDefaultSuffix(const QString& fileName, const QString& suffix);

}  // namespace k52::ui
