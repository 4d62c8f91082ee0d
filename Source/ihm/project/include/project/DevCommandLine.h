// The batch tasks of the command line, run once start-up is complete: the
// communication port from a configuration file (G), a firmware line (F), a
// user program written into the controller (A) and a report of the
// controller's identity, versions, state and program settings (S). Each task
// is logged to standard output or to the output file (O); the report goes to
// its own status file, and the output file, which holds the logs of the tasks
// before it, is closed when the report begins. The first failed task ends the
// run; the main frame is
// then removed so that the program ends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/MessageBox.h"
#include "project/BatchServices.h"

struct BatchTaskContext {
    // The five option texts: configuration file, firmware, user program,
    // output file, status file.
    const std::array<QString, 5>* texts = nullptr;
    // The user's data folder, ending in '/': relative paths are taken there.
    QString dataFolder;
    IBatchHost* host = nullptr;
    IBatchProjects* projects = nullptr;     // task A
    IBatchCommSetup* comm = nullptr;        // task G; null: not available
    IControllerInfoSource* controller = nullptr;  // task S; null: not available
    // The task header's time stamp; the user's locale by default.
    std::function<QString()> timeStamp;
    // Standard output; the process's by default.
    std::function<void(const QByteArray&)> standardOutput;
    // Standard error, where a log file that cannot be created is named; the
    // process's by default.
    std::function<void(const QByteArray&)> standardError;
};

class CDevCommandLine {
public:
    enum Option { kConfigFile, kFirmware, kUserProgram, kOutputFile, kStatusFile };

    explicit CDevCommandLine(BatchTaskContext context);
    virtual ~CDevCommandLine();
    CDevCommandLine(const CDevCommandLine&) = delete;
    CDevCommandLine& operator=(const CDevCommandLine&) = delete;

    // Active when G, F, A or S has a value: silent mode, the main window
    // hidden, the log opened. The new active flag.
    int Init();
    // 1 when inactive; 0 after a failed task; otherwise the last task's result.
    int Run();
    // Closes the log, leaves silent mode and removes the main frame; `code`.
    int Finish(int code);

    // The log: the console for an empty path, else the file (created
    // user-only with its folders); `open` 0 closes the file.
    void SetOutput(const QString& path, int open);
    void Write(const QString& text);
    void WriteTaskHeader();

    int LoadConfigFile(const QString& path);
    int UpdateFirmware(const QString& path);
    int LoadUserProgram(const QString& path);
    int ReadControllerInfo();

    bool IsActive() const { return m_active; }

private:
    const QString& OptionValue(int index) const;
    QString UserPath(const QString& path) const;
    void CloseFile();
    // The questions of the tasks' operations go back where they went before.
    void EndUnattended();
    // The report's own file, from the report's header to its closing line.
    void OpenStatusFile(const QString& path);
    void CloseStatusFile();
    // A log path as given, or under the data folder when relative.
    QString LogPath(const QString& path) const;
    int OpenLogFile(const QString& path) const;

    BatchTaskContext m_context;
    bool m_active = false;
    int m_file = -1;
    // A log file that could not be opened loses its texts.
    bool m_lost = false;
    // While the report is written to its file; a report whose file could
    // not be opened goes on in the log.
    bool m_reporting = false;
    int m_statusFile = -1;
    // While the log takes the questions nobody is there to answer: where
    // they went before (a batch compilation's own file, or the user).
    std::optional<k52::platform::UnattendedLog> m_previousUnattended;
};

// The header's time: the long date of the user's locale, then the time with
// its seconds.
QString BatchTimeStamp();
