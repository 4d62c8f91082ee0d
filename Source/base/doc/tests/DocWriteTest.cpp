// Writing the program to the controller and comparing with it, against the
// fake loader: the orders in their order, the image header, the records sent,
// the refusals and the plug-in table.
#include "DocFileTestSupport.h"
#include "DocTargetTestSupport.h"
#include "doc/DocFileSections.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

class WriteTest : public DocTargetTest {
protected:
    void SetUp() override
    {
        DocTargetTest::SetUp();
        targetServices.now = [] { return QDateTime(QDate(2026, 12, 12), QTime(17, 5, 9)); };
        SetDocTargetServices(targetServices);
    }

    // The orders after the identity and state reads of every write.
    static QStringList Tail(const QStringList& log, const QString& from)
    {
        const qsizetype at = log.indexOf(from);
        return at < 0 ? QStringList{} : log.mid(at);
    }
};

// A plug-in binary file: u16 length, the bytes, the checksum.
QString WriteBinary(const QTemporaryDir& dir, const char* name, std::uint16_t length, bool goodChecksum)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(length & 0xFF)).append(static_cast<char>(length >> 8));
    std::uint32_t sum = length;
    for (int i = 0; i < length; ++i) {
        bytes.append(static_cast<char>(i & 0x7F));
        sum += static_cast<std::uint32_t>(i & 0x7F);
    }
    if (!goodChecksum)
        ++sum;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>(sum >> (8 * i)));
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST_F(WriteTest, SilentWriteRunsItsOrdersInOrder)
{
    struct Case {
        const char* name;
        int variant;
        QStringList board;  // what a communicating controller adds before the write
        bool withBoard;
    };
    for (const Case& c : {Case{"no daughter board", 0, {}, false},
                          Case{"Ethernet variant", 3, {"ReadTabConf 1"}, true}}) {
        SCOPED_TRACE(c.name);
        orders.log.clear();
        compiler = FakeCompiler{};
        ui.AppPushSilentMode(1);
        auto doc = NewSessionDocument(c.variant);
        EXPECT_TRUE(doc->WriteToController(false));
        ui.AppPopSilentMode();
        QStringList expected{"ReadIdentiteCible 1", "ReadEtat 1", "ReadConfProg 1", "ReadEtat 1",
                             "ReadIdentiteCible 1", "CalculChecksum 1", "ListMetier 1", "save"};
        expected << c.board
                 << QStringLiteral("StartWriteProgrammeAsync board %1 plugins 0").arg(c.withBoard)
                 << "WriteHeureEte 1" << "WriteHeure 1";
        EXPECT_EQ(orders.log, expected);
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_EQ(compiler.commands, (std::vector<std::uint32_t>{6, 7}));
        EXPECT_EQ(doc->GetPendingCommand(), 0u);
    }
}

TEST_F(WriteTest, ImageHeaderAndRecordsOfAWrite)
{
    ui.answers = {kBaseIdYes};  // 38029
    auto doc = NewSessionDocument(3);
    sessionDialogs.chooseOptions = [](DocWriteOptions& options) {
        EXPECT_FALSE(options.protect);
        EXPECT_TRUE(options.saveFirst);
        EXPECT_TRUE(options.syncClock);
        EXPECT_FALSE(options.withLabel);
        EXPECT_TRUE(options.frontPanelRestricted);
        options.protect = true;
        options.password = QStringLiteral("ABC123");
        options.run = true;
        options.resetDataLogs = true;
    };
    doc->GetProgramTable()->Header.LockIHM = 0x31;
    for (std::size_t i = 0; i < orders.configTable.size(); ++i)
        orders.configTable[i] = static_cast<std::uint8_t>(i);
    EXPECT_TRUE(doc->WriteToController(true));

    const std::vector<std::uint8_t>& image = orders.writtenImage;
    ASSERT_EQ(image.size(), kDocImageSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[469]), 6), "ABC123");
    EXPECT_EQ(image[475], 0);
    EXPECT_EQ(image[212] | image[213] << 8, 1);
    EXPECT_EQ(image[477], 2);
    for (std::size_t i = 567; i <= 584; ++i)
        EXPECT_EQ(image[i], static_cast<std::uint8_t>(i)) << i;
    const DocSummerTimeRecord summer{0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 10, 5, 0};
    EXPECT_EQ(orders.summerTime, summer);
    ASSERT_EQ(orders.clocks.size(), 1u);
    // Saturday 12 December 2026, 17:05:09.
    EXPECT_EQ(orders.clocks[0], (DocClockRecord{9, 5, 17, 5, 12, 12, 26}));
    EXPECT_TRUE(orders.log.contains(QStringLiteral("Ordre74 1")));
    EXPECT_TRUE(sessionFrame.calls.contains(QStringLiteral("start 25")));
    EXPECT_EQ(BoxNumbers(ui), (std::vector<int>{38029, 38031}));
}

