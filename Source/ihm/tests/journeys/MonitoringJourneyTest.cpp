// Journeys of a program that runs in the controller: `k52emu`, a program of
// its own on free loopback ports, runs what the window wrote to it, and the
// diagram in monitoring shows the values it reads back.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMessageBox>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ControllerSteps.h"
#include "dialogs/IhmDlgAttente.h"
#include "Journey.h"
#include "SimulationSteps.h"
#include "LoopWatchdog.h"
#include "ScopedEnvironment.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "sim/IhmFaceAvantView.h"
#include "toolbars/IhmBarFBD.h"

using journey::Workshop;
using namespace journey;

// Named: the journeys compile in one batch, and the other journeys have
// helpers of these names too.
namespace monitoring_journey {

const QString kInputsAndOutputs = QStringLiteral("Entrées et sorties");
const QString kDigitalInput = QStringLiteral("Entrée TOR");
const QString kDigitalOutput = QStringLiteral("Sortie TOR");
const QString kDebugMode = QStringLiteral("Mode mise au point");
const QString kWritten = QStringLiteral("Ecriture dans le contrôleur réussie.");
// Where the controller takes forcing requests.
constexpr std::uint32_t kForcingBits = 0x10000;
constexpr std::uint32_t kForcingWords = 0x20000;

// The part of the sheet inside a box, as the screen shows it.
QImage Part(Workshop& workshop, const QRect& box)
{
    QWidget* sheet = Sheet(workshop);
    return sheet ? OnScreen(*sheet, box) : QImage();
}

// The listening emulator added to the connections and chosen, then a new
// program from the wizard: "" when all went, else what failed.
std::string ChosenWithANewProgram(Workshop& workshop, EmulatorProgram& emulator)
{
    if (!emulator.Listening())
        return "the emulator does not listen";
    if (std::string failed = AddAndChoose(workshop, emulator); !failed.empty())
        return failed;
    return NewProgram(workshop) ? "" : "no new program";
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
        ASSERT_EQ(mj::ChosenWithANewProgram(workshop, emulator), "");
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
        EXPECT_TRUE(watchdog.DialogSeen());
        // Each step of the write (compilation, exchanges, the write itself)
        // waits its first moments before showing its own window.
        EXPECT_LT(watchdog.LongestWithoutDialog(), LoopWatchdog::kFreeze) << "the write's windows show throughout";
        EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);

        // Monitoring: the mode button (the write started the controller).
        said.clear();
        watchdog.Begin();
        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(mj::kDebugMode)));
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
        // included, never freezes the window.
        ::testing::Test::RecordProperty("monitoring_start_longest_ms", static_cast<int>(watchdog.Longest().count()));
        EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze) << "while monitoring starts";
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
        EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze) << "while the forcing goes";

        // Back to edition: the monitoring ends before the workshop does.
        AnswerGoingOn(workshop, said);
        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(QStringLiteral("Mode édition"))));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
    }));
}

