// Reading the controller's program back: the read against the controller
// emulator over the real loader, then the project file the controller names,
// reopened, given the controller's parameters or replaced by a program built
// from the read, as scenarios against doubles of the document's side.
#include "ReadFromControllerFixture.h"

#include <chrono>
#include <thread>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstring>

#include "ProgramTable.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmDlgContructionProg.h"
#include "dialogs/IhmDlgPassword.h"
#include "dialogs/IhmDlgPasswordMacro.h"
#include "doc/DocProgramConfig.h"
#include "app/BlockLibraryRegistration.h"
#include "base/BaseAbonne.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacroDef.h"
#include "base/FctLabelRecords.h"
#include "base/ProgCarteFille.h"
#include "doc/DocCommands.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxKinds.h"
#include "gfx/IhmGrille.h"
#include "views/IhmEditView.h"
#include "project/ControllerCommands.h"
#include "project/ProjectWaits.h"
#include "connexion/ProgressState.h"
#include "controls/IhmCtrlProgress.h"
#include "dll/DllDC46.h"
#include "dll/DllProgress.h"
#include "fct/FctCompileServices.h"
#include "instru/exec/InstruMessages.h"
#include "project/ReadFromController.h"

namespace {

using k52emu::AddressSpace;

// Where the controller keeps the packed cyclic program.
constexpr std::uint32_t kProgramZone = 0x70000;

TEST(StoredProjectPath, OnlyAProjectFileNamedInsideTheRecordIsTaken)
{
    struct Case {
        QByteArray record;
        QString path;
    };
    const Case cases[] = {
        {QByteArray("C:\\K7User\\Plant.pk7\0garbage", 27), QStringLiteral("C:\\K7User\\Plant.pk7")},
        {QByteArray("/home/u/old.PK5\0", 16), QStringLiteral("/home/u/old.PK5")},
        {QByteArray("/etc/passwd\0", 12), QString()},
        {QByteArray("/home/u/no-terminator.pk7"), QString()},
        {QByteArray("\0", 1), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        EXPECT_EQ(StoredProjectPath(reinterpret_cast<const std::uint8_t*>(c.record.constData()),
                                    static_cast<std::size_t>(c.record.size())),
                  c.path);
    }
}

// The file the controller names: the same program reopens it; other
// parameters are taken and saved over it or saved elsewhere; another program
// is rebuilt, never past the second file tried.
TEST_F(ReadFromController, TheNamedFileIsReopenedUpdatedOrReplaced)
{
    const QString plant = SavedProject(QStringLiteral("Plant.pk7"));
    ASSERT_FALSE(plant.isEmpty());
    ControllerRead read;
    std::vector<std::string> calls;
    std::optional<char> comparison;
    auto& services = Read().Services();
    services.compareWithFile = [&](const QString& path, const ControllerRead&) {
        calls.push_back("compare " + QFileInfo(path).fileName().toStdString());
        return comparison;
    };
    services.takeParameters = [&](CIhmFrameProjetDoc&, const ControllerRead&) {
        calls.push_back("parameters");
        return true;
    };
    services.buildProgram = [&](const ControllerRead&) {
        calls.push_back("build");
        return true;
    };
    services.constructionDialog = [&](const QString& path) -> std::optional<QString> {
        calls.push_back("construction " + QFileInfo(path).fileName().toStdString());
        return QString();
    };

    struct Case {
        const char* situation;
        char code;
        int depth;
        int answer;
        bool silent;
        int result;
        bool built;
        std::vector<std::string> calls;
        QStringList messages;
    };
    const Case cases[] = {
        {"same program", '(', 0, 0, false, 1, false, {"compare Plant.pk7"}, {}},
        {"other parameters, overwrite", ')', 0, k52::platform::kAnswerYes, false, 1, false,
         {"compare Plant.pk7", "parameters"}, {FormatText(Text(38056), {plant})}},
        {"other program, silent", '*', 0, 0, true, 1, true, {"compare Plant.pk7", "build"}, {}},
        {"other program, asked", '*', 1, 0, false, 1, true, {"compare Plant.pk7", "construction Plant.pk7", "build"}, {}},
        {"other program, last file", '*', 2, 0, false, 0, false, {"compare Plant.pk7"},
         {FormatText(Text(36117), {plant})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        calls.clear();
        comparison = c.code;
        if (c.answer)
            host.Answer(c.answer);
        const auto before = host.shown().size();
        if (c.silent)
            BasePushSilentMode(1);
        bool built = false;
        EXPECT_EQ(Read().OpenReadProgram(plant, read, c.depth, built), c.result);
        if (c.silent)
            BasePopSilentMode();
        EXPECT_EQ(built, c.built);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), c.messages);
        if (c.code != '*' && c.result == 1) {
            CIhmFrameProjetDoc* reopened = Only();
            ASSERT_TRUE(reopened);
            EXPECT_EQ(QFileInfo(reopened->GetPathName()).canonicalFilePath(), plant);
            EXPECT_FALSE(static_cast<k52::ui::Document*>(reopened)->IsModified());
        }
        workshop->FileCommands().CloseDocumentsForOpen();
    }

    // Other parameters kept apart: the save-as proposes the file's folder and
    // the document's title; cancelled, the document stays modified.
    comparison = ')';
    host.Answer(k52::platform::kAnswerNo);
    k52::ui::FileChoice proposed;
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        proposed = choice;
        return false;
    });
    bool built = true;
    EXPECT_EQ(Read().OpenReadProgram(plant, read, 0, built), 1);
    EXPECT_FALSE(built);
    EXPECT_EQ(QFileInfo(proposed.fileName).absolutePath(), QFileInfo(plant).absolutePath());
    CIhmFrameProjetDoc* kept = Only();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(static_cast<k52::ui::Document*>(kept)->IsModified());
    host.Answer(k52::platform::kAnswerNo);
    workshop->FileCommands().CloseDocumentsForOpen();
}

