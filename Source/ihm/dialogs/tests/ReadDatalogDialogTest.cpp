// The data-log reading dialog, offscreen, over scripted loader orders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "DialogTestApp.h"
#include "base/FctLabelTable.h"
#include "dialogs/IhmDlgReadDatalog.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace {

// A stopped controller whose area holds one record of channel 2.
class OneRecordController : public IDatalogController {
public:
    int ReadEtat(std::int32_t* state) override
    {
        *state = 22;
        return 1;
    }
    int StopTarget(std::int32_t*) override { return 0; }
    // The size told here is 100, yet the test expects the dialog to offer a buffer of 2048, so
    // areaCapacity has to be checked on its own.
    int Ordre77(std::uint32_t* size, std::array<std::uint32_t, 3>& offsets, std::int32_t* result) override
    {
        *size = 100;
        offsets = {0, 0, 0};
        *result = 0;
        return 1;
    }
    int StartReadAsync(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t, std::uint8_t* table,
                       std::int32_t* result, k52::platform::Event* done) override
    {
        // The row 04/05/06;03:02:01;42 that the first test expects is made from these bytes, so a
        // change here must go with a change of that text.
        const std::uint8_t area[] = {0, 0, 0, 0, 0x0A, 1, 2, 3, 0, 4, 5, 6, 0x02, 0, 0, 0x2A, 0, 0x0D};
        std::copy(std::begin(area), std::end(area), buffer);
        areaCapacity = capacity;
        std::fill(table, table + CFctLabelTable::kSize, 0);
        *result = 0;
        // Set before the call returns, and after the buffer, table and result are filled: the
        // dialog finds the work already done and no thread is needed.
        done->Set();
        return 1;
    }
    int Ordre83(std::int32_t* result) override
    {
        ended = true;
        *result = 0;
        return 1;
    }
    std::uint32_t areaCapacity = 0;
    // Set by Ordre83 alone, so it shows that the dialog also ended the reading and did not merely
    // write its file.
    bool ended = false;
};

struct ReadDatalogDialog : ::testing::Test {
    ReadDatalogDialog() { DialogTestApp(); }
    // The chooser installed by a test holds references to that test's locals and to dir; taking it
    // out here keeps it from being called after they are gone.
    ~ReadDatalogDialog() override { SetFileChooser(nullptr); }
    k52::platform::ScriptedMessageHost messages;
    // Declared after messages, so it is destroyed first and never refers to a dead host.
    k52::platform::MessageHostScope messageScope{messages};
    QTemporaryDir dir;
};

