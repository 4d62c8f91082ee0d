// A program with plug-in blocks read back from the controller emulator with
// the workshop's plug-in libraries loaded: the controller's libraries checked
// against the workshop's before the read, the program's plug-in blocks made
// from the workshop's libraries, and an extension whose block names a
// library given its plug-in block.
#include "ReadFromControllerFixture.h"

#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

#include "DevTestSupport.h"
#include "app/BlockLibraryRegistration.h"
#include "app/DevModelLibrary.h"
#include "app/PluginBlocksService.h"
#include "dev/DevExtension.h"
#include "dll/DllGestMetier.h"
#include "dll/DllGestDll.h"
#include "dll/DllMetier.h"
#include "fct/FctGestFonction.h"
#include "fct/FctMetier.h"
#include "fct/FctServices.h"
#include "platform/ProgramFolder.h"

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
constexpr std::uint32_t kProgramZone = 0x70000;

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
        level->GetModeleVersion(major, minor, build);
    }
    // The catalogue's descriptions and execution times in the model
    // library, as start-up registers them; once in a process, which the
    // library keeps them for.
    bool RegisterCatalogue()
    {
        static bool registered = false;
        if (registered)
            return true;
        CDevModelLibrary models;
        CDevModelLibraryScope scope(models);
        catalogue.Clear();
        registered = catalogue.Load(QString(), true);
        return registered;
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

    // A program of one level block, never saved, written to the controller,
    // which holds the level library, then closed: the read finds no file
    // and rebuilds the program. The controller the read takes is
    // `controller`.
    bool WriteLevelProgram(CDevVexa& controller)
    {
        CIhmFrameProjetDoc* project = NewProject();
        if (!project)
            return false;
        IdentifyAs(*project->GetController());
        controller.Assign(*project->GetController());
        CFctBase* block = CFctGestFonction::CreateFonction(kLevel);
        if (!dynamic_cast<CFctMetier*>(block))
            return false;
        block->LoadModel();
        block->TryCreateInstance();
        static_cast<CFctGestFonction*>(project->GetBlockList())->InsertFonction(block, true, 0);
        // The library has no block binary: the controller must hold it at
        // the version of the workshop's library.
        std::uint8_t version = 0, index = 0;
        level->GetVersion(version, index);
        HoldLibraries({{kLevel, version, index}});
        const auto before = host.shown().size();
        BasePushSilentMode(1);
        SendFromExecutor(Frame(), kInstruMsgUploadProgram);
        BasePopSilentMode();
        // The message answers 0 whatever the write did: the controller tells.
        bool written = host.shown().size() == before;
        emulator->WithState([&](k52emu::ControllerState& state) {
            written = written && state.Read(AddressSpace::Base, kProgramZone, 2) != k52emu::Bytes(2, 0xFF);
        });
        project->SetModifiedFlag(false);
        if (!workshop->FileCommands().CloseDocumentsForOpen())
            return false;
        DescribeAs(controller);
        auto& services = Read().Services();
        services.waitDialog = [](const QString&, k52::platform::Event& done) { done.Wait(); };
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
    std::uint8_t major = 0, minor = 0, build = 0;
};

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
    HoldLibraries({{kLevel, major, minor}});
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

}  // namespace
