// What the object model asks of the user interface: texts by number and the
// one message routine. The shell fills it in; tests record what was shown.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <vector>

// Box types of the message routine (the platform's values).
inline constexpr uint32_t kBaseMbOk = 0x00000000;
inline constexpr uint32_t kBaseMbOkCancel = 0x00000001;
inline constexpr uint32_t kBaseMbYesNo = 0x00000004;
inline constexpr uint32_t kBaseMbIconError = 0x00000010;
inline constexpr uint32_t kBaseMbIconQuestion = 0x00000020;
inline constexpr uint32_t kBaseMbIconWarning = 0x00000030;
inline constexpr uint32_t kBaseMbIconInformation = 0x00000040;
inline constexpr uint32_t kBaseMbDefButton2 = 0x00000100;  // the second button is the default
// Buttons answered by the message routine.
inline constexpr int kBaseIdOk = 1;
inline constexpr int kBaseIdCancel = 2;
inline constexpr int kBaseIdYes = 6;
inline constexpr int kBaseIdNo = 7;

class IBaseUserInteraction {
public:
    virtual ~IBaseUserInteraction() = default;
    // The text of a string number in the current language; empty when unknown.
    virtual QString LoadResString(uint32_t number) = 0;
    // Shows a text through the message routine; returns the button chosen.
    virtual int MessageBoxText(const QString& text, uint32_t boxType) = 0;
    // The list dialog of deleted functions, filled with the given texts.
    virtual void ShowDeletedFunctions(const QStringList& texts, bool withBlockNumber) = 0;
    // Shows a text by number in a box that closes itself after that time.
    virtual void ShowSplashMessage(uint32_t number, int milliseconds);
    // Silent mode: non-zero while a scripted command runs, 1 when fully
    // silent. Pushes nest; each pop restores the state before its push.
    virtual int AppIsSilentMode();
    virtual void AppPushSilentMode(int value);
    virtual void AppPopSilentMode();

private:
    std::vector<bool> m_silentStack;
};

// The process's interaction host (not owned); null leaves texts empty and
// shows nothing.
void SetBaseUserInteraction(IBaseUserInteraction* host);
IBaseUserInteraction* GetBaseUserInteraction();

QString LoadResString(uint32_t number);
int MessageBoxText(const QString& text, uint32_t boxType);
// The text of a number, formatted with its arguments, through the message
// routine.
int MessageBoxId(uint32_t number, uint32_t boxType);
int MessageBoxIdStr(uint32_t number, const QString& argument, uint32_t boxType);
int MessageBoxId2(uint32_t number, int value, const QString& argument, uint32_t boxType);
int MessageBoxIdWord(uint32_t number, uint16_t value, uint32_t boxType);
void ShowSplashMessage(uint32_t number, int milliseconds);
// While one lives, the message routine shows nothing on this thread (nor
// writes it to the batch output) and answers OK: for a look at a file whose
// faults the step that follows reads and reports again.
class CBaseQuietMessages {
public:
    CBaseQuietMessages();
    ~CBaseQuietMessages();
    CBaseQuietMessages(const CBaseQuietMessages&) = delete;
    CBaseQuietMessages& operator=(const CBaseQuietMessages&) = delete;
};

// The host's silent mode (the shell's own AppIsSilentMode and its push and
// pop); not silent without a host.
int BaseIsSilentMode();
void BasePushSilentMode(int value);
void BasePopSilentMode();

// Fills the "%s" and "%d" of a text with the arguments in order ("%%" is a
// percent sign). A text with more fields than arguments keeps the extra
// fields as they stand: texts come from language files and are never used
// as a printf format.
QString FormatText(const QString& format, std::initializer_list<QString> args);
