// The batch compilation and the batch tasks run by a script where no display
// exists: no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM. The program
// is started as a process of its own; its exit status is the script's answer.
// The serial example of README.md is run as the README gives it, against
// `k52emu` on a pseudo-terminal.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "EmulatorOnTerminal.h"
#include "WorkshopProcess.h"

namespace {

// Generous for a loaded 2-core machine; a healthy run needs a fraction.
constexpr int kRunBoundMs = 300000;

const QString kProgram = QStringLiteral(K52_ENDING_PROGRAM);
const QString kReadme = QStringLiteral(K52_README);

QString ProgramFolder()
{
    return ProcessTestApplication().applicationDirPath();
}

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text of a file written in UTF-8; "<not UTF-8>" when its bytes are not.
QString ReadUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<none>");
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    return decoder.hasError() ? QStringLiteral("<not UTF-8>") : text;
}

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The environment of a terminal without a display, the home `home`: the
// settings under ~/.config, the data under ~/.local/share. The logs are
// checked in French unless the session is in another language (`locale`).
QProcessEnvironment WithoutDisplay(const QString& home, const QString& locale = QStringLiteral("fr_FR.UTF-8"))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "XDG_CACHE_HOME", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    return environment;
}

struct Ended {
    int status = -1;  // -1: killed, or still running at the bound
    QString output;
    QString errors;
};

Ended RunToEnd(QProcess& process)
{
    Ended ended;
    if (!process.waitForFinished(kRunBoundMs)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        ended.status = process.exitCode();
    }
    ended.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    ended.errors = QString::fromLocal8Bit(process.readAllStandardError()).right(4000);
    return ended;
}

Ended RunOstrane(const QString& home, const QStringList& arguments,
                 const QString& locale = QStringLiteral("fr_FR.UTF-8"))
{
    QProcess process;
    process.setProcessEnvironment(WithoutDisplay(home, locale));
    process.setWorkingDirectory(home);
    process.start(ProgramFolder() + QStringLiteral("/Ostrane"), arguments);
    return RunToEnd(process);
}

