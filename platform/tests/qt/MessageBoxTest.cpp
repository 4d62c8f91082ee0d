/*
 * Drives AppMessageBox through the modes that decide where a message goes: to the host, the batch
 * file, the log of an unattended run, or nowhere. A ScriptedMessageHost stands in for the user; it
 * hands out queued answers and records the boxes it was asked to show, and a MessageHostScope
 * makes it the current host for a block. The modes are state shared beyond a single call, so the
 * fixture resets them around each test. Most checks pair the returned answer with what the host or
 * the file received, since the answer alone does not tell which way a message took.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "platform/ScriptedMessageHost.h"

using namespace k52::platform;

// The reset runs on both sides of a test, so a batch file, a silent mode or a log function set by
// one test is not met by the next. Each test gets its own folder and host.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMessageRoutine(); }
    void TearDown() override { ResetMessageRoutine(); }

    // A missing file and an empty one both give an empty array, so a test can expect "" where
    // nothing was to be written.
    QByteArray BatchFile() const
    {
        QFile file(folder.filePath(QStringLiteral("Erreur.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    ScriptedMessageHost host;
};

TEST_F(MessageBoxTest, ShowsBoxesThroughTheHostAndReturnsItsAnswers)
{
    MessageHostScope scope(host);
    // The OK box below does not use up a queued answer: it returns OK while No is still waiting.
    // No then goes to the second box and Retry to the third, which leaves the queue empty for the
    // fourth. That one gets No by default and is counted as unscripted.
    host.Answer(kAnswerNo);
    host.Answer(kAnswerRetry);

    EXPECT_EQ(AppMessageBox(QStringLiteral("Fichier enregistré."), kMbOk | kMbIconInformation),
              kAnswerOk);
    EXPECT_EQ(AppMessageBox(QStringLiteral("Enregistrer ?"), kMbYesNoCancel), kAnswerNo);
    EXPECT_EQ(AppMessageBox(QStringLiteral("Réessayer ?"), kMbRetryCancel), kAnswerRetry);
    EXPECT_EQ(AppMessageBox(QStringLiteral("Effacer ?"), kMbYesNo), kAnswerNo);  // unscripted

    ASSERT_EQ(host.shown().size(), 4u);
    EXPECT_EQ(host.shown()[0].text, QStringLiteral("Fichier enregistré."));
    EXPECT_EQ(host.shown()[0].type, kMbOk | kMbIconInformation);
    EXPECT_EQ(host.shown()[1].answer, kAnswerNo);
    EXPECT_EQ(host.unscripted(), 1);
    EXPECT_EQ(host.unused(), 0u);
}

TEST_F(MessageBoxTest, BatchOutputWritesAllButThreeQuestionsToTheFile)
{
    MessageHostScope scope(host);
    const QString file = folder.filePath(QStringLiteral("Erreur.txt"));
    {
        // Text already in the file shows that batch output appends and does not truncate.
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("earlier run\n");
    }
    SetBatchOutput(true, file);

    struct Case {
        unsigned type;
        bool shown;
    };
    const Case cases[] = {
        {kMbOk | kMbIconExclamation, false}, {kMbOkCancel, false},     {kMbAbortRetryIgnore, false},
        {kMbYesNoCancel, false},             {kMbYesNo, true},         {kMbRetryCancel, true},
        {kMbCancelTryContinue, true},
    };
    for (const Case& c : cases) {
        // Yes is an answer the batch route does not give here, so it marks the boxes that reached
        // the host. The answers queued for the boxes written to the file stay in the queue; as
        // they are all Yes, the later boxes still get the same one.
        host.Answer(kAnswerYes);
        const int answer = AppMessageBox(QStringLiteral("type %1").arg(c.type), c.type);
        EXPECT_EQ(answer, c.shown ? kAnswerYes : kAnswerCancel) << "type " << c.type;
    }

    ASSERT_EQ(host.shown().size(), 3u);
    EXPECT_EQ(host.shown()[0].type, kMbYesNo);
    // Each line carries the type in decimal: 48 is the OK box with its exclamation icon, and 1 to
    // 3 are the three types after it. The types that were shown leave no line.
    EXPECT_EQ(BatchFile(), "earlier run\ntype 48\ntype 1\ntype 2\ntype 3\n");
}

// The batch file is UTF-8, as the run's log is; the bytes an earlier run
// left there stay as they were, whatever their encoding.
TEST_F(MessageBoxTest, BatchOutputAppendsUtf8AfterWhatTheFileHolds)
{
    const QString file = folder.filePath(QStringLiteral("Erreur.txt"));
    // The text has a line break of its own, which must be kept, and a euro sign, which Latin-1
    // could not hold.
    const QString message = QStringLiteral("Erreur lors de l'accès au fichier : %1\n(erreur n° DC46_11)")
                                .arg(QStringLiteral("Données €"));
    struct Case {
        const char* name;
        QByteArray before;
    };
    const Case cases[] = {
        {"no file yet", QByteArray()},
        {"a file of an earlier run in 8-bit text", QByteArray("acc\xE8s refus\xE9\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        // With nothing to put there, no file is made, so the routine has to create it itself.
        if (!c.before.isEmpty()) {
            QFile existing(file);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write(c.before);
        }
        SetBatchOutput(true, file);
        AppMessageBox(message, kMbOk);
        EXPECT_EQ(BatchFile(), c.before + message.toUtf8() + '\n');
    }
}

TEST_F(MessageBoxTest, ABatchFileThatCannotBeWrittenLosesTheMessageOnly)
{
    // The folder "absent" does not exist, so the file cannot be opened. The caller still gets
    // Cancel, the same answer as after a successful write.
    SetBatchOutput(true, folder.filePath(QStringLiteral("absent/Erreur.txt")));
    EXPECT_EQ(AppMessageBox(QStringLiteral("lost"), kMbOk), kAnswerCancel);
}

TEST_F(MessageBoxTest, SilentModeAnswersOkOnlyBoxesOnceThereIsAMainWindow)
{
    SetSilentMode(true);
    {
        MessageHostScope scope(host);
        // Cancel is queued for the question. The silenced notice before it must return OK without
        // taking that answer.
        host.Answer(kAnswerCancel);
        EXPECT_EQ(AppMessageBox(QStringLiteral("notice"), kMbOk | kMbIconStop), kAnswerOk);
        EXPECT_EQ(AppMessageBox(QStringLiteral("question"), kMbOkCancel), kAnswerCancel);
        ASSERT_EQ(host.shown().size(), 1u);
        EXPECT_EQ(host.shown()[0].text, QStringLiteral("question"));
    }

    // Silent mode is still on, but this host reports no main window, so even an OK-only box is
    // shown.
    ScriptedMessageHost starting(/*hasMainWindow=*/false);
    MessageHostScope scope(starting);
    AppMessageBox(QStringLiteral("before the main window"), kMbOk);
    EXPECT_EQ(starting.shown().size(), 1u);
}