// A file whose program the controller runs with other parameters: the read
// gives the file's blocks and configuration the controller's values, then
// saves them over the file on yes.
TEST_F(ReadFromController, TheControllersParametersAreTakenIntoTheNamedFile)
{
    constexpr std::uint16_t kCounter = 5;
    constexpr std::int32_t kWrittenPreset = 3, kEditedPreset = 7;
    constexpr std::uint16_t kWrittenCycle = 2, kEditedCycle = 3;
    CBlockLibraryRegistration registration;
    const QString path = folder.filePath(QStringLiteral("Counter.pk7"));
    CIhmFrameProjetDoc* project = NewEmulatedProject();
    ASSERT_TRUE(project);
    CFctBase* counter = CFctGestFonction::CreateFonction(kCounter);
    ASSERT_TRUE(counter);
    counter->LoadModel();
    counter->TryCreateInstance();
    static_cast<CFctGestFonction*>(project->GetBlockList())->InsertFonction(counter, true, 0);
    auto* view = dynamic_cast<CIhmEditView*>(project->GetWindowObjectPart(kViewEdit));
    ASSERT_TRUE(view);
    view->AddGraphic(view->CreateBlockGraphic(counter, 330, 154));
    const auto preset = [](CIhmFrameProjetDoc& document) -> PS_CNX* {
        for (IDocBlock* block : document.GetDocGraph()->GetBlocks())
            if (auto* counter = dynamic_cast<CFctBase*>(block->GetObject()); counter && counter->GetType() == kCounter)
                return counter->GetPsRecord(0);
        return nullptr;
    };
    ASSERT_TRUE(preset(*project));
    preset(*project)->ValInit = kWrittenPreset;
    project->GetProgramTable()->Header.Cycle = kWrittenCycle;
    ASSERT_TRUE(WrittenForReading(path, true));

    // The file is edited after the write: another preset, another cycle.
    auto* edited = dynamic_cast<CIhmFrameProjetDoc*>(workshop->FileCommands().OpenDocumentFile(path));
    ASSERT_TRUE(edited && preset(*edited));
    preset(*edited)->ValInit = kEditedPreset;
    edited->GetProgramTable()->Header.Cycle = kEditedCycle;
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileSave));
    ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());

    host.Answer(k52::platform::kAnswerYes);
    const auto before = host.shown().size();
    Read().ReadFromControllerCommand();
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{FormatText(Text(38056), {QFileInfo(path).canonicalFilePath()})});
    CIhmFrameProjetDoc* taken = Only();
    ASSERT_TRUE(taken && preset(*taken));
    EXPECT_EQ(preset(*taken)->ValInit, kWrittenPreset);
    EXPECT_EQ(taken->GetProgramTable()->Header.Cycle, kWrittenCycle);
    EXPECT_FALSE(static_cast<k52::ui::Document*>(taken)->IsModified());
    ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());

    // Saved over the file: it opens with the controller's values.
    auto* reopened = dynamic_cast<CIhmFrameProjetDoc*>(workshop->FileCommands().OpenDocumentFile(path));
    ASSERT_TRUE(reopened && preset(*reopened));
    EXPECT_EQ(preset(*reopened)->ValInit, kWrittenPreset);
    EXPECT_EQ(reopened->GetProgramTable()->Header.Cycle, kWrittenCycle);
}

// An opened file whose communication differs from the controller's takes
// the controller's board settings, and its equipment labels only on yes;
// what it took after the save leaves it to be saved again.
TEST_F(ReadFromController, AnOpenedFileTakesTheControllersBoardSettingsAndItsLabelsOnYes)
{
    const QString path = folder.filePath(QStringLiteral("Board.pk7"));
    CIhmFrameProjetDoc* project = NewEmulatedProject(kEthernetController);
    ASSERT_TRUE(project);
    const auto setFtpHost = [](CIhmFrameProjetDoc& document, const char* host) {
        FtpSettings ftp{};
        document.GetCarteFille()->GetFtpSettings(ftp);
        std::memset(ftp.Host, 0, sizeof ftp.Host);
        std::memcpy(ftp.Host, host, std::strlen(host));
        document.GetCarteFille()->SetFtpSettings(ftp);
    };
    const auto ftpHost = [](CIhmFrameProjetDoc& document) {
        FtpSettings ftp{};
        document.GetCarteFille()->GetFtpSettings(ftp);
        return std::string(reinterpret_cast<const char*>(ftp.Host), strnlen(reinterpret_cast<const char*>(ftp.Host), sizeof ftp.Host));
    };
    const auto firstLabel = [](CIhmFrameProjetDoc& document) {
        std::vector<LABEL_RECORD> records(static_cast<std::size_t>(GetLabelSectionSize(kLabelDatalog)));
        document.GetLabelTable()->GetSection(kLabelDatalog, 0, records.data(), false);
        return std::string(reinterpret_cast<const char*>(records[0].Label), strnlen(reinterpret_cast<const char*>(records[0].Label), sizeof records[0].Label));
    };
    setFtpHost(*project, "ftp.controller.org");
    ASSERT_TRUE(WrittenForReading(path, true));

    // The file is given another FTP host and a label the controller never got.
    auto* edited = dynamic_cast<CIhmFrameProjetDoc*>(workshop->FileCommands().OpenDocumentFile(path));
    ASSERT_TRUE(edited);
    setFtpHost(*edited, "ftp.file.org");
    std::vector<LABEL_RECORD> records(static_cast<std::size_t>(GetLabelSectionSize(kLabelDatalog)));
    edited->GetLabelTable()->GetSection(kLabelDatalog, 0, records.data(), false);
    std::memset(records[0].Label, 0, sizeof records[0].Label);
    std::memcpy(records[0].Label, "Pump", 4);
    edited->GetLabelTable()->SetSection(kLabelDatalog, 0, records.data(), false);
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileSave));
    ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());

    for (const int labelsAnswer : {k52::platform::kAnswerNo, k52::platform::kAnswerYes}) {
        SCOPED_TRACE(labelsAnswer);
        host.Answer(k52::platform::kAnswerYes);  // the parameters are saved over the file
        host.Answer(labelsAnswer);
        const auto before = host.shown().size();
        Read().ReadFromControllerCommand();
        EXPECT_EQ(Shown().mid(static_cast<int>(before)),
                  (QStringList{FormatText(Text(38056), {QFileInfo(path).canonicalFilePath()}), Text(38096)}));
        CIhmFrameProjetDoc* taken = Only();
        ASSERT_TRUE(taken);
        EXPECT_EQ(ftpHost(*taken), "ftp.controller.org");
        EXPECT_EQ(firstLabel(*taken), labelsAnswer == k52::platform::kAnswerYes ? "" : "Pump");
        EXPECT_TRUE(static_cast<k52::ui::Document*>(taken)->IsModified());
        taken->SetModifiedFlag(false);
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    }
}