TEST(BatchWithoutDisplay, TheCompilationEndsWithItsStatus)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.filePath(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(QFile::copy(kProgram, project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    // A program cut short: its reading fails with a French message.
    const QString truncated = home.filePath(QStringLiteral("Tronqué.pk7"));
    {
        QFile whole(kProgram);
        QFile cut(truncated);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        ASSERT_EQ(cut.write(whole.read(200)), 200);
    }
    struct Case {
        QString project;
        int status;
        QString message;  // a message of the compilation besides its project's path
    };
    const Case cases[] = {
        {project, 0, QString()},
        {home.filePath(QStringLiteral("Missing.pk7")), 1, QString()},
        {truncated, 1, QStringLiteral("Erreur lors de l'accès au fichier : ") + truncated},
    };
    for (const Case& c : cases) {
        const Ended ended = RunOstrane(home.path(), {QStringLiteral("-c"), c.project});
        EXPECT_EQ(ended.status, c.status) << c.project.toStdString() << "\n" << ended.errors.toStdString();
        // The messages of the compilation, its project's path first, in
        // UTF-8 as the run's other texts.
        const QString batchFile = ReadUtf8(home.filePath(QStringLiteral("Erreur.txt")));
        EXPECT_TRUE(batchFile.contains(c.project + u'\n' + c.message))
            << c.project.toStdString() << "\n" << batchFile.toStdString();
    }
}

// A text file named as a project: the compilation's messages are its path,
// then the reason it was refused, each once.
TEST(BatchWithoutDisplay, AFileThatIsNoProjectIsNamedOnceAheadOfItsReason)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.filePath(QStringLiteral("Texte.pk7"));
    {
        QFile text(project);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Liste des entrees\nI1 marche\nI2 arret\n");
    }
    const Ended ended = RunOstrane(home.path(), {QStringLiteral("-c"), project});
    EXPECT_EQ(ended.status, 1) << ended.errors.toStdString();
    EXPECT_EQ(ReadUtf8(home.filePath(QStringLiteral("Erreur.txt"))),
              project + QStringLiteral("\nLe format de fichier n'est pas valide\n"));
}

// A command line that a display would answer with a box, or with the
// window: without one the program ends with 1, never aborts, and says why
// on its standard error; an error of the command line is also appended to
// "Erreur.txt", and then nothing of the command line is run.
TEST(BatchWithoutDisplay, WhatWouldShowEndsTheRunWithItsReasonOnTheTerminal)
{
    const QString needsDisplay = QStringLiteral("Ostrane a besoin d'un écran pour ouvrir sa fenêtre");
    const QString nothingRun = QStringLiteral("Rien n'a été exécuté : la ligne de commande contient une erreur");
    struct Case {
        QStringList arguments;
        QString error;  // the line of the switch without its value; empty: none
    };
    const auto missing = [](const char* written) {
        return QStringLiteral("Erreur dans la commande \"%1 \". Cette commande va être ignorée.")
            .arg(QLatin1String(written));
    };
    const Case cases[] = {
        {{QStringLiteral("-s")}, missing("-s")},
        {{QStringLiteral("-a")}, missing("-a")},
        {{QStringLiteral("-F")}, missing("-f")},
        {{QStringLiteral("-g"), QStringLiteral("-r")}, missing("-g")},
        {{QStringLiteral("-s"), QStringLiteral("status.txt"), QStringLiteral("-a")}, missing("-a")},
        {{QStringLiteral("-f"), QStringLiteral("fw"), QStringLiteral("-o")}, missing("-o")},
        {{QStringLiteral("-c"), QStringLiteral("a.pk7"), QStringLiteral("-s")}, missing("-s")},
        // Nothing to run: the window would open.
        {{QStringLiteral("-c")}, QString()},
        {{QStringLiteral("-o"), QStringLiteral("log.txt")}, QString()},
        {{QStringLiteral("a.pk7")}, QString()},
        {{}, QString()},
    };
    for (const Case& c : cases) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const Ended ended = RunOstrane(home.path(), c.arguments);
        const std::string line = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(ended.status, 1) << line << "\n" << ended.errors.toStdString();
        const QString& reason = c.error.isEmpty() ? needsDisplay : nothingRun;
        EXPECT_TRUE(ended.errors.contains(reason)) << line << "\n" << ended.errors.toStdString();
        EXPECT_FALSE(ended.errors.contains(QLatin1String("Reinstalling"))) << line;
        const QString batchFile = home.filePath(QStringLiteral("Erreur.txt"));
        if (c.error.isEmpty()) {
            EXPECT_FALSE(QFile::exists(batchFile)) << line;
        } else {
            EXPECT_TRUE(ended.errors.contains(c.error + u'\n' + reason)) << line << "\n" << ended.errors.toStdString();
            // The batch file holds the same text, in UTF-8.
            const QString written = ReadUtf8(batchFile);
            EXPECT_TRUE(written.contains(c.error)) << line << "\n" << written.toStdString();
        }
        // Neither the report nor the log, wherever their relative paths lead.
        QDirIterator written(home.path(), {QStringLiteral("status.txt"), QStringLiteral("log.txt")}, QDir::Files,
                             QDirIterator::Subdirectories);
        EXPECT_FALSE(written.hasNext()) << line << ": " << written.next().toStdString();
    }
}

// A person who chose the workshop's language other than the session's: what
// the program says before its window exists (the help, a display it cannot
// open) is in that language, as what it says once its texts are loaded.
TEST(BatchWithoutDisplay, SaysEverythingInTheLanguageChosenInTheWorkshop)
{
    struct Case {
        QString session;
        const char* chosen;  // "Lang" of the settings key
        QString help;
        QString needsDisplay;
    };
    const Case cases[] = {
        {QStringLiteral("fr_FR.UTF-8"), "1", QStringLiteral("Usage: Ostrane [options]"),
         QStringLiteral("Ostrane needs a display to open its window")},
        {QStringLiteral("en_US.UTF-8"), "0", QStringLiteral("Utilisation : Ostrane [options]"),
         QStringLiteral("Ostrane a besoin d'un écran pour ouvrir sa fenêtre")},
    };
    for (const Case& c : cases) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // The settings key of the branding's default names.
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config/Halvorn/vexa")));
        ASSERT_TRUE(WriteText(home.filePath(QStringLiteral(".config/Halvorn/vexa/1.4.ini")),
                              QByteArray("[General]\nLang=") + c.chosen + '\n'));
        const std::string label = c.session.toStdString() + " Lang=" + c.chosen;
        const Ended help = RunOstrane(home.path(), {QStringLiteral("--help")}, c.session);
        EXPECT_EQ(help.status, 0) << label;
        EXPECT_TRUE(help.output.startsWith(c.help)) << label << "\n" << help.output.toStdString();
        // Said before the toolkit starts (no switch), and once the workshop's
        // texts are loaded (a compilation without its project).
        for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("-c")}}) {
            const Ended ended = RunOstrane(home.path(), arguments, c.session);
            EXPECT_EQ(ended.status, 1) << label;
            EXPECT_TRUE(ended.errors.contains(c.needsDisplay))
                << label << " " << arguments.join(u' ').toStdString() << "\n" << ended.errors.toStdString();
        }
    }
}

