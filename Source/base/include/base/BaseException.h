// The errors of the stream layer. The operation that reads or writes a whole
// file or transfer catches them and shows GetErrorMessage.
#pragma once

#include <QString>

#include <exception>

// Common base of the stream errors, so that one catch serves both kinds.
class CBaseError : public std::exception {
public:
    // The text to show; TRUE when the text was set.
    virtual bool GetErrorMessage(QString& text) const = 0;
    const char* what() const noexcept override { return "stream error"; }
};

// A memory-stream failure.
class CBaseException : public CBaseError {
public:
    enum Type : int {
        kBlockTooSmall = 0,   // 37199 "Mémoire alloué insuffisante"
        kNoBlock = 1,         // 37200 "Pas de mémoire allouée"
        kUnexpectedData = 2,  // 37201 "Données inattendues"
    };

    explicit CBaseException(int type = kBlockTooSmall) : m_type(type) {}
    int GetType() const { return m_type; }
    // The text of the type's string number; any other type leaves the text
    // untouched. Returns TRUE in both cases.
    bool GetErrorMessage(QString& text) const override;
    const char* what() const noexcept override;

private:
    int m_type;
};

[[noreturn]] void ThrowBaseException(int type);

// A failure of a disk or memory file under a file stream.
class CBaseFileException : public CBaseError {
public:
    enum Cause {
        kGeneric,     // the system's text says why
        kEndOfFile,   // a value was cut short by the end of the file
        kBadSeek,     // a seek before the start of the file
        kNotOpen,     // no file object, or the file is not open
    };

    CBaseFileException(Cause cause, QString fileName, QString systemText = {})
        : m_cause(cause), m_fileName(std::move(fileName)), m_systemText(std::move(systemText)) {}

    Cause GetCause() const { return m_cause; }
    const QString& GetFileName() const { return m_fileName; }
    const QString& GetSystemText() const { return m_systemText; }
    bool GetErrorMessage(QString& text) const override;
    const char* what() const noexcept override { return "file error"; }

private:
    Cause m_cause;
    QString m_fileName;
    QString m_systemText;
};