// A GPRS controller's recipients replace an opened file's only on yes.
TEST_F(ReadFromController, AnOpenedFileTakesAGprsControllersRecipientsOnYes)
{
    const QString path = folder.filePath(QStringLiteral("Gprs.pk7"));
    CIhmFrameProjetDoc* project = NewEmulatedProject(kGprsController);
    ASSERT_TRUE(project);
    const auto setRecipient = [](CIhmFrameProjetDoc& document, const char* name) {
        RecipientZone zone = document.GetCarteFille()->Recipients();
        zone.RecipientCount = 1;
        std::memset(zone.Recipients[0].Name, 0, sizeof zone.Recipients[0].Name);
        std::memcpy(zone.Recipients[0].Name, name, std::strlen(name));
        document.GetCarteFille()->SetRecipients(zone);
    };
    const auto recipient = [](CIhmFrameProjetDoc& document) {
        const RecipientRecord& first = document.GetCarteFille()->Recipients().Recipients[0];
        return std::string(reinterpret_cast<const char*>(first.Name), strnlen(reinterpret_cast<const char*>(first.Name), sizeof first.Name));
    };
    setRecipient(*project, "Alice");
    ASSERT_TRUE(WrittenForReading(path, true));
    auto* edited = dynamic_cast<CIhmFrameProjetDoc*>(workshop->FileCommands().OpenDocumentFile(path));
    ASSERT_TRUE(edited);
    setRecipient(*edited, "Bob");
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileSave));
    ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());

    // The workshop's own directory is not compared when the file opens.
    state.directoryCheck = false;
    for (const int answer : {k52::platform::kAnswerNo, k52::platform::kAnswerYes}) {
        SCOPED_TRACE(answer);
        host.Answer(k52::platform::kAnswerYes);  // the parameters are saved over the file
        host.Answer(answer);
        // Taken, the controller's recipients become the workshop's too.
        if (answer == k52::platform::kAnswerYes)
            host.Answer(k52::platform::kAnswerYes);
        const auto before = host.shown().size();
        Read().ReadFromControllerCommand();
        QStringList expected{FormatText(Text(38056), {QFileInfo(path).canonicalFilePath()}), Text(41962)};
        if (answer == k52::platform::kAnswerYes)
            expected << Text(41961);
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), expected);
        CIhmFrameProjetDoc* taken = Only();
        ASSERT_TRUE(taken);
        EXPECT_EQ(recipient(*taken), answer == k52::platform::kAnswerYes ? "Alice" : "Bob");
        taken->SetModifiedFlag(false);
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    }
    state.directoryCheck = true;
}

// A communicating program rebuilt from the controller is the controller's:
// compared at once, it is identical (its data-log settings came whole).
TEST_F(ReadFromController, ARebuiltCommunicatingProgramComparesIdentical)
{
    const QString path = folder.filePath(QStringLiteral("Lost.pk7"));
    ASSERT_TRUE(NewEmulatedProject(kEthernetController));
    ASSERT_TRUE(WrittenForReading(path, false));
    k52::ui::ModalHookScope hook(BuildAutomatically);
    Read().ReadFromControllerCommand();
    CIhmFrameProjetDoc* rebuilt = Only();
    ASSERT_TRUE(rebuilt) << Shown().join(u'|').toStdString();
    const auto before = host.shown().size();
    rebuilt->OnCompareCommand();
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{Text(38032)}) << "identical";
    rebuilt->SetModifiedFlag(false);
}

// A label changed after the write makes the program's parameters differ
// from the controller's at every comparison: the comparison reads the
// controller's labels beside the document's and leaves the document's as
// they were typed.
TEST_F(ReadFromController, AComparisonLeavesTheDocumentsLabelsAsTheyAre)
{
    CIhmFrameProjetDoc* project = NewEmulatedProject(kEthernetController);
    ASSERT_TRUE(project);
    BasePushSilentMode(1);
    SendFromExecutor(Frame(), kInstruMsgUploadProgram);
    BasePopSilentMode();
    ASSERT_EQ(CompareFromTheMenu(), QStringList{Text(38032)}) << "the program as written is the controller's";

    std::vector<LABEL_RECORD> records(static_cast<std::size_t>(GetLabelSectionSize(kLabelDatalog)));
    const auto firstLabel = [&records, project] {
        project->GetLabelTable()->GetSection(kLabelDatalog, 0, records.data(), false);
        return std::string(reinterpret_cast<const char*>(records[0].Label),
                           strnlen(reinterpret_cast<const char*>(records[0].Label), sizeof records[0].Label));
    };
    firstLabel();
    std::memset(records[0].Label, 0, sizeof records[0].Label);
    std::memcpy(records[0].Label, "Pump", 4);
    project->GetLabelTable()->SetSection(kLabelDatalog, 0, records.data(), false);
    for (const int time : {1, 2}) {
        SCOPED_TRACE(time);
        const QStringList said = CompareFromTheMenu();
        EXPECT_EQ(said, QStringList{Text(38034) + QStringLiteral("\n\n") + Text(38035)})
            << said.join(u'|').toStdString();
        EXPECT_EQ(firstLabel(), "Pump");
    }
    project->SetModifiedFlag(false);
}

// A rebuilt program's macros come back unnamed: each is named after its
// number, as the controller keeps no identifier.
TEST_F(ReadFromController, ARebuiltProgramsMacrosAreNamedAfterTheirNumbers)
{
    constexpr std::uint16_t kNot = 23;
    CBlockLibraryRegistration registration;
    const QString path = folder.filePath(QStringLiteral("Macro.pk7"));
    CIhmFrameProjetDoc* project = NewEmulatedProject();
    ASSERT_TRUE(project);
    auto* graph = static_cast<CFctGestFonction*>(project->GetBlockList());
    for (int i = 0; i < 3; ++i) {
        CFctBase* block = CFctGestFonction::CreateFonction(kNot);
        ASSERT_TRUE(block);
        block->LoadModel();
        block->TryCreateInstance();
        graph->InsertFonction(block, true, 0);
    }
    std::vector<IDocBlock*> blocks = project->GetDocGraph()->GetBlocks();
    blocks.resize(2);
    struct NoMacroView : IDocMacroView {
        std::uint32_t GetWindowId() const override { return 59649; }
        CBaseObjet* GetObjectPart() override { return &part; }
        void TakeGraphics(const std::vector<CBaseObjet*>&) override {}
        void GiveGraphicsBack() override {}
        CBaseObjet part;
    } view;
    bool same = false;
    const std::uint16_t key = project->GetDocGraph()->AllocateMacroKey();
    ASSERT_TRUE(project->GetDocGraph()->CreateMacroFromBlocks(key & 0xFF, blocks, {}, view, {}, false, same));
    ASSERT_TRUE(WrittenForReading(path, false));
    k52::ui::ModalHookScope hook(BuildAutomatically);
    Read().ReadFromControllerCommand();
    CIhmFrameProjetDoc* rebuilt = Only();
    ASSERT_TRUE(rebuilt) << Shown().join(u'|').toStdString();
    auto* rebuiltGraph = dynamic_cast<CFctGraphe*>(rebuilt->GetGraphe());
    ASSERT_TRUE(rebuiltGraph);
    QStringList identifiers;
    for (CFctMacroDef* definition : rebuiltGraph->MacroDefs()) {
        identifiers << definition->GetIdentifier();
        EXPECT_EQ(definition->GetPictureIndex(), 0);
    }
    EXPECT_EQ(identifiers, QStringList{QStringLiteral("ID%1").arg(key & 0xFF, 3, 10, QLatin1Char('0'))});
    rebuilt->SetModifiedFlag(false);
}

