/*
 * Checks where a message box request ends up: as a line in a file under batch output, answered
 * unseen in silent mode, or passed to the presenter, which here records the box and replies from a
 * prepared list. The fixture puts a message host over that presenter for the length of each case.
 * Batch and silent settings belong to the process, not to the host, so they are reset on both
 * sides of a case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "RecordingPresenter.h"

using namespace k52::platform;

namespace {

class MessageRoutineTest : public ::testing::Test {
protected:
    MessageRoutineTest() : host(presenter, Context()), scope(host) {}
    ~MessageRoutineTest() override { ResetMessageRoutine(); }

    // The lambdas read the two flags when a box is requested, so a test can change mainWindow or
    // splash after the host is built.
    MessageRoutineContext Context()
    {
        return {[this] { return mainWindow; }, [this] { return splash; }, [] { return QStringLiteral("vexa soft"); }};
    }

    QString ErrorFileText()
    {
        QFile file(folder.filePath(QStringLiteral("Erreur.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }

    // Members are built in the order they are declared, so this one resets the routine before the
    // host and its scope exist; the body of the fixture's constructor would run only after them.
    struct CleanRoutine {
        CleanRoutine() { ResetMessageRoutine(); }
    } clean;
    QTemporaryDir folder;
    RecordingPresenter presenter;
    bool mainWindow = true;
    bool splash = false;
    CShellMessageHost host;
    MessageHostScope scope;
};

TEST_F(MessageRoutineTest, BatchOutputWritesEveryTypeWithoutBitFour)
{
    SetBatchOutput(true, folder.filePath(QStringLiteral("Erreur.txt")));
    // The low bits decide: types 0 to 3 are written and answered Cancel, while 4, 5 and 6 contain
    // bit four and are still shown.
    struct Case {
        unsigned type;
        bool written;
    } cases[] = {{kMbOk, true},         {kMbOkCancel, true},   {kMbAbortRetryIgnore, true},
                 {kMbYesNoCancel, true}, {kMbYesNo, false},    {kMbRetryCancel, false},
                 {kMbCancelTryContinue, false}};
    // One reply for each of the three boxes shown, none of them Cancel, so a Cancel can only come
    // from the batch route.
    presenter.answers = {kAnswerYes, kAnswerRetry, kAnswerContinue};
    QString expected;
    for (const Case& c : cases) {
        const int answer = AppMessageBox(QStringLiteral("type %1").arg(c.type), c.type | kMbIconStop);
        if (c.written) {
            EXPECT_EQ(answer, kAnswerCancel) << c.type;
            expected += QStringLiteral("type %1\n").arg(c.type);
        } else {
            EXPECT_NE(answer, kAnswerCancel) << c.type;
        }
    }
    EXPECT_EQ(ErrorFileText(), expected);
    ASSERT_EQ(presenter.shown.size(), 3u);
    EXPECT_EQ(presenter.shown[0].text, QStringLiteral("type 4"));
}

TEST_F(MessageRoutineTest, BatchOutputAppendsToAnExistingFile)
{
    const QString path = folder.filePath(QStringLiteral("Erreur.txt"));
    {
        // The inner block closes the file, and so flushes it, before the routine appends.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier\n");
    }
    SetBatchOutput(true, path);
    AppMessageBox(QStringLiteral("later"), kMbOk);
    EXPECT_EQ(ErrorFileText(), QStringLiteral("earlier\nlater\n"));
}

TEST_F(MessageRoutineTest, BatchOutputIntoAnUnwritableFolderStillAnswersCancel)
{
    SetBatchOutput(true, folder.filePath(QStringLiteral("missing/Erreur.txt")));
    EXPECT_EQ(AppMessageBox(QStringLiteral("lost"), kMbOk), kAnswerCancel);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(MessageRoutineTest, SilentModeHidesOnlyOkBoxesOnceTheMainWindowExists)
{
    SetSilentMode(true);
    EXPECT_EQ(AppMessageBox(QStringLiteral("notice"), kMbOk | kMbIconStop), kAnswerOk);
    EXPECT_TRUE(presenter.shown.empty());

    presenter.answers = {kAnswerCancel};
    EXPECT_EQ(AppMessageBox(QStringLiteral("question"), kMbOkCancel), kAnswerCancel);
    EXPECT_EQ(presenter.shown.size(), 1u);

    // Without a main window even a plain OK box is shown in silent mode, and it has no owner.
    mainWindow = false;
    AppMessageBox(QStringLiteral("early"), kMbOk);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_FALSE(presenter.shown[1].hasOwner);
}

TEST_F(MessageRoutineTest, IconTitleOwnerAndHelpContext)
{
    // An exclamation icon is added to types 0, 1, 3 and 4 when the caller gave none; types 2, 5
    // and 6 pass unchanged, as does an icon already chosen.
    struct Case {
        unsigned type;
        unsigned shownType;
    } cases[] = {
        {kMbOk, kMbOk | kMbIconExclamation},
        {kMbOkCancel, kMbOkCancel | kMbIconExclamation},
        {kMbYesNoCancel, kMbYesNoCancel | kMbIconExclamation},
        {kMbYesNo, kMbYesNo | kMbIconExclamation},
        {kMbAbortRetryIgnore, kMbAbortRetryIgnore},
        {kMbRetryCancel, kMbRetryCancel},
        {kMbCancelTryContinue, kMbCancelTryContinue},
        {kMbOk | kMbIconInformation, kMbOk | kMbIconInformation},
    };
    for (const Case& c : cases) {
        presenter.shown.clear();
        AppMessageBox(QStringLiteral("x"), c.type);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].type, c.shownType) << c.type;
        EXPECT_EQ(presenter.shown[0].title, QStringLiteral("vexa soft"));
        EXPECT_TRUE(presenter.shown[0].hasOwner);
        EXPECT_EQ(presenter.shown[0].helpContext, 0u);
    }
    // The splash flag wins although the main window still exists.
    splash = true;
    host.DoMessageBox(QStringLiteral("help"), kMbOk, 12);
    EXPECT_FALSE(presenter.shown.back().hasOwner) << "no owner under the splash window";
    EXPECT_EQ(presenter.shown.back().helpContext, 196608u + 12u);
}

}  // namespace
