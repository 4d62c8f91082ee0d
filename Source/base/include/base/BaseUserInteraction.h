// What the object model asks of the user interface: texts by number and the
// one message routine. The shell fills it in; tests record what was shown.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>

// Box types of the message routine (the platform's values).
inline constexpr uint32_t kBaseMbOk = 0x00000000;
inline constexpr uint32_t kBaseMbIconError = 0x00000010;

class IBaseUserInteraction {
public:
    virtual ~IBaseUserInteraction() = default;
    // The text of a string number in the current language; empty when unknown.
    virtual QString LoadResString(uint32_t number) = 0;
    // Shows a text through the message routine; returns the button chosen.
    virtual int MessageBoxText(const QString& text, uint32_t boxType) = 0;
    // The list dialog of deleted functions, filled with the given texts.
    virtual void ShowDeletedFunctions(const QStringList& texts, bool withBlockNumber) = 0;
};

// The process's interaction host (not owned); null leaves texts empty and
// shows nothing.
void SetBaseUserInteraction(IBaseUserInteraction* host);
IBaseUserInteraction* GetBaseUserInteraction();

QString LoadResString(uint32_t number);
int MessageBoxText(const QString& text, uint32_t boxType);

// Fills the "%s" and "%d" of a text with the arguments in order ("%%" is a
// percent sign). A text with more fields than arguments keeps the extra
// fields as they stand: texts come from language files and are never used
// as a printf format.
QString FormatText(const QString& format, std::initializer_list<QString> args);