// A file that is not there: the same name in the user's folder is offered
// and opened only on yes; past the second try the read stops.
TEST_F(ReadFromController, AMissingFileIsLookedForInTheUsersFolderOnlyWithTheUsersYes)
{
    std::vector<std::string> calls;
    auto& services = Read().Services();
    services.compareWithFile = [&](const QString& path, const ControllerRead&) {
        calls.push_back("compare " + QFileInfo(path).absolutePath().toStdString());
        return std::optional<char>('(');
    };
    services.buildProgram = [&](const ControllerRead&) {
        calls.push_back("build");
        return true;
    };
    QStringList offered;
    services.constructionDialog = [&](const QString& path) {
        offered << path;
        return std::optional<QString>(QString());
    };
    QFile copy(QDir(userFolder.path()).filePath(QStringLiteral("Plant.pk7")));
    const QString plant = SavedProject(QStringLiteral("Plant.pk7"));
    ASSERT_TRUE(QFile::copy(plant, copy.fileName()));
    const QString stored = QStringLiteral("C:\\Users\\someone\\K7User\\Plant.pk7");
    const QString offer = Text(38101) + u'\n' + QDir(userFolder.path()).filePath(QStringLiteral("Plant.pk7"));
    ControllerRead read;
    bool built = false;

    host.Answer(k52::platform::kAnswerNo);
    EXPECT_EQ(Read().OpenReadProgram(stored, read, 0, built), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"build"}) << "no: nothing opened, the program is built";
    EXPECT_EQ(Shown().back(), offer);
    // A file found nowhere: the construction is offered as for no file.
    calls.clear();
    EXPECT_EQ(Read().OpenReadProgram(folder.filePath(QStringLiteral("Gone.pk7")), read, 0, built), 1);
    EXPECT_EQ(offered, (QStringList{QString(), QString()})) << "a missing file offered as one that differs";

    calls.clear();
    host.Answer(k52::platform::kAnswerYes);
    workshop->FileCommands().CloseDocumentsForOpen();
    EXPECT_EQ(Read().OpenReadProgram(stored, read, 0, built), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "compare " + QFileInfo(userFolder.path()).canonicalFilePath().toStdString());
    workshop->FileCommands().CloseDocumentsForOpen();

    calls.clear();
    const auto before = host.shown().size();
    EXPECT_EQ(Read().OpenReadProgram(folder.filePath(QStringLiteral("Gone.pk7")), read, 2, built), 0);
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{Text(36118)});
    EXPECT_TRUE(calls.empty());
}

// The whole read against the emulator: software versions first, then the
// program read on the worker; with no file named the program is built.
TEST_F(ReadFromController, TheReadChecksTheSoftwareThenBuildsTheProgramRead)
{
    std::uint8_t major = 0, minor = 0;
    CDevVexa description;
    description.GetModeFirmwareVersion(major, minor);
    auto& services = Read().Services();
    services.describeController = [](const std::uint8_t*) { return std::make_unique<CDevVexa>(); };
    const CDevVexa* builtFrom = nullptr;
    services.buildProgram = [&](const ControllerRead& read) {
        builtFrom = read.description;
        return true;
    };
    services.constructionDialog = [](const QString&) { return std::optional<QString>(QString()); };
    services.waitDialog = [](const QString&, k52::platform::Event& done) {
        done.Wait();
        return true;
    };
    // An empty program: zeroed zones.
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Fill(AddressSpace::Base, k52emu::kApplicationStart, k52emu::kApplicationEnd, 0);
        MarkProgramHeld(state);
    });
    const auto setVersion = [&](int controllerMajor, int controllerMinor) {
        emulator->WithState([&](k52emu::ControllerState& state) {
            state.Store(AddressSpace::Base, k52emu::kIdentity + 86,
                        {static_cast<std::uint8_t>(controllerMajor), static_cast<std::uint8_t>(controllerMinor)});
        });
    };
    struct Case {
        int major;
        int minor;
        QStringList messages;
        bool read;
    };
    const Case cases[] = {
        {major + 1, minor, {Text(37197)}, false},
        {major, minor + 1, {Text(37197)}, false},
        {major, minor, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.major * 256 + c.minor);
        if (c.major > 255 || c.minor > 255)
            continue;
        setVersion(c.major, c.minor);
        builtFrom = nullptr;
        const auto before = host.shown().size();
        EXPECT_TRUE(Run(kCmdReadFromController));
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), c.messages) << Shown().join(u'|').toStdString();
        EXPECT_EQ(builtFrom != nullptr, c.read);
    }
    if (major > 0) {
        setVersion(major - 1, 255);
        const auto before = host.shown().size();
        EXPECT_TRUE(Run(kCmdReadFromController));
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{Text(37196)});
    }
}

// The person cancels the read's wait, which stood while the controller held
// its clock's answer; the controller answers meanwhile and both reads end
// well, yet the cancelled read builds nothing. The next read, not
// cancelled, builds the program.
TEST_F(ReadFromController, ACancelledWaitBuildsNothingThoughTheControllerAnswered)
{
    std::uint8_t major = 0, minor = 0;
    CDevVexa().GetModeFirmwareVersion(major, minor);
    emulator->WithState([&](k52emu::ControllerState& state) {
        state.Fill(AddressSpace::Base, k52emu::kApplicationStart, k52emu::kApplicationEnd, 0);
        MarkProgramHeld(state);
        state.Store(AddressSpace::Base, k52emu::kIdentity + 86, {major, minor});
    });
    auto& services = Read().Services();
    services.describeController = [](const std::uint8_t*) { return std::make_unique<CDevVexa>(); };
    services.constructionDialog = [](const QString&) { return std::optional<QString>(QString()); };
    int built = 0;
    services.buildProgram = [&built](const ControllerRead&) { return ++built > 0; };
    // Held, the clock's answer outlasts the moment the wait shows; the wait
    // lets it go.
    k52emu::FaultRule holdClock;
    holdClock.address = k52emu::kClock;
    holdClock.fault = k52emu::Fault::HoldReply;
    emulator->AddFault(holdClock);
    bool cancel = true;
    int waits = 0;
    services.waitDialog = [&](const QString&, k52::platform::Event& done) {
        ++waits;
        emulator->ReleaseHeldReplies();
        done.Wait();
        return !cancel;
    };
    const auto before = host.shown().size();
    EXPECT_TRUE(Run(kCmdReadFromController));
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(built, 0) << "the cancelled read built nothing";
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList()) << Shown().join(u'|').toStdString();

    cancel = false;
    EXPECT_TRUE(Run(kCmdReadFromController));
    EXPECT_EQ(built, 1);
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList()) << Shown().join(u'|').toStdString();
}