namespace monitoring_journey {

const QString kGate = QStringLiteral("Et");
const QString kRunAfterWrite =
    QStringLiteral("Après chargement, mode \"marche du contrôleur avec RAZ des valeurs sauvegardées\".");

// Where the journey drops its blocks: the inputs on the terminals of I1 and
// I2, the output on that of O1, the gate on the sheet between them.
constexpr QPoint kInput1(90, 88);
constexpr QPoint kInput2(90, 175);
constexpr QPoint kOutput1(637, 88);
constexpr QPoint kGatePlace(330, 250);

// Input 1 and input 2 into the AND gate, the gate into output 1, as placed
// and linked on the sheet.
struct GateProgram {
    PlacedBlock input1;
    PlacedBlock input2;
    PlacedBlock gate;
    PlacedBlock output;
};

std::optional<GateProgram> DrawGateProgram(Workshop& workshop, QWidget& sheet)
{
    GateProgram program;
    const auto place = [&](PlacedBlock& block, const QString& name, QPoint at) {
        std::optional<PlacedBlock> placed = PlaceAndSee(workshop, sheet, name, at);
        if (placed)
            block = *placed;
        return placed.has_value();
    };
    if (!OpenPaletteTab(workshop, kInputsAndOutputs, kDigitalInput) || !place(program.input1, kDigitalInput, kInput1) ||
        !place(program.input2, kDigitalInput, kInput2) || !place(program.output, kDigitalOutput, kOutput1))
        return std::nullopt;
    if (!OpenPaletteTab(workshop, QStringLiteral("Fonctions logiques"), kGate) ||
        !place(program.gate, kGate, kGatePlace))
        return std::nullopt;
    const QList<QPoint> gateInputs = Pins(program.gate, Side::Inputs);
    const QList<QPoint> gateOutputs = Pins(program.gate, Side::Outputs);
    const QList<QPoint> input1 = Pins(program.input1, Side::Outputs);
    const QList<QPoint> input2 = Pins(program.input2, Side::Outputs);
    const QList<QPoint> output = Pins(program.output, Side::Inputs);
    if (gateInputs.size() < 2 || gateOutputs.isEmpty() || input1.isEmpty() || input2.isEmpty() || output.isEmpty())
        return std::nullopt;
    workshop.Drag(&sheet, input1.front(), &sheet, gateInputs[0]);
    workshop.Drag(&sheet, input2.front(), &sheet, gateInputs[1]);
    workshop.Drag(&sheet, gateOutputs.front(), &sheet, output.front());
    ClickEmptyCorner(workshop, sheet);
    return program;
}

// A value shown ON: the link's value tag beside the pin is drawn red, an OFF
// one grey; read from what the screen shows.
bool ShownOn(QWidget& sheet, QPoint pin, bool leftOfPin)
{
    constexpr int kTagWidth = 60;
    constexpr int kTagHeight = 16;
    constexpr int kEnoughRed = 40;
    const QRect tag(leftOfPin ? pin.x() - kTagWidth : pin.x(), pin.y() - kTagHeight / 2, kTagWidth, kTagHeight);
    const QImage image = OnScreen(sheet, tag);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90 ? 1 : 0;
        }
    return red >= kEnoughRed;
}

// The forcing records the controller received, in order: byte 1 the mode,
// bytes 2 and 3 the variable named, the value's low byte in byte 5.
QList<QByteArray> ForcingRecords(const EmulatorProgram& emulator)
{
    QList<QByteArray> records = emulator.PayloadsWrittenAt(kForcingBits);
    records += emulator.PayloadsWrittenAt(kForcingWords);
    return records;
}

std::uint16_t Variable(const QByteArray& record)
{
    return record.size() < 4 ? 0xFFFF
                             : static_cast<std::uint16_t>(static_cast<std::uint8_t>(record[2]) << 8 |
                                                          static_cast<std::uint8_t>(record[3]));
}

int Value(const QByteArray& record)
{
    return record.size() < 6 ? -1 : static_cast<std::uint8_t>(record[5]);
}

// Controller > Write to the controller, with the write's option of that text
// ticked and every other window answered so that the write goes on.
struct Written {
    QStringList said;
    bool optionTicked = false;
};
Written WriteWithOption(Workshop& workshop, const QString& option)
{
    Written written;
    workshop.WhenAnyModalShows([&](QWidget& window) {
        if (auto* box = qobject_cast<QCheckBox*>(workshop.WithText(option, &window))) {
            if (!box->isChecked())
                workshop.Click(box, QPoint(box->height() / 2, box->height() / 2));
            written.optionTicked = box->isChecked();
        }
        AnswerWindowGoingOn(workshop, written.said, window);
    });
    workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Ecrire vers le contrôleur")});
    EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
    return written;
}

}  // namespace monitoring_journey

