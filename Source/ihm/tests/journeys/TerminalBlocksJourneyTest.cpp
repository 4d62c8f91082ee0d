// Journeys of the input and output blocks placed on the sheet's terminals:
// they act as the blocks they are. A double click opens their parameters,
// linked or not, and so does their context menu's parameter window; Delete
// erases them, undo puts them back on their terminal and redo takes them off
// again, with the Edit menu naming each step.
#include <optional>

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"

using journey::ClickButton;
using journey::ClickEmptyCorner;
using journey::NewProgram;
using journey::OnScreen;
using journey::OpenPaletteTab;
using journey::PlaceAndSee;
using journey::PlacedBlock;
using journey::Pins;
using journey::Sheet;
using journey::Side;
using journey::Widen;
using journey::Workshop;

namespace terminal_journey {

const QString kInputsAndOutputs = QStringLiteral("Entrées et sorties");
const QString kInput = QStringLiteral("Entrée TOR");
const QString kOutput = QStringLiteral("Sortie TOR");
const QString kGate = QStringLiteral("Et");

// The terminals of I1 and I2 on the left edge of a new program's sheet, of
// O1 and O2 on its right edge; the gate between them.
constexpr QPoint kInput1(90, 88);
constexpr QPoint kInput2(90, 175);
constexpr QPoint kOutput1(637, 88);
constexpr QPoint kOutput2(637, 175);
constexpr QPoint kGatePlace(330, 250);

// Opens the palette's inputs and outputs tab (once: opening it again
// rebuilds its buttons under the pointer).
bool OpenInputsAndOutputs(Workshop& workshop)
{
    return OpenPaletteTab(workshop, kInputsAndOutputs, kInput);
}

// A new program's sheet, the palette on its inputs and outputs tab; null
// when a step failed.
QWidget* NewSheetWithInputsAndOutputs(Workshop& workshop)
{
    if (!NewProgram(workshop))
        return nullptr;
    Widen(workshop);
    QWidget* sheet = Sheet(workshop);
    return sheet && OpenInputsAndOutputs(workshop) ? sheet : nullptr;
}

// The title of the window a double click at the point opens, closed by
// Cancel; empty when none opens.
QString DoubleClickOpens(Workshop& workshop, QWidget& sheet, QPoint at)
{
    QString title;
    workshop.WhenModalShows([&](QWidget& dialog) {
        title = dialog.windowTitle();
        ClickButton(workshop, dialog, QStringLiteral("Annuler"));
    });
    workshop.DoubleClick(&sheet, at);
    if (!workshop.ModalsAnswered()) {
        // Nothing opened: the waiting answer must not take a later window.
        workshop.WhenModalShows({});
        return {};
    }
    return title;
}


// The same colours pixel by pixel, whatever the two images' formats.
bool SamePicture(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

// Whether the screen shows the block where it was placed: the sheet there
// as it was right after the drop (so on its terminal), and not as before.
bool ShownInPlace(QWidget& sheet, const PlacedBlock& block)
{
    return SamePicture(OnScreen(sheet, block.box), block.after.copy(block.box));
}

bool GoneFromPlace(QWidget& sheet, const PlacedBlock& block)
{
    return SamePicture(OnScreen(sheet, block.box), block.before.copy(block.box));
}

}  // namespace terminal_journey

namespace tj = terminal_journey;

// Inputs on I1 and I2, outputs on O1 and O2; I2 and O1 linked through an
// AND gate. A double click on each opens that block's parameters, whether
// links leave it or not.
TEST(TerminalBlocksJourney, ADoubleClickOnABlockOnATerminalOpensItsParametersLinkedOrNot)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        QWidget* sheet = tj::NewSheetWithInputsAndOutputs(workshop);
        ASSERT_NE(sheet, nullptr);
        const auto input1 = PlaceAndSee(workshop, *sheet, tj::kInput, tj::kInput1);
        const auto input2 = PlaceAndSee(workshop, *sheet, tj::kInput, tj::kInput2);
        const auto output1 = PlaceAndSee(workshop, *sheet, tj::kOutput, tj::kOutput1);
        const auto output2 = PlaceAndSee(workshop, *sheet, tj::kOutput, tj::kOutput2);
        ASSERT_TRUE(OpenPaletteTab(workshop, QStringLiteral("Fonctions logiques"), tj::kGate));
        const auto gate = PlaceAndSee(workshop, *sheet, tj::kGate, tj::kGatePlace);
        ASSERT_TRUE(input1 && input2 && output1 && output2 && gate);

        const QList<QPoint> gateInputs = Pins(*gate, Side::Inputs);
        const QList<QPoint> gateOutputs = Pins(*gate, Side::Outputs);
        const QList<QPoint> fromInput2 = Pins(*input2, Side::Outputs);
        const QList<QPoint> intoOutput1 = Pins(*output1, Side::Inputs);
        ASSERT_FALSE(gateInputs.isEmpty() || gateOutputs.isEmpty() || fromInput2.isEmpty() || intoOutput1.isEmpty());
        workshop.Drag(sheet, fromInput2.front(), sheet, gateInputs.front());
        workshop.Drag(sheet, gateOutputs.front(), sheet, intoOutput1.front());
        ClickEmptyCorner(workshop, *sheet);