// The controller goes while its program is read (switched off, its cable
// pulled): the failure is told in one box. The program's first block is
// held, so that the controller goes while the read waits for it.
TEST_F(ReadFromController, AControllerLostDuringTheReadIsToldOnce)
{
    std::uint8_t major = 0, minor = 0;
    CDevVexa().GetModeFirmwareVersion(major, minor);
    emulator->WithState([&](k52emu::ControllerState& state) {
        MarkProgramHeld(state);
        state.Fill(AddressSpace::Base, k52emu::kApplicationStart, k52emu::kApplicationEnd, 0);
        state.Store(AddressSpace::Base, k52emu::kIdentity + 86, {major, minor});
    });
    auto& services = Read().Services();
    services.describeController = [](const std::uint8_t*) { return std::make_unique<CDevVexa>(); };
    services.constructionDialog = [](const QString&) { return std::optional<QString>(QString()); };
    int built = 0;
    services.buildProgram = [&built](const ControllerRead&) { return ++built > 0; };
    k52emu::FaultRule holdProgram;
    holdProgram.address = k52emu::kApplicationStart;
    holdProgram.fault = k52emu::Fault::HoldReply;
    emulator->AddFault(holdProgram);
    const auto programAsked = [this] {
        const std::vector<k52emu::LogEntry> log = emulator->Log();
        return std::any_of(log.begin(), log.end(),
                           [](const k52emu::LogEntry& entry) { return entry.address == k52emu::kApplicationStart; });
    };
    services.waitDialog = [&](const QString&, k52::platform::Event& done) {
        // A hang guard only: the read asks for the block at once.
        for (int poll = 0; poll < 30000 && !programAsked(); ++poll)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        emulator->Stop();
        done.Wait();
        return true;
    };
    const auto before = host.shown().size();
    EXPECT_TRUE(Run(kCmdReadFromController));
    EXPECT_TRUE(programAsked());
    const QStringList shown = Shown().mid(static_cast<int>(before));
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("DC46_"))) << shown[0].toStdString();
    EXPECT_EQ(built, 0);
}

// The read's window opens after its first wait, by when the loader has told
// the read's size and its first blocks: it shows them as it opens, then
// follows the blocks that come while it stands, to the full bar. The program
// zone's third block is held: once the controller is asked for it, the size
// and two blocks have been told.
TEST_F(ReadFromController, TheReadsWindowShowsTheBlocksReadBeforeItOpenedThenTheRest)
{
    std::uint8_t major = 0, minor = 0;
    CDevVexa().GetModeFirmwareVersion(major, minor);
    emulator->WithState([&](k52emu::ControllerState& state) {
        state.Fill(AddressSpace::Base, k52emu::kApplicationStart, k52emu::kApplicationEnd, 0);
        MarkProgramHeld(state);
        state.Store(AddressSpace::Base, k52emu::kIdentity + 86, {major, minor});
    });
    // The loader's progress reaches the window as in the program.
    CDllDC46::SetProgressCallbacks(LoaderProgressCallback, FirmwareProgressCallback);
    SetDllProgressHost(&GetProgressState());
    auto& services = Read().Services();
    services.describeController = [](const std::uint8_t*) { return std::make_unique<CDevVexa>(); };
    services.constructionDialog = [](const QString&) { return std::optional<QString>(QString()); };
    int built = 0;
    services.buildProgram = [&built](const ControllerRead&) { return ++built > 0; };
    constexpr std::uint32_t kBlock = 2048;
    constexpr std::uint32_t kThirdBlock = kProgramZone + 2 * kBlock;
    k52emu::FaultRule holdThird;
    holdThird.address = kThirdBlock;
    holdThird.fault = k52emu::Fault::HoldReply;
    emulator->AddFault(holdThird);
    const auto asked = [this](std::uint32_t address) {
        const std::vector<k52emu::LogEntry> log = emulator->Log();
        return std::any_of(log.begin(), log.end(),
                           [address](const k52emu::LogEntry& entry) { return entry.address == address; });
    };
    struct Bar {
        std::uint32_t position = 0;
        std::uint32_t maximum = 0;
    };
    const auto barOf = [](const CIhmDlgAttenteProgress& wait) {
        return Bar{wait.Bar()->GetPos(), wait.Bar()->IsRangeSet() ? wait.Bar()->GetMaximum() : 0};
    };
    Bar opened, ended;
    std::vector<std::uint32_t> positions;
    k52::ui::ModalHookScope hook([&](QDialog& shown) {
        auto* wait = dynamic_cast<CIhmDlgAttenteProgress*>(&shown);
        if (!wait)
            return int(k52::ui::kIdCancel);
        opened = barOf(*wait);
        emulator->ReleaseHeldReplies();
        while (wait->result() == 0) {
            QCoreApplication::processEvents();
            wait->OnTimer();
            if (positions.empty() || positions.back() != wait->Bar()->GetPos())
                positions.push_back(wait->Bar()->GetPos());
        }
        ended = barOf(*wait);
        return wait->result();
    });
    services.waitDialog = [&](const QString& text, k52::platform::Event& done) {
        // The first wait lasts till the held block is asked for; what was
        // told meanwhile comes with no window. A hang guard bounds it.
        for (int poll = 0; poll < 30000 && !asked(kThirdBlock); ++poll) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication::processEvents();
        return CProjectWaits().WaitWithProgress(done, text);
    };
    EXPECT_TRUE(Run(kCmdReadFromController));
    SetDllProgressHost(nullptr);
    CDllDC46::SetProgressCallbacks(nullptr, nullptr);
    ASSERT_TRUE(asked(kThirdBlock));
    EXPECT_EQ(built, 1) << Shown().join(u'|').toStdString();
    EXPECT_GT(opened.maximum, 3 * kBlock) << "the read's size, told before the window opened";
    EXPECT_EQ(opened.position, 2 * kBlock) << "the two blocks read before the window opened";
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(ended.maximum, opened.maximum);
    EXPECT_EQ(ended.position, ended.maximum) << "full at the end";
}

