// The reading of the data logs into files, over scripted loader orders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "DatalogTestSupport.h"
#include "datalog/DatalogReader.h"

namespace datalog_reader_test {
class FakeDatalogController : public IDatalogController {
public:
    int ReadEtat(std::int32_t* value) override
    {
        calls.push_back("state");
        *value = state;
        return stateRead;
    }
    int StopTarget(std::int32_t* result) override
    {
        calls.push_back("stop");
        *result = 0;
        return 1;
    }
    int Ordre77(std::uint32_t* value, std::array<std::uint32_t, 3>& regions, std::int32_t* result) override
    {
        calls.push_back("77");
        *value = size;
        regions = offsets;
        *result = 0;
        return 1;
    }
    int StartReadAsync(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t parameter, std::uint8_t* table,
                       std::int32_t* result, k52::platform::Event* done) override
    {
        calls.push_back("75 " + std::to_string(capacity) + " " + std::to_string(parameter));
        // As the bridge does: an answer beyond the buffer is refused whole,
        // and the label zone is then not read.
        if (area.size() > capacity) {
            *result = 15;
        } else {
            std::copy(area.begin(), area.end(), buffer);
            calls.push_back("78");
            std::copy(labels.bytes.begin(), labels.bytes.end(), table);
            *result = labelsResult;
        }
        done->Set();
        return 1;
    }
    int Ordre83(std::int32_t* result) override
    {
        calls.push_back("83");
        *result = 0;
        return 1;
    }

    std::int32_t state = 22;
    int stateRead = 1;
    std::uint32_t size = 3000;
    std::array<std::uint32_t, 3> offsets{0, 1000, 2000};
    Bytes area;
    LabelTableFixture labels;
    std::int32_t labelsResult = 0;
    std::vector<std::string> calls;
};

// Waits for each read, the person cancelling the one `cancelled` numbers
// (from 1).
class FakeReadUi : public IDatalogReadUi {
public:
    bool WaitUntil(k52::platform::Event& done) override
    {
        ++waits;
        done.Wait();
        return waits != cancelled;
    }
    void SetBusy(bool) override {}
    int waits = 0;
    int cancelled = 0;
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}
}  // namespace
using namespace datalog_reader_test;

class DatalogReaderTest : public ::testing::Test {
protected:
    DatalogReaderTest()
    {
        SetBaseUserInteraction(&ui);
        DatalogSample sample;
        sample.masks[0] = 0x01;
        sample.values = {42};
        const Bytes region = Region({Record(sample)});
        controller.area.assign(4096, 0xFF);
        std::copy(region.begin(), region.end(), controller.area.begin());
        controller.labels.Set(0, "Temp", "C", 1);
        request.settings.Channels1to8 = 0x01;
        request.settings.ColumnSeparator = ';';
        request.decimalSeparator = '.';
        request.directory = dir.path();
        request.fileNames = {DatalogFileName(QStringLiteral("plant"), 64), DatalogFileName(QStringLiteral("plant"), 65),
                             DatalogFileName(QStringLiteral("plant"), 66)};
    }
    ~DatalogReaderTest() override { SetBaseUserInteraction(nullptr); }

    DatalogReadOutcome Read() { return ReadDatalogs(controller, readUi, request, now); }

    QTemporaryDir dir;
    DatalogTestUi ui;
    FakeDatalogController controller;
    FakeReadUi readUi;
    DatalogReadRequest request;
    QDateTime now{QDate(2026, 12, 3), QTime(7, 8, 9)};
};

TEST_F(DatalogReaderTest, AStoppedControllerIsReadIntoOneFilePerEnabledGroup)
{
    const DatalogReadOutcome outcome = Read();
    EXPECT_TRUE(outcome.close);
    // 3000 bytes are read as 4096; the end of the reading comes last.
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"state", "77", "75 4096 4096", "78", "83"}));
    EXPECT_FALSE(ui.Shown(37699));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("plant_1_8_26_12_03_07_08_09.csv"));
    ASSERT_EQ(outcome.written, QStringList{path});
    EXPECT_EQ(ReadAll(path), QByteArray("DATE(DD/MM/YY);TIME(hh:mm:ss);Temp (C);\r\n09/08/26;03:04:05;4.2\r\n"));
    // Groups 2 and 3 have no channel: no file and no mention.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("#40036\nplant_1_8_26_12_03_07_08_09.csv"));
}

