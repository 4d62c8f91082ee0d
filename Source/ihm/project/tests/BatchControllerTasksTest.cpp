// The built program's batch tasks against `k52emu`, run as a program of its
// own on a pseudo-terminal that the user's serial settings name COM7: the
// configuration task chooses that port, the program task writes a saved
// project to the controller and the information task reports it, each log
// in the workshop's language; a missing project and a port that nothing
// serves fail their task and end the run with status 1.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CatalogueWorkshop.h"
#include "OstraneRun.h"

#include "dev/DevVexa.h"

namespace {

// `k52emu` standing for the controller of a catalogue reference on a
// pseudo-terminal; stopped with the test.
class EmulatorOnTerminal {
public:
    explicit EmulatorOnTerminal(const QString& reference)
    {
        process.setProgram(QString::fromStdString((k52::platform::ProgramFolder() / "k52emu").string()));
        process.setArguments({QStringLiteral("--controller"), reference, QStringLiteral("--pty"),
                              QStringLiteral("--seconds"), QStringLiteral("300")});
        process.start();
    }
    ~EmulatorOnTerminal()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    // The terminal it serves, once it says so; empty when it never does.
    QString Device()
    {
        static const QRegularExpression serving(QStringLiteral("k52emu serving (\\S+)\n"));
        if (!process.waitForStarted(10000))
            return {};
        for (;;) {
            if (const auto found = serving.match(QString::fromUtf8(output)); found.hasMatch())
                return found.captured(1);
            if (process.state() != QProcess::Running || !process.waitForReadyRead(10000))
                return {};
            output += process.readAllStandardOutput();
        }
    }

private:
    QProcess process;
    QByteArray output;
};

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

const QString kSucceeded = QStringLiteral("\n==> Exécution terminée avec succès.\n");
const QString kFailed = QStringLiteral("\n==> Erreur lors de l'exécution de la tâche.\n");

// A home whose serial settings name `device` COM7, and the configuration
// file that chooses COM7.
struct BatchHome {
    explicit BatchHome(const QString& device)
    {
        ready = QDir().mkpath(home.filePath(QStringLiteral("config"))) &&
                WriteText(home.filePath(QStringLiteral("config/K52Comm.ini")),
                          QStringLiteral("[SerialPorts]\nCOM7=%1\n").arg(device)) &&
                WriteText(Path("comm.ini"), QStringLiteral("[COMM_SETUP]\nCOM=7\n"));
    }
    QString Path(const char* name) const { return home.filePath(QString::fromLatin1(name)); }
    batch::Outcome Run(const QStringList& arguments) const
    {
        return batch::RunOstrane(home.path(), QStringList{QStringLiteral("-g"), Path("comm.ini")} + arguments);
    }

    QTemporaryDir home;
    bool ready = false;
};

using BatchControllerTasks = CatalogueWorkshop;

TEST_F(BatchControllerTasks, TheProgramIsWrittenThenTheControllerReported)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_NE(project->GetController(), nullptr);
    const QString name = project->GetController()->GetName();
    EmulatorOnTerminal emulator(project->GetController()->GetReference());
    const QString device = emulator.Device();
    ASSERT_FALSE(device.isEmpty());
    BatchHome batchHome(device);
    ASSERT_TRUE(batchHome.ready);
    const QString path = batchHome.Path("Essai.pk7");
    ASSERT_TRUE(SaveAs(path));
    workshop->DocTemplate()->Delete();

    const batch::Outcome run = batchHome.Run({QStringLiteral("-a"), path, QStringLiteral("-s"),
                                              batchHome.Path("status.txt"), QStringLiteral("-o"),
                                              batchHome.Path("out.txt")});
    const QString log = ReadText(batchHome.Path("out.txt"));
    const QString status = ReadText(batchHome.Path("status.txt"));
    EXPECT_EQ(run.exitCode, 0) << log.toStdString() << status.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\nMise à jour des configurations.\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\nPort COM :\nCOM7\nOK\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\nChargement d'un programme utilisateur.\n") + path +
                             QStringLiteral("\nEcriture dans le contrôleur réussie.\n") + kSucceeded))
        << log.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("\nLecture des informations contrôleur.\nDemande Status\n")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("\nType de contrôleur : ") + name + u'\n')) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("\nEtat du contrôleur : "))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(kSucceeded)) << status.toStdString();
    // One language: none of the English texts of the same lines.
    for (const QString& english : {QStringLiteral("Task completed"), QStringLiteral("Controller type"),
                                   QStringLiteral("Loading a user program")})
        EXPECT_FALSE((log + status).contains(english)) << english.toStdString();
}

// Each failing task: its error line, the failure line, status 1, and the
// task after it does not run.
TEST_F(BatchControllerTasks, AMissingProjectOrASilentPortFailsItsTask)
{
    ASSERT_TRUE(loaded);
    QTemporaryDir nothing;
    const QString silentPort = nothing.filePath(QStringLiteral("no-terminal"));
    {
        BatchHome batchHome(silentPort);
        ASSERT_TRUE(batchHome.ready);
        const QString missing = batchHome.Path("missing.pk7");
        const batch::Outcome run = batchHome.Run({QStringLiteral("-a"), missing, QStringLiteral("-s"),
                                                  batchHome.Path("status.txt"), QStringLiteral("-o"),
                                                  batchHome.Path("out.txt")});
        const QString log = ReadText(batchHome.Path("out.txt"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(log.contains(QStringLiteral("Erreur lors de l'accès au fichier : ") + missing + u'\n'))
            << log.toStdString();
        EXPECT_TRUE(log.endsWith(kFailed)) << log.toStdString();
        EXPECT_FALSE(QFile::exists(batchHome.Path("status.txt"))) << "the information task did not run";
    }
    {
        BatchHome batchHome(silentPort);
        ASSERT_TRUE(batchHome.ready);
        const batch::Outcome run = batchHome.Run({QStringLiteral("-s"), batchHome.Path("status.txt")});
        const QString status = ReadText(batchHome.Path("status.txt"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(status.contains(QStringLiteral("\nDemande Status\n - Erreur : "))) << status.toStdString();
        EXPECT_TRUE(status.endsWith(kFailed)) << status.toStdString();
    }
}

}  // namespace