// Written from its file, the program is read back into that same file: the
// controller keeps the file's path, and the bridge finds the file's program
// identical to the one read.
TEST_F(ReadFromController, AProgramWrittenFromAFileIsReadBackIntoThatFile)
{
    const QString path = folder.filePath(QStringLiteral("Plant.pk7"));
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    IdentifyAs(*project->GetController());
    // The emulated controller is the project's.
    CDevVexa controller;
    controller.Assign(*project->GetController());
    const bool written = SaveWriteAndClose(path);
    if (!written)
        BasePopSilentMode();
    ASSERT_TRUE(written);
    DescribeAs(controller);
    int built = 0;
    Read().Services().buildProgram = [&](const ControllerRead&) { return ++built > 0; };
    EXPECT_EQ(SendFromExecutor(Frame(), kInstruMsgDownloadProgram), 0);
    BasePopSilentMode();
    EXPECT_EQ(built, 0) << Shown().join(u'|').toStdString();
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_TRUE(reopened) << Shown().join(u'|').toStdString();
    EXPECT_EQ(QFileInfo(reopened->GetPathName()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
}

// A program whose file is gone is rebuilt from the read alone: a new
// document on the controller shows every block of the program written, laid
// out on its edit view's sheet without overlap, and is left to be saved.
TEST_F(ReadFromController, AProgramWithoutItsFileIsRebuiltOnTheSheetOfANewDocument)
{
    constexpr std::uint16_t kNot = 23;
    constexpr int kBlocks = 4;
    // The block models of the workshop's library, as the application has them.
    CBlockLibraryRegistration registration;
    const QString path = folder.filePath(QStringLiteral("Lost.pk7"));
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    IdentifyAs(*project->GetController());
    CDevVexa controller;
    controller.Assign(*project->GetController());
    auto* view = dynamic_cast<CIhmEditView*>(project->GetWindowObjectPart(kViewEdit));
    ASSERT_TRUE(view);
    auto* graph = static_cast<CFctGestFonction*>(project->GetBlockList());
    std::vector<CBaseObjet*> placed;
    for (int i = 0; i < kBlocks; ++i) {
        CFctBase* block = CFctGestFonction::CreateFonction(kNot);
        ASSERT_TRUE(block);
        block->LoadModel();
        block->TryCreateInstance();
        graph->InsertFonction(block, true, 0);
        placed.push_back(view->CreateBlockGraphic(block, 330, 154 + 132 * i));
        view->AddGraphic(placed.back());
    }
    // A chain of the first three: each output into the next one's input.
    const auto pin = [](CBaseObjet* graphic, int group) -> CGfxConnexion* {
        CBaseGestObjet points;
        CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
        for (CBaseObjet* object : points.Elements())
            if (CGfxConnexion* found = AsConnexion(object); found && found->GetGroup() == group && found->GetIndex() == 0)
                return found;
        return nullptr;
    };
    for (int i = 0; i + 2 < kBlocks; ++i) {
        CGfxConnexion* out = pin(placed[i], 0);
        CGfxConnexion* in = pin(placed[i + 1], 1);
        ASSERT_TRUE(out && in);
        view->SetLinkStart(out);
        ASSERT_TRUE(view->CompleteLink(in));
    }
    const bool written = SaveWriteAndClose(path) && QFile::remove(path);
    if (!written)
        BasePopSilentMode();
    ASSERT_TRUE(written);
    DescribeAs(controller);
    // The controller's summer-time rules come with its clock answer.
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Store(AddressSpace::Base, k52emu::kSummerTime, {2, 3, 5, 10, 4, 1});
    });
    EXPECT_EQ(SendFromExecutor(Frame(), kInstruMsgDownloadProgram), 0);
    BasePopSilentMode();
    CIhmFrameProjetDoc* rebuilt = Only();
    ASSERT_TRUE(rebuilt) << Shown().join(u'|').toStdString();
    EXPECT_TRUE(rebuilt->GetPathName().isEmpty());
    EXPECT_TRUE(rebuilt->IsModified());
    ASSERT_TRUE(rebuilt->GetController());
    EXPECT_EQ(rebuilt->GetController()->GetCatalogueNumber(), controller.GetCatalogueNumber());
    EXPECT_EQ(rebuilt->GetSummerTime(), (std::array<std::uint8_t, 6>{2, 3, 5, 10, 4, 1}));
    auto* shown = dynamic_cast<CIhmEditView*>(rebuilt->GetWindowObjectPart(kViewEdit));
    ASSERT_TRUE(shown);

    std::vector<CGfxFonction*> graphics;
    for (CBaseObjet* element : shown->Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction)
            graphics.push_back(dynamic_cast<CGfxFonction*>(element));
    ASSERT_EQ(graphics.size(), static_cast<std::size_t>(kBlocks)) << Shown().join(u'|').toStdString();
    int links = 0;
    for (CBaseObjet* element : shown->Objects().Elements())
        links += element->GetKind() == BaseKind::kGfxLien ? 1 : 0;
    EXPECT_EQ(links, kBlocks - 2);
    EXPECT_EQ(static_cast<int>(rebuilt->GetDocGraph()->GetBlocks().size()), kBlocks);
    const BaseRect sheet = shown->GetGrille()->GetRect();
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        ASSERT_TRUE(graphics[i]);
        EXPECT_TRUE(graphics[i]->GetGraphicBlock());
        const BaseRect& rect = graphics[i]->Rect();
        EXPECT_GE(rect.left, sheet.left);
        EXPECT_GE(rect.top, sheet.top);
        EXPECT_LE(rect.right, sheet.right);
        EXPECT_LE(rect.bottom, sheet.bottom);
        for (std::size_t j = i + 1; j < graphics.size(); ++j) {
            const BaseRect& other = graphics[j]->Rect();
            const bool apart = rect.right <= other.left || other.right <= rect.left || rect.bottom <= other.top ||
                               other.bottom <= rect.top;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
}

// A program read from the controller opens with its macros open and no
// password asked, whether the file it names is compared and reopened or,
// that file gone, the program is rebuilt after the construction dialog; the
// password is not marked asked. Opened afterwards by the person, the same
// file asks for it again.
TEST_F(ReadFromController, AProgramReadFromTheControllerOpensWithItsMacrosWithoutTheirPassword)
{
    constexpr std::uint32_t kMacroPassword = 4321;
    struct Case {
        const char* name;
        bool fileKept;
        QStringList dialogs;
    };
    const Case cases[] = {{"file reopened", true, {}},
                          {"program rebuilt", false, {QStringLiteral("construction")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".pk7"));
        CIhmFrameProjetDoc* project = NewEmulatedProject();
        ASSERT_TRUE(project);
        project->SetMacroPassword(ScrambleProgramPassword(kMacroPassword));
        ASSERT_TRUE(WrittenForReading(path, c.fileKept));
        QStringList dialogs;
        k52::ui::ModalHookScope hook([&](QDialog& shown) {
            if (auto* construction = dynamic_cast<CIhmDlgContructionProg*>(&shown)) {
                dialogs << QStringLiteral("construction");
                QTest::mouseClick(construction->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
                return construction->result();
            }
            if (auto* macro = dynamic_cast<CIhmDlgPasswordMacro*>(&shown)) {
                dialogs << QStringLiteral("macro password");
                QTest::keyClicks(macro->Item<QLineEdit>(CIhmDlgPasswordMacro::kEdit), QStringLiteral("4321"));
                QTest::mouseClick(macro->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
                return macro->result();
            }
            return int(k52::ui::kIdCancel);
        });
        Read().ReadFromControllerCommand();
        EXPECT_EQ(dialogs, c.dialogs);
        CIhmFrameProjetDoc* read = Only();
        ASSERT_TRUE(read) << Shown().join(u'|').toStdString();
        EXPECT_FALSE(read->AreMacrosLocked());
        EXPECT_FALSE(read->IsPasswordAsked());
        if (c.fileKept) {
            EXPECT_EQ(QFileInfo(read->GetPathName()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        }
        EXPECT_EQ(read->GetMacroPassword(), ScrambleProgramPassword(kMacroPassword)) << "the macros stay protected";

        // The read over, an opening of the file by the person asks again.
        ASSERT_TRUE(static_cast<CIhmProjetDoc*>(read)->DoSave(path, true));
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
        dialogs.clear();
        auto* opened = dynamic_cast<CIhmFrameProjetDoc*>(workshop->FileCommands().OpenDocumentFile(path));
        ASSERT_TRUE(opened);
        EXPECT_EQ(dialogs, QStringList{QStringLiteral("macro password")});
        EXPECT_TRUE(opened->IsPasswordAsked());
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    }
}

// A program protected by the controller's password, rebuilt from the read:
// the password, which the header read carries as the write sent it, is in
// neither the document's program, nor the image it compiles, nor the file
// it is saved to. The comparison with the controller still finds the same
// program.
TEST_F(ReadFromController, AProtectedProgramRebuiltFromTheReadKeepsNotTheControllersPassword)
{
    // The protection in the controller's configuration table, as a write
    // with the password leaves it: its access code and password text.
    constexpr std::uint32_t kAccessCode = 212;
    constexpr std::uint32_t kPasswordText = 469;
    const QByteArray none(8, '\0');
    const QString path = folder.filePath(QStringLiteral("Protected.pk7"));
    ASSERT_TRUE(NewEmulatedProject());
    ASSERT_TRUE(WrittenForReading(path, false));
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Store(AddressSpace::Base, k52emu::kConfigTable + kAccessCode, {0, 1});
        state.Store(AddressSpace::Base, k52emu::kConfigTable + kPasswordText, {'a', 'b', 'c', '1', '2', '3', 0, 0});
        state.Store(AddressSpace::Base, k52emu::kPasswordGuard, {0, 0});
    });
    QStringList dialogs;
    k52::ui::ModalHookScope hook([&](QDialog& shown) {
        if (auto* password = dynamic_cast<CIhmDlgPassword*>(&shown)) {
            dialogs << QStringLiteral("password");
            QTest::keyClicks(password->Item<QLineEdit>(CIhmDlgPassword::kEdit), QStringLiteral("abc123"));
            QTest::mouseClick(password->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
            return password->result();
        }
        dialogs << QStringLiteral("construction");
        return BuildAutomatically(shown);
    });
    Read().ReadFromControllerCommand();
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("password"), QStringLiteral("construction")}));
    CIhmFrameProjetDoc* rebuilt = Only();
    ASSERT_TRUE(rebuilt) << Shown().join(u'|').toStdString();
    ASSERT_TRUE(rebuilt->GetProgramTable());
    const auto bytesOf = [](const std::uint8_t* at) { return QByteArray(reinterpret_cast<const char*>(at), 8); };
    EXPECT_EQ(bytesOf(rebuilt->GetProgramTable()->Header.ProtectionPassword), none);
    CIhmProjetDoc& document = *rebuilt;
    ASSERT_TRUE(document.GetImage());
    EXPECT_EQ(bytesOf(document.GetImage() + kPasswordText), none) << "the image the construction compiled";

    ASSERT_TRUE(document.DoSave(path, true));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("abc123"));
    saved.close();
    const auto before = host.shown().size();
    rebuilt->OnCompareCommand();
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{Text(38032)}) << "the same program";
}