// The label zone is read with the area, on one worker, under one progress
// window until both reads end. A Cancel in that window, or a read that
// fails, ends the reading: no file, no summary, the controller's reading
// not closed, and the dialog stays for another try.
TEST_F(DatalogReaderTest, OneWaitCoversBothReadsAndACancelEndsTheReading)
{
    struct Case {
        const char* what;
        int cancelled;
        std::int32_t labelsResult;
    };
    const Case cases[] = {
        {"the read cancelled", 1, 0},
        {"the label zone's read failed", 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller.calls.clear();
        controller.labelsResult = c.labelsResult;
        readUi.waits = 0;
        readUi.cancelled = c.cancelled;
        ui.boxes.clear();
        const DatalogReadOutcome outcome = Read();
        EXPECT_FALSE(outcome.close);
        EXPECT_EQ(controller.calls, (std::vector<std::string>{"state", "77", "75 4096 4096", "78"}));
        EXPECT_EQ(readUi.waits, 1);
        EXPECT_TRUE(outcome.written.isEmpty());
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(ui.boxes.empty());
    }
    // Read to its end: one window for the two reads.
    controller.calls.clear();
    controller.labelsResult = 0;
    readUi.waits = 0;
    readUi.cancelled = 0;
    EXPECT_TRUE(Read().close);
    EXPECT_EQ(readUi.waits, 1);
    EXPECT_EQ(controller.calls.back(), "83");
}

// A folder typed that does not exist yet is made, as the person expects,
// rather than losing the reading to "cannot be created".
TEST_F(DatalogReaderTest, AFolderThatDoesNotExistYetIsMadeForTheFiles)
{
    request.directory = QDir(dir.path()).filePath(QStringLiteral("logs/december"));
    const DatalogReadOutcome outcome = Read();
    const QString path = QDir(request.directory).filePath(QStringLiteral("plant_1_8_26_12_03_07_08_09.csv"));
    ASSERT_EQ(outcome.written, QStringList{path});
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(ui.Shown(40034));
}

TEST_F(DatalogReaderTest, ARunningControllerIsStoppedOnlyWhenTheUserAgrees)
{
    controller.state = 21;
    ui.answers = {kBaseIdNo};
    EXPECT_FALSE(Read().close);
    EXPECT_TRUE(ui.Shown(37699));
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"state"}));

    controller.calls.clear();
    ui.answers = {kBaseIdYes};
    EXPECT_TRUE(Read().close);
    EXPECT_EQ(controller.calls.at(1), "stop");

    controller.calls.clear();
    controller.stateRead = 0;
    EXPECT_FALSE(Read().close);
}

TEST_F(DatalogReaderTest, NoAreaClosesWithItsMessageAndAnAreaTooLargeIsRefused)
{
    controller.size = 4;
    EXPECT_TRUE(Read().close);
    EXPECT_TRUE(ui.Shown(40033));
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"state", "77"}));

    controller.calls.clear();
    controller.size = kDatalogAreaMax + 1;
    EXPECT_FALSE(Read().close);
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"state", "77"}));
}

TEST_F(DatalogReaderTest, AnAnswerLongerThanTheBufferWritesNothing)
{
    controller.area.resize(8192, 0xFF);
    const DatalogReadOutcome outcome = Read();
    EXPECT_FALSE(outcome.close);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DatalogReaderTest, FailedGroupsAreListedWithTheirFiles)
{
    // Group 2 loses its framing, group 3's file cannot be created.
    request.settings.Channels9to16 = 0x01;
    request.settings.Channels17to24 = 0x01;
    std::fill(controller.area.begin() + 1000, controller.area.begin() + 1100, 0x20);
    DatalogSample sample;
    sample.masks[2] = 0x01;
    sample.values = {7};
    const Bytes region = Region({Record(sample)});
    std::copy(region.begin(), region.end(), controller.area.begin() + 2000);
    QDir(dir.path()).mkdir(QStringLiteral("plant_17_24_26_12_03_07_08_09.csv"));  // a folder in the way

    const DatalogReadOutcome outcome = Read();
    EXPECT_TRUE(outcome.close);
    EXPECT_EQ(outcome.written.size(), 1);
    EXPECT_EQ(outcome.notWritten, (QStringList{QStringLiteral("plant_9_16_26_12_03_07_08_09.csv"),
                                               QStringLiteral("plant_17_24_26_12_03_07_08_09.csv")}));
    EXPECT_TRUE(ui.Shown(40034));
    const QString summary = ui.boxes.back().text;
    EXPECT_TRUE(summary.startsWith(QStringLiteral("#40035 9-16, 17-24 / plant_9_16_26_12_03_07_08_09.csv, "
                                                  "plant_17_24_26_12_03_07_08_09.csv\n#40036\nplant_1_8_")))
        << summary.toStdString();
    EXPECT_EQ(controller.calls.back(), "83");
}
