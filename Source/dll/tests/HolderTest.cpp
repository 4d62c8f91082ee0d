// The library holder: load order, identities, simulator build, failures at
// start-up, exit order.
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <QFile>
#include <gmock/gmock.h>

#include "DllFixture.h"
#include "LoaderFixture.h"
#include "dll/DllGestDll.h"
#include "dll/DllLoaderWorkers.h"
#include "platform/ProgramFolder.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Tests the holder that owns the ten module bridges: it loads and identifies them in a fixed
// order, passes the model library on to those that need it, and unloads them in another order when
// deleted. Test modules record their calls in a shared log, which the tests filter and match as
// sequences. Knobs make a module fail, and files are removed or replaced in the test folder before
// LoadAll runs. The last tests cover deletion during a loader call, the process-wide holder and
// the file names of the built modules.
QString VersionText(const CDllBase& bridge)
{
    QString text;
    bridge.GetVersionText(text);
    return text;
}

// The lines of the log that tell a module was loaded, identified or unloaded.
std::vector<std::string> Lifecycle()
{
    std::vector<std::string> lines;
    for (const std::string& call : dlltest::Calls())
        if (call.ends_with(" load") || call.ends_with(" identity") || call.ends_with(" unload"))
            lines.push_back(call);
    return lines;
}

class HolderTest : public DllTest {};

TEST_F(HolderTest, LoadsAndIdentifiesTheTenModulesInOrderAndUnloadsInTheExitOrder)
{
    InstallAll();
    auto holder = std::make_unique<CDllGestDll>();
    // The path goes on after the folder, and the length passed with it marks where the folder part
    // ends. Panel language 2 selects the simulator build seen as K7dc44_SimuFBD_2 below.
    ASSERT_EQ(holder->LoadAll(Folder() + QStringLiteral("Ostrane"), Folder().size(), 2), 1);

    // Each module is identified right after it is loaded and before the next one is opened, so the
    // log alternates strictly.
    EXPECT_THAT(Lifecycle(), ElementsAre("K7dc4c_Interf load", "K7dc4c_Interf identity",  //
                                         "K7dc41_ModLog load", "K7dc41_ModLog identity",  //
                                         "K7dc44_SimuFBD_2 load", "K7dc44_SimuFBD_2 identity",
                                         "K7dc42_Compilateur load", "K7dc42_Compilateur identity",
                                         "K7dc43_Monitoring load", "K7dc43_Monitoring identity",
                                         "K7dc45_decompilateur load", "K7dc45_decompilateur identity",
                                         "K7dc49_FormatDC46 load", "K7dc49_FormatDC46 identity",
                                         "K7dc46_Chargeur load", "K7dc46_Chargeur identity",
                                         "K7dc47_Comm load", "K7dc47_Comm identity",  //
                                         "K7DC48_Comm load", "K7DC48_Comm identity"));
    EXPECT_THAT(Shown(), IsEmpty());

    // Each version text is what its module answered: {component, component, index}.
    EXPECT_EQ(VersionText(*holder->GetDllInterf()), QStringLiteral("51.1"));
    EXPECT_EQ(VersionText(*holder->GetDllModele()), QStringLiteral("41.2"));
    EXPECT_EQ(VersionText(*holder->GetDllSimu()), QStringLiteral("44.2"));
    EXPECT_EQ(VersionText(*holder->GetDllCompilateur()), QStringLiteral("42.4"));
    EXPECT_EQ(VersionText(*holder->GetDllMonitoring()), QStringLiteral("43.5"));
    EXPECT_EQ(VersionText(*holder->GetDllDecompilateur()), QStringLiteral("45.6"));
    EXPECT_EQ(VersionText(*holder->GetDllFormat()), QStringLiteral("49.7"));
    EXPECT_EQ(VersionText(*holder->GetDllChargeur()), QStringLiteral("255.255"));
    EXPECT_EQ(VersionText(*holder->GetDllCommSerial()), QStringLiteral("47.9"));
    EXPECT_EQ(VersionText(*holder->GetDllCommEthernet()), QStringLiteral("47.10"));

    // The libraries that need the block models receive their handle.
    EXPECT_THAT(CallsOf("K7dc45_decompilateur arguments"),
                ElementsAre("K7dc45_decompilateur arguments model=set detail=set routines=set"));
    // Start-up itself makes a compile call, and its record shows that the compiler was given the
    // handle of the model bridge.
    EXPECT_EQ(dlltest::CompileCalls().at(0).modelLibrary, holder->GetDllModele()->GetModuleHandle());
    // The first request is encoded before the converter has the model library, the second after
    // it.
    EXPECT_THAT(CallsOf("K7dc49_FormatDC46 encode"),
                ElementsAre("K7dc49_FormatDC46 encode order=68 destination=5 model=null",
                            "K7dc49_FormatDC46 encode order=0 destination=5 model=set"));

    // Empties the log so that the match below sees nothing but the exit.
    dlltest::ClearCalls();
    holder.reset();
    // The exit order is not the load order reversed: the interface module goes first, and the
    // converter goes last, after the loader and both communication modules.
    EXPECT_THAT(Lifecycle(), ElementsAre("K7dc4c_Interf unload", "K7dc41_ModLog unload", "K7dc42_Compilateur unload",
                                         "K7dc43_Monitoring unload", "K7dc44_SimuFBD_2 unload",
                                         "K7dc45_decompilateur unload", "K7dc46_Chargeur unload",
                                         "K7dc47_Comm unload", "K7DC48_Comm unload", "K7dc49_FormatDC46 unload"));
}

