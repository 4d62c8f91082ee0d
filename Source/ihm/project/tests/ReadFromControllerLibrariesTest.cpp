// A program with plug-in blocks written to the controller emulator and read
// back with the workshop's plug-in libraries loaded: the save before a write
// and a program the controller cannot take, the controller's libraries
// checked against the workshop's before the read, the program's plug-in
// blocks made from the workshop's libraries, an extension whose block names
// a library given its plug-in block, and a file given a plug-in block the
// controller lacks read, or compared, as another program.
#include "ReadFromControllerFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "DevTestSupport.h"
#include "app/BlockLibraryRegistration.h"
#include "app/DevModelLibrary.h"
#include "app/PluginBlocksService.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgContructionProg.h"
#include "dialogs/IhmDlgDiffVersion.h"
#include "dialogs/IhmDlgOptionEcriture.h"
#include "dev/DevExtension.h"
#include "dll/DllGestMetier.h"
#include "dll/DllGestDll.h"
#include "dll/DllMetier.h"
#include "fct/FctGestFonction.h"
#include "fct/FctMetier.h"
#include "fct/FctServices.h"
#include "gfx/GfxKinds.h"
#include "platform/ProgramFolder.h"
#include "platform/ui/ModalRun.h"
#include "project/ControllerCommands.h"
#include "views/IhmEditView.h"

