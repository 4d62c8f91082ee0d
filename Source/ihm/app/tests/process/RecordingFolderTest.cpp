// Where the command trace records when no folder is named, the program
// started as a person starts it: in the working folder that the preferences
// chose, which the settings of the last run give back at start-up, not in the
// program's data folder.
#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "PrivateBus.h"
#include "WorkshopProcess.h"

namespace {

const QStringList kRecordings{QStringLiteral("K52f-*.Log")};

// A recording started without a folder or a name, as the record button
// starts it, and stopped.
const QStringList kRecordOnce{ScenarioLog(31, 13, QStringLiteral("START_RECORD"), QStringLiteral("<NomFichier></NomFichier>")),
                              ScenarioLog(31, 14, QStringLiteral("STOP_RECORD"))};

struct RecordingFolder : ::testing::Test {
    RecordingFolder() { ProcessTestApplication(); }
    PrivateBus bus;
};

TEST_F(RecordingFolder, ARecordingWithoutAFolderGoesToTheChosenWorkingFolder)
{
    ASSERT_TRUE(bus.IsUp());
    // A first run writes the settings; its user folder lies in its data folder.
    std::pair<QString, QByteArray> settings;
    QString userFolder;
    {
        WorkshopProcess first(bus.Address());
        ASSERT_TRUE(first.Serving()) << first.HowItEnded().toStdString();
        first.Signal(SIGTERM);
        ASSERT_TRUE(first.Ended()) << first.HowItEnded().toStdString();
        settings = SettingsOf(first.Home());
        userFolder = first.Home() + u'/' + QFileInfo(settings.first).path() + QStringLiteral("/K7User/");
    }
    ASSERT_TRUE(settings.second.contains(StoredText(userFolder))) << "no settings naming " << userFolder.toStdString();
    // The person chose another working folder in the preferences.
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    settings.second.replace(StoredText(userFolder), StoredText(working.path() + u'/'));

    WorkshopProcess workshop(bus.Address(), {settings});
    ASSERT_TRUE(workshop.Serving()) << workshop.HowItEnded().toStdString();
    ASSERT_EQ(workshop.RunScenario(kRecordOnce), (QVariantList{0, 0})) << workshop.HowItEnded().toStdString();
    const QString dataFolder = workshop.Home() + u'/' + QFileInfo(settings.first).path();
    EXPECT_EQ(QDir(working.path()).entryList(kRecordings, QDir::Files).size(), 1)
        << "recorded in the data folder instead: "
        << QDir(dataFolder).entryList(kRecordings, QDir::Files).join(u' ').toStdString();
    EXPECT_TRUE(QDir(dataFolder).entryList(kRecordings, QDir::Files).isEmpty());
    workshop.Signal(SIGTERM);
    EXPECT_TRUE(workshop.Ended()) << workshop.HowItEnded().toStdString();
}

}  // namespace