TEST_F(HolderTest, PanelLanguageChoosesTheSimulatorBuild)
{
    InstallAll();
    CDllGestDll holder;
    const struct {
        int panelLanguage;
        int build;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 0}, {7, 0}, {9, 0}, {-1, 0}};
    // Values 0 to 4 select the build of the same number; the others tried, including -1, fall back
    // to build 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panelLanguage);
        // Each round must load its own build, so the one from the round before is dropped first.
        holder.GetDllSimu()->Unload();
        ASSERT_EQ(holder.LoadSimulator(Folder(), Folder().size(), c.panelLanguage), 1);
        EXPECT_EQ(holder.GetDllSimu()->GetPath(), PathOf(QStringLiteral("K7dc44_SimuFBD_%1.so").arg(c.build)));
        EXPECT_EQ(VersionText(*holder.GetDllSimu()), QStringLiteral("44.%1").arg(c.build));
    }
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(HolderTest, MissingCompilerStopsStartUpWithTheEarlierModulesLoaded)
{
    InstallAll();
    Remove(QStringLiteral("K7dc42_Compilateur.so"));
    CDllGestDll holder;
    // The compiler comes fourth in the load order, so three modules are in place when its file is
    // found missing.
    EXPECT_EQ(holder.LoadAll(Folder(), Folder().size(), 0), 0);

    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Erreur lors du chargement de la DLL ") +
                                     PathOf(QStringLiteral("K7dc42_Compilateur.so"))));
    // A failed start-up does not unload what was loaded before the failure; those modules stay
    // until the holder goes.
    EXPECT_TRUE(holder.GetDllInterf()->IsLoaded());
    EXPECT_TRUE(holder.GetDllModele()->IsLoaded());
    EXPECT_TRUE(holder.GetDllSimu()->IsLoaded());
    for (const CDllBase* later : std::initializer_list<const CDllBase*>{
             holder.GetDllCompilateur(), holder.GetDllMonitoring(), holder.GetDllDecompilateur(),
             holder.GetDllFormat(), holder.GetDllChargeur(), holder.GetDllCommSerial(), holder.GetDllCommEthernet()})
        EXPECT_FALSE(later->IsLoaded());
    // The next module left no record at all, so loading stopped at the failure instead of skipping
    // over it.
    EXPECT_THAT(CallsOf("K7dc43_Monitoring"), IsEmpty());
}

TEST_F(HolderTest, FailingIdentityIsShownAndStartUpGoesOn)
{
    InstallAll();
    // Makes the monitoring module answer its identity call with 3, the number that ends the
    // message below.
    dlltest::SetKnob("K7dc43_Monitoring.identity", 3);
    CDllGestDll holder;
    // A failed identity is reported, but unlike a failed load it does not stop LoadAll, which
    // still returns 1.
    EXPECT_EQ(holder.LoadAll(Folder(), Folder().size(), 0), 1);
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Erreur du module chargeur.\n(erreur n° DC43_3)")));
    EXPECT_TRUE(holder.GetDllMonitoring()->IsLoaded());
    // With no identity received, the version text reads 255.255.
    EXPECT_EQ(VersionText(*holder.GetDllMonitoring()), QStringLiteral("255.255"));
    EXPECT_TRUE(holder.GetDllCommEthernet()->IsLoaded());
}

TEST_F(HolderTest, ModuleWithoutItsEntryStopsStartUpAndIsFreed)
{
    InstallAll();
    Remove(QStringLiteral("K7dc45_decompilateur.so"));
    Install(QStringLiteral("NoEntry.so"), QStringLiteral("K7dc45_decompilateur.so"));
    CDllGestDll holder;
    EXPECT_EQ(holder.LoadAll(Folder(), Folder().size(), 0), 0);
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Module ") + PathOf(QStringLiteral("K7dc45_decompilateur.so")) +
                                     QStringLiteral(" : Erreur fonction décompilateur inconnue.")));
    EXPECT_FALSE(holder.GetDllDecompilateur()->IsLoaded());
    // The library was opened and closed again, so the failed bridge keeps no handle to it.
    EXPECT_THAT(CallsOf("NoEntry"), ElementsAre("NoEntry load", "NoEntry unload"));
    EXPECT_FALSE(holder.GetDllFormat()->IsLoaded());
}