// A batch run shows nothing: what the modes would still show goes to the
// batch file under batch output, else to the run's log, with the answer
// that changes nothing.
TEST_F(MessageBoxTest, AnUnattendedRunShowsNoBox)
{
    MessageHostScope scope(host);
    const QString file = folder.filePath(QStringLiteral("Erreur.txt"));
    struct Case {
        const char* run;
        bool batchOutput;
        unsigned type;
        int answer;
        const char* logged;
        const char* inFile;
    };
    // The same OK notice is answered OK in silent mode and Cancel under batch output: being
    // unattended does not change the answer those modes give by themselves. It only redirects the
    // questions they would have shown.
    const Case cases[] = {
        {"tasks: a Yes/No question", false, kMbYesNo | kMbIconQuestion, kAnswerNo, "question", ""},
        {"tasks: an OK/Cancel question", false, kMbOkCancel, kAnswerCancel, "question", ""},
        {"tasks: a silenced notice", false, kMbOk, kAnswerOk, "", ""},
        {"compilation: a Yes/No question", true, kMbYesNo, kAnswerNo, "", "question\n"},
        {"compilation: a Retry/Cancel question", true, kMbRetryCancel, kAnswerCancel, "", "question\n"},
        {"compilation: a notice", true, kMbOk, kAnswerCancel, "", "question\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        // The file is appended to, so it is removed to leave only this case's text for the
        // comparison.
        QFile::remove(file);
        QString logged;
        SetBatchOutput(c.batchOutput, file);
        SetSilentMode(!c.batchOutput);
        // The function refers to logged, which lives for one pass only. The next pass installs its
        // own before it raises a box, and the empty function after the loop removes the last one.
        SetUnattended([&logged](const QString& text) { logged += text; });
        EXPECT_EQ(AppMessageBox(QStringLiteral("question"), c.type), c.answer);
        EXPECT_EQ(logged, QString::fromUtf8(c.logged));
        EXPECT_EQ(BatchFile(), QByteArray(c.inFile));
        EXPECT_TRUE(host.shown().empty());
    }
    // Attended again: the question is shown.
    SetBatchOutput(false);
    SetUnattended({});
    AppMessageBox(QStringLiteral("question"), kMbYesNo);
    EXPECT_EQ(host.shown().size(), 1u);
}

TEST_F(MessageBoxTest, WithoutAHostBoxesGetTheAnswerThatChangesNothing)
{
    struct Case {
        unsigned type;
        int answer;
    };
    // Icon and default-button bits do not affect the choice. Cancel is given where the box offers
    // it; otherwise the answer is No for Yes/No, Abort for Abort/Retry/Ignore, and OK for a plain
    // notice.
    const Case cases[] = {
        {kMbOk, kAnswerOk},
        {kMbOkCancel, kAnswerCancel},
        {kMbAbortRetryIgnore, kAnswerAbort},
        {kMbYesNoCancel | kMbIconQuestion, kAnswerCancel},
        {kMbYesNo | kMbDefaultButton2, kAnswerNo},
        {kMbRetryCancel, kAnswerCancel},
        {kMbCancelTryContinue, kAnswerCancel},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppMessageBox(QStringLiteral("no user"), c.type), c.answer) << "type " << c.type;
}

// Under a hold the notices wait and are shown in order once the outermost
// hold ends; a question is shown at once, and so are the notices of
// another thread and those the modes do not show.
TEST_F(MessageBoxTest, NoticesWaitForTheEndOfTheHoldAndQuestionsDoNot)
{
    MessageHostScope scope(host);
    host.Answer(kAnswerYes);
    const auto texts = [&] {
        QStringList shown;
        for (const auto& box : host.shown())
            shown << box.text;
        return shown;
    };
    {
        HeldMessages outer;
        // The caller gets OK at once, although the box has yet to be shown.
        EXPECT_EQ(AppMessageBox(QStringLiteral("first"), kMbOk | kMbIconExclamation), kAnswerOk);
        EXPECT_EQ(AppMessageBox(QStringLiteral("question"), kMbYesNo), kAnswerYes);
        {
            HeldMessages inner;
            // The end of the inner hold releases nothing, because the outer one is still open;
            // "second" joins "first" in the queue.
            AppMessageBox(QStringLiteral("second"), kMbOk);
        }
        // Joined at once, so "worker" has a fixed place in the order. The hold applies to the
        // thread that made it, not to this one.
        std::thread([] { AppMessageBox(QStringLiteral("worker"), kMbOk); }).join();
        SetSilentMode(true);
        // Silent mode is judged when the box is raised: this notice is dropped, not queued, and it
        // does not turn up after the hold even though the mode is off again by then.
        AppMessageBox(QStringLiteral("silenced"), kMbOk);
        SetSilentMode(false);
        EXPECT_EQ(texts(), (QStringList{QStringLiteral("question"), QStringLiteral("worker")}));
    }
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("question"), QStringLiteral("worker"), QStringLiteral("first"),
                                    QStringLiteral("second")}));
    // Index 2 is "first", the earliest of the held notices; it was kept with its icon bits, not
    // just its text.
    EXPECT_EQ(host.shown()[2].type, kMbOk | kMbIconExclamation);
    // The hold over, notices show at once again.
    AppMessageBox(QStringLiteral("after"), kMbOk);
    EXPECT_EQ(texts().size(), 5);
}