namespace {

using k52emu::AddressSpace;

constexpr std::uint16_t kCam = 40422;
constexpr std::uint16_t kLevel = 40415;
// The controller's plug-in directory (one 16-bit number per 256-byte slot)
// and the slots, whose bytes 4 and 5 give a library's version.
constexpr std::uint32_t kDirectory = 0xB0000;
constexpr std::uint32_t kSlotTable = 0x90000;
constexpr std::uint32_t kSlotBytes = 256;
constexpr std::size_t kSlotVersion = 4;
// Where the controller keeps the packed cyclic program.
constexpr std::uint32_t kLibrariesProgramZone = 0x70000;
// The protection of the program in the controller's configuration table:
// its access code and password text.
constexpr std::uint32_t kAccessCode = 212;
constexpr std::uint32_t kPasswordText = 469;

struct ReadPluginPrograms : ReadFromController {
    void SetUp() override
    {
        ReadFromController::SetUp();
        if (HasFatalFailure())
            return;
        registration.emplace();
        // The installed libraries as start-up loads them: their models for
        // the compiler, the code packer and the decompiler, and their
        // execution times and slots in the catalogue's tables.
        plugins.emplace(QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/', [] { return 0; });
        plugins->LoadAll(1);
        installed = GetGestDll()->GetInstalledMetiers();
        ASSERT_TRUE(installed);
        level = installed->FindMetier(kLevel);
        ASSERT_TRUE(level);
        ASSERT_TRUE(installed->FindMetier(kCam));
        ASSERT_TRUE(RegisterCatalogue());
        // The version the controller's slots give a library: the library's
        // own version and index.
        level->GetVersion(major, minor);
    }
    // The catalogue's descriptions and execution times in the case's model
    // library, as start-up registers them.
    bool RegisterCatalogue()
    {
        CDevModelLibrary models;
        CDevModelLibraryScope scope(models);
        catalogue.Clear();
        return catalogue.Load(QString(), true);
    }
    ~ReadPluginPrograms() override
    {
        // The documents' plug-in blocks go before their libraries; a library
        // is loaded once in a process.
        for (k52::ui::Document* document : Documents())
            document->SetModifiedFlag(false);
        if (workshop)
            workshop->FileCommands().CloseDocumentsForOpen();
        if (installed) {
            SetFctPluginManager(nullptr);
            for (CDllMetier* metier : installed->Metiers())
                installed->RemoveMetier(metier);
        }
        plugins.reset();
    }

    // The controller holds these libraries, in this order, each with the
    // version given (major, minor).
    void HoldLibraries(const std::vector<std::tuple<std::uint16_t, std::uint8_t, std::uint8_t>>& libraries)
    {
        emulator->WithState([&](k52emu::ControllerState& state) {
            k52emu::Bytes directory(2 * k52emu::kFunctionBlockDirectoryEntries, 0);
            for (std::size_t slot = 0; slot < libraries.size(); ++slot) {
                const auto& [type, libraryMajor, libraryMinor] = libraries[slot];
                directory[2 * slot] = static_cast<std::uint8_t>(type);
                directory[2 * slot + 1] = static_cast<std::uint8_t>(type >> 8);
                k52emu::Bytes record(kSlotBytes, 0);
                record[kSlotVersion] = libraryMajor;
                record[kSlotVersion + 1] = libraryMinor;
                state.Store(AddressSpace::Base, kSlotTable + static_cast<std::uint32_t>(slot) * kSlotBytes, record);
            }
            state.Store(AddressSpace::Base, kDirectory, directory);
        });
    }

    // A new project of one level block, on the controller `controller`
    // describes. The controller holds the library at the version of the
    // workshop's library.
    CIhmFrameProjetDoc* NewLevelProject(CDevVexa& controller)
    {
        CIhmFrameProjetDoc* project = NewProject();
        if (!project)
            return nullptr;
        IdentifyAs(*project->GetController());
        controller.Assign(*project->GetController());
        CFctBase* block = CFctGestFonction::CreateFonction(kLevel);
        if (!dynamic_cast<CFctMetier*>(block))
            return nullptr;
        block->LoadModel();
        block->TryCreateInstance();
        static_cast<CFctGestFonction*>(project->GetBlockList())->InsertFonction(block, true, 0);
        HoldLibraries({{kLevel, major, minor}});
        return project;
    }

    // Whether the controller holds a program: written ones start their
    // cyclic zone with their first instruction, erased memory is 0xFF.
    bool ControllerHoldsAProgram()
    {
        bool held = false;
        emulator->WithState([&](k52emu::ControllerState& state) {
            held = state.Read(AddressSpace::Base, kLibrariesProgramZone, 2) != k52emu::Bytes(2, 0xFF);
        });
        return held;
    }

    // A program of one level block, never saved, written to the controller,
    // which holds the level library, then closed: the read finds no file
    // and rebuilds the program. The controller the read takes is
    // `controller`.
    bool WriteLevelProgram(CDevVexa& controller)
    {
        CIhmFrameProjetDoc* project = NewLevelProject(controller);
        if (!project)
            return false;
        const auto before = host.shown().size();
        BasePushSilentMode(1);
        SendFromExecutor(Frame(), kInstruMsgUploadProgram);
        BasePopSilentMode();
        // The message answers 0 whatever the write did: the controller tells.
        const bool written = host.shown().size() == before && ControllerHoldsAProgram();
        project->SetModifiedFlag(false);
        if (!workshop->FileCommands().CloseDocumentsForOpen())
            return false;
        DescribeAs(controller);
        auto& services = Read().Services();
        services.waitDialog = [](const QString&, k52::platform::Event& done) {
            done.Wait();
            return true;
        };
        services.constructionDialog = [](const QString&) { return std::optional<QString>(QString()); };
        return written;
    }

    // The blocks of the rebuilt program of that type.
    static std::vector<CFctBase*> BlocksOfType(CIhmFrameProjetDoc& document, std::uint16_t type)
    {
        std::vector<CFctBase*> blocks;
        for (CBaseObjet* element : static_cast<CFctGestFonction*>(document.GetBlockList())->Elements())
            if (auto* block = dynamic_cast<CFctBase*>(element); block && block->GetType() == type)
                blocks.push_back(block);
        return blocks;
    }

    std::optional<CBlockLibraryRegistration> registration;
    std::optional<CPluginBlocksService> plugins;
    CDllGestMetier* installed = nullptr;
    CDllMetier* level = nullptr;
    std::uint8_t major = 0, minor = 0;
};

using WritePluginPrograms = ReadPluginPrograms;

// The menu's write as a user runs it, the options set by `choose`; the
// confirmation is answered yes. Whether the options were asked.
bool WriteFromTheMenu(ReadPluginPrograms& fixture, const std::function<void(CIhmDlgOptionEcriture&)>& choose)
{
    bool asked = false;
    k52::ui::ModalHookScope hook{RunningWaitsToTheirEnd([&](QDialog& shown) {
        if (auto* results = dynamic_cast<CIhmDlgCompilation*>(&shown)) {
            QTest::mouseClick(results->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
            return results->result();
        }
        auto* options = dynamic_cast<CIhmDlgOptionEcriture*>(&shown);
        if (!options)
            return int(k52::ui::kIdCancel);
        asked = true;
        choose(*options);
        QTest::mouseClick(options->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
        return options->result();
    })};
    fixture.host.Answer(k52::platform::kAnswerYes);  // the program in the controller is replaced
    fixture.Run(32842);
    return asked;
}

// Saved under a path, a program whose library the controller holds is
// written with the save before the write (on by default). The save writes
// the project's own files through the same compile and loader; the write
// still packs against the library in the controller and sends the image it
// prepared, so the protection typed in the options reaches the controller.
TEST_F(WritePluginPrograms, TheSaveBeforeTheWriteKeepsTheControllersLibraryAndTheTypedOptions)
{
    CDevVexa controller;
    CIhmFrameProjetDoc* project = NewLevelProject(controller);
    ASSERT_TRUE(project);
    const QString path = folder.filePath(QStringLiteral("Level.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_TRUE(QFile::remove(path));

    // Replayed: silent, with the options' defaults.
    BasePushSilentMode(1);
    EXPECT_TRUE(project->WriteToController(false)) << Shown().join(u'|').toStdString();
    BasePopSilentMode();
    EXPECT_TRUE(QFile::exists(path)) << "saved before the write";
    EXPECT_TRUE(ControllerHoldsAProgram());

    // From the menu: protected by a typed password, the save left on.
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Store(AddressSpace::Base, kLibrariesProgramZone, k52emu::Bytes(2, 0xFF));
    });
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(WriteFromTheMenu(*this, [](CIhmDlgOptionEcriture& options) {
        EXPECT_TRUE(options.Item<QCheckBox>(CIhmDlgOptionEcriture::kSaveBefore)->isChecked());
        QTest::mouseClick(options.Item<QCheckBox>(CIhmDlgOptionEcriture::kProtect), Qt::LeftButton);
        QTest::keyClicks(options.Item<QLineEdit>(CIhmDlgOptionEcriture::kPassword), QStringLiteral("a1b2c3"));
        QTest::keyClicks(options.Item<QLineEdit>(CIhmDlgOptionEcriture::kConfirm), QStringLiteral("a1b2c3"));
    }));
    EXPECT_TRUE(QFile::exists(path)) << "saved before the write";
    EXPECT_TRUE(ControllerHoldsAProgram()) << Shown().join(u'|').toStdString();
    k52emu::Bytes protection, password;
    emulator->WithState([&](k52emu::ControllerState& state) {
        protection = state.Read(AddressSpace::Base, k52emu::kConfigTable + kAccessCode, 2);
        password = state.Read(AddressSpace::Base, k52emu::kConfigTable + kPasswordText, 6);
    });
    EXPECT_NE(protection, (k52emu::Bytes{0, 0}));
    EXPECT_EQ(password, (k52emu::Bytes{'a', '1', 'b', '2', 'c', '3'}));
    EXPECT_EQ(host.unused(), 0u);
}

// A program with a plug-in block is saved with its .xml file: the library's
// binary for the controller goes into it, so the program packs and nothing
// is said.
TEST_F(WritePluginPrograms, AProgramWithAPluginBlockIsSavedWithItsXmlFile)
{
    CDevVexa controller;
    CIhmFrameProjetDoc* project = NewLevelProject(controller);
    ASSERT_TRUE(project);
    const auto before = host.shown().size();
    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Level.pk7"))));
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{}) << Shown().join(u'|').toStdString();
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Level.rpk7"))));
}

// A program whose library the controller does not hold, and the workshop has
// no block binary to send (the controller is of a hardware the library ships
// none for), cannot be packed: the menu's write says so, the replayed one
// fails (no box in silent mode), and the controller gets nothing.
TEST_F(WritePluginPrograms, AProgramThatCannotBePackedIsReportedAndNotWritten)
{
    constexpr std::uint8_t kHardwareWithoutBinaries = 200;
    CDevVexa controller;
    CIhmFrameProjetDoc* project = NewLevelProject(controller);
    ASSERT_TRUE(project);
    // The program's controller and the catalogue's, which describes the
    // controller the write finds.
    auto* catalogued =
        dynamic_cast<CDevVexa*>(catalogue.FindDevice(project->GetController()->GetReference(), kDevKindVexa));
    for (CDevVexa* described : {project->GetController(), catalogued}) {
        ASSERT_TRUE(described);
        described->Record().HardwareCode = kHardwareWithoutBinaries;
        described->PristineRecord().HardwareCode = kHardwareWithoutBinaries;
    }
    HoldLibraries({});
    ASSERT_FALSE(ControllerHoldsAProgram());

    const auto before = host.shown().size();
    BasePushSilentMode(1);
    EXPECT_FALSE(project->WriteToController(false));
    BasePopSilentMode();
    EXPECT_EQ(host.shown().size(), before);
    EXPECT_FALSE(ControllerHoldsAProgram());

    EXPECT_TRUE(WriteFromTheMenu(*this, [](CIhmDlgOptionEcriture&) {}));
    EXPECT_TRUE(Shown().mid(static_cast<int>(before)).join(u'|').contains(Text(37691)))
        << Shown().join(u'|').toStdString();
    EXPECT_FALSE(ControllerHoldsAProgram());
    EXPECT_EQ(host.unused(), 0u);
}

// The write and the read compare a library with the same bytes of its slot:
// a library the write finds current and leaves in the controller is current
// for the next read (no version message, the program rebuilt); held at the
// next index, the read lists it as newer in the controller and the write
// lists it among the version differences.
TEST_F(WritePluginPrograms, ALibraryTheWriteLeavesAsCurrentIsCurrentForTheRead)
{
    CDevVexa controller;
    ASSERT_TRUE(WriteLevelProgram(controller)) << Shown().join(u'|').toStdString();
    const auto before = host.shown().size();
    Read().ReadFromControllerCommand();
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{}) << Shown().join(u'|').toStdString();
    CIhmFrameProjetDoc* rebuilt = Only();
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(BlocksOfType(*rebuilt, kLevel).size(), 1u);
    rebuilt->SetModifiedFlag(false);
    ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());

