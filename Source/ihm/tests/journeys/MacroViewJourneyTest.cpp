// Journeys of the macro view: a macro made from blocks selected on the
// program's sheet shows its content in its own view as the program's view
// showed those blocks, pins on their blocks and links between them, read
// from what the screen shows.
#include <map>
#include <optional>
#include <utility>

#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"

using journey::ClickButton;
using journey::ClickEmptyCorner;
using journey::FieldAfter;
using journey::NewProgram;
using journey::OnScreen;
using journey::PlaceAndSee;
using journey::PlacedBlock;
using journey::Pins;
using journey::Sheet;
using journey::Side;
using journey::TypeOver;
using journey::Widen;
using journey::Workshop;

namespace macro_journey {

const QString kGate = QStringLiteral("Et");
const QString kOrGate = QStringLiteral("Ou");
const QString kMacroName = QStringLiteral("Porte");
const QString kIdentifier = QStringLiteral("PT");
constexpr QPoint kGatePlace(250, 250);
constexpr QPoint kOrPlace(450, 280);

// Ink, not paper: what a drawing leaves whatever the grid's dots under it.
bool Ink(QRgb pixel)
{
    return qGray(pixel) < 110;
}

// Where the picture's ink shows in the image, as the same pattern: the
// offset at which nearly every ink pixel of the picture falls on ink of the
// image, and most paper pixels on paper (links from the macro's own inputs
// and outputs may reach the pins). None when it shows nowhere.
std::optional<QPoint> FindDrawing(const QImage& image, const QImage& picture)
{
    QList<QPoint> ink;
    QList<QPoint> paper;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            (Ink(picture.pixel(x, y)) ? ink : paper).append({x, y});
    if (ink.size() < 50)
        return std::nullopt;
    const int allowed = ink.size() / 50;
    const int allowedExtra = ink.size() / 8;
    for (int top = 0; top + picture.height() <= image.height(); ++top)
        for (int left = 0; left + picture.width() <= image.width(); ++left) {
            int misses = 0;
            for (const QPoint& p : ink)
                if (!Ink(image.pixel(left + p.x(), top + p.y())) && ++misses > allowed)
                    break;
            if (misses > allowed)
                continue;
            int extra = 0;
            for (const QPoint& p : paper)
                if (Ink(image.pixel(left + p.x(), top + p.y())) && ++extra > allowedExtra)
                    break;
            if (extra <= allowedExtra)
                return QPoint(left, top);
        }
    return std::nullopt;
}

// A block as the screen shows it, pins included, its number label below
// it left out: inside a macro the label reads otherwise.
QImage BlockDrawing(QWidget& sheet, const PlacedBlock& block)
{
    constexpr int kLabelHeight = 16;
    QRect body = block.box;
    body.setBottom(body.bottom() - kLabelHeight);
    return OnScreen(sheet, body);
}

// The program's sheet with an AND gate linked into an OR gate, both as the
// screen shows them, then the two made a macro by the rubber band and
// Ctrl+M; the macro's view is what lies under the middle of the window.
struct TwoGateMacro {
    QWidget* sheet = nullptr;
    PlacedBlock gate;
    PlacedBlock orGate;
    QWidget* macroSheet = nullptr;
    QString asked;
};

void MakeTwoGateMacro(Workshop& workshop, TwoGateMacro& made)
{
    ASSERT_TRUE(NewProgram(workshop));
    Widen(workshop);
    made.sheet = Sheet(workshop);
    ASSERT_NE(made.sheet, nullptr);
    QWidget& sheet = *made.sheet;
    // The logic tab shows first.
    ASSERT_NE(workshop.WithToolTip(kGate), nullptr);
    const std::optional<PlacedBlock> gate = PlaceAndSee(workshop, sheet, kGate, kGatePlace);
    const std::optional<PlacedBlock> orGate = PlaceAndSee(workshop, sheet, kOrGate, kOrPlace);
    ASSERT_TRUE(gate && orGate);
    made.gate = *gate;
    made.orGate = *orGate;
    const QList<QPoint> from = Pins(*gate, Side::Outputs);
    const QList<QPoint> into = Pins(*orGate, Side::Inputs);
    ASSERT_FALSE(from.isEmpty() || into.isEmpty());
    workshop.Drag(&sheet, from.front(), &sheet, into.front());
    ClickEmptyCorner(workshop, sheet);
}

// The rubber band around both gates, then Ctrl+M answered with an
// identifier and a name.
void MakeMacroOfBoth(Workshop& workshop, TwoGateMacro& made)
{
    QWidget& sheet = *made.sheet;
    const QRect content = made.gate.box.united(made.orGate.box);
    const QPoint margin(20, 20);
    workshop.Drag(&sheet, content.topLeft() - margin, &sheet, content.bottomRight() + margin);
    workshop.WhenModalShows([&](QWidget& dialog) {
        made.asked = dialog.windowTitle();
        // The identifier is asked for first, then the name.
        if (const QList<QPlainTextEdit*> identifier = workshop.Shown<QPlainTextEdit>(&dialog);
            !identifier.isEmpty()) {
            workshop.Click(identifier.front()->viewport());
            workshop.Type(kIdentifier);
        }
        if (QLineEdit* name = FieldAfter(workshop, dialog, QStringLiteral("Nom de la MACRO")))
            TypeOver(workshop, *name, kMacroName);
        ClickButton(workshop, dialog, QStringLiteral("OK"));
    });
    workshop.Key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(workshop.ModalsAnswered()) << "Ctrl+M asked nothing";
    ASSERT_TRUE(Workshop::WaitFor([&] { return (made.macroSheet = Sheet(workshop)) && made.macroSheet != &sheet; }))
        << "no macro view showed";
}

}  // namespace macro_journey