// The save before the write writes the project's own files through the same
// compile and loader: it compiles again into the document's image and loads
// its own plug-in table. The write still sends the image it prepared and
// packs against the plug-in zones that the controller's listing left.
TEST_F(WriteTest, TheSaveBeforeTheWriteLeavesWhatTheWritePrepared)
{
    ui.answers = {kBaseIdYes};  // 38029
    auto doc = NewSessionDocument();
    sessionDialogs.chooseOptions = [](DocWriteOptions& options) {
        EXPECT_TRUE(options.saveFirst);
        options.protect = true;
        options.password = QStringLiteral("ABC123");
    };
    const std::vector<std::uint8_t> listed(FakeOrders::kMetierZoneStandIn, 0x5A);
    orders.metierZones = listed;
    targetServices.save = [this](CIhmProjetDoc& saved) {
        orders.log << QStringLiteral("save");
        std::fill_n(saved.GetImage(), kDocImageSize, std::uint8_t{0xFF});
        const DocMetierTable table(0xFF);
        int result = 0;
        return orders.LoadMetier(7, table.Data(), *saved.GetController(), result);
    };
    SetDocTargetServices(targetServices);
    EXPECT_TRUE(doc->WriteToController(true));

    EXPECT_EQ(Tail(orders.log, QStringLiteral("save")).mid(0, 2),
              (QStringList{QStringLiteral("save"), QStringLiteral("LoadMetier 7")}));
    const std::vector<std::uint8_t>& image = orders.writtenImage;
    ASSERT_EQ(image.size(), kDocImageSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[469]), 6), "ABC123");
    EXPECT_EQ(image[212] | image[213] << 8, 1);
    EXPECT_EQ(image[477], 2) << "the label mode of the options";
    EXPECT_EQ(orders.writtenMetierZones, listed);
}

// A program never saved is saved as the Save command saves it: its file
// name is asked for before the write goes on.
TEST_F(WriteTest, TheSaveBeforeTheWriteOfANeverSavedProgramAsksForItsName)
{
    ui.answers = {kBaseIdYes};  // 38029
    auto doc = NewSessionDocument();
    ASSERT_TRUE(doc->GetPathName().isEmpty());
    sessionDialogs.chooseOptions = [](DocWriteOptions& options) { EXPECT_TRUE(options.saveFirst); };
    targetServices.save = nullptr;  // the workshop's own save
    SetDocTargetServices(targetServices);
    FakeSaveHost host;
    SetDocFileServices({&host, nullptr});
    EXPECT_TRUE(doc->WriteToController(true));
    SetDocFileServices({});
    EXPECT_EQ(host.asked.size(), 1) << "no file name was asked for";
    EXPECT_FALSE(orders.writtenImage.empty()) << "a refused name stops the write";
}

TEST_F(WriteTest, NetworkSettingsLandByVariant)
{
    struct Case {
        int variant;
        std::size_t first;
    };
    for (const Case& c : {Case{3, 567}, Case{4, 567}, Case{1, 659}, Case{6, 659}}) {
        SCOPED_TRACE(c.variant);
        ui.AppPushSilentMode(1);
        orders.configTable.fill(0x5A);
        auto doc = NewSessionDocument(c.variant);
        EXPECT_TRUE(doc->WriteToController(false));
        ui.AppPopSilentMode();
        const std::size_t other = c.first == 567 ? 659 : 567;
        for (std::size_t i = 0; i < 18; ++i) {
            EXPECT_EQ(orders.writtenImage[c.first + i], 0x5A);
            EXPECT_NE(orders.writtenImage[other + i], 0x5A);
        }
    }
}