    HoldLibraries({{kLevel, major, std::uint8_t(minor + 1)}});
    const auto second = host.shown().size();
    Read().ReadFromControllerCommand();
    EXPECT_EQ(Shown().mid(static_cast<int>(second)),
              QStringList{Text(41752) + level->GetModeleName() + u',' + QString::number(kLevel) + u'\n' +
                          Text(41754)});
    rebuilt = Only();
    ASSERT_TRUE(rebuilt);
    // The workshop's and the controller's version of each library listed.
    QStringList differences;
    {
        k52::ui::ModalHookScope hook([&](QDialog& shown) {
            if (auto* results = dynamic_cast<CIhmDlgCompilation*>(&shown)) {
                QTest::mouseClick(results->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
                return results->result();
            }
            if (auto* dialog = dynamic_cast<CIhmDlgDiffVersion*>(&shown)) {
                auto* list = dialog->Item<QTreeWidget>(CIhmDlgDiffVersion::kList);
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    differences << list->topLevelItem(i)->text(1) + u'|' + list->topLevelItem(i)->text(2);
            }
            return int(k52::ui::kIdCancel);  // the libraries stay as they are
        });
        Run(32842);
    }
    EXPECT_EQ(differences, QStringList{QStringLiteral("%1.%2|%1.%3").arg(major).arg(minor).arg(minor + 1)});
    rebuilt->SetModifiedFlag(false);
}

// Read back with its library in the controller at the workshop's version,
// the level block comes back as a level block of the workshop's library; an
// extension whose block, with the language's index, names a library gets a
// plug-in block of it addressed to the extension.
TEST_F(ReadPluginPrograms, ThePluginBlocksOfAProgramReadBackAreTheWorkshopsLibraries)
{
    // An extension of our own in the catalogue, driven by the cam library;
    // the language index is added to its block.
    state.languageIndex = 1;
    std::unique_ptr<CDevExtension> extension = MakeExtension("K52XCM21", 1, 61);
    extension->Record().NumGene = kCam - 1;
    catalogue.Add(extension.release());

    CDevVexa controller;
    ASSERT_TRUE(WriteLevelProgram(controller)) << Shown().join(u'|').toStdString();
    // The program was written for that extension in the first place.
    emulator->WithState([](k52emu::ControllerState& state) {
        k52emu::Bytes block(80, 0);
        std::fill_n(block.begin(), 8, std::uint8_t{' '});
        std::memcpy(block.data(), "K52XCM21", 8);
        state.Store(AddressSpace::Base, k52emu::kConfigTable + 254, block);
    });

    const auto before = host.shown().size();
    Read().ReadFromControllerCommand();
    EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{}) << Shown().join(u'|').toStdString();
    CIhmFrameProjetDoc* rebuilt = Only();
    ASSERT_TRUE(rebuilt);
    const std::vector<CFctBase*> levels = BlocksOfType(*rebuilt, kLevel);
    ASSERT_EQ(levels.size(), 1u);
    auto* plugin = dynamic_cast<CFctMetier*>(levels[0]);
    ASSERT_TRUE(plugin) << "a plug-in block, not an unknown one";
    EXPECT_EQ(plugin->GetLibrary(), static_cast<IFctDllMetier*>(level));

