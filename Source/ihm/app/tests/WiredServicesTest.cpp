/*
 * Checks the application's services against the real objects behind them: the session settings,
 * the serial connection, the catalogue, the block models and the model library with its bridge
 * module. A service holds little itself and passes calls on, so the tests change one side and read
 * the other. The catalogue, the model source and the message host are reached through global
 * functions, so a test that fills one empties it again before it ends. In the longest test the
 * catalogue's records travel through CDevModelLibrary into the bridge and are then looked up
 * there.
 */
#include <gtest/gtest.h>

#include "app/SerialPortAdapter.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

#include "FakeProfile.h"
#include "RecordingPresenter.h"
#include "app/AppStateService.h"
#include "app/BlockLibraryRegistration.h"
#include "app/CatalogueService.h"
#include "app/DevModelLibrary.h"
#include "app/OstraneApp.h"
#include "app/ShellObjects.h"
#include "dev/BaseCatalogue.h"
#include "dev/DevCatalogue.h"
#include "dev/DevExtension.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dll/DllDC41.h"
#include "K52Entries.h"
#include "platform/ProgramFolder.h"
#include "platform/ScriptedMessageHost.h"
#include "shell/ProgramFolders.h"
#include "fct/FctServices.h"

namespace {

// Builds the shell's objects on an empty program folder. The environment is filled before
// CShellObjects is made from it, and presenter and profile are declared ahead of objects so that
// they are destroyed after it.
class AppStateServiceTest : public ::testing::Test {
protected:
    AppStateServiceTest()
    {
        env.programFolder = program.path() + u'/';
        env.profileReader = profile.Reader();
        env.presenter = &presenter;
        objects = std::make_unique<CShellObjects>(env);
    }

