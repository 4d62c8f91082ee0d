// The two session files, read at start-up and written at exit: "Infos.env"
// (the settings) and the recipient directory "PhoneBook.ak7". Both are typed
// streams that begin with the same magic string.
#pragma once

#include <functional>

#include <QString>

#include "app/SessionSettings.h"
#include "app/ShellNeighbours.h"
#include "platform/FileReplace.h"

class CBaseFile;

// The user tabs of the function bar, stored at the end of "Infos.env".
class IUserBar {
public:
    virtual ~IUserBar() = default;
    virtual void Save(CBaseFile& file) = 0;
    // False when the stored tabs could not be read: the default tabs stand
    // in their place.
    virtual bool Load(CBaseFile& file) = 0;
    // The default tabs in place of the bar's.
    virtual void CreateDefaultOnglets() = 0;
};

// The application's recipient directory; the stream's format version is the
// one of the file's header.
class IRecipientDirectory {
public:
    virtual ~IRecipientDirectory() = default;
    virtual void Serialize(CBaseFile& file) = 0;
};

// Print field names written in any language become their tokens.
class IPrintTokens {
public:
    virtual ~IPrintTokens() = default;
    virtual QString ReplacePrintFieldNamesWithTokens(const QString& text, int option) = 0;
};

// The serial port of the connection kept for no document.
class ISerialPortSetting {
public:
    virtual ~ISerialPortSetting() = default;
    virtual QString GetPortCom() = 0;
    virtual void SetPortCom(const QString& port) = 0;
};

inline const QString kSessionMagic = QStringLiteral("HALVORN_K7");
inline constexpr std::uint32_t kSessionFormat = 7;
inline constexpr std::uint32_t kSessionMinorVersion = 3;
inline constexpr std::uint32_t kDirectoryVersion = 2;

struct SessionFilesConfig {
    QString settingsPath;   // "Infos.env" in the data folder
    QString directoryPath;  // "PhoneBook.ak7" in the user folder
    QString programFolder;  // where "Logo.bmp" lies
    // Neighbours; a missing one leaves its part of the files alone.
    IUserBar* userBar = nullptr;
    IRecipientDirectory* directory = nullptr;
    IPrintTokens* printTokens = nullptr;
    ISerialPortSetting* serialPort = nullptr;
    // Messages through the message routine, texts by number.
    std::function<int(const QString&, unsigned)> message;
    std::function<QString(std::uint32_t)> texts;
    // The pause between two tries to create "Infos.env", and its randomness.
    std::function<void(int milliseconds)> sleep;
    std::function<int()> random;
    // The file seam of the writers (the disk when null): tests fail a step
    // of a save as a full disk would, or end the work there as a kill does.
    k52::platform::FileReplaceSink* sink = nullptr;
};

class CSessionFiles : public ISessionFiles {
public:
    explicit CSessionFiles(SessionFilesConfig config);

    bool LoadSettings(CSessionSettings& settings) override;
    void SaveSettings(const CSessionSettings& settings) override;
    void LoadRecipientDirectory() override;
    void SaveRecipientDirectory() override;
    void CreateDefaultUserTabs() override;

    // Writes the whole of "Infos.env" (storing) or reads it into `settings`
    // (loading; false when the magic or the format does not match).
    bool SaveOrLoadSessionFile(CBaseFile& file, CSessionSettings& settings);
    // Writes or checks the header of the recipient directory.
    static bool SerializeDirectoryHeader(CBaseFile& file);

    // How many times the last save tried to create "Infos.env".
    int GetCreateAttempts() const { return m_createAttempts; }

private:
    void ReadSessionSettingsBody(CBaseFile& file, std::uint32_t minorVersion, CSessionSettings& settings);
    void DefaultTemplates(CSessionSettings& settings);
    // Replaces the file in one step (a new file, flushed, renamed over the
    // old one), readable by the user only; false, reported once, leaves the
    // old file as it was.
    bool ReplaceWholeFile(const QString& path, const QByteArray& bytes, int openTries);
    // Renames a file that could not be read, or that holds more than one
    // whole file, to "<name>.bad" and reports it unless the reading already
    // did.
    void SetAside(const QString& path, const QString& fileName, bool reported);
    void ShowFileError(const QString& text);
    void ShowAccessError(const QString& fileName);

    SessionFilesConfig m_config;
    int m_createAttempts = 0;
    // The last read found a user bar it could not read, and stopped there.
    bool m_userBarDefaulted = false;
};
