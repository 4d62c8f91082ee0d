// The built program run as a script runs it: its switches, a home of its
// own, the system's language French; its status and terminal output.
#pragma once

#include <functional>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "platform/ProgramFolder.h"

namespace batch {

struct Outcome {
    int exitCode = -1;
    QString output;
};

inline Outcome RunOstrane(const QString& home, const QStringList& arguments,
                          const std::function<void(QProcessEnvironment&)>& adjust = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The workshop speaks the system's language: the logs checked are French.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("fr_FR.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
    if (adjust)
        adjust(env);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    process.start(QString::fromStdString((k52::platform::ProgramFolder() / "Ostrane").string()), arguments);
    Outcome outcome;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    outcome.output = QString::fromUtf8(process.readAllStandardOutput());
    return outcome;
}

}  // namespace batch