TEST_F(WriteTest, RecordsOfTheClockAndSummerTime)
{
    struct Case {
        QDateTime time;
        DocClockRecord record;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 3), QTime(0, 0, 0)), {0, 0, 0, 6, 3, 3, 24}},    // Sunday
        {QDateTime(QDate(2000, 1, 3), QTime(23, 59, 58)), {58, 59, 23, 0, 3, 1, 0}},  // Monday
        {QDateTime(QDate(2256, 1, 1), QTime(1, 2, 3)), {3, 2, 1, 1, 1, 1, 0}},
        {QDateTime(QDate(1999, 12, 31), QTime(1, 2, 3)), {3, 2, 1, 4, 31, 12, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeClockRecord(c.time), c.record) << c.time.toString().toStdString();
    EXPECT_EQ(MakeSummerTimeRecord({60, 1, 3, 5, 10, 5}, 0xFF),
              (DocSummerTimeRecord{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 60, 1, 3, 5, 10, 5, 0xFF}));
}

TEST_F(WriteTest, PasswordThatDoesNotFitRefusesTheWrite)
{
    std::array<std::uint8_t, 912> image{};
    EXPECT_TRUE(WriteProtection(image.data(), true, QStringLiteral("1234567")));
    EXPECT_FALSE(WriteProtection(image.data(), true, QStringLiteral("12345678")));
    EXPECT_FALSE(WriteProtection(image.data(), true, QStringLiteral("ABC\u20AC")));
    EXPECT_TRUE(WriteProtection(image.data(), false, QString()));
    EXPECT_EQ(image[212], 0);

    ui.answers = {kBaseIdYes};
    auto doc = NewSessionDocument();
    sessionDialogs.chooseOptions = [](DocWriteOptions& options) {
        options.protect = true;
        options.password = QStringLiteral("TOOLONG8");
    };
    EXPECT_FALSE(doc->WriteToController(true));
    EXPECT_FALSE(orders.log.join(u',').contains(QStringLiteral("StartWrite")));
}

TEST_F(WriteTest, Refusals)
{
    DocMailSettings noSender;
    noSender.messageKinds[2] = true;
    struct Case {
        const char* name;
        std::function<void(CIhmProjetDoc&)> arrange;
        bool silent;
        std::deque<int> answers;
        bool written;
        bool result;
        std::vector<int> boxes;
        QString mustLog;
    };
    const Case cases[] = {
        {"running controller, silent: stopped without asking",
         [&](CIhmProjetDoc&) { orders.targetState = kDocTargetRunning; }, true, {}, true, true, {},
         "StopTarget 1"},
        {"running controller, refused", [&](CIhmProjetDoc&) { orders.targetState = kDocTargetRunning; }, false,
         {kBaseIdNo}, false, false, {37066}, ""},
        {"confirmation refused", {}, false, {kBaseIdNo}, false, true, {38029}, ""},
        {"no SMTP sender",
         [&](CIhmProjetDoc&) {
             targetServices.mailSettings = [=](CIhmProjetDoc&) { return noSender; };
             SetDocTargetServices(targetServices);
         },
         false, {}, false, false, {41986}, ""},
        {"write options cancelled", [&](CIhmProjetDoc&) { sessionDialogs.writeOptionsOk = false; }, false, {},
         false, false, {}, ""},
        {"write fails", [&](CIhmProjetDoc&) { orders.writeStatus = 5; }, true, {}, true, false, {}, ""},
        {"operation refused by the frame", [&](CIhmProjetDoc&) { sessionFrame.refused = {9}; }, true, {}, false,
         false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders = FakeOrders{};
        sessionDialogs.writeOptionsOk = true;
        sessionFrame.refused.clear();
        targetServices.mailSettings = {};
        SetDocTargetServices(targetServices);
        ui.boxes.clear();
        ui.answers = c.answers;
        auto doc = NewSessionDocument(3);
        if (c.arrange)
            c.arrange(*doc);
        if (c.silent)
            ui.AppPushSilentMode(1);
        EXPECT_EQ(doc->WriteToController(!c.silent), c.result);
        if (c.silent)
            ui.AppPopSilentMode();
        EXPECT_EQ(orders.log.join(u',').contains(QStringLiteral("StartWriteProgrammeAsync")), c.written);
        EXPECT_EQ(BoxNumbers(ui), c.boxes);
        if (!c.mustLog.isEmpty()) {
            EXPECT_TRUE(orders.log.contains(c.mustLog));
        }
    }
}

// The write command shows the front face of the controller written to; a
// write that did not reach it (here refused before any order) shows
// nothing, where the front face would read an unreachable controller.
TEST_F(WriteTest, TheWriteCommandShowsTheFrontFaceOnlyAfterAWrite)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "written");
        orders = FakeOrders{};
        sessionFrame.calls.clear();
        sessionFrame.refused.clear();
        if (refused)
            sessionFrame.refused = {9};
        ui.boxes.clear();
        auto doc = NewSessionDocument(3);
        doc->OnWriteCommand();
        EXPECT_EQ(sessionFrame.calls.contains(QStringLiteral("face bar 4")), !refused) << sessionFrame.calls.join(u',').toStdString();
    }
}