namespace mvj = macro_journey;

// An AND gate linked into an OR gate, both taken by the rubber band and made
// a macro (Ctrl+M): the macro's view draws the two gates, their pins and the
// ends of the link between them as the program's view drew them, as far
// apart; the main window's title names the program and the macro while its
// view shows, and the program again once the program's view is back.
TEST(MacroViewJourney, AMacroMadeFromASelectionShowsItsBlocksPinsAndLinksAsTheProgramDid)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeTwoGateMacro(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        // The two gates as the program's view shows them, with their pins
        // and the ends of the link between them.
        const QImage gateDrawn = mvj::BlockDrawing(*made.sheet, made.gate);
        const QImage orDrawn = mvj::BlockDrawing(*made.sheet, made.orGate);
        ASSERT_FALSE(gateDrawn.isNull() || orDrawn.isNull());
        const QString programTitle = workshop.Window().windowTitle();

        mvj::MakeMacroOfBoth(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(made.asked, QStringLiteral("Configuration de la MACRO"));

        // Each gate drawn as in the program, the two as far apart.
        std::optional<QPoint> gateFound;
        std::optional<QPoint> orFound;
        const QPoint apart = made.orGate.box.topLeft() - made.gate.box.topLeft();
        EXPECT_TRUE(Workshop::WaitFor([&] {
            const QImage shown = OnScreen(*made.macroSheet);
            if (shown.isNull())
                return false;
            gateFound = mvj::FindDrawing(shown, gateDrawn);
            orFound = gateFound ? mvj::FindDrawing(shown, orDrawn) : std::nullopt;
            return gateFound && orFound && *orFound - *gateFound == apart;
        })) << "the macro's view does not draw the gates and their pins as the program did";

        // The title names what shows: the program's file and the macro.
        const QString macroTitle = workshop.Window().windowTitle();
        EXPECT_TRUE(macroTitle.contains(QStringLiteral("MACRO")) && macroTitle.contains(mvj::kMacroName))
            << macroTitle.toStdString();
        const QString program = programTitle.section(QStringLiteral(" - "), -2, -2).section(u'[', -1);
        ASSERT_FALSE(program.isEmpty()) << programTitle.toStdString();
        EXPECT_TRUE(macroTitle.contains(program)) << macroTitle.toStdString() << " / " << program.toStdString();

        QWidget* programView = workshop.WithText(QStringLiteral("Vue programme"));
        ASSERT_NE(programView, nullptr);
        workshop.Click(programView);
        EXPECT_TRUE(Workshop::WaitFor([&] { return workshop.Window().windowTitle() == programTitle; }))
            << workshop.Window().windowTitle().toStdString();
    }));
}

