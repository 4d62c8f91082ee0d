// The bridge base and the start-up part of every bridge: loading, entries,
// identities, version texts, the error-display flag.
#include <functional>

#include <QDir>

#include <gmock/gmock.h>

#include "DllFixture.h"
#include "dll/DllDC41.h"
#include "dll/DllDC42.h"
#include "dll/DllDC43.h"
#include "dll/DllDC44.h"
#include "dll/DllDC45.h"
#include "dll/DllDC46.h"
#include "dll/DllDC47.h"
#include "dll/DllDC49.h"
#include "dll/DllK52DC46.h"
#include "platform/ProgramFolder.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class BridgeTest : public DllTest {};

// The bridge is made by a function because the test needs a fresh one for each display setting.
struct BridgeCase {
    const char* name;
    std::function<std::unique_ptr<CDllBase>()> make;
    // What the box must say after the path when the library lacks the bridge's entry.
    const char* unknownEntryText;
};

// Some bridges share a text, DC44 with DC4C and DC47 with DC48, so a failure is told apart by the
// name in the scoped trace.
const BridgeCase kBridges[] = {
    {"DC41", [] { return std::make_unique<CDllDC41>(); }, "Erreur fonction modèle logique inconnue"},
    {"DC42", [] { return std::make_unique<CDllDC42>(); }, "Erreur fonction compilateur inconnue."},
    {"DC43", [] { return std::make_unique<CDllDC43>(); }, "Erreur fonction debugging inconnue"},
    {"DC44", [] { return std::make_unique<CDllDC44>(); }, "Erreur fonction simulation inconnue"},
    {"DC4C", [] { return std::make_unique<CDllDC4C>(); }, "Erreur fonction simulation inconnue"},
    {"DC45", [] { return std::make_unique<CDllDC45>(); }, "Erreur fonction décompilateur inconnue"},
    {"DC46", [] { return std::make_unique<CDllK52DC46>(); }, "Erreur fonction chargeur/déchargeur inconnue"},
    {"DC47", [] { return std::make_unique<CDllK52DC47>(); }, "Erreur inconnue"},
    {"DC48", [] { return std::make_unique<CDllK52DC48>(); }, "Erreur inconnue"},
    {"DC49", [] { return std::make_unique<CDllK52DC49>(); }, "Erreur fonction de traitement des données inconnue"},
};

// A library that opens but lacks the entry must be closed again at once, leaving the bridge as if
// nothing had been loaded.
TEST_F(BridgeTest, ModuleWithoutTheEntryIsFreedWithTheBridgesText)
{
    Install(QStringLiteral("NoEntry.so"));
    const QString path = PathOf(QStringLiteral("NoEntry.so"));
    for (const BridgeCase& bridgeCase : kBridges) {
        SCOPED_TRACE(bridgeCase.name);
        // The refusal is the same with display on and off; only the box differs.
        for (int display : {1, 0}) {
            const auto before = Boxes().size();
            // The call record is emptied for each run, so that exactly one load and one unload are
            // expected below.
            dlltest::ClearCalls();
            std::unique_ptr<CDllBase> bridge = bridgeCase.make();
            bridge->SetErrorDisplay(display);
            EXPECT_EQ(bridge->Load(path), 0);
            EXPECT_FALSE(bridge->IsLoaded());
            EXPECT_EQ(bridge->GetModuleHandle(), nullptr);
            QString version;
            bridge->GetVersionText(version);
            // 255.255 is what a bridge reports until an identity has been read.
            EXPECT_EQ(version, QStringLiteral("255.255"));
            EXPECT_THAT(CallsOf("NoEntry"), ElementsAre("NoEntry load", "NoEntry unload"));
            if (display) {
                ASSERT_EQ(Boxes().size(), before + 1);
                // The DC42 text already ends with a full stop, so its box ends with two.
                EXPECT_EQ(Boxes().back().text, QStringLiteral("Module %1 : %2.").arg(path, QString::fromUtf8(bridgeCase.unknownEntryText)));
                // The type also carries the buttons; the mask leaves only the icon to compare.
                EXPECT_EQ(Boxes().back().type & k52::platform::kMbIconMask, k52::platform::kMbIconStop);
            } else {
                EXPECT_EQ(Boxes().size(), before);
            }
        }
    }
}

