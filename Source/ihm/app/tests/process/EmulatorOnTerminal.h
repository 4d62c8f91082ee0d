// `k52emu` from the program folder on a pseudo-terminal, as a controller on a
// serial link: started with the given arguments, stopped with the test.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class EmulatorOnTerminal {
public:
    explicit EmulatorOnTerminal(const QStringList& arguments);
    ~EmulatorOnTerminal();
    EmulatorOnTerminal(const EmulatorOnTerminal&) = delete;
    EmulatorOnTerminal& operator=(const EmulatorOnTerminal&) = delete;

    // The same, with every request it serves logged in a folder of its own
    // (its `--log`), so that the test can count them.
    static QStringList Logged(const QStringList& arguments, const QString& logPath);

    // The terminal it serves, once it says so; empty when it never does.
    QString Device();
    // Whether it still runs: it was not wedged or killed by what it served.
    bool Running() const { return m_process.state() == QProcess::Running; }
    // Stops it at once, as a controller switched off or unplugged.
    void Stop();
    // What it said on its outputs so far.
    QString Said();

private:
    QProcess m_process;
    QByteArray m_output;
};

// One request that the emulator served, as its `--log` file tells it.
struct LoggedRequest {
    QByteArray kind;  // "read", "write" or "other"
    quint32 address = 0;
    int count = 0;
    QByteArray payload;  // what a write carried
};

// The requests of an emulator's `--log` file (one JSON line each), in the
// order served.
QList<LoggedRequest> ReadRequestLog(const QString& logPath);