TEST_F(WriteTest, ProgramTypeAndFirmwareChecks)
{
    // A controller without the program's software: not interactive fails
    // before compiling; interactive asks 41018 and downloads.
    targetLoader.programType = 1;
    auto doc = NewSessionDocument();
    ui.AppPushSilentMode(1);
    EXPECT_FALSE(doc->WriteToController(false));
    ui.AppPopSilentMode();
    EXPECT_TRUE(compiler.commands.empty());

    int flag = 0;
    ui.answers = {kBaseIdYes};
    EXPECT_TRUE(doc->CheckControllerProgramType(flag, true));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(BoxNumbers(ui), (std::vector<int>{41018}));
    EXPECT_EQ(sessionFrame.downloads, 1);

    // A state read failing with 20 means no software at all.
    targetLoader.programType = kDocProgramFbd;
    orders.readEtatFailure = 20;
    flag = 0;
    EXPECT_TRUE(doc->CheckControllerProgramType(flag, false));
    EXPECT_EQ(flag, 1);
    orders.readEtatFailure = 5;
    flag = 0;
    EXPECT_FALSE(doc->CheckControllerProgramType(flag, false));
    EXPECT_EQ(flag, 0);
}

TEST_F(WriteTest, ModbusSettingsComeFromTheController)
{
    struct Case {
        std::uint8_t actif;
        int answer;
        bool taken;
    };
    for (const Case& c : {Case{0, 0, true}, Case{0, 17, false}, Case{1, 0, false}}) {
        SCOPED_TRACE(c.actif * 100 + c.answer);
        ui.AppPushSilentMode(1);
        auto doc = NewSessionDocument();
        doc->GetProgramTable()->Header.MdbsActif = c.actif;
        orders.configuration.MdbsSpd = 4;
        orders.configuration.MdbsID = 17;
        orders.confProgResult = c.answer;
        EXPECT_TRUE(doc->WriteToController(false));
        ui.AppPopSilentMode();
        EXPECT_EQ(doc->GetProgramTable()->Header.MdbsSpd == 4 && doc->GetProgramTable()->Header.MdbsID == 17,
                  c.taken);
    }
}

TEST_F(WriteTest, PluginSlotsAndBinaries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        std::uint16_t length;
        bool goodChecksum;
        bool written;
    };
    for (const Case& c : {Case{"good binary", 300, true, true}, Case{"bad checksum", 300, false, false},
                          Case{"longer than its entry", 19457, true, false}}) {
        SCOPED_TRACE(c.name);
        orders = FakeOrders{};
        ui.boxes.clear();
        ui.answers = {kBaseIdYes};
        sessionDialogs.versionDialogs.clear();
        auto doc = NewSessionDocument();
        auto def = std::make_unique<FakeMetierDef>();
        def->type = 500;
        def->version = 1;
        def->binaryPath = WriteBinary(dir, c.name, c.length, c.goodChecksum);
        FakeMetierDef* defPtr = def.get();
        SessionGraph(*doc).metierDefs.push_back(std::move(def));
        // Slots as the loader lays them out, entries from byte 4: type 500
        // in version 2 index 0, and type 600.
        orders.slotList[0] = 2;
        orders.slotList[4] = 500 & 0xFF;
        orders.slotList[5] = 500 >> 8;
        orders.slotList[8] = 2;
        orders.slotList[12] = 600 & 0xFF;
        orders.slotList[13] = 600 >> 8;
        EXPECT_EQ(doc->WriteToController(true), c.written);
        ASSERT_EQ(sessionDialogs.versionDialogs.size(), 1u);
        ASSERT_EQ(sessionDialogs.versionDialogs[0].size(), 1u);
        EXPECT_EQ(sessionDialogs.versionDialogs[0][0], (DocSlotEntry{500 & 0xFF, 500 >> 8, 0, 0, 2, 0, 0, 0}));
        EXPECT_TRUE(orders.log.contains(QStringLiteral("EraseSlot 1 500 0002")));
        if (c.written) {
            EXPECT_TRUE(orders.log.contains(QStringLiteral("LoadMetier 1")));
            ASSERT_EQ(orders.loadedMetier.size(), kPluginTableBytes);
            EXPECT_EQ(orders.loadedMetier[0], 1);
            EXPECT_EQ(orders.loadedMetier[4 + 6 + 5], 5);  // binary byte 5 at entry byte 11
            EXPECT_EQ(defPtr->added, std::vector<std::uint32_t>{c.length});
        } else {
            EXPECT_EQ(BoxNumbers(ui), std::vector<int>{37185});
            EXPECT_FALSE(orders.log.contains(QStringLiteral("LoadMetier 1")));
        }
    }
}