    const CDevExtension* attached = rebuilt->GetController()->FindExtensionAt(2);
    ASSERT_TRUE(attached);
    auto* camBlock = dynamic_cast<CFctMetierExt*>(attached->GetBlock());
    ASSERT_TRUE(camBlock) << "the extension's plug-in block";
    EXPECT_EQ(camBlock->GetType(), kCam);
    EXPECT_EQ(camBlock->GetLibrary(), static_cast<IFctDllMetier*>(installed->FindMetier(kCam)));
    EXPECT_EQ(camBlock->GetParamValue(0), ExtensionPositionToIndex(2)) << "addressed to its extension";
}

// The controller's libraries against the workshop's: another minor version
// is listed as older or newer and the read goes on; another major version
// stops the read with no document; a library the workshop does not have is
// not the workshop's to check.
TEST_F(ReadPluginPrograms, TheControllersLibraryVersionsAreCheckedBeforeTheRead)
{
    CDevVexa controller;
    ASSERT_TRUE(WriteLevelProgram(controller)) << Shown().join(u'|').toStdString();
    const QString name = level->GetModeleName();
    const QString line = name + u',' + QString::number(kLevel) + u'\n';
    struct Case {
        const char* situation;
        std::vector<std::tuple<std::uint16_t, std::uint8_t, std::uint8_t>> held;
        QStringList messages;
        bool rebuilt;
    };
    std::vector<Case> cases = {
        {"same version", {{kLevel, major, minor}}, {}, true},
        {"controller's minor higher", {{kLevel, major, std::uint8_t(minor + 1)}},
         {Text(41752) + line + Text(41754)}, true},
        {"another major", {{kLevel, std::uint8_t(major + 1), minor}},
         {Text(37069) + u'\n' + name + QStringLiteral(" (") + QString::number(kLevel) + QStringLiteral("): ") +
          Text(37652) + u'\n'},
         false},
        {"a library the workshop lacks", {{kLevel, major, minor}, {40999, 9, 9}}, {}, true},
    };
    if (minor > 0)
        cases.push_back({"controller's minor lower", {{kLevel, major, std::uint8_t(minor - 1)}},
                         {Text(41752) + line + Text(41753)}, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        HoldLibraries(c.held);
        const auto before = host.shown().size();
        Read().ReadFromControllerCommand();
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), c.messages) << Shown().join(u'|').toStdString();
        CIhmFrameProjetDoc* rebuilt = Only();
        EXPECT_EQ(rebuilt != nullptr, c.rebuilt);
        if (rebuilt) {
            EXPECT_EQ(BlocksOfType(*rebuilt, kLevel).size(), 1u);
            rebuilt->SetModifiedFlag(false);
        }
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    }
}

