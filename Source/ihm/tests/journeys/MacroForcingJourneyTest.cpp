// Journeys of forcing inside a macro: a program written to `k52emu` and
// debugged, the person forces a link of the macro's view from its context
// menu as on the program's sheet. What the controller receives and what the
// screen shows (the frame the window last flushed) tell whether it went.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ControllerSteps.h"
#include "Journey.h"
#include "SimulationSteps.h"
#include "MacroSteps.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "TimedProgramSteps.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxMacroConnexion.h"
#include "gfx/IhmZoomMapping.h"
#include "views/IhmMacroView.h"

using journey::Workshop;
using namespace journey;

// Named: the journeys compile in one batch, and the other journeys have
// helpers of these names too.
namespace macro_forcing_journey {

const QString kDebugMode = QStringLiteral("Mode mise au point");
const QString kEditionMode = QStringLiteral("Mode édition");
const QString kWritten = QStringLiteral("Ecriture dans le contrôleur réussie.");
const QString kRunAfterWrite =
    QStringLiteral("Après chargement, mode \"marche du contrôleur avec RAZ des valeurs sauvegardées\".");
const QString kForceAndHold = QStringLiteral("Forçage et maintien");
const QString kOn = QStringLiteral("ON / Actif");
const QString kErase = QStringLiteral("Effacer");
// Where the controller takes forcing requests.
constexpr std::uint32_t kForcingBits = 0x10000;
constexpr std::uint32_t kForcingWords = 0x20000;

// The forcing records the controller received, in order: byte 1 the mode,
// bytes 2 and 3 the variable named, the value's low byte in byte 5.
QList<QByteArray> ForcingRecords(const EmulatorProgram& emulator)
{
    QList<QByteArray> records = emulator.PayloadsWrittenAt(kForcingBits);
    records += emulator.PayloadsWrittenAt(kForcingWords);
    return records;
}

// The colour of the scheme as the screen shows it.
QRgb OnScreenColour(COLORREF colour)
{
    return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// How many pixels of the colour lie within a few pixels of the point.
int ColourNear(QWidget& sheet, QPoint at, QRgb colour)
{
    constexpr int kReach = 4;
    const QImage image = OnScreen(sheet, QRect(at - QPoint(kReach, kReach), QSize(2 * kReach + 1, 2 * kReach + 1)));
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

// A value shown ON: the link's value tag beside the pin is drawn red.
bool ShownOn(QWidget& sheet, QPoint pin)
{
    constexpr int kTagWidth = 60;
    constexpr int kTagHeight = 16;
    constexpr int kEnoughRed = 40;
    const QImage image = OnScreen(sheet, QRect(pin.x(), pin.y() - kTagHeight / 2, kTagWidth, kTagHeight));
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90 ? 1 : 0;
        }
    return red >= kEnoughRed;
}

// Controller > Write to the controller, with the option that starts the
// controller after the write ticked and every other window answered so that
// the write goes on.
QStringList WriteAndRun(Workshop& workshop)
{
    QStringList said;
    workshop.WhenAnyModalShows([&](QWidget& window) {
        if (auto* box = qobject_cast<QCheckBox*>(workshop.WithText(kRunAfterWrite, &window)))
            if (!box->isChecked())
                workshop.Click(box, QPoint(box->height() / 2, box->height() / 2));
        AnswerWindowGoingOn(workshop, said, window);
    });
    workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Ecrire vers le contrôleur")});
    EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
    workshop.WhenAnyModalShows({});
    return said;
}

// The middle of the first horizontal run of each link that leaves one of
// the macro's inputs, where a press hits the link: in the sheet's
// coordinates, top to bottom.
std::vector<QPoint> MacroInputLinks(QWidget& macroSheet)
{
    std::vector<QPoint> points;
    auto* view = dynamic_cast<CIhmMacroView*>(macroSheet.parentWidget());
    if (!view)
        return points;
    for (CBaseObjet* element : view->Objects().Elements()) {
        auto* link = dynamic_cast<CGfxLien*>(element);
        if (!link || !dynamic_cast<CGfxMacroConnexion*>(link->GetSource()))
            continue;
        const std::vector<CCoude>& bends = link->GetBends();
        for (std::size_t i = 0; i + 1 < bends.size(); ++i) {
            if (bends[i].y != bends[i + 1].y || std::abs(bends[i + 1].x - bends[i].x) < 12)
                continue;
            const BasePoint middle{(bends[i].x + bends[i + 1].x) / 2, bends[i].y};
            const BasePoint client = view->GetZoomMapping().DocToClientPoint(middle, 1);
            points.push_back(QPoint(client.x, client.y));
            break;
        }
    }
    std::sort(points.begin(), points.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
    return points;
}

}  // namespace macro_forcing_journey

namespace mfj = macro_forcing_journey;

// A timed program whose AND gate is made a macro, input 2's link into the
// macro then erased, is written to the controller and debugged. In the
// macro's view, "Force and hold" chosen on the link from the macro's first
// input, with ON in its window, forces the program's input that feeds it:
// the controller receives a held forcing to ON, the link shows the forced ON
// colour in the macro's view, and the program's sheet shows input 1 on.
// The link from the second input, which nothing feeds, offers the item
// disabled.
TEST(MacroForcingJourney, ForceAndHoldOnAMacrosInputLinkForcesWhatFeedsTheMacro)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const std::optional<TimedProgram> program = DrawTimedProgram(workshop, *sheet);
        ASSERT_TRUE(program) << "a block or a link could not be drawn";
        ASSERT_NE(MakeMacroOf(workshop, *sheet, program->gate.box, QStringLiteral("PT"), QStringLiteral("Porte")),
                  nullptr)
            << "no macro view showed";
        ASSERT_TRUE(BackToTheProgram(workshop, *sheet));
        // Input 2's link into the macro erased from its menu: the macro's
        // second input is left unlinked in the program.
        const QPoint input2Link = Pins(program->input2, Side::Outputs).front() + QPoint(12, 0);
        ASSERT_TRUE(DarkNear(OnScreen(*sheet), input2Link));
        ASSERT_TRUE(OpenContextMenu(workshop, *sheet, input2Link, mfj::kErase).chosen);
        ASSERT_TRUE(Workshop::WaitFor([&] { return !DarkNear(OnScreen(*sheet), input2Link); }))
            << "input 2's link stayed";

        const QStringList said = mfj::WriteAndRun(workshop);
        ASSERT_TRUE(said.contains(mfj::kWritten)) << said.join(u'|').toStdString();
        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(mfj::kDebugMode)));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        const int served = emulator.Requests();
        ASSERT_TRUE(Workshop::WaitFor([&] { return emulator.Requests() > served + 6; }));
        const QPoint input1 = Pins(program->input1, Side::Outputs).front();
        const QPoint input2 = Pins(program->input2, Side::Outputs).front();
        EXPECT_FALSE(mfj::ShownOn(*sheet, input1));
        EXPECT_FALSE(mfj::ShownOn(*sheet, input2));

        QWidget* macroSheet = ShowMacroFromItsBlock(workshop, *sheet, program->gate.box.center());
        ASSERT_NE(macroSheet, nullptr) << "the macro's view did not show";
        const std::vector<QPoint> links = mfj::MacroInputLinks(*macroSheet);
        ASSERT_EQ(links.size(), 2u) << "the macro's two inputs feed the gate";
        const QPoint link = links.front();
        const CIhmColorManager& colours = GetColorManager();
        const QRgb off = mfj::OnScreenColour(colours.GetPinColor());
        const QRgb forcedOn = mfj::OnScreenColour(colours.GetMacroPinColorLinked());
        ASSERT_TRUE(Workshop::WaitFor([&] { return mfj::ColourNear(*macroSheet, link, off) > 3; }))
            << "the link shows off where it is pressed";

        // The second input, which nothing in the program feeds, has nothing
        // to force.
        const ContextMenuSeen unfed = OpenContextMenu(workshop, *macroSheet, links.back(), mfj::kForceAndHold);
        EXPECT_TRUE(unfed.items.contains(mfj::kForceAndHold)) << unfed.items.join(u'|').toStdString();
        EXPECT_FALSE(unfed.chosen) << "the forcing of an input the program leaves unlinked is offered";

        const int before = mfj::ForcingRecords(emulator).size();
        workshop.WhenModalShows([&](QWidget& dialog) {
            if (auto* on = qobject_cast<QRadioButton*>(workshop.WithText(mfj::kOn, &dialog)))
                workshop.Click(on, QPoint(on->height() / 2, on->height() / 2));
            ClickButton(workshop, dialog, QStringLiteral("OK"));
        });
        const ContextMenuSeen menu = OpenContextMenu(workshop, *macroSheet, link, mfj::kForceAndHold);
        ASSERT_TRUE(menu.chosen) << "the link's menu offers no enabled forcing: " << menu.items.join(u'|').toStdString();
        EXPECT_TRUE(workshop.ModalsAnswered()) << "no window asked for the value to hold";

        EXPECT_TRUE(Workshop::WaitFor([&] { return mfj::ForcingRecords(emulator).size() > before; }))
            << "the controller received no forcing";
        const QList<QByteArray> records = mfj::ForcingRecords(emulator);
        if (records.size() > before) {
            const QByteArray& record = records.back();
            ASSERT_GE(record.size(), 6);
            EXPECT_EQ(int(record[1]), 2) << "a held forcing";
            EXPECT_EQ(int(std::uint8_t(record[5])), 1) << "to ON";
        }
        EXPECT_TRUE(Workshop::WaitFor([&] { return mfj::ColourNear(*macroSheet, link, forcedOn) > 3; }))
            << "the link does not show forced ON in the macro's view";

        ASSERT_TRUE(BackToTheProgram(workshop, *sheet));
        EXPECT_TRUE(Workshop::WaitFor([&] { return mfj::ShownOn(*sheet, input1); }))
            << "the program does not show input 1 forced on";
        EXPECT_FALSE(mfj::ShownOn(*sheet, input2));

        workshop.WhenAnyModalShows([&](QWidget& window) {
            QStringList ignored;
            AnswerWindowGoingOn(workshop, ignored, window);
        });
        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(mfj::kEditionMode)));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
    }));
}