// The README's serial example: the indented lines after the paragraph that
// introduces `k52emu --pty`, without their comments.
QStringList ReadmeSerialExample()
{
    const QStringList lines = ReadText(kReadme).split(u'\n');
    qsizetype index = 0;
    while (index < lines.size() && !lines[index].contains(QLatin1String("`k52emu --pty` serves")))
        ++index;
    while (index < lines.size() && !lines[index].startsWith(QLatin1String("    ")))
        ++index;
    QStringList example;
    static const QRegularExpression comment(QStringLiteral("\\s+#\\s.*$"));
    for (; index < lines.size() && lines[index].startsWith(QLatin1String("    ")); ++index)
        example << lines[index].mid(4).remove(comment);
    return example;
}

// A user who tried the secure link first, then started the workshop once:
// K52Comm.ini holds the README's [Link] section, then the serial table the
// workshop wrote for the machine's own serial device.
const QByteArray kSettingsBefore =
    "[Link]\nTlsCaFile=/tmp/k52pki/ca.pem\n\n[SerialPorts]\nCOM1=/dev/ttyS0\n";

TEST(BatchWithoutDisplay, TheReadmeSerialExampleReportsTheEmulator)
{
    const QStringList example = ReadmeSerialExample();
    ASSERT_GE(example.size(), 3) << "no serial example in " << kReadme.toStdString();
    ASSERT_TRUE(example.front().startsWith(QLatin1String("build/bin/k52emu ")));
    ASSERT_TRUE(example.back().contains(QLatin1String("build/bin/Ostrane ")));

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config")));
    ASSERT_TRUE(WriteText(home.filePath(QStringLiteral(".config/K52Comm.ini")), kSettingsBefore));

    // The emulator's line, started here to learn its terminal (the next
    // line of the example takes the path it printed).
    QStringList emulatorArguments = example.front().split(u' ', Qt::SkipEmptyParts);
    emulatorArguments.removeFirst();
    emulatorArguments.removeAll(QStringLiteral("&"));
    EmulatorOnTerminal emulator(emulatorArguments);
    const QString device = emulator.Device();
    ASSERT_FALSE(device.isEmpty());

    QString script;
    for (qsizetype index = 1; index < example.size(); ++index) {
        QString line = example[index];
        if (line.startsWith(QLatin1String("pty=")))
            line = QStringLiteral("pty=") + device;
        line.replace(QLatin1String("build/bin/"), ProgramFolder() + u'/');
        script += line + u'\n';
    }
    QProcess shell;
    shell.setProcessEnvironment(WithoutDisplay(home.path()));
    shell.setWorkingDirectory(home.path());
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    const Ended ended = RunToEnd(shell);
    ASSERT_EQ(ended.status, 0) << script.toStdString() << ended.errors.toStdString();

    const QString log = ReadText(home.filePath(QStringLiteral("log.txt")));
    const QString status = ReadText(home.filePath(QStringLiteral("status.txt")));
    EXPECT_EQ(ended.output.trimmed(), QStringLiteral("0")) << log.toStdString() << status.toStdString()
                                                           << ended.errors.toStdString();
    const QString succeeded = QStringLiteral("\n==> Exécution terminée avec succès.\n");
    EXPECT_TRUE(status.contains(QStringLiteral("\nLecture des informations contrôleur.\nDemande Status\n")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("\nType de contrôleur : "))) << status.toStdString();
    // The emulator starts as from the factory: no program to report.
    static const QRegularExpression noCycle(QStringLiteral("\nDurée du cycle de base du contrôleur : \\? x \\d+ ms\n"));
    EXPECT_TRUE(status.contains(noCycle)) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("\nMot de passe :  ? \n"))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(succeeded)) << status.toStdString();
    // The log holds the task before the report, the port chosen, and nothing of the report.
    EXPECT_TRUE(log.endsWith(QStringLiteral("\nPort COM :\nCOM9\nOK\n") + succeeded)) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Demande Status"))) << log.toStdString();
    // The workshop's own entry stays as it was.
    EXPECT_TRUE(ReadText(home.filePath(QStringLiteral(".config/K52Comm.ini")))
                    .contains(QLatin1String("COM1=/dev/ttyS0\n")));
}

}  // namespace