TEST_F(HolderTest, CommunicationBridgeFollowsTheBoundSessionsLinkKind)
{
    // A minimal session in which the link kind is the one value that varies.
    struct Session : IDllLinkSession {
        std::uint32_t kind = 0;
        std::uint32_t GetLinkKind() const override { return kind; }
        int GetState() const override { return kOpen; }
        void SetState(int) override {}
        CommLinkContext* GetParamComm() override { return nullptr; }
        int Open(bool) override { return 1; }
        int Close() override { return 1; }
    } session;
    // Declared after the session and so destroyed before it, which keeps the bound pointer valid
    // for as long as the holder exists.
    CDllGestDll holder;
    // With no session bound there is no link kind to go by, so the holder returns null.
    EXPECT_EQ(holder.GetDllComm(), nullptr);
    holder.GetDllChargeur()->BindSession(&session);
    // Two different non-zero kinds both lead to the Ethernet bridge; 0 leads to the serial one.
    for (std::uint32_t kind : {1u, 7u}) {
        session.kind = kind;
        EXPECT_EQ(holder.GetDllComm(), holder.GetDllCommEthernet()) << kind;
    }
    session.kind = 0;
    EXPECT_EQ(holder.GetDllComm(), holder.GetDllCommSerial());
}

TEST_F(HolderTest, DeletingTheHolderWaitsForAKeepAliveInsideTheLoader)
{
    InstallAll();
    // The scripted loader takes the place of the usual test module, so that the length of a loader
    // call can be set.
    Remove(ModuleFile(K52_MODULE_CHARGEUR));
    Install(QStringLiteral("TestChargeur.so"), ModuleFile(K52_MODULE_CHARGEUR));
    // The real converter, so that the keep-alive request reaches the loader.
    Remove(ModuleFile(K52_MODULE_FORMAT));
    const QString programFolder = QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/';
    ASSERT_TRUE(QFile::copy(programFolder + ModuleFile(K52_MODULE_FORMAT), PathOf(ModuleFile(K52_MODULE_FORMAT))));
    auto holder = std::make_unique<CDllGestDll>();
    holder->LoadAll(Folder(), Folder().size(), 0);
    void* loader = holder->GetDllChargeur()->GetModuleHandle();
    ASSERT_NE(loader, nullptr);
    auto script = reinterpret_cast<TestChargeurScriptFn>(dlsym(loader, "TestChargeur_Script"));
    auto log = reinterpret_cast<TestChargeurLogFn>(dlsym(loader, "TestChargeur_Log"));
    ASSERT_NE(script, nullptr);
    ASSERT_NE(log, nullptr);
    auto slow = std::make_unique<TestChargeurScript>();
    // Holds the loader call open for 200 ms, long enough for the holder to be deleted while the
    // call is still running.
    slow->sleepMs = 200;
    script(slow.get());

    auto session = std::make_shared<FakeSession>();
    holder->GetDllChargeur()->BindSession(session);
    // Calls counted up to now are set aside, so a higher count means that the keep-alive has
    // arrived.
    const int callsBefore = log()->calls.load();
    // Starts at -1, so the 0 checked at the end can only come from the finished exchange.
    auto kept = std::make_shared<std::int32_t>(-1);
    ASSERT_EQ(holder->GetDllChargeur()->Workers().StartKeepAliveAsync(5, kept.get()), 1);
    // Limits the wait to ten seconds, so a keep-alive that never arrives fails the test instead of
    // hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deletion must fall inside the loader call; deleting earlier would not test the wait.
    while (log()->calls.load() == callsBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_GT(log()->calls.load(), callsBefore) << "the keep-alive never reached the loader";
    // Must not return before the running exchange has ended. From here on script and log must not
    // be called, as they point into the library the holder unloads.
    holder.reset();
    EXPECT_EQ(*kept, 0) << "the exchange ended before any library went";
}

TEST_F(HolderTest, OneHolderForTheProcessUntilDeleted)
{
    CDllGestDll* first = GetGestDll();
    ASSERT_NE(first, nullptr);
    // The first call creates the holder and later ones return the same object until DeleteGestDll.
    EXPECT_EQ(GetGestDll(), first);
    ASSERT_NE(first->GetInstalledMetiers(), nullptr);
    EXPECT_EQ(first->GetInstalledMetiers()->GetCount(), 0) << "plug-ins load later in start-up";
    EXPECT_TRUE(first->GetNewMetiers()->GetFolder().endsWith(QStringLiteral("/K7DC1ANew/")));
    DeleteGestDll();
    CDllGestDll* second = GetGestDll();
    // The address is not compared with the first one, since new memory may land where the deleted
    // holder was.
    EXPECT_NE(second, nullptr);
    DeleteGestDll();
}

// The build names the real modules with the spelling the holder loads.
TEST(ModuleFilesTest, BuiltModulesCarryTheHoldersSpelling)
{
    const QString programFolder = QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/';
    // The spelling matters where file names are case-sensitive: K7DC48_Comm is written in
    // capitals, unlike K7dc47_Comm, and a module built under another spelling would not be found.
    for (const char* name : {K52_MODULE_MODLOG, K52_MODULE_COMPILATEUR, K52_MODULE_COMM_ETHERNET})
        EXPECT_TRUE(QFile::exists(programFolder + ModuleFile(name))) << name;
}

}  // namespace