// Runs one whole reading: the hook checks the controls, browses for the folder and presses OK,
// then the body checks the controller and the file written.
TEST_F(ReadDatalogDialog, TheChosenFolderReceivesOneFilePerEnabledGroupNamedAfterTheController)
{
    OneRecordController controller;
    DatalogSettings settings{};
    // Bit 1 is channel 2, as the expected column DATALOG_2 shows. The other settings stay zero, so
    // the second group has no channel, no file name and no file.
    settings.Channels1to8 = 0x02;
    settings.ColumnSeparator = ';';
    CIhmDlgReadDatalog dialog;
    dialog.SetSettings(settings, 0);
    // Each dot and slash becomes an underscore, "../a/b" giving "___a_b", so the name cannot lead
    // out of the chosen folder.
    dialog.SetBaseName(QStringLiteral("../a/b"));
    dialog.SetController(&controller);
    // A fixed time makes the file name predictable: YY_MM_DD_HH_MM_SS becomes 27_01_02_03_04_05.
    // All six fields differ, so two swapped ones would show.
    dialog.SetClock([] { return QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)); });
    QString asked;
    // Stands in for the system's folder box: it notes whether a folder or a file was asked for,
    // then answers with dir as if the user had accepted.
    SetFileChooser([&](FileChoice& choice) {
        asked = choice.folder ? QStringLiteral("folder") : QStringLiteral("file");
        choice.fileName = dir.path();
        return true;
    });
    // Must be installed before DoModal, which hands the dialog to it; the value returned here is
    // what DoModal gives back.
    ModalHookScope hook([&](QDialog& shown) {
        auto& d = static_cast<CIhmDlgReadDatalog&>(shown);
        // Until the reading is done the name shows the pattern letters in place of the time.
        EXPECT_EQ(d.Item<QLineEdit>(CIhmDlgReadDatalog::kFileName1)->text(),
                  QStringLiteral("___a_b_1_8_YY_MM_DD_HH_MM_SS.csv"));
        EXPECT_TRUE(d.Item<QLineEdit>(CIhmDlgReadDatalog::kFileName2)->text().isEmpty());
        EXPECT_FALSE(d.GetDlgItem(CIhmDlgReadDatalog::kFileName1)->isEnabled());
        EXPECT_TRUE(d.GetDlgItem(CIhmDlgReadDatalog::kRange1)->isEnabled());
        EXPECT_FALSE(d.GetDlgItem(CIhmDlgReadDatalog::kRange2)->isEnabled());
        QTest::mouseClick(d.Item<QPushButton>(CIhmDlgReadDatalog::kBrowse), Qt::LeftButton);
        EXPECT_EQ(d.Item<QLineEdit>(CIhmDlgReadDatalog::kDirectory)->text(), dir.path());
        QTest::mouseClick(d.Item<QPushButton>(kIdOk), Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(asked, QStringLiteral("folder"));
    EXPECT_EQ(controller.areaCapacity, 2048u);
    EXPECT_TRUE(controller.ended);
    QFile file(QDir(dir.path()).filePath(QStringLiteral("___a_b_1_8_27_01_02_03_04_05.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The header line ends with a separator and the record line does not. The file is opened
    // without text mode, so the CR LF endings are compared as written.
    EXPECT_EQ(file.readAll(), QByteArray("DATE(DD/MM/YY);TIME(hh:mm:ss);DATALOG_2;\r\n04/05/06;03:02:01;42\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// A folder typed empty or relative is taken from the user's folder, not
// from the folder the workshop was started in; an absolute one stands.
TEST_F(ReadDatalogDialog, AnEmptyOrRelativeFolderIsTakenFromTheUsersFolder)
{
    const QString user = QDir(dir.path()).filePath(QStringLiteral("user"));
    const QString elsewhere = QDir(dir.path()).filePath(QStringLiteral("elsewhere"));
    const struct {
        QString typed;
        QString folder;
    } cases[] = {{QString(), user},
                 {QStringLiteral("  "), user},
                 {QStringLiteral("logs"), QDir(user).filePath(QStringLiteral("logs"))},
                 {elsewhere, elsewhere}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Both blank cases write to the same folder, so each case starts from an empty one for the
        // count of one file to hold. Only dir itself is made again: the target folder has to come
        // into being during the dialog's run.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        OneRecordController controller;
        DatalogSettings settings{};
        settings.Channels1to8 = 0x02;
        CIhmDlgReadDatalog dialog;
        dialog.SetSettings(settings, 0);
        dialog.SetBaseName(QStringLiteral("K"));
        dialog.SetDirectory(user);
        dialog.SetController(&controller);
        ModalHookScope hook([&](QDialog& shown) {
            auto& d = static_cast<CIhmDlgReadDatalog&>(shown);
            auto* field = d.Item<QLineEdit>(CIhmDlgReadDatalog::kDirectory);
            EXPECT_EQ(field->text(), user);
            // The field opens filled with the user's folder. It is emptied by key first, since
            // typing the empty case adds nothing and would otherwise leave the old path.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, c.typed);
            QTest::mouseClick(d.Item<QPushButton>(kIdOk), Qt::LeftButton);
            // The field itself is rewritten on OK: "logs" typed over the user's folder reads back
            // as that folder's full path with logs at its end.
            EXPECT_EQ(field->text(), c.folder);
            return d.result();
        });
        EXPECT_EQ(dialog.DoModal(), kIdOk);
        EXPECT_EQ(QDir(c.folder).entryList(QDir::Files).size(), 1);
        EXPECT_EQ(dialog.GetDirectory(), c.folder);
    }
    // The current folder is where a relative path would have landed had it not been resolved.
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("K_*.csv")}, QDir::Files).isEmpty());
}

}  // namespace