// Two inputs into an AND gate into an output, written to the controller; in
// debugging, each click on an input forces it the other way in the
// controller, and the diagram shows what the controller's program makes of
// it: the gate and the output on only with both inputs on. The records the
// controller received name the clicked inputs.
TEST(MonitoringJourney, ClicksOnTheInputsForceTheControllerAndTheDiagramFollowsItsProgram)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_EQ(mj::ChosenWithANewProgram(workshop, emulator), "");
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const std::optional<mj::GateProgram> program = mj::DrawGateProgram(workshop, *sheet);
        ASSERT_TRUE(program) << "a block or a link could not be drawn";

        // Written with the option that starts the controller after the write.
        const mj::Written written = mj::WriteWithOption(workshop, mj::kRunAfterWrite);
        ASSERT_TRUE(written.said.contains(mj::kWritten)) << written.said.join(u'|').toStdString();
        EXPECT_TRUE(written.optionTicked) << "the write's options offer to start the controller";

        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(mj::kDebugMode)));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        QWidget* running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        const QPoint input1 = Pins(program->input1, Side::Outputs).front();
        const QPoint input2 = Pins(program->input2, Side::Outputs).front();
        const QPoint gate = Pins(program->gate, Side::Outputs).front();
        const QPoint output = Pins(program->output, Side::Inputs).front();
        // Some of the controller's answers are in: nothing is on.
        const int served = emulator.Requests();
        ASSERT_TRUE(Workshop::WaitFor([&] { return emulator.Requests() > served + 6; }));
        EXPECT_FALSE(mj::ShownOn(*running, input1, false));
        EXPECT_FALSE(mj::ShownOn(*running, gate, false));
        EXPECT_FALSE(mj::ShownOn(*running, output, true));

        workshop.Click(running, program->input1.box.center());
        EXPECT_TRUE(Workshop::WaitFor([&] { return mj::ShownOn(*running, input1, false); }))
            << "a click on input 1 shows it on";
        const int afterFirst = emulator.Requests();
        ASSERT_TRUE(Workshop::WaitFor([&] { return emulator.Requests() > afterFirst + 6; }));
        EXPECT_FALSE(mj::ShownOn(*running, gate, false)) << "the gate waits for its second input";
        EXPECT_FALSE(mj::ShownOn(*running, output, true));

        workshop.Click(running, program->input2.box.center());
        EXPECT_TRUE(Workshop::WaitFor([&] { return mj::ShownOn(*running, input2, false); }));
        EXPECT_TRUE(Workshop::WaitFor([&] { return mj::ShownOn(*running, gate, false); }))
            << "both inputs on switch the gate on";
        EXPECT_TRUE(Workshop::WaitFor([&] { return mj::ShownOn(*running, output, true); }))
            << "and the output it feeds";

        workshop.Click(running, program->input1.box.center());
        EXPECT_TRUE(Workshop::WaitFor([&] { return !mj::ShownOn(*running, input1, false); }))
            << "a second click on input 1 switches it off";
        EXPECT_TRUE(Workshop::WaitFor([&] { return !mj::ShownOn(*running, output, true); }))
            << "and the output with it";
        EXPECT_TRUE(mj::ShownOn(*running, input2, false)) << "input 2 stays on";

        const QList<QByteArray> records = mj::ForcingRecords(emulator);
        ASSERT_EQ(records.size(), 3);
        EXPECT_EQ(mj::Variable(records[0]), mj::Variable(records[2])) << "the first and third name input 1";
        EXPECT_NE(mj::Variable(records[0]), mj::Variable(records[1])) << "the second names input 2";
        EXPECT_EQ(mj::Value(records[0]), 1);
        EXPECT_EQ(mj::Value(records[1]), 1);
        EXPECT_EQ(mj::Value(records[2]), 0);

        // Leaving debugging releases every value forced in the controller.
        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(QStringLiteral("Mode édition"))));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        EXPECT_TRUE(Workshop::WaitFor([&] {
            const QList<QByteArray> all = mj::ForcingRecords(emulator);
            return all.size() == 4 && all[3].size() > 1 && all[3][1] == 4;
        })) << "a release of every forced value";
    }));
}