// The program written, then a level block added to its file and saved: the
// controller holds no level library, so the program it runs is not the
// file's. The read says the file differs in its construction dialog and
// builds the controller's program; a replayed read, which asks nothing,
// builds it too.
TEST_F(ReadPluginPrograms, AFileGivenAPluginBlockTheControllerLacksIsAnotherProgram)
{
    CIhmFrameProjetDoc* project = NewEmulatedProject(kEthernetController);
    ASSERT_TRUE(project);
    HoldLibraries({});
    const QString path = folder.filePath(QStringLiteral("Plant.pk7"));
    ASSERT_TRUE(SaveAs(path));
    BasePushSilentMode(1);
    SendFromExecutor(Frame(), kInstruMsgUploadProgram);
    BasePopSilentMode();
    ASSERT_TRUE(ControllerHoldsAProgram()) << Shown().join(u'|').toStdString();
    CFctBase* block = CFctGestFonction::CreateFonction(kLevel);
    ASSERT_TRUE(dynamic_cast<CFctMetier*>(block));
    block->LoadModel();
    block->TryCreateInstance();
    static_cast<CFctGestFonction*>(project->GetBlockList())->InsertFonction(block, true, 0);
    auto* view = dynamic_cast<CIhmEditView*>(project->GetWindowObjectPart(kViewEdit));
    ASSERT_TRUE(view);
    view->AddGraphic(view->CreateBlockGraphic(block, 330, 154));
    Run(CIhmFrameProjetDoc::kCmdFileSave);
    project->SetModifiedFlag(false);
    ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    DescribeAs(emulated);
    Read().Services().waitDialog = [](const QString&, k52::platform::Event& done) {
        done.Wait();
        return true;
    };

    const QString differs = Text(36117).replace(
        QStringLiteral("%s"),
        ShortenPath(QFileInfo(path).canonicalFilePath(), CIhmDlgContructionProg::kShownPathLength));
    struct Case {
        const char* how;
        bool replayed;
        QStringList dialogs;
    };
    const Case cases[] = {
        {"from the menu", false, {differs}},
        {"replayed", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QStringList dialogs;
        k52::ui::ModalHookScope hook([&](QDialog& shown) {
            if (auto* construction = dynamic_cast<CIhmDlgContructionProg*>(&shown))
                dialogs << construction->Item<QLabel>(CIhmDlgContructionProg::kExplanation)->text();
            return BuildAutomatically(shown);
        });
        const auto before = host.shown().size();
        if (c.replayed) {
            BasePushSilentMode(1);
            EXPECT_EQ(SendFromExecutor(Frame(), kInstruMsgDownloadProgram), 0);
            BasePopSilentMode();
        } else {
            EXPECT_TRUE(Run(kCmdReadFromController));
        }
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{}) << Shown().join(u'|').toStdString();
        EXPECT_EQ(dialogs, c.dialogs) << dialogs.join(u'|').toStdString();
        CIhmFrameProjetDoc* rebuilt = Only();
        ASSERT_TRUE(rebuilt) << "nothing opened and nothing said";
        EXPECT_TRUE(rebuilt->GetPathName().isEmpty()) << "built, not the file";
        EXPECT_TRUE(BlocksOfType(*rebuilt, kLevel).empty());
        rebuilt->SetModifiedFlag(false);
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    }
}

