// The one routine through which the program informs the user and asks questions.
//
// The core calls AppMessageBox; the shell answers through the MessageHost it
// installs (message boxes when interactive). Two modes let the program run
// without a user:
// - batch output: every box but the Yes/No, Retry/Cancel and
//   Cancel/Try again/Continue questions is appended to a text file ("Erreur.txt"
//   in the working folder) and answered Cancel;
// - silent mode: OK-only boxes are answered OK without being shown, once the
//   program has a main window.
// - unattended (a batch run, which nobody watches): a box that the two
//   modes above would still show is not shown either: its text goes to the
//   batch file under batch output, else to the run's log, and it gets the
//   answer that changes nothing, so that the run goes on to its end.
// Without a host (a library test, a tool) the text goes to the standard error
// and the box gets the answer that changes nothing (see CautiousAnswer).
#pragma once

#include <functional>

#include <QString>

namespace k52::platform {

// Box types: a button field, an icon and a default button, or'ed together.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbOkCancel = 0x1;
inline constexpr unsigned kMbAbortRetryIgnore = 0x2;
inline constexpr unsigned kMbYesNoCancel = 0x3;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbRetryCancel = 0x5;
inline constexpr unsigned kMbCancelTryContinue = 0x6;
inline constexpr unsigned kMbButtonMask = 0xF;
inline constexpr unsigned kMbIconStop = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconExclamation = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr unsigned kMbIconMask = 0xF0;
inline constexpr unsigned kMbDefaultButton2 = 0x100;
inline constexpr unsigned kMbDefaultButton3 = 0x200;

// The button a box was answered with.
enum MessageAnswer : int {
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerAbort = 3,
    kAnswerRetry = 4,
    kAnswerIgnore = 5,
    kAnswerYes = 6,
    kAnswerNo = 7,
    kAnswerTryAgain = 10,
    kAnswerContinue = 11,
};

// What the shell provides to show boxes.
class MessageHost {
public:
    virtual ~MessageHost() = default;
    virtual bool HasMainWindow() const = 0;
    // Shows `text` in a box of `type` and returns the button chosen.
    virtual int ShowMessageBox(const QString& text, unsigned type) = 0;
};

// The host that shows boxes from now on (null: none). The caller keeps it alive
// while it is installed.
void SetMessageHost(MessageHost* host);
MessageHost* CurrentMessageHost();

// Batch output to `file` (relative names are taken in the working folder at the
// time of each message).
void SetBatchOutput(bool on, const QString& file = QStringLiteral("Erreur.txt"));
void SetSilentMode(bool on);
// The run is unattended from now on; `log` takes the texts of the boxes
// it does not show (called on the thread that asks), none under batch
// output. Null: attended again. Returns the log that was set, for a part of
// the run that was unattended for a while to give it back.
using UnattendedLog = std::function<void(const QString& text)>;
UnattendedLog SetUnattended(UnattendedLog log);
bool IsUnattended();
bool IsSilentMode();

// Back to no host, no batch output, not silent, attended (for tests).
void ResetMessageRoutine();

// Informs or asks; returns the answer (see the modes above).
int AppMessageBox(const QString& text, unsigned type);

// The answer that changes nothing: OK for OK-only, No for Yes/No, Abort for
// Abort/Retry/Ignore, Cancel for the other boxes.
int CautiousAnswer(unsigned type);

// While one is in force, boxes that only inform (OK only) asked on the
// thread that made it are kept and answered OK, and shown in order once the
// outermost hold on that thread ends; questions are shown at once. For the
// time of the desktop's drag loop: boxes that its targets show run their
// own loops inside it, which the desktop's drag does not survive.
class HeldMessages {
public:
    HeldMessages();
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
};

// Installs a host for the lifetime of the scope and restores the previous one.
class MessageHostScope {
public:
    explicit MessageHostScope(MessageHost& host) : previous_(CurrentMessageHost())
    {
        SetMessageHost(&host);
    }
    ~MessageHostScope() { SetMessageHost(previous_); }
    MessageHostScope(const MessageHostScope&) = delete;
    MessageHostScope& operator=(const MessageHostScope&) = delete;

private:
    MessageHost* previous_;
};

}  // namespace k52::platform