// A level block of its plug-in library, set to the proportion type (C),
// whose measured value (unconnected, 0) is not above its value b (0): a
// fault. The write sends the library's target binary with the program, the
// controller runs the block through the library, and in debugging the
// block's outputs show what it made of its inputs: the fault on, the low
// level off.
TEST(MonitoringJourney, APluginBlockRunsInTheControllerAndDebuggingShowsItsOutputs)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_EQ(mj::ChosenWithANewProgram(workshop, emulator), "");
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const QString levelName = QStringLiteral("NIVEAU");
        ASSERT_TRUE(OpenPaletteTab(workshop, QStringLiteral("Modèles de fonctions"), levelName));
        QStringList said;
        AnswerGoingOn(workshop, said);
        const std::optional<PlacedBlock> level = PlaceAndSee(workshop, *sheet, levelName, mj::kGatePlace);
        workshop.WhenAnyModalShows({});
        ASSERT_TRUE(level) << "the level block shows";
        EXPECT_TRUE(said.isEmpty()) << "placed without a word: " << said.join(u'|').toStdString();
        const QList<QPoint> outputs = Pins(*level, Side::Outputs);
        ASSERT_EQ(outputs.size(), 3) << "low level, fault, result";

        bool typeChosen = false;
        workshop.WhenModalShows([&](QWidget& dialog) {
            if (QWidget* choice = workshop.WithText(QStringLiteral("Type C : proportion"), &dialog)) {
                workshop.Click(choice, QPoint(choice->height() / 2, choice->height() / 2));
                typeChosen = true;
            }
            journey::ClickButton(workshop, dialog, QStringLiteral("OK"));
        });
        workshop.DoubleClick(sheet, level->box.center());
        ASSERT_TRUE(workshop.ModalsAnswered()) << "no parameter window opened";
        ASSERT_TRUE(typeChosen);
        ClickEmptyCorner(workshop, *sheet);

        const mj::Written written = mj::WriteWithOption(workshop, mj::kRunAfterWrite);
        ASSERT_TRUE(written.said.contains(mj::kWritten)) << written.said.join(u'|').toStdString();

        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(mj::kDebugMode)));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        QWidget* running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        EXPECT_TRUE(Workshop::WaitFor([&] { return mj::ShownOn(*running, outputs[1], false); }))
            << "the fault the level block found shows on";
        const int served = emulator.Requests();
        ASSERT_TRUE(Workshop::WaitFor([&] { return emulator.Requests() > served + 6; }));
        EXPECT_TRUE(mj::ShownOn(*running, outputs[1], false)) << "and stays on";
        EXPECT_FALSE(mj::ShownOn(*running, outputs[0], false)) << "a fault is no low level";

        AnswerGoingOn(workshop, said);
        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(QStringLiteral("Mode édition"))));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
    }));
}

// A write with the option that goes on debugging brings the window into
// debugging as the mode button does: the simulation and debugging bar shows
// and the palette goes; back in edition the palette returns.
TEST(MonitoringJourney, AWriteThatGoesOnDebuggingShowsTheDebuggingBarAsTheModeButtonDoes)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_EQ(mj::ChosenWithANewProgram(workshop, emulator), "");
        auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
        ASSERT_TRUE(palette && palette->isVisible());
        const auto debuggingBar = [] { return ShownWindow(QStringLiteral("Barre de simulation/debugging")); };
        ASSERT_EQ(debuggingBar(), nullptr);

        const mj::Written written =
            mj::WriteWithOption(workshop, QStringLiteral("Après chargement, mode \"debugging\"."));
        ASSERT_TRUE(written.said.contains(mj::kWritten)) << written.said.join(u'|').toStdString();
        ASSERT_TRUE(written.optionTicked) << "the write's options offer to go on debugging";

        EXPECT_TRUE(Workshop::WaitFor([&] { return debuggingBar() != nullptr; })) << "the debugging bar shows";
        EXPECT_TRUE(Workshop::WaitFor([&] { return !palette->isVisible(); })) << "the palette goes";

        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(QStringLiteral("Mode édition"))));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        EXPECT_TRUE(Workshop::WaitFor([&] { return palette->isVisible() && debuggingBar() == nullptr; }))
            << "back in edition the palette returns and the bar goes";
    }));
}