// The count lives in byte 0, so a table holds at most 255 entries: the next
// binary is refused rather than let the count wrap to 0.
TEST_F(WriteTest, FullPluginTableRefusesTheNextBinary)
{
    QTemporaryDir dir;
    for (std::uint8_t fill : {0x00, 0xFF}) {
        SCOPED_TRACE(fill);
        ui.boxes.clear();
        DocMetierTable table(fill);
        EXPECT_EQ(table.Data()[0], 0);
        EXPECT_EQ(table.Data()[1], fill);
        for (std::size_t i = 0; i < DocMetierTable::kMaxEntries; ++i) {
            std::uint8_t* entry = table.AddEntry();
            ASSERT_EQ(entry, table.Data() + kPluginTableHeader + i * kPluginEntryBytes);
        }
        EXPECT_EQ(table.Data()[0], 255);
        EXPECT_EQ(table.Count(), 255u);
        EXPECT_EQ(table.AddEntry(), nullptr);
        EXPECT_EQ(table.Data()[0], 255);
        FakeMetierDef def;
        def.binaryPath = WriteBinary(dir, "one", 10, true);
        auto doc = NewSessionDocument();
        EXPECT_FALSE(FillMetierBinaries(table, {&def}, *doc->GetController()));
        EXPECT_EQ(BoxNumbers(ui), std::vector<int>{37185});
        EXPECT_TRUE(def.added.empty());
    }
}

TEST_F(WriteTest, Compare)
{
    struct Case {
        const char* name;
        std::uint8_t programType;
        int loaderStatus;
        std::function<void(ProgramTableHeader&)> change;
        bool result;
        std::vector<int> boxes;
        bool read;
    };
    ui.texts[38033] = QStringLiteral("38033");
    const Case cases[] = {
        {"identical", kDocProgramFbd, 40, {}, true, {38032}, true},
        {"extension identification differs", kDocProgramFbd, 40, [](ProgramTableHeader& h) { h.DescHD1Ext1 = 4; },
         false, {38033}, true},
        {"another setting differs", kDocProgramFbd, 40, [](ProgramTableHeader& h) { h.NomProg[0] = 'X'; }, false,
         {38034}, true},
        {"program differs", kDocProgramFbd, 42, {}, false, {38033}, true},
        {"other program type", 1, 40, {}, false, {38033}, false},
        // Without the controller's configuration nothing can be called identical.
        {"configuration unreadable", kDocProgramFbd, 40, {}, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders = FakeOrders{};
        ui.boxes.clear();
        compiler = FakeCompiler{};
        targetLoader.programType = c.programType;
        auto doc = NewSessionDocument();
        orders.compareStatus = c.loaderStatus;
        if (c.change)
            c.change(orders.configuration);
        if (c.boxes.empty())
            orders.failing.insert(QStringLiteral("ReadConfProg"));
        EXPECT_EQ(doc->CompareWithController(true, kDocDestController), c.result);
        EXPECT_EQ(BoxNumbers(ui), c.boxes);
        EXPECT_TRUE(orders.errorDisplay);  // given back after the quiet read
        if (!c.result && !c.boxes.empty()) {
            EXPECT_TRUE(ui.boxes.back().text.endsWith(QStringLiteral("\n\n38035")));
        }
        EXPECT_EQ(orders.log.join(u',').contains(QStringLiteral("StartReadAndCompareAsync 1")), c.read);
        EXPECT_EQ(compiler.commands.empty(), !c.read);
    }
    // The document's own command asks the frame first.
    sessionFrame.refused = {5};
    orders.log.clear();
    auto doc = NewSessionDocument();
    doc->OnCompareCommand();
    EXPECT_TRUE(orders.log.isEmpty());
}

}  // namespace
