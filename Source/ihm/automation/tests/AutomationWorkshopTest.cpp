// The automation service on the workshop's own window: the frame's server,
// projects opened for a client, links of the active program.
#include <QTemporaryDir>

#include "CatalogueWorkshop.h"
#include "SimulatorThreadWorkshop.h"
#include "automation/AutomationServer.h"
#include "automation/InstruComServeur.h"

TEST_F(CatalogueWorkshop, AutomationOpensProjectsAndReadsTheActiveProgram)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    auto* server = dynamic_cast<CAutomationServer*>(workshop->Automation());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(workshop->Automation(), server) << "one server for the window";
    CInstruComServeur& serveur = server->Serveur();
    int value = -1;
    int cr = 0;
    EXPECT_EQ(serveur.getValueCnx(QStringLiteral("LEVEL"), value, cr), 1);
    EXPECT_EQ(cr, -2) << "no project";

    ASSERT_NE(NewProject(), nullptr);
    EXPECT_EQ(serveur.getValueCnx(QStringLiteral("LEVEL"), value, cr), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(cr, -2) << "no such link";
    EXPECT_EQ(serveur.setValueCnx(QStringLiteral("LEVEL"), 1, 3, cr), 1);
    EXPECT_EQ(cr, -2);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Banc.pk7"));
    ASSERT_TRUE(SaveAs(path));
    const QString other = folder.filePath(QStringLiteral("Autre.pk7"));
    ASSERT_TRUE(SaveAs(other));
    ASSERT_EQ(Only()->GetPathName(), other);

    EXPECT_EQ(serveur.openProgram(path, cr), 0);
    EXPECT_EQ(cr, 0);
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->GetPathName(), path);

    // A file that is no project is refused; the open project stays.
    const QString text = folder.filePath(QStringLiteral("notes.pk7"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a project\n");
    notes.close();
    EXPECT_EQ(serveur.openProgram(text, cr), 1);
    EXPECT_EQ(cr, -1);
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->GetPathName(), path);
    // A missing one is not even tried.
    EXPECT_EQ(serveur.openProgram(folder.filePath(QStringLiteral("absent.pk7")), cr), 1);
    EXPECT_EQ(cr, -1);
}

namespace automation_workshop_test {

// The links a client forces: the outputs of the inputs on terminals I1 and
// I2, named as a link names them.
const QString kLink1 = QStringLiteral("ENTREE_1");
const QString kLink2 = QStringLiteral("ENTREE_2");

// A project in simulation whose two digital inputs' outputs are named links;
// their terminals stay off, so what the simulator computes is 0 unless a
// forcing holds the link.
struct AutomationSimulation : SimulatorThreadWorkshop {
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimulatorThreadWorkshop::SetUp());
        ASSERT_TRUE(BuildPalette());
        int terminal = 1;
        for (CFctBase** input : {&input1, &input2}) {
            *input = PlaceBlock(*project, kDigitalInput);
            ASSERT_TRUE(*input);
            (*input)->SetParamValue(0, terminal);
            const QString& name = terminal == 1 ? kLink1 : kLink2;
            (*input)->SetPinName(0, kPinGroupOutput, name.toLatin1().constData());
            ++terminal;
        }
        auto* server = dynamic_cast<CAutomationServer*>(workshop->Automation());
        ASSERT_TRUE(server);
        serveur = &server->Serveur();
        ASSERT_TRUE(Run(kCmdModeSimulation));
        ASSERT_EQ(project->GetMode(), kDocModeSimulation);
        ASSERT_NO_FATAL_FAILURE(Cycles(kSettle));
    }
    // The link's value as a client reads it.
    int Value(const QString& link)
    {
        int value = -1;
        int cr = 0;
        EXPECT_EQ(serveur->getValueCnx(link, value, cr), 0) << link.toStdString();
        return value;
    }
    static bool Held(CFctBase* input) { return input->GetPinState(0, kPinGroupOutput) == kStateHeld; }

    static constexpr std::uint16_t kDigitalInput = 35;
    static constexpr std::int32_t kStateHeld = 2;
    // Enough cycles for a forcing to reach the simulator and its values to
    // come back.
    static constexpr int kSettle = 3;
    CInstruComServeur* serveur = nullptr;
    CFctBase* input1 = nullptr;
    CFctBase* input2 = nullptr;
};

}  // namespace automation_workshop_test

using automation_workshop_test::AutomationSimulation;
using automation_workshop_test::kLink1;
using automation_workshop_test::kLink2;

// Each forcing a client asks for on a link of the simulated program, from
// both links off or both held on: 0 forces once (the simulator computes the
// input again next cycle), 1 forces and holds, 2 releases the link, 3
// releases every link; any other forcing, and a momentary forcing of a held
// link, does nothing and says so.
TEST_F(AutomationSimulation, EachForcingOfALinkDoesWhatItSays)
{
    ASSERT_EQ(Value(kLink1), 0);
    ASSERT_EQ(Value(kLink2), 0);
    const struct Case {
        const char* label;
        bool heldBefore;
        int forcage;
        int value;
        int answer;
        int cr;
        int valueAtOnce;  // of link 1, before the simulator ran again
        int valueAfter;  // once the simulator's values came back
        bool heldAfter;
        bool otherHeldAfter;  // link 2
    } cases[] = {
        {"momentary", false, 0, 1, 0, 0, 1, 0, false, false},
        {"force and hold", false, 1, 1, 0, 0, 1, 1, true, false},
        {"force and hold over a held link", true, 1, 0, 0, 0, 0, 0, true, true},
        {"release", true, 2, 0, 0, 0, 1, 0, false, true},
        {"release all", true, 3, 0, 0, 0, 1, 0, false, false},
        {"momentary over a held link", true, 0, 0, 1, -2, 1, 1, true, true},
        {"forcing 4", true, 4, 0, 1, -2, 1, 1, true, true},
        {"forcing -1", false, -1, 1, 1, -2, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both links released, then held on when the case starts from there.
        project->InvalidateMonitorValues(kDocDestMonitor);
        ASSERT_NO_FATAL_FAILURE(Cycles(kSettle));
        ASSERT_EQ(Value(kLink1), 0);
        if (c.heldBefore) {
            int cr = -1;
            ASSERT_EQ(serveur->setValueCnx(kLink1, 1, 1, cr), 0);
            ASSERT_EQ(serveur->setValueCnx(kLink2, 1, 1, cr), 0);
            ASSERT_NO_FATAL_FAILURE(Cycles(kSettle));
            ASSERT_EQ(Value(kLink1), 1);
            ASSERT_TRUE(Held(input1));
        }

        int cr = 99;
        EXPECT_EQ(serveur->setValueCnx(kLink1, c.forcage, c.value, cr), c.answer);
        EXPECT_EQ(cr, c.cr);
        EXPECT_EQ(Value(kLink1), c.valueAtOnce);
        ASSERT_NO_FATAL_FAILURE(Cycles(kSettle));
        EXPECT_EQ(Value(kLink1), c.valueAfter);
        EXPECT_EQ(Held(input1), c.heldAfter);
        EXPECT_EQ(Value(kLink2), c.otherHeldAfter ? 1 : 0);
        EXPECT_EQ(Held(input2), c.otherHeldAfter);
    }
}