// A write ends with the front face showing the screen the controller shows:
// the emulator's home screen in its words, where the face showed the raw
// screen's bytes as marks.
TEST(MonitoringJourney, AfterAWriteTheFrontFaceShowsTheControllersScreen)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_EQ(mj::ChosenWithANewProgram(workshop, emulator), "");
        const mj::Written written = mj::WriteWithOption(workshop, mj::kRunAfterWrite);
        ASSERT_TRUE(written.said.contains(mj::kWritten)) << written.said.join(u'|').toStdString();
        const auto shownFace = [&workshop]() -> CIhmFaceAvantView* {
            QWidget* window = ShownWindow(QStringLiteral("Face Avant"));
            const QList<CIhmFaceAvantView*> faces = window ? workshop.Shown<CIhmFaceAvantView>(window)
                                                           : QList<CIhmFaceAvantView*>();
            return faces.isEmpty() ? nullptr : faces.front();
        };
        CIhmFaceAvantView* face = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (face = shownFace()) != nullptr; })) << "the front face opens";
        // The emulator's home screen starts with its number.
        EXPECT_TRUE(face->DisplayText().startsWith(QStringLiteral("12345678"))) << face->DisplayText().toStdString();
    }));
}

// A controller that goes away while it is debugged ends the session with one
// box that says why: stopping the monitoring of a link already lost does not
// fail a second time in a box of its own.
TEST(MonitoringJourney, AControllerLostWhileDebuggedIsToldInOneBox)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_EQ(mj::ChosenWithANewProgram(workshop, emulator), "");
        auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
        ASSERT_NE(palette, nullptr);
        const mj::Written written =
            mj::WriteWithOption(workshop, QStringLiteral("Après chargement, mode \"debugging\"."));
        ASSERT_TRUE(written.said.contains(mj::kWritten)) << written.said.join(u'|').toStdString();
        ASSERT_TRUE(Workshop::WaitFor([&] { return !palette->isVisible(); })) << "debugging runs";

        QStringList said;
        AnswerGoingOn(workshop, said);
        emulator.Stop();
        ASSERT_TRUE(Workshop::WaitFor([&] { return palette->isVisible() && !Workshop::ActiveModal(); }))
            << "the session ends in edition; windows: " << said.join(u'|').toStdString();
        const QStringList failures = said.filter(QStringLiteral("DC46_"));
        EXPECT_EQ(failures.size(), 1) << said.join(u'|').toStdString();
    }));
}