// The program written, then a level block added to it: the controller holds
// no level library, so the comparison finds another program in it and says
// so, where it stopped on the loader's "unknown function block" error.
TEST_F(ReadPluginPrograms, ComparingAProgramGivenAPluginBlockTheControllerLacksFindsThemDifferent)
{
    CIhmFrameProjetDoc* project = NewEmulatedProject(kEthernetController);
    ASSERT_TRUE(project);
    HoldLibraries({});
    BasePushSilentMode(1);
    SendFromExecutor(Frame(), kInstruMsgUploadProgram);
    BasePopSilentMode();
    ASSERT_TRUE(ControllerHoldsAProgram()) << Shown().join(u'|').toStdString();
    ASSERT_EQ(CompareFromTheMenu(), QStringList{Text(38032)}) << "the program as written is the controller's";

    CFctBase* block = CFctGestFonction::CreateFonction(kLevel);
    ASSERT_TRUE(dynamic_cast<CFctMetier*>(block));
    block->LoadModel();
    block->TryCreateInstance();
    static_cast<CFctGestFonction*>(project->GetBlockList())->InsertFonction(block, true, 0);
    auto* view = dynamic_cast<CIhmEditView*>(project->GetWindowObjectPart(kViewEdit));
    ASSERT_TRUE(view);
    view->AddGraphic(view->CreateBlockGraphic(block, 330, 154));

    const QStringList said = CompareFromTheMenu();
    EXPECT_EQ(said, QStringList{Text(38033) + QStringLiteral("\n\n") + Text(38035)}) << said.join(u'|').toStdString();
    project->SetModifiedFlag(false);
}

// Written with its level block while the controller held the library, the
// program is the controller's whatever controller the workshop listed last:
// the comparison takes the libraries the controller holds as it reads its
// program, not those the workshop saw before.
TEST_F(ReadPluginPrograms, AProgramWithAPluginBlockComparesWithTheLibrariesTheControllerHoldsNow)
{
    CDevVexa controller;
    CIhmFrameProjetDoc* project = NewLevelProject(controller);
    ASSERT_TRUE(project);
    BasePushSilentMode(1);
    SendFromExecutor(Frame(), kInstruMsgUploadProgram);
    BasePopSilentMode();
    ASSERT_TRUE(ControllerHoldsAProgram()) << Shown().join(u'|').toStdString();
    // The workshop last listed a controller without the library.
    HoldLibraries({});
    std::vector<std::uint8_t> list(2178, 0);
    std::int32_t code = 0;
    ASSERT_TRUE(loader->ListMetier(kLoaderController, list.data(), &code, &controller.Record()));
    ASSERT_EQ(list[0], 0);
    HoldLibraries({{kLevel, major, minor}});

    const QStringList said = CompareFromTheMenu();
    EXPECT_EQ(said, QStringList{Text(38032)}) << said.join(u'|').toStdString();
    project->SetModifiedFlag(false);
}

}  // namespace