// A rebuilt program takes the extensions it was written for: each reference
// stored with it that the catalogue knows is attached in its own place with
// the settings stored beside it; an unknown one is reported and left out.
TEST_F(ReadFromController, ARebuiltProgramTakesTheCataloguesExtensionsOfTheRead)
{
    const QString path = folder.filePath(QStringLiteral("Extensions.pk7"));
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    IdentifyAs(*project->GetController());
    CDevVexa controller;
    controller.Assign(*project->GetController());
    const bool written = SaveWriteAndClose(path) && QFile::remove(path);
    BasePopSilentMode();
    ASSERT_TRUE(written);
    DescribeAs(controller);
    auto& services = Read().Services();
    services.waitDialog = [](const QString&, k52::platform::Event& done) {
        done.Wait();
        return true;
    };
    services.constructionDialog = [](const QString&) { return std::optional<QString>(QString()); };

    constexpr std::uint32_t kFirst = 254;  // the first extension's block in the program's header
    constexpr std::uint32_t kSecond = 377;
    constexpr std::uint32_t kSettings = 20; // the settings inside a block
    const QString unknown = QStringLiteral("K52ZZ999");
    struct Case {
        const char* first;  // references stored with the program; "" none
        const char* second;
        const char* at2;    // expected in the document's places; nullptr none
        const char* at3;
        bool reported;      // the unknown reference's message
    };
    const Case cases[] = {
        {"K52XMB21", "K52XMB31", "K52XMB21", "K52XMB31", false},
        {"", "K52XMB32", nullptr, "K52XMB32", false},
        {"K52XMB22", "K52ZZ999", "K52XMB22", nullptr, true},
        {"K52ZZ999", "", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second);
        const auto block = [](const char* reference, std::uint8_t fill) {
            k52emu::Bytes bytes(80, 0);
            std::fill_n(bytes.begin(), 8, std::uint8_t{' '});
            std::copy_n(reference, std::strlen(reference), bytes.begin());
            std::fill_n(bytes.begin() + kSettings, kDevSettingsSize, fill);
            return bytes;
        };
        emulator->WithState([&](k52emu::ControllerState& state) {
            state.Store(AddressSpace::Base, k52emu::kConfigTable + kFirst, block(c.first, 0x21));
            state.Store(AddressSpace::Base, k52emu::kConfigTable + kSecond, block(c.second, 0x31));
        });
        const auto before = host.shown().size();
        Read().ReadFromControllerCommand();
        const QStringList shown = Shown().mid(static_cast<int>(before));
        CIhmFrameProjetDoc* rebuilt = Only();
        ASSERT_TRUE(rebuilt) << Shown().join(u'|').toStdString();
        const CDevVexa* attached = rebuilt->GetController();
        ASSERT_TRUE(attached);
        const struct {
            int position;
            const char* reference;
            std::uint8_t fill;
        } places[] = {{2, c.at2, 0x21}, {3, c.at3, 0x31}};
        for (const auto& place : places) {
            SCOPED_TRACE(place.position);
            const CDevExtension* extension = attached->FindExtensionAt(place.position);
            ASSERT_EQ(extension != nullptr, place.reference != nullptr);
            if (!extension)
                continue;
            EXPECT_EQ(extension->GetReference(), QString::fromLatin1(place.reference));
            DevSettingsBlock settings;
            settings.fill(place.fill);
            EXPECT_EQ(extension->GetCommSettings(), settings);
        }
        const QString message = Text(37124).left(Text(37124).indexOf(u'%'));
        const bool reported = std::any_of(shown.begin(), shown.end(), [&](const QString& text) {
            return text.startsWith(message) && text.contains(unknown);
        });
        EXPECT_EQ(reported, c.reported) << shown.join(u'|').toStdString();
        rebuilt->SetModifiedFlag(false);
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    }
}