        const struct {
            const char* what;
            const PlacedBlock& block;
        } blocks[] = {
            {"the unlinked input on I1", *input1},
            {"the linked input on I2", *input2},
            {"the linked output on O1", *output1},
            {"the unlinked output on O2", *output2},
        };
        for (const auto& each : blocks) {
            SCOPED_TRACE(each.what);
            const QString title = tj::DoubleClickOpens(workshop, *sheet, each.block.box.center());
            EXPECT_FALSE(title.isEmpty()) << "no parameters opened";
            EXPECT_EQ(Workshop::ActiveModal(), nullptr);
            ClickEmptyCorner(workshop, *sheet);
        }
    }));
}

// The block on I1 clicked and erased leaves the terminal empty; undo puts
// it back on its terminal, redo erases it again, and the Edit menu names
// each step as it stands. Delete on a terminal alone erases nothing and
// offers nothing to undo.
TEST(TerminalBlocksJourney, DeleteUndoAndRedoOfABlockOnATerminalKeepTheHistoryTrue)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        QWidget* sheet = tj::NewSheetWithInputsAndOutputs(workshop);
        ASSERT_NE(sheet, nullptr);
        const auto input = PlaceAndSee(workshop, *sheet, tj::kInput, tj::kInput1);
        ASSERT_TRUE(input);
        ASSERT_TRUE(Workshop::WaitFor([&] { return tj::ShownInPlace(*sheet, *input); }));
        const journey::History placed = journey::ReadHistory(workshop);
        EXPECT_EQ(placed.undo, QStringLiteral("Annuler Déposer"));

        workshop.Click(sheet, input->box.center());
        workshop.Key(Qt::Key_Delete);
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_TRUE(Workshop::WaitFor([&] { return tj::GoneFromPlace(*sheet, *input); })) << "Delete left the block";
        const journey::History erased = journey::ReadHistory(workshop);
        EXPECT_EQ(erased.undo, QStringLiteral("Annuler Effacer"));
        EXPECT_EQ(erased.redo, QStringLiteral("-"));

        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        QWidget* now = Sheet(workshop);
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(Workshop::WaitFor([&] { return tj::ShownInPlace(*now, *input); }))
            << "Ctrl+Z did not put the block back on its terminal";
        const journey::History undone = journey::ReadHistory(workshop);
        EXPECT_EQ(undone.undo, QStringLiteral("Annuler Déposer"));
        EXPECT_EQ(undone.redo, QStringLiteral("Rétablir Effacer"));

        workshop.Key(Qt::Key_Y, Qt::ControlModifier);
        now = Sheet(workshop);
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(Workshop::WaitFor([&] { return tj::GoneFromPlace(*now, *input); })) << "Ctrl+Y left the block";
        const journey::History redone = journey::ReadHistory(workshop);
        EXPECT_EQ(redone.undo, QStringLiteral("Annuler Effacer"));
        EXPECT_EQ(redone.redo, QStringLiteral("-"));

        // Back again, then moved off its terminal by a drag: the block
        // answers the drag as any block does.
        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        now = Sheet(workshop);
        ASSERT_NE(now, nullptr);
        ASSERT_TRUE(Workshop::WaitFor([&] { return tj::ShownInPlace(*now, *input); }));
        const QPoint inward(200, 150);
        workshop.Drag(now, input->box.center(), now, input->box.center() + inward);
        ClickEmptyCorner(workshop, *now);
        EXPECT_TRUE(Workshop::WaitFor([&] { return !tj::ShownInPlace(*now, *input); })) << "the drag left the block";
        const QString moved = journey::ReadHistory(workshop).undo;
        EXPECT_EQ(moved, QStringLiteral("Annuler Déplacer"));

        // The empty terminal of I2 selected and Delete pressed: terminals
        // stay, and the history offers nothing new to undo.
        workshop.Click(now, tj::kInput2);
        workshop.Key(Qt::Key_Delete);
        ClickEmptyCorner(workshop, *now);
        EXPECT_EQ(journey::ReadHistory(workshop).undo, moved);
    }));
}

// A right click on an input on I1 and on an output on O1 opens the block's
// context menu; its parameter window opens that block's parameters, the
// same as a double click on it.
TEST(TerminalBlocksJourney, TheContextMenuOfABlockOnATerminalOpensItsParameters)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        QWidget* sheet = tj::NewSheetWithInputsAndOutputs(workshop);
        ASSERT_NE(sheet, nullptr);
        const auto input = PlaceAndSee(workshop, *sheet, tj::kInput, tj::kInput1);
        const auto output = PlaceAndSee(workshop, *sheet, tj::kOutput, tj::kOutput1);
        ASSERT_TRUE(input && output);
        for (const PlacedBlock* block : {&*input, &*output}) {
            SCOPED_TRACE(block == &*input ? "the input on I1" : "the output on O1");
            const QString byDoubleClick = tj::DoubleClickOpens(workshop, *sheet, block->box.center());
            ASSERT_FALSE(byDoubleClick.isEmpty()) << "a double click opened no parameters";
            QString byMenu;
            workshop.WhenModalShows([&](QWidget& dialog) {
                byMenu = dialog.windowTitle();
                ClickButton(workshop, dialog, QStringLiteral("Annuler"));
            });
            EXPECT_TRUE(journey::OpenContextMenu(workshop, *sheet, block->box.center(),
                                                 QStringLiteral("Fenêtre de paramétrage"))
                            .chosen)
                << "the context menu offers no parameter window";
            EXPECT_TRUE(workshop.ModalsAnswered()) << "the parameter window did not open";
            if (!workshop.ModalsAnswered())
                workshop.WhenModalShows({});
            EXPECT_EQ(byMenu, byDoubleClick);
            EXPECT_EQ(Workshop::ActiveModal(), nullptr);
            ClickEmptyCorner(workshop, *sheet);
        }
    }));
}