    QTemporaryDir program;
    FakeProfile profile;
    RecordingPresenter presenter;
    ShellEnvironment env;
    std::unique_ptr<CShellObjects> objects;
};

TEST_F(AppStateServiceTest, AnswersFromTheSessionSettings)
{
    CAppStateService state(*objects);
    // A reference to the live settings, not a copy: what the service writes is seen here and the
    // other way round.
    CSessionSettings& settings = objects->app->Settings();

    // The stored setting says "show"; the object model asks "hide".
    settings.showCompileResults = false;
    EXPECT_TRUE(state.GetHideCompileResults());
    state.SetHideCompileResults(false);
    EXPECT_TRUE(settings.showCompileResults);
    EXPECT_FALSE(state.GetHideCompileResults());

    settings.startSimulationPaused = true;
    EXPECT_TRUE(state.GetStartSimulationPaused());

    // The list expected below has six texts, so this count has to be 6.
    for (int i = 0; i < kHeaderFooterCount; ++i)
        settings.templates[static_cast<std::size_t>(i)] = QString::number(i);
    EXPECT_EQ(state.GetDefaultPrintTexts(),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5")}));
    // The header and footer dialog's defaults; a short list leaves the rest.
    state.SetDefaultPrintTexts({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(settings.templates[0], QStringLiteral("a"));
    EXPECT_EQ(settings.templates[1], QStringLiteral("b"));
    EXPECT_EQ(settings.templates[2], QStringLiteral("2"));

    objects->userFolder = QStringLiteral("/home/user/K7User/");
    EXPECT_EQ(state.GetUserFolder(), objects->userFolder);
    EXPECT_FALSE(state.IsAutomationMode());
    EXPECT_TRUE(state.IsDirectoryCheckOn());
    EXPECT_FALSE(state.IsReadingFromController());

    // The counter moves on with each call and starts at 1, so asking is not free of effect.
    EXPECT_EQ(state.NextMacroViewCounter(), 1);
    EXPECT_EQ(state.NextMacroViewCounter(), 2);
}

// The serial port stored between two runs is that of the connection kept
// for no document: read back, it is that connection's again.
TEST(SerialPortAdapterTest, TheStoredPortIsTheConnectionsOwn)
{
    CSerialPortAdapter adapter;
    CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
    ASSERT_NE(session, nullptr);
    // The connection outlives this test, so its port is kept here and put back at the end.
    const QString before = session->Params().GetPortCom();
    adapter.SetPortCom(QStringLiteral("COM3"));
    EXPECT_EQ(session->Params().GetPortCom(), QStringLiteral("COM3"));
    EXPECT_EQ(adapter.GetPortCom(), QStringLiteral("COM3"));
    adapter.SetPortCom(QString());
    EXPECT_EQ(session->Params().GetPortCom(), QStringLiteral("COM3")) << "a file without a port changes nothing";
    // Restored on the connection itself: the adapter ignores an empty name, so an empty port could
    // not be put back through it.
    session->SetPortCom(before);
}

TEST(CatalogueServiceTest, NeverLoadedIsNeitherCreatedNorDeleted)
{
    CCatalogueService catalogue;
    int major = 0, minor = 0;
    catalogue.GetVersion(major, minor);
    EXPECT_EQ(major, CBaseCatalogue::kUnknownVersion);
    EXPECT_EQ(minor, CBaseCatalogue::kUnknownVersion);
    // Deleting without a load has to be harmless and must not create the catalogue on the way. The
    // check below also relies on other tests having deleted theirs.
    catalogue.Delete();
    EXPECT_EQ(GetDevCatalogue(), nullptr);
}

TEST(BlockLibraryRegistrationTest, InstallsTheModelSourceForItsLifetime)
{
    {
        // The inner block ends the registration's life, so the second check sees the state after
        // its destructor.
        CBlockLibraryRegistration registration;
        ASSERT_NE(GetFctModelSource(), nullptr);
    }
    EXPECT_EQ(GetFctModelSource(), nullptr);
}

}  // namespace

namespace {

// The catalogue folder's catalogue registered through the real model
// library: every controller and extension is found there afterwards. An
// extension that the library already holds is not registered twice (the
// library would refuse it and the catalogue would fail).
TEST(DevModelLibraryTest, TheRealCatalogueRegistersWhatTheLibraryLacks)
{
    // Records the messages that would otherwise be shown, so that the test can require that there
    // were none.
    k52::platform::ScriptedMessageHost host;
    k52::platform::SetMessageHost(&host);
    // The library fetches the bridge through the lambda and the scope refers to the library.
    // Declared in this order, they are destroyed in reverse and none outlives what it uses.
    CDllDC41 bridge;
    const auto module = k52::platform::ProgramFolder() / kDc41ModuleFile;
    ASSERT_EQ(bridge.Load(QString::fromStdString(module.string())), 1);
    CDevModelLibrary library([&bridge] { return &bridge; });
    CDevModelLibraryScope scope(library);
    SetDevLanguageIndex(CatalogueLanguageIndex(0, GetCatalogueFolder()));

    auto known = std::make_unique<DES_X_K5>();
    known->TypeX = 1;
    // A reference here is eight characters, padded with spaces if shorter, and is copied without a
    // closing zero.
    std::memcpy(known->Reference, "K52XMB21", 8);
    // Registered ahead of the catalogue under type 1 and this reference, the same pair by which
    // extensions are looked up below.
    ASSERT_TRUE(library.AddModeleX(1, known->Reference, *known));
    {
        CCatalogueService catalogue;
        ASSERT_TRUE(catalogue.Load());
        int controllers = 0, extensions = 0;
        // The list mixes kinds of objects, so the casts sort them; what is neither a controller
        // nor an extension is passed over.
        for (CBaseObjet* object : GetDevCatalogue()->Elements()) {
            if (auto* controller = dynamic_cast<CDevVexa*>(object)) {
                ++controllers;
                EXPECT_TRUE(library.GetModeleK5(controller->GetCatalogueNumber()));
            } else if (auto* extension = dynamic_cast<CDevExtension*>(object)) {
                ++extensions;
                const DES_X_K5& record = extension->Record();
                EXPECT_TRUE(library.GetModeleX(static_cast<std::uint8_t>(record.TypeX), record.Reference));
            }
        }
        // Without these counts an empty catalogue would pass the loop. More than one extension
        // means that at least one was not the record registered by hand.
        EXPECT_GT(controllers, 0);
        EXPECT_GT(extensions, 1);
        catalogue.Delete();
    }
    // Unknown keys answer no; the catalogue asks with the display off.
    library.SetErrorDisplay(false);
    EXPECT_FALSE(library.GetModeleK5(0xFFFFFF));
    EXPECT_FALSE(library.GetModeleX(1, "NONE    "));
    library.SetErrorDisplay(true);
    EXPECT_TRUE(host.shown().empty());
    // The host is a local object, so the global pointer to it is cleared before it goes.
    k52::platform::SetMessageHost(nullptr);
}

TEST(DevModelLibraryTest, WithoutBridgeNothingIsRegistered)
{
    // With no bridge to ask, adding and looking up both answer false instead of calling through
    // the null pointer, and so does the error display.
    CDevModelLibrary library([]() -> CDllDC41* { return nullptr; });
    auto controller = std::make_unique<DES_K7>();
    EXPECT_FALSE(library.AddModeleK5(1, *controller));
    EXPECT_FALSE(library.GetModeleK5(1));
    EXPECT_FALSE(library.GetErrorDisplay());
}

// The texts catalogues of a language that is not installed give English's.
TEST(CatalogueLanguageTest, FallsBackToEnglishWhenTheTextsAreMissing)
{
    QTemporaryDir folder;
    const QString root = folder.path() + u'/';
    const auto touch = [&](const QString& name) {
        QFile file(root + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // A language needs both of its texts files. Language 2 has one of the two and so gives 1, as
    // do 4, which has none, and -1, which is no language. The answer 1 is given although this
    // folder holds no English files either.
    touch(QStringLiteral("K7Txtctl_0.ek7"));
    touch(QStringLiteral("K7TxtCls_0.ek7"));
    touch(QStringLiteral("K7Txtctl_2.tk7"));
    EXPECT_EQ(CatalogueLanguageIndex(0, root), 0u);
    EXPECT_EQ(CatalogueLanguageIndex(2, root), 1u);  // block names missing
    EXPECT_EQ(CatalogueLanguageIndex(4, root), 1u);
    EXPECT_EQ(CatalogueLanguageIndex(-1, root), 1u);
}

}  // namespace