TEST_F(BridgeTest, LibraryThatCannotBeLoadedShowsItsPath)
{
    CDllDC43 bridge;
    const QString missing = PathOf(QStringLiteral("K7dc43_Monitoring.so"));
    EXPECT_EQ(bridge.Load(missing), 0);
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Erreur lors du chargement de la DLL ") + missing));
    bridge.SetErrorDisplay(0);
    EXPECT_EQ(bridge.Load(missing), 0);
    // Still the one box of the first attempt: the second load failed too, but silently.
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(BridgeTest, ModulesAreLoadedOnlyByAbsolutePath)
{
    Install(ModuleFile(K52_MODULE_MONITORING));
    const QByteArray here = QDir::currentPath().toLocal8Bit();
    // The module lies in the current folder, so both relative names would find it if the bridge
    // tried to open them.
    ASSERT_TRUE(QDir::setCurrent(Folder()));
    CDllDC43 bridge;
    EXPECT_EQ(bridge.Load(QStringLiteral("K7dc43_Monitoring.so")), 0);
    EXPECT_EQ(bridge.Load(QStringLiteral("./K7dc43_Monitoring.so")), 0);
    // Put back before the checks below, as the current folder belongs to the whole process.
    QDir::setCurrent(QString::fromLocal8Bit(here));
    // No recorded call shows that the library was never opened, not merely refused after loading.
    EXPECT_THAT(CallsOf("K7dc43_Monitoring"), IsEmpty());
    // Each of the two refusals is still shown to the user.
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(BridgeTest, IdentityGivesVersionAndIndex)
{
    // Installed under a name with two dots, so that the file name and folder checks below cover
    // more than a plain name.
    Install(ModuleFile(K52_MODULE_MONITORING), QStringLiteral("Sub.Folder.so"));
    CDllDC43 bridge;
    ASSERT_EQ(bridge.Load(PathOf(QStringLiteral("Sub.Folder.so"))), 1);
    // Loading alone does not read the identity; the version stays unknown until Init.
    EXPECT_EQ(bridge.IsVersion(255, 255), 1);
    DllIdentity identity{};
    ASSERT_EQ(bridge.Init(&identity), 1);
    EXPECT_EQ(identity.component, 43);
    std::uint8_t version = 0;
    std::uint8_t index = 0;
    bridge.GetVersion(version, index);
    EXPECT_EQ(version, 43);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(bridge.IsVersion(43, 5), 1);
    // Both numbers must match: the same version with another index is refused.
    EXPECT_EQ(bridge.IsVersion(43, 6), 0);

    // The path keeps its case; the folder ends with its '/'.
    QString name;
    QString folder;
    bridge.GetFileName(name);
    bridge.GetFolder(folder);
    EXPECT_EQ(name, QStringLiteral("Sub.Folder.so"));
    EXPECT_EQ(folder, Folder());

    // A null identity leaves the known version in place instead of resetting it.
    bridge.SetVersion(nullptr);
    EXPECT_EQ(bridge.IsVersion(43, 5), 1);
}

TEST_F(BridgeTest, FailingIdentityKeepsTheUnknownVersionAndShowsOnlyWithDisplay)
{
    Install(ModuleFile(K52_MODULE_MONITORING));
    // Makes the library answer the identity command with 9, the number that comes back in the box
    // as DC43_9.
    dlltest::SetKnob("K7dc43_Monitoring.identity", 9);
    CDllDC43 bridge;
    ASSERT_EQ(bridge.Load(PathOf(ModuleFile(K52_MODULE_MONITORING))), 1);
    DllIdentity identity{};
    EXPECT_EQ(bridge.Init(&identity), 0);
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Erreur inconnue\n(erreur n° DC43_9)")));
    bridge.SetErrorDisplay(0);
    EXPECT_EQ(bridge.Init(&identity), 0);
    // The second Init fails just the same, but adds no box while display is off.
    EXPECT_EQ(Boxes().size(), 1u);
    QString version;
    bridge.GetVersionText(version);
    EXPECT_EQ(version, QStringLiteral("255.255"));
    // A failed identity does not unload the library; that is left to the caller.
    EXPECT_TRUE(bridge.IsLoaded());
}

// No library is loaded here: the error texts come from the bridges themselves.
TEST_F(BridgeTest, ErrorTextsOfMonitoringAndDecompilerComeBackWithOrWithoutBox)
{
    CDllDC43 monitoring;
    QString text;
    // With display on the result is the answer to the box; with display off it is 0, and the text
    // is filled in both cases.
    EXPECT_EQ(monitoring.ReportError(1, &text, 38021), k52::platform::kAnswerOk);
    EXPECT_EQ(text, QStringLiteral("Problème de communication avec la cible\n\nVoulez-vous continuer ?"));
    monitoring.SetErrorDisplay(0);
    EXPECT_EQ(monitoring.ReportError(4, &text), 0);
    EXPECT_EQ(text, QStringLiteral("Erreur lors du chargement d'une DLL"));

    CDllDC45 decompiler;
    decompiler.SetErrorDisplay(0);
    const struct {
        int code;
        std::uint16_t detail;
        const char* text;
    } cases[] = {{10, 57, "Modèle fonction n° 57 non chargé"},
                 {10, 0, "Modèle fonction non chargé"},
                 {60, 0, "Binaire illisible"},
                 {61, 0, "Erreur inconnue"}};
    for (const auto& c : cases) {
        EXPECT_EQ(decompiler.ReportError(c.code, c.detail, &text), 0);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    // Only the first report was made with display on. The box adds a line with the error number,
    // which the returned text does not have.
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral(
                             "Problème de communication avec la cible\n\nVoulez-vous continuer ?\n(erreur n° DC43_1)")));
}

TEST_F(BridgeTest, SimulatorGivesTheInterfaceItWasBuiltFor)
{
    Install(QStringLiteral("K7dc44_SimuFBD_3.so"));
    CDllDC44 simulator;
    ASSERT_EQ(simulator.Load(PathOf(QStringLiteral("K7dc44_SimuFBD_3.so"))), 1);
    DllIdentity identity{};
    ASSERT_EQ(simulator.GetInterfaceVersion(&identity), 1);
    // The answer is the interface's identity, component 51, not that of the simulator itself.
    EXPECT_EQ(identity.component, 51);
    EXPECT_EQ(identity.version, 1);
    EXPECT_EQ(identity.index, 4);

    // Codes 1 and 2 both make the call fail; they are told apart only by the boxes checked at the
    // end.
    dlltest::SetKnob("K7dc44_SimuFBD_3.interface", 1);
    EXPECT_EQ(simulator.GetInterfaceVersion(&identity), 0);
    dlltest::SetKnob("K7dc44_SimuFBD_3.interface", 2);
    EXPECT_EQ(simulator.GetInterfaceVersion(&identity), 0);
    // Code 1 has no text of its own.
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("\n(erreur n° DC44_1)"),
                                     QStringLiteral("Erreur inconnue\n(erreur n° DC44_2)")));
}

