// Journeys of a program that runs in the controller: `k52emu`, a program of
// its own on free loopback ports, runs what the window wrote to it, and the
// diagram in monitoring shows the values it reads back.
#include <QImage>
#include <QWidget>

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "ControllerSteps.h"
#include "Journey.h"
#include "LoopWatchdog.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"

using journey::Workshop;
using namespace journey;

// Named: the journeys compile in one batch, and the other journeys have
// helpers of these names too.
namespace monitoring_journey {

const QString kInputsAndOutputs = QStringLiteral("Entrees et sorties");
const QString kDigitalInput = QStringLiteral("Entree TOR");
const QString kDigitalOutput = QStringLiteral("Sortie TOR");
const QString kDebugMode = QStringLiteral("Mode mise au point");
const QString kWritten = QStringLiteral("Ecriture dans le contrôleur réussie.");
// Where the controller takes forcing requests.
constexpr std::uint32_t kForcingBits = 0x10000;
constexpr std::uint32_t kForcingWords = 0x20000;

// The part of the sheet inside a box, as it shows now (only that part is
// drawn: a whole sheet's drawing would hold the window's loop itself).
QImage Part(Workshop& workshop, const QRect& box)
{
    QWidget* sheet = Sheet(workshop);
    return sheet ? sheet->grab(box).toImage() : QImage();
}

}  // namespace monitoring_journey

namespace mj = monitoring_journey;

// An input linked to an output is written to the controller, which runs;
// in monitoring, the input forced from the diagram drives the output, whose
// drawing changes with the value read back. The window answers throughout.
TEST(MonitoringJourney, AnInputForcedFromTheDiagramChangesTheOutputTheControllerShows)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        // The controller a new program is made for: the wizard's first.
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");

        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(OpenPaletteTab(workshop, mj::kInputsAndOutputs, mj::kDigitalInput));
        const std::optional<PlacedBlock> input = PlaceAndSee(workshop, *sheet, mj::kDigitalInput, QPoint(200, 120));
        ASSERT_TRUE(input) << "the input block shows";
        const std::optional<PlacedBlock> output = PlaceAndSee(workshop, *sheet, mj::kDigitalOutput, QPoint(450, 120));
        ASSERT_TRUE(output) << "the output block shows";
        workshop.Drag(sheet, OutputPin(*input), sheet, FirstInputPin(*output));
        workshop.Click(sheet, QPoint(sheet->width() - 20, sheet->height() - 20));

        QStringList said;
        AnswerGoingOn(workshop, said);
        // A window shows while the write works, until its result is read.
        LoopWatchdog watchdog{[&said] { return Workshop::ActiveModal() != nullptr || said.contains(mj::kWritten); }};
        watchdog.Begin();
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Ecrire vers le contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        watchdog.End();
        ASSERT_TRUE(said.contains(mj::kWritten)) << said.join(u'|').toStdString();
        EXPECT_GT(watchdog.Checked(), 0);
        // Each step of the write (compilation, exchanges, the write itself)
        // waits its first moments before showing its own window.
        EXPECT_EQ(watchdog.WithoutDialog(), 0) << "the write's windows show throughout";
        EXPECT_GT(watchdog.Answered(), 0);
        EXPECT_LT(watchdog.Longest(), std::chrono::milliseconds(100));

        // Monitoring: the mode button (the write started the controller).
        said.clear();
        watchdog.Begin();
        workshop.Click(workshop.WithToolTip(mj::kDebugMode));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        const QRect outputBox = output->box.adjusted(-4, -4, 4, 4);
        // The values read back show: the drawing stays the same over more
        // of the controller's answers.
        QImage before;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            const int served = emulator.Requests();
            const QImage now = mj::Part(workshop, outputBox);
            const bool same = now == before;
            before = now;
            return same && Workshop::WaitFor([&] { return emulator.Requests() > served + 4; }) &&
                   mj::Part(workshop, outputBox) == before;
        })) << "the monitoring reads the controller";
        watchdog.End();
        // The switch into monitoring, its first drawing of the whole sheet
        // included, leaves the loop free within the window's 100 ms.
        EXPECT_GT(watchdog.Answered(), 0);
        ::testing::Test::RecordProperty("monitoring_start_longest_ms", static_cast<int>(watchdog.Longest().count()));
        EXPECT_LT(watchdog.Longest(), std::chrono::milliseconds(100)) << "while monitoring starts";
        watchdog.Begin();
        const int forcings = emulator.WritesAt(mj::kForcingWords) + emulator.WritesAt(mj::kForcingBits);
        // The input block clicked in monitoring forces its value the other way.
        workshop.Click(Sheet(workshop), input->box.center());
        const bool changed = Workshop::WaitFor([&] { return mj::Part(workshop, outputBox) != before; });
        watchdog.End();
        workshop.WhenAnyModalShows({});
        EXPECT_GT(emulator.WritesAt(mj::kForcingWords) + emulator.WritesAt(mj::kForcingBits), forcings)
            << "the forcing reached the controller";
        EXPECT_TRUE(changed) << "the output drew its new value; windows: " << said.join(u'|').toStdString();
        EXPECT_GT(watchdog.Answered(), 0);
        EXPECT_LT(watchdog.Longest(), std::chrono::milliseconds(100)) << "while the forcing goes";

        // Back to edition: the monitoring ends before the workshop does.
        AnswerGoingOn(workshop, said);
        workshop.Click(workshop.WithToolTip(QStringLiteral("Mode édition")));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
    }));
}
