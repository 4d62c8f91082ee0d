#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "RecordingPresenter.h"

namespace {

class MessageRoutineTest : public ::testing::Test {
protected:
    MessageRoutineContext Context()
    {
        return {[this] { return mainWindow; }, [this] { return splash; }, [this] { return silent; },
                [] { return QStringLiteral("vexa soft"); }};
    }

    QString ErrorFileText()
    {
        QFile file(folder.filePath(QStringLiteral("Erreur.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }

    QTemporaryDir folder;
    RecordingPresenter presenter;
    bool mainWindow = true;
    bool splash = false;
    bool silent = false;
};

TEST_F(MessageRoutineTest, BatchOutputWritesEveryTypeWithoutBitFour)
{
    CMessageRoutine routine(presenter, Context());
    routine.SetBatchOutput(true);
    routine.SetErrorFilePath(folder.filePath(QStringLiteral("Erreur.txt")));
    struct Case {
        std::uint32_t type;
        bool written;
    } cases[] = {{mb::kOk, true},        {mb::kOkCancel, true},   {mb::kAbortRetryIgnore, true},
                 {mb::kYesNoCancel, true}, {mb::kYesNo, false},  {mb::kRetryCancel, false},
                 {mb::kCancelTryContinue, false}};
    presenter.answers = {mb::kIdYes, mb::kIdRetry, mb::kIdContinue};
    QString expected;
    for (const Case& c : cases) {
        const int answer = routine.AppMessageBox(QStringLiteral("type %1").arg(c.type), c.type | mb::kIconError);
        if (c.written) {
            EXPECT_EQ(answer, mb::kIdCancel) << c.type;
            expected += QStringLiteral("type %1\n").arg(c.type);
        } else {
            EXPECT_NE(answer, mb::kIdCancel) << c.type;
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
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier\n");
    }
    CMessageRoutine routine(presenter, Context());
    routine.SetBatchOutput(true);
    routine.SetErrorFilePath(path);
    routine.AppMessageBox(QStringLiteral("later"), mb::kOk);
    EXPECT_EQ(ErrorFileText(), QStringLiteral("earlier\nlater\n"));
}

TEST_F(MessageRoutineTest, BatchOutputIntoAnUnwritableFolderStillAnswersCancel)
{
    CMessageRoutine routine(presenter, Context());
    routine.SetBatchOutput(true);
    routine.SetErrorFilePath(folder.filePath(QStringLiteral("missing/Erreur.txt")));
    EXPECT_EQ(routine.AppMessageBox(QStringLiteral("lost"), mb::kOk), mb::kIdCancel);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(MessageRoutineTest, SilentModeHidesOnlyOkBoxesOnceTheMainWindowExists)
{
    CMessageRoutine routine(presenter, Context());
    silent = true;
    EXPECT_EQ(routine.AppMessageBox(QStringLiteral("notice"), mb::kOk | mb::kIconError), mb::kIdOk);
    EXPECT_TRUE(presenter.shown.empty());

    presenter.answers = {mb::kIdCancel};
    EXPECT_EQ(routine.AppMessageBox(QStringLiteral("question"), mb::kOkCancel), mb::kIdCancel);
    EXPECT_EQ(presenter.shown.size(), 1u);

    mainWindow = false;
    routine.AppMessageBox(QStringLiteral("early"), mb::kOk);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_FALSE(presenter.shown[1].hasOwner);
}

TEST_F(MessageRoutineTest, IconTitleOwnerAndHelpContext)
{
    CMessageRoutine routine(presenter, Context());
    struct Case {
        std::uint32_t type;
        std::uint32_t shownType;
    } cases[] = {
        {mb::kOk, mb::kOk | mb::kIconExclamation},
        {mb::kOkCancel, mb::kOkCancel | mb::kIconExclamation},
        {mb::kYesNoCancel, mb::kYesNoCancel | mb::kIconExclamation},
        {mb::kYesNo, mb::kYesNo | mb::kIconExclamation},
        {mb::kAbortRetryIgnore, mb::kAbortRetryIgnore},
        {mb::kRetryCancel, mb::kRetryCancel},
        {mb::kCancelTryContinue, mb::kCancelTryContinue},
        {mb::kOk | mb::kIconInformation, mb::kOk | mb::kIconInformation},
    };
    for (const Case& c : cases) {
        presenter.shown.clear();
        routine.AppMessageBox(QStringLiteral("x"), c.type);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].type, c.shownType) << c.type;
        EXPECT_EQ(presenter.shown[0].title, QStringLiteral("vexa soft"));
        EXPECT_TRUE(presenter.shown[0].hasOwner);
        EXPECT_EQ(presenter.shown[0].helpContext, 0u);
    }
    splash = true;
    routine.DoMessageBox(QStringLiteral("help"), mb::kOk, 12);
    EXPECT_FALSE(presenter.shown.back().hasOwner) << "no owner under the splash window";
    EXPECT_EQ(presenter.shown.back().helpContext, 196608u + 12u);
}

}  // namespace