// A converter that answers its identity with an error still counts as initialised: Init gives 1,
// shows nothing and leaves the version unknown.
TEST_F(BridgeTest, ConverterIdentityIsNeverReported)
{
    Install(ModuleFile(K52_MODULE_FORMAT));
    CDllK52DC49 converter;
    ASSERT_EQ(converter.Load(PathOf(ModuleFile(K52_MODULE_FORMAT))), 1);
    dlltest::SetKnob("K7dc49_FormatDC46.identity", 5);
    DllIdentity identity{};
    EXPECT_EQ(converter.Init(&identity), 1);
    QString version;
    converter.GetVersionText(version);
    EXPECT_EQ(version, QStringLiteral("255.255"));
    EXPECT_THAT(Shown(), IsEmpty());

    // Without a library Init does fail, and this time with a box, even though the error code
    // before it was passed over.
    converter.Unload();
    EXPECT_EQ(converter.Init(&identity), 0);
    // The path stays that of the last library loaded.
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Module %1 : Erreur lors du chargement d'une DLL.")
                                         .arg(PathOf(ModuleFile(K52_MODULE_FORMAT)))));
}

TEST_F(BridgeTest, LoaderBridgeClearsItsTargetDataWhenLoaded)
{
    Install(ModuleFile(K52_MODULE_CHARGEUR));
    CDllK52DC46 loader;
    // Marks the first and last elements, so that clearing only part of the data would be noticed.
    loader.GetTargetData()[0] = 7;
    loader.GetTargetData()[CDllDC46::kTargetDataSize - 1] = 9;
    ASSERT_EQ(loader.Load(PathOf(ModuleFile(K52_MODULE_CHARGEUR))), 1);
    EXPECT_EQ(loader.GetTargetData()[0], 0);
    EXPECT_EQ(loader.GetTargetData()[CDllDC46::kTargetDataSize - 1], 0);
}

}  // namespace

namespace {

// Path of a module in the program's own folder, where the built libraries lie, and not in the
// test's folder.
QString RealModule(const char* name)
{
    return QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/' + ModuleFile(name);
}

// The libraries of this system that are built answer their identities
// through their bridges.
TEST_F(BridgeTest, BuiltLibrariesAnswerTheirIdentities)
{
    CDllDC41 models;
    CDllDC42 compiler(&models);
    CDllK52DC48 ethernet;
    CDllDC43 monitoring;
    CDllDC45 decompiler(&models);
    // ASSERT stops the test at the first library that does not load, since the identity checks
    // below need all five.
    ASSERT_EQ(models.Load(RealModule(K52_MODULE_MODLOG)), 1);
    ASSERT_EQ(compiler.Load(RealModule(K52_MODULE_COMPILATEUR)), 1);
    ASSERT_EQ(ethernet.Load(RealModule(K52_MODULE_COMM_ETHERNET)), 1);
    ASSERT_EQ(monitoring.Load(RealModule(K52_MODULE_MONITORING)), 1);
    ASSERT_EQ(decompiler.Load(RealModule(K52_MODULE_DECOMPILATEUR)), 1);
    const struct {
        CDllBase* bridge;
        std::uint16_t component;
    } cases[] = {{&models, 41}, {&compiler, 42}, {&ethernet, 48}, {&monitoring, 43}, {&decompiler, 45}};
    // The component number differs for each library, while the version is 1.0 for all; it is added
    // to the messages to show which one failed.
    for (const auto& c : cases) {
        DllIdentity identity{};
        EXPECT_EQ(c.bridge->Init(&identity), 1) << c.component;
        EXPECT_EQ(identity.component, c.component);
        QString version;
        c.bridge->GetVersionText(version);
        EXPECT_EQ(version, QStringLiteral("1.0")) << c.component;
    }
    EXPECT_THAT(Shown(), IsEmpty());
}

}  // namespace