// A compilation that lasts until the person stops it: the program's
// compiler runs it, and its end is told only once the stop is asked.
class CompilationUntilStopped : public IFctCompilerBridge {
public:
    explicit CompilationUntilStopped(IFctCompilerBridge& compiler) : m_compiler(compiler) {}
    ~CompilationUntilStopped() override
    {
        m_stopped.Set();
        if (m_waiter.joinable())
            m_waiter.join();
    }
    int StartCompile(std::uint32_t command, ProgramTable* program, const void* controller, const void* extension2,
                     const void* extension3, const void* device, void* output, void* resultRecord, int* result,
                     k52::platform::Event* done, bool progress) override
    {
        if (m_waiter.joinable())
            m_waiter.join();
        m_compiled.Reset();
        if (m_compiler.StartCompile(command, program, controller, extension2, extension3, device, output,
                                    resultRecord, result, &m_compiled, progress)
            != 1)
            return 0;
        ++started;
        m_waiter = std::thread([this, done] {
            m_compiled.Wait();
            m_stopped.Wait();
            done->Set();
        });
        return 1;
    }
    void RequestStop() override
    {
        m_compiler.RequestStop();
        m_stopped.Set();
    }
    bool IsFatalError(int code) const override { return m_compiler.IsFatalError(code); }
    void ReportError(int code) override { m_compiler.ReportError(code); }
    int ReportErrorWith(int code, std::uint32_t extraText) override { return m_compiler.ReportErrorWith(code, extraText); }
    std::uint16_t GetFlaggedBlock(const void* resultRecord) const override
    {
        return m_compiler.GetFlaggedBlock(resultRecord);
    }

    int started = 0;

private:
    IFctCompilerBridge& m_compiler;
    k52::platform::Event m_compiled{k52::platform::Event::ResetMode::Manual};
    k52::platform::Event m_stopped{k52::platform::Event::ResetMode::Manual};
    std::thread m_waiter;
};

// The program read has no file: the person chooses its automatic
// construction, whose compilation outlasts its first check, and cancels it
// in its wait window. No empty program window is left behind, and the person
// is told the read was not done.
TEST_F(ReadFromController, AConstructionWhoseCompilationIsCancelledLeavesNoEmptyProgramAndSaysSo)
{
    const QString path = folder.filePath(QStringLiteral("Lost.pk7"));
    ASSERT_TRUE(NewEmulatedProject());
    ASSERT_TRUE(WrittenForReading(path, false));
    IFctCompilerBridge* installed = GetFctCompilerBridge();
    ASSERT_TRUE(installed);
    CompilationUntilStopped compiler(*installed);
    SetFctCompilerBridge(&compiler);
    CIhmDlgAnim::SetStopRequester([&compiler] { compiler.RequestStop(); });
    bool cancelled = false;
    k52::ui::ModalHookScope hook([&](QDialog& shown) {
        auto* work = dynamic_cast<CIhmDlgAnim*>(&shown);
        if (!work)
            return AutomaticConstruction(shown);
        work->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(work));
        QTest::mouseClick(work->Item<QPushButton>(CIhmDlgAnim::kCancel), Qt::LeftButton);
        for (int tick = 0; tick < 1000000 && work->result() == 0; ++tick) {
            QCoreApplication::processEvents();
            work->OnTimer();
        }
        cancelled = work->result() == k52::ui::kIdCancel;
        return work->result();
    });
    const auto before = host.shown().size();
    EXPECT_TRUE(Run(kCmdReadFromController));
    CIhmDlgAnim::SetStopRequester(nullptr);
    SetFctCompilerBridge(installed);
    EXPECT_EQ(compiler.started, 1);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(Documents().empty()) << "no program window without the program";
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{Text(37069)});
}

// A program the loader cannot read back builds nothing: the loader's error
// is shown and no document is left.
TEST_F(ReadFromController, AProgramTheLoaderCannotReadLeavesNoDocument)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    IdentifyAs(*project->GetController());
    CDevVexa controller;
    controller.Assign(*project->GetController());
    project->SetModifiedFlag(false);
    ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    // Marked as held, over memory that holds no readable program.
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Fill(AddressSpace::Base, k52emu::kApplicationStart, k52emu::kApplicationEnd, 0xFF);
        MarkProgramHeld(state);
    });
    DescribeAs(controller);
    const auto before = host.shown().size();
    Read().ReadFromControllerCommand();
    EXPECT_TRUE(Shown().mid(static_cast<int>(before)).join(u'|').contains(Text(37691))) << Shown().join(u'|').toStdString();
    EXPECT_TRUE(Documents().empty());
}

// A code image the loader reads but the decompiler refuses: more blocks than
// the workshop's program table holds. The decompiler's message is the only
// one, and no document is left: the one made for the build goes without a
// save question.
TEST_F(ReadFromController, ACodeImageTheDecompilerRefusesLeavesNoDocument)
{
    constexpr std::uint16_t kNot = 23;
    // Op-code, block number, input and output, two bytes each.
    constexpr std::size_t kNotInstruction = 8;
    CBlockLibraryRegistration registration;
    const QString path = folder.filePath(QStringLiteral("Refused.pk7"));
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    IdentifyAs(*project->GetController());
    CDevVexa controller;
    controller.Assign(*project->GetController());
    CFctBase* block = CFctGestFonction::CreateFonction(kNot);
    ASSERT_TRUE(block);
    block->LoadModel();
    block->TryCreateInstance();
    static_cast<CFctGestFonction*>(project->GetBlockList())->InsertFonction(block, true, 0);
    const bool written = SaveWriteAndClose(path) && QFile::remove(path);
    BasePopSilentMode();
    ASSERT_TRUE(written);

    // The packed program as written: the one instruction, then the ending
    // zero op-code. Repeated past the table's slots, it still reads.
    k52emu::Bytes instruction;
    emulator->WithState([&](k52emu::ControllerState& state) {
        instruction = state.Read(AddressSpace::Base, kProgramZone, kNotInstruction + 2);
    });
    ASSERT_EQ(instruction.size(), kNotInstruction + 2);
    ASSERT_NE(instruction[0] | instruction[1], 0);
    ASSERT_EQ(instruction[kNotInstruction] | instruction[kNotInstruction + 1], 0) << "one instruction of 8 bytes";
    instruction.resize(kNotInstruction);
    k52emu::Bytes program;
    for (int i = 0; i <= kProgramTableSlots; ++i)
        program.insert(program.end(), instruction.begin(), instruction.end());
    program.insert(program.end(), {0, 0});
    emulator->WithState([&](k52emu::ControllerState& state) { state.Store(AddressSpace::Base, kProgramZone, program); });

    DescribeAs(controller);
    auto& services = Read().Services();
    services.waitDialog = [](const QString&, k52::platform::Event& done) {
        done.Wait();
        return true;
    };
    services.constructionDialog = [](const QString&) { return std::optional<QString>(QString()); };
    const auto before = host.shown().size();
    Read().ReadFromControllerCommand();
    const QString refused = Text(37091).replace(QStringLiteral("%s"), Text(37083)).replace(QStringLiteral("%d"), QStringLiteral("60"));
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{refused});
    EXPECT_TRUE(Documents().empty());
}

}  // namespace