// A controller that stops answering while it is debugged (its program
// frozen, its connections still taken by the system): the session ends once
// the link's time-out has passed, and the wait of its end has gone before the
// box that tells why. The box is the window in front, no wait stands over
// it, it names the cause, and the window is back in edition behind it.
TEST(MonitoringJourney, AControllerThatStopsAnsweringEndsTheSessionBeforeItsBoxShows)
{
    // The link's time-out of this run: a short one, so that the journey does
    // not wait the controller's full seven seconds.
    const ScopedLinkTimeout linkTimeout(1500);
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_EQ(mj::ChosenWithANewProgram(workshop, emulator), "");
        auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
        ASSERT_NE(palette, nullptr);
        const mj::Written written =
            mj::WriteWithOption(workshop, QStringLiteral("Après chargement, mode \"debugging\"."));
        ASSERT_TRUE(written.said.contains(mj::kWritten)) << written.said.join(u'|').toStdString();
        ASSERT_TRUE(Workshop::WaitFor([&] { return !palette->isVisible(); })) << "debugging runs";

        struct AtTheBox {
            QString text;
            bool inFront = false;
            bool waitShown = false;
            bool inEdition = false;
        };
        std::vector<AtTheBox> boxes;
        QStringList said;
        workshop.WhenAnyModalShows([&](QWidget& window) {
            if (auto* box = qobject_cast<QMessageBox*>(&window)) {
                AtTheBox seen;
                seen.text = box->text();
                seen.inFront = QApplication::activeModalWidget() == box;
                for (QWidget* shown : QApplication::topLevelWidgets())
                    seen.waitShown |= qobject_cast<CIhmDlgAttente*>(shown) && shown->isVisible();
                seen.inEdition = palette->isVisible();
                boxes.push_back(seen);
            }
            AnswerWindowGoingOn(workshop, said, window);
        });
        emulator.Freeze();
        ASSERT_TRUE(Workshop::WaitFor(
            [&] { return !boxes.empty() && palette->isVisible() && !Workshop::ActiveModal(); }))
            << "the session ends in edition; windows: " << said.join(u'|').toStdString();
        ASSERT_EQ(boxes.size(), 1u) << said.join(u'|').toStdString();
        const AtTheBox& box = boxes.front();
        EXPECT_TRUE(box.text.contains(QStringLiteral("ne répond pas dans le délai imparti")))
            << "the box names the cause: " << box.text.toStdString();
        EXPECT_TRUE(box.inFront) << "the box is the window in front";
        EXPECT_FALSE(box.waitShown) << "no wait stands over the box";
        EXPECT_TRUE(box.inEdition) << "the session ended before the box";
    }));
}

// A controller on a slow link, each answer late but well within the link's
// time-out, is debugged as any other: the first read of its values, whose
// requests together take longer than the time-out, goes on while each is
// answered, and the session stays until the person leaves it, with no box
// and no question about parameters nobody changed.
TEST(MonitoringJourney, AControllerThatAnswersSlowlyStaysDebuggedUntilThePersonLeaves)
{
    // A short time-out, and answers late by a sixth of it: the first read's
    // dozen requests take longer than the time-out together.
    const ScopedLinkTimeout linkTimeout(1000);
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"), {QStringLiteral("--delay-ms"), QStringLiteral("160")});
        ASSERT_EQ(mj::ChosenWithANewProgram(workshop, emulator), "");
        auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
        ASSERT_NE(palette, nullptr);
        const mj::Written written =
            mj::WriteWithOption(workshop, QStringLiteral("Après chargement, mode \"debugging\"."));
        QStringList said;
        AnswerGoingOn(workshop, said);
        ASSERT_TRUE(written.said.contains(mj::kWritten)) << written.said.join(u'|').toStdString();
        ASSERT_TRUE(Workshop::WaitFor([&] { return !palette->isVisible(); })) << "debugging runs";

        // The monitoring's reads go on, well past its first whole read.
        const int served = emulator.Requests();
        ASSERT_TRUE(Workshop::WaitFor([&] { return emulator.Requests() > served + 30 || palette->isVisible(); }));
        EXPECT_FALSE(palette->isVisible()) << "still debugging; windows: " << said.join(u'|').toStdString();
        EXPECT_EQ(said, QStringList()) << "nothing to tell while the controller answers";

        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(QStringLiteral("Mode édition"))));
        EXPECT_TRUE(Workshop::WaitFor([&] { return palette->isVisible() && !Workshop::ActiveModal(); }));
        EXPECT_EQ(said, QStringList()) << "no question on leaving: no parameter changed";
        workshop.WhenAnyModalShows({});
    }));
}
