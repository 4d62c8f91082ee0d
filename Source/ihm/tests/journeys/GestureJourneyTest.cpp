// Journeys of the editing gestures: blocks dragged from the palette onto
// the sheet, linked pin to pin, their parameters and texts opened by a double
// click, moved, selected with the rubber band, erased, cut, copied and
// pasted, texts placed and edited in place, and undo and redo of each step
// by the Edit menu and by their keys.
#include <algorithm>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <QLabel>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "TimedProgramSteps.h"
#include "toolbars/IhmBarFBD.h"

using journey::ClickButton;
using journey::NewProgram;
using journey::Sheet;
using journey::Workshop;
using journey::ChangedBox;
using journey::ClickEmptyCorner;
using journey::DarkNear;
using journey::DrawnColours;
using journey::Editable;
using journey::FieldAfter;
using journey::FirstInputPin;
using journey::Ink;
using journey::OpenPaletteTab;
using journey::OutputPin;
using journey::PlaceAndSee;
using journey::PlaceBlock;
using journey::PlacedBlock;
using journey::Settled;
using journey::SheetAtRest;
using journey::TypeOver;
using journey::Widen;

namespace {

// Where the journeys put their first block on the sheet.
constexpr QPoint kFirstPlace(250, 200);

// The comment a block's parameter dialog shows on its common page.
QPlainTextEdit* CommentBox(Workshop& workshop, QWidget& dialog)
{
    const QList<QPlainTextEdit*> boxes = workshop.Shown<QPlainTextEdit>(&dialog);
    return boxes.isEmpty() ? nullptr : boxes.front();
}

}  // namespace

TEST(GestureJourney, ADoubleClickOnAPlacedBlockOpensItsParametersAndKeepsWhatWasTyped)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(PlaceBlock(workshop, *sheet, QStringLiteral("Et"), kFirstPlace));

        QString title;
        workshop.WhenModalShows([&](QWidget& dialog) {
            title = dialog.windowTitle();
            QPlainTextEdit* comment = CommentBox(workshop, dialog);
            if (!comment)
                return;
            workshop.Click(comment->viewport());
            workshop.Type(QStringLiteral("porte"));
            ClickButton(workshop, dialog, QStringLiteral("OK"));
        });
        workshop.DoubleClick(sheet, kFirstPlace);
        ASSERT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog opened";
        // The title is the French catalogue's, accents and all.
        EXPECT_EQ(title, QStringLiteral("Fonction ET à 4 entrées"));
        EXPECT_EQ(Workshop::ActiveModal(), nullptr);

        QString shownAgain;
        workshop.WhenModalShows([&](QWidget& dialog) {
            if (QPlainTextEdit* comment = CommentBox(workshop, dialog))
                shownAgain = comment->toPlainText();
            ClickButton(workshop, dialog, QStringLiteral("Annuler"));
        });
        workshop.DoubleClick(sheet, kFirstPlace);
        ASSERT_TRUE(workshop.ModalsAnswered()) << "the second double click opened nothing";
        EXPECT_EQ(shownAgain, QStringLiteral("porte"));
    }));
}

TEST(GestureJourney, UndoAndRedoTakeBackAndBringBackADroppedBlockByKeysAndByMenu)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const QImage empty = SheetAtRest(workshop, *sheet);
        ASSERT_TRUE(PlaceBlock(workshop, *sheet, QStringLiteral("Et"), kFirstPlace));
        const QImage placed = Settled(*sheet);
        const QSet<QRgb> block = DrawnColours(empty, placed);
        ASSERT_FALSE(block.isEmpty());
        const int none = Ink(empty, block);
        const int one = Ink(placed, block);
        // The sheet on the screen after each step: the view may be a new one.
        const auto shows = [&] {
            QWidget* now = Sheet(workshop);
            const QImage seen = now ? Settled(*now) : QImage();
            EXPECT_FALSE(seen.isNull()) << "no sheet on the screen";
            return !seen.isNull() && Ink(seen, block) - none > (one - none) / 2;
        };
        workshop.Click(sheet, QPoint(sheet->width() - 20, sheet->height() - 20));

        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(shows()) << "Ctrl+Z left the block";
        workshop.Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(shows()) << "Ctrl+Y did not bring it back";

        workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Annuler Déposer")});
        EXPECT_FALSE(shows()) << "Edition > Annuler left the block";
        workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Rétablir Déposer")});
        EXPECT_TRUE(shows()) << "Edition > Rétablir did not bring it back";
    }));
}

namespace {

// A new program's sheet with an AND gate linked into a second one below
// and right of it, nothing selected.
struct LinkedGates {
    QWidget* sheet = nullptr;
    PlacedBlock first;
    PlacedBlock second;
};
std::optional<LinkedGates> PlaceLinkedGates(Workshop& workshop)
{
    if (!NewProgram(workshop))
        return std::nullopt;
    Widen(workshop);
    QWidget* sheet = Sheet(workshop);
    if (!sheet)
        return std::nullopt;
    const std::optional<PlacedBlock> first = PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), kFirstPlace);
    const std::optional<PlacedBlock> second =
        first ? PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), kFirstPlace + QPoint(200, 100)) : std::nullopt;
    if (!second)
        return std::nullopt;
    workshop.Drag(sheet, OutputPin(*first), sheet, FirstInputPin(*second));
    ClickEmptyCorner(workshop, *sheet);
    return LinkedGates{sheet, *first, *second};
}

// A point on the link of the gates: it leaves the first's output straight
// to the right.
QPoint OnLink(const LinkedGates& gates)
{
    const QPoint from = OutputPin(gates.first);
    return {from.x() + 20, from.y()};
}

// Whether the screen shows a link through the point.
bool LinkShows(Workshop& workshop, QPoint onLink)
{
    QWidget* sheet = Sheet(workshop);
    return sheet && DarkNear(journey::OnScreen(*sheet), onLink);
}

}  // namespace

TEST(GestureJourney, ALinkDrawnFromPinToPinShowsOpensItsTextAndGoesAndComesBackWithUndoAndRedo)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<LinkedGates> gates = PlaceLinkedGates(workshop);
        ASSERT_TRUE(gates);
        QWidget* sheet = gates->sheet;
        const QPoint onLink = OnLink(*gates);
        const auto linkShows = [&] { return LinkShows(workshop, onLink); };
        ASSERT_TRUE(linkShows()) << "no link drawn from the output";

        QString title;
        QString text;
        workshop.WhenModalShows([&](QWidget& dialog) {
            title = dialog.windowTitle();
            if (const QList<QLineEdit*> edits = workshop.Shown<QLineEdit>(&dialog); !edits.isEmpty())
                text = edits.front()->text();
            ClickButton(workshop, dialog, QStringLiteral("Annuler"));
        });
        workshop.DoubleClick(sheet, onLink);
        ASSERT_TRUE(workshop.ModalsAnswered()) << "the double click on the link opened nothing";
        EXPECT_EQ(title, QStringLiteral("Modifier le texte du lien"));
        EXPECT_FALSE(text.isEmpty()) << "the link's label";

        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(linkShows()) << "Ctrl+Z left the link";
        workshop.Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(linkShows()) << "Ctrl+Y did not bring the link back";
    }));
}

// A right click on a link marks it and offers to erase it: the menu's one
// item is there to be used, and the link leaves the screen; undo brings it
// back.
TEST(GestureJourney, ALinksContextMenuErasesTheLink)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<LinkedGates> gates = PlaceLinkedGates(workshop);
        ASSERT_TRUE(gates);
        const QPoint onLink = OnLink(*gates);
        const auto linkShows = [&] { return LinkShows(workshop, onLink); };
        ASSERT_TRUE(linkShows()) << "no link drawn from the output";

        const journey::ContextMenuSeen seen =
            journey::OpenContextMenu(workshop, *gates->sheet, onLink, QStringLiteral("Effacer"));
        EXPECT_EQ(seen.items, QStringList{QStringLiteral("Effacer")});
        EXPECT_TRUE(seen.chosen) << "the menu's Effacer cannot be chosen";
        EXPECT_TRUE(Workshop::WaitFor([&] { return !linkShows(); })) << "the link is still on the screen";
        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Workshop::WaitFor(linkShows)) << "Ctrl+Z did not bring the link back";
    }));
}

// A link the sheet refuses says why in a box that the mouse closes: the
// gesture's hold on the mouse does not keep the box from its clicks.
TEST(GestureJourney, TheBoxOfARefusedLinkClosesWithItsButton)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<LinkedGates> gates = PlaceLinkedGates(workshop);
        ASSERT_TRUE(gates);
        QString said;
        workshop.WhenModalShows([&](QWidget& box) {
            for (const QLabel* label : box.findChildren<QLabel*>())
                said += label->text();
            ClickButton(workshop, box, QStringLiteral("OK"));
        });
        // The second gate's first input is taken already.
        workshop.Drag(gates->sheet, OutputPin(gates->first), gates->sheet, FirstInputPin(gates->second));
        EXPECT_TRUE(workshop.ModalsAnswered()) << "no box said why the link was refused";
        EXPECT_FALSE(said.isEmpty());
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); })) << "the box is still open";
    }));
}

namespace {

// The in-place editor the sheet shows over a text, if any.
QLineEdit* InPlaceEditor(Workshop& workshop, QWidget& sheet)
{
    const QList<QLineEdit*> editors = workshop.Shown<QLineEdit>(&sheet);
    return editors.isEmpty() ? nullptr : editors.front();
}

// What a double click on the text shows in its editor; Escape leaves it
// unchanged.
QString TextShownForEditing(Workshop& workshop, QWidget& sheet, QPoint at)
{
    workshop.DoubleClick(&sheet, at);
    QLineEdit* editor = InPlaceEditor(workshop, sheet);
    if (!editor)
        return QStringLiteral("<no editor>");
    const QString text = editor->text();
    workshop.Key(Qt::Key_Escape);
    return text;
}

}  // namespace

TEST(GestureJourney, TheTextToolPlacesAVisibleTextThatEditingInPlaceChangesAndUndoBringsBack)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const QRect box(300, 300, 150, 40);
        const auto boxPicture = [&] { return Settled(*sheet, box); };
        const QImage blank = boxPicture();

        workshop.ChooseMenu({QStringLiteral("Dessin"), QStringLiteral("Texte")});
        workshop.Drag(sheet, box.topLeft(), sheet, box.bottomRight());
        QLineEdit* editor = InPlaceEditor(workshop, *sheet);
        ASSERT_NE(editor, nullptr) << "no editor over the new text";
        EXPECT_GE(editor->width(), box.width() / 2) << "the editor is too small to see";
        workshop.Type(QStringLiteral("Bonjour"));
        EXPECT_EQ(editor->text(), QStringLiteral("Bonjour"));
        workshop.Key(Qt::Key_Return);
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_EQ(InPlaceEditor(workshop, *sheet), nullptr);
        const QImage typed = boxPicture();
        EXPECT_NE(typed, blank) << "the text is not drawn";

        const QPoint inText = box.center();
        workshop.DoubleClick(sheet, inText);
        editor = InPlaceEditor(workshop, *sheet);
        ASSERT_NE(editor, nullptr) << "a double click on the text opened no editor";
        EXPECT_EQ(editor->text(), QStringLiteral("Bonjour"));
        workshop.Key(Qt::Key_End);
        workshop.Type(QStringLiteral(" 2"));
        workshop.Key(Qt::Key_Return);
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_NE(boxPicture(), typed) << "the edited text is drawn as before";
        EXPECT_EQ(TextShownForEditing(workshop, *sheet, inText), QStringLiteral("Bonjour 2"));

        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(TextShownForEditing(workshop, *sheet, inText), QStringLiteral("Bonjour"));
        workshop.Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(TextShownForEditing(workshop, *sheet, inText), QStringLiteral("Bonjour 2"));
    }));
}

TEST(GestureJourney, MoveRubberBandDeleteCutCopyAndPasteWorkByMouseKeysAndMenu)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const std::optional<PlacedBlock> placed = PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), kFirstPlace);
        ASSERT_TRUE(placed);
        const QSet<QRgb> ink = DrawnColours(placed->before, placed->after);
        ASSERT_FALSE(ink.isEmpty());
        const int none = Ink(placed->before, ink);
        const int perBlock = Ink(placed->after, ink) - none;
        ASSERT_GT(perBlock, 0);
        // How many blocks the sheet shows, by their ink.
        const auto blocks = [&] {
            const int drawn = Ink(Settled(*sheet), ink) - none;
            return (drawn + perBlock / 2) / perBlock;
        };
        const auto shownAt = [&](const QRect& area) { return Ink(Settled(*sheet, area), ink) > perBlock / 2; };

        // Move: the block leaves its place for the one it is dropped on.
        const QPoint offset(160, 0);
        const QRect moved = placed->box.translated(offset);
        workshop.Drag(sheet, placed->box.center(), sheet, placed->box.center() + offset);
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_FALSE(shownAt(placed->box)) << "the block stayed";
        EXPECT_TRUE(shownAt(moved)) << "the block is not where it was dropped";

        // The rubber band around it selects it; Delete erases it; undo brings it back.
        const auto rubberBand = [&] {
            workshop.Drag(sheet, moved.topLeft() - QPoint(20, 20), sheet, moved.bottomRight() + QPoint(20, 20));
        };
        rubberBand();
        workshop.Key(Qt::Key_Delete);
        EXPECT_EQ(blocks(), 0) << "Delete left the block";
        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(blocks(), 1);

        // Copy and paste by the keys: a second block.
        rubberBand();
        workshop.Key(Qt::Key_C, Qt::ControlModifier);
        workshop.Key(Qt::Key_V, Qt::ControlModifier);
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_EQ(blocks(), 2) << "Ctrl+C, Ctrl+V";
        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(blocks(), 1);

        // Cut and paste by the keys, then by the menu.
        rubberBand();
        workshop.Key(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(blocks(), 0) << "Ctrl+X";
        workshop.Key(Qt::Key_V, Qt::ControlModifier);
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_EQ(blocks(), 1) << "Ctrl+V after Ctrl+X";

        workshop.Key(Qt::Key_A, Qt::ControlModifier);
        workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Couper")});
        EXPECT_EQ(blocks(), 0) << "Edition > Couper";
        workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Coller")});
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_EQ(blocks(), 1) << "Edition > Coller";
        // A paste by the menu steps 12 units down and right of the last one:
        // the copy lies partly over the block, so its ink is counted, not
        // its blocks.
        const int inkOfOne = Ink(Settled(*sheet), ink);
        workshop.Key(Qt::Key_A, Qt::ControlModifier);
        workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Copier")});
        workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Coller")});
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_GT(Ink(Settled(*sheet), ink), inkOfOne + perBlock / 4) << "Edition > Copier, Coller";
    }));
}

namespace {

// Where the image shows the colour within the columns: the smallest
// rectangle that holds all of it.
QRect PlaceOf(const QImage& image, QRgb colour, int left, int right)
{
    QRect place;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, image.width() - 1); ++x)
            if (image.pixel(x, y) == colour)
                place |= QRect(x, y, 1, 1);
    return place;
}

std::string Corners(const QRect& r)
{
    return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ")-(" + std::to_string(r.right()) +
           ", " + std::to_string(r.bottom()) + ")";
}

}  // namespace

// A selected block is framed by itself, not with the links that leave it,
// and the marks around it go with it when it moves: nothing stays drawn
// where it was.
TEST(GestureJourney, TheMarksOfAMovedLinkedBlockStayAroundIt)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<LinkedGates> gates = PlaceLinkedGates(workshop);
        ASSERT_TRUE(gates);
        QWidget& sheet = *gates->sheet;
        const QRect box = gates->first.box;
        constexpr int kAround = 12;

        const QImage plain = Settled(sheet);
        // The pointer comes onto the block, which it frames, then clicks.
        workshop.MoveTo(&sheet, box.center());
        workshop.Click(&sheet, box.center());
        const QRect marked = ChangedBox(plain, Settled(sheet));
        EXPECT_FALSE(marked.isEmpty()) << "the click showed no mark on the block";
        EXPECT_TRUE(box.adjusted(-kAround, -kAround, kAround, kAround).contains(marked))
            << "the marks of the selected block reach out to " << Corners(marked);

        const QPoint offset(0, 200);
        workshop.Drag(&sheet, box.center(), &sheet, box.center() + offset);
        const QImage moved = Settled(sheet);
        ClickEmptyCorner(workshop, sheet);
        const QRect left = ChangedBox(Settled(sheet), moved);
        const QRect movedBox = box.translated(offset);
        EXPECT_FALSE(left.isEmpty()) << "the moved block showed no mark";
        EXPECT_TRUE(movedBox.adjusted(-kAround, -kAround, kAround, kAround).contains(left))
            << "marks drawn away from the moved block, at " << Corners(left);
    }));
}

// The arrows step the selected block, linked or not, and the frame drawn
// around the block under the pointer goes with it.
TEST(GestureJourney, TheArrowsStepASelectedLinkedBlockAndTheFrameUnderThePointerGoesWithIt)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<LinkedGates> gates = PlaceLinkedGates(workshop);
        ASSERT_TRUE(gates);
        QWidget& sheet = *gates->sheet;
        const QRect box = gates->first.box;
        // The colour of the selection's frame and of the frame around the
        // block under the pointer.
        const QRgb frameColour = qRgb(0x00, 0xFF, 0xFC);
        const int left = box.left() - 12;
        const int right = box.right() + 12;

        const QImage atRest = Settled(sheet);
        workshop.MoveTo(&sheet, box.center());
        workshop.Click(&sheet, box.center());
        const QRect framed = PlaceOf(Settled(sheet), frameColour, left, right);
        ASSERT_FALSE(framed.isEmpty()) << "no frame around the selected block";

        for (int press = 0; press < 4; ++press)
            workshop.Key(Qt::Key_Down);
        const QRect framedAfter = PlaceOf(Settled(sheet), frameColour, left, right);
        ClickEmptyCorner(workshop, sheet);
        const QRect changed = ChangedBox(atRest, Settled(sheet));
        ASSERT_FALSE(changed.isEmpty()) << "the arrows did not move the block";
        EXPECT_GT(changed.bottom(), box.bottom()) << "the block did not go down";
        EXPECT_GT(framedAfter.top(), framed.top()) << "the frames stayed where the block was";
        EXPECT_EQ(framedAfter.size(), framed.size()) << "a frame stayed behind the block at " << Corners(framedAfter);
    }));
}

// The frame drawn around the block under the pointer goes when the pointer
// leaves the sheet for the palette, as it goes when the pointer moves off
// the block over the sheet.
TEST(GestureJourney, TheFrameAroundTheBlockUnderThePointerGoesWhenThePointerLeavesTheSheet)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<LinkedGates> gates = PlaceLinkedGates(workshop);
        ASSERT_TRUE(gates);
        QWidget& sheet = *gates->sheet;
        const QRect box = gates->first.box;
        const QRgb frameColour = qRgb(0x00, 0xFF, 0xFC);
        const int left = box.left() - 12;
        const int right = box.right() + 12;
        auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
        ASSERT_TRUE(palette && palette->isVisible());

        workshop.MoveTo(&sheet, box.center());
        ASSERT_FALSE(PlaceOf(Settled(sheet), frameColour, left, right).isEmpty()) << "no frame under the pointer";
        workshop.MoveTo(palette, QPoint(palette->width() / 2, palette->height() / 2));
        const QRect leftBehind = PlaceOf(Settled(sheet), frameColour, left, right);
        EXPECT_TRUE(leftBehind.isEmpty()) << "a frame stayed at " << Corners(leftBehind);
    }));
}

// A block's comment shows folded, its fold icon alone under the block; a
// click on the icon unfolds it, showing its text, and a second click folds
// it again.
TEST(GestureJourney, AClickOnACommentsFoldIconShowsItsTextAndASecondOneHidesIt)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(PlaceBlock(workshop, *sheet, QStringLiteral("Et"), kFirstPlace));
        ClickEmptyCorner(workshop, *sheet);
        const QImage bare = Settled(*sheet);

        workshop.WhenModalShows([&](QWidget& dialog) {
            QPlainTextEdit* comment = CommentBox(workshop, dialog);
            if (comment) {
                workshop.Click(comment->viewport());
                workshop.Type(QStringLiteral("porte du garage"));
            }
            ClickButton(workshop, dialog, QStringLiteral("OK"));
        });
        workshop.DoubleClick(sheet, kFirstPlace);
        ASSERT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog opened";
        ClickEmptyCorner(workshop, *sheet);
        const QImage folded = Settled(*sheet);
        const QRect icon = ChangedBox(bare, folded);
        ASSERT_FALSE(icon.isEmpty()) << "the folded comment shows no icon";

        workshop.Click(sheet, icon.center());
        const QImage unfolded = Settled(*sheet);
        const QRect text = ChangedBox(folded, unfolded);
        EXPECT_GT(text.width(), icon.width() + 20) << "the click on the icon showed no text: " << Corners(text);
        workshop.Click(sheet, icon.center());
        EXPECT_TRUE(Settled(*sheet) == folded) << "the second click did not fold the comment again";
    }));
}

// Two blocks taken by the rubber band and grouped: the group's frame goes
// around both, and the blocks look as before, the timer's pin names over
// its picture.
TEST(GestureJourney, GroupedBlocksAreFramedTogetherAndLookAsBefore)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        QWidget* sheet = drawn->sheet;
        const journey::TimedProgram* program = &drawn->program;
        ClickEmptyCorner(workshop, *sheet);
        const QRect both = program->gate.box.united(program->timer.box);
        const QImage before = Settled(*sheet);

        workshop.Drag(sheet, both.topLeft() - QPoint(15, 15), sheet, both.bottomRight() + QPoint(15, 15));
        workshop.ChooseMenu({QStringLiteral("Outils"), QStringLiteral("Grouper")});
        const QRect framed = ChangedBox(before, Settled(*sheet));
        EXPECT_TRUE(framed.contains(program->gate.box.center()) && framed.contains(program->timer.box.center()) &&
                    both.adjusted(-30, -30, 30, 30).contains(framed))
            << "the group's frame is at " << Corners(framed);
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_TRUE(Settled(*sheet) == before) << "the grouped blocks look otherwise: " << Corners(ChangedBox(before, Settled(*sheet)));
    }));
}

// The counter's pulse can be set only for a repetitive cycle: a click on
// "Répétitif" opens its field to typing, and the dialog keeps what was typed.
TEST(GestureJourney, ACounterFromItsPaletteTabKeepsThePresetAndTheRepetitivePulseTypedInItsParameters)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const QString counter = QStringLiteral("Compteur");
        ASSERT_TRUE(OpenPaletteTab(workshop, QStringLiteral("Temporisations et compteurs"), counter));
        ASSERT_TRUE(PlaceBlock(workshop, *sheet, counter, kFirstPlace));

        const QString preset = QStringLiteral("Présélection");
        const QString pulse = QStringLiteral("Durée de l'impulsion");
        const QString single = QStringLiteral("Unique");
        const QString repetitive = QStringLiteral("Répétitif");
        // Whether the pulse could be typed on opening and after each cycle
        // was chosen.
        bool repetitiveAtFirst = false;
        bool pulseOpenAtFirst = true;
        bool pulseOpenWhenRepetitive = false;
        bool pulseOpenWhenSingle = true;
        workshop.WhenModalShows([&](QWidget& dialog) {
            QLineEdit* presetField = FieldAfter(workshop, dialog, preset);
            auto* repetitiveChoice = qobject_cast<QAbstractButton*>(workshop.WithText(repetitive, &dialog));
            QWidget* singleChoice = workshop.WithText(single, &dialog);
            if (!presetField || !repetitiveChoice || !singleChoice)
                return;
            TypeOver(workshop, *presetField, QStringLiteral("25"));
            repetitiveAtFirst = repetitiveChoice->isChecked();
            pulseOpenAtFirst = Editable(FieldAfter(workshop, dialog, pulse));
            workshop.Click(singleChoice);
            pulseOpenWhenSingle = Editable(FieldAfter(workshop, dialog, pulse));
            workshop.Click(repetitiveChoice);
            QLineEdit* pulseField = FieldAfter(workshop, dialog, pulse);
            pulseOpenWhenRepetitive = Editable(pulseField);
            if (pulseOpenWhenRepetitive)
                TypeOver(workshop, *pulseField, QStringLiteral("7"));
            ClickButton(workshop, dialog, QStringLiteral("OK"));
        });
        workshop.DoubleClick(sheet, kFirstPlace);
        ASSERT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog opened";
        EXPECT_EQ(Workshop::ActiveModal(), nullptr) << "OK left the dialog open";
        EXPECT_EQ(pulseOpenAtFirst, repetitiveAtFirst) << "the pulse on opening";
        EXPECT_FALSE(pulseOpenWhenSingle) << "the pulse of a single cycle";
        EXPECT_TRUE(pulseOpenWhenRepetitive) << "the pulse of a repetitive cycle";

        QString shownPreset;
        QString shownPulse;
        bool stillRepetitive = false;
        workshop.WhenModalShows([&](QWidget& dialog) {
            if (QLineEdit* field = FieldAfter(workshop, dialog, preset))
                shownPreset = field->text();
            if (QLineEdit* field = FieldAfter(workshop, dialog, pulse); Editable(field))
                shownPulse = field->text();
            if (auto* choice = qobject_cast<QAbstractButton*>(workshop.WithText(repetitive, &dialog)))
                stillRepetitive = choice->isChecked();
            ClickButton(workshop, dialog, QStringLiteral("Annuler"));
        });
        workshop.DoubleClick(sheet, kFirstPlace);
        ASSERT_TRUE(workshop.ModalsAnswered());
        EXPECT_EQ(shownPreset, QStringLiteral("25"));
        EXPECT_TRUE(stillRepetitive);
        EXPECT_EQ(shownPulse, QStringLiteral("7"));
    }));
}

namespace {

// One choice in the timers' wizard and the block it gives, known by the
// title of the parameters a double click on it opens.
struct TimerChoice {
    const char* radio;
    bool externalSetpoint;
    QPoint place;
    const char* parameters;  // the title of the block's parameters
};

// Drops the timers' wizard at `at`, picks `choice` in its dialog (ticking
// the external setpoint first when asked) and answers with `button`. Gives
// whether the setpoint box could still be ticked once the choice was made.
bool DropTimersWizard(Workshop& workshop, QWidget& sheet, const TimerChoice& choice, const QString& button,
                      bool* setpointOpen = nullptr)
{
    bool answered = false;
    workshop.WhenModalShows([&](QWidget& dialog) {
        auto* setpoint = qobject_cast<QAbstractButton*>(workshop.WithText(QStringLiteral("Consigne externe"), &dialog));
        QWidget* radio = workshop.WithText(QString::fromUtf8(choice.radio), &dialog);
        if (!setpoint || !radio || dialog.windowTitle() != QStringLiteral("Temporisateurs"))
            return;
        if (choice.externalSetpoint)
            workshop.Click(setpoint);
        workshop.Click(radio);
        if (setpointOpen)
            *setpointOpen = setpoint->isEnabled();
        answered = ClickButton(workshop, dialog, button);
    });
    PlaceBlock(workshop, sheet, QStringLiteral("Temporisateurs"), choice.place);
    return answered && workshop.ModalsAnswered();
}

// The title of the parameters a double click on the point opens.
QString ParametersTitle(Workshop& workshop, QWidget& sheet, QPoint at)
{
    QString title = QStringLiteral("<no dialog>");
    workshop.WhenModalShows([&](QWidget& dialog) {
        title = dialog.windowTitle();
        ClickButton(workshop, dialog, QStringLiteral("Annuler"));
    });
    workshop.DoubleClick(&sheet, at);
    return title;
}

}  // namespace

// The timers' button of the timers tab is a wizard: dropped on the sheet it
// asks which of its five timers to make, with or without an external
// setpoint (which the pulse timer does not take), and places that block;
// Cancel places nothing.
TEST(GestureJourney, TheTimersWizardDroppedOnTheSheetPlacesTheTimerChosenInItsDialog)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(OpenPaletteTab(workshop, QStringLiteral("Temporisations et compteurs"), QStringLiteral("Temporisateurs")));

        // Each choice gives its own block; with the setpoint box, the
        // on-delay timer is another block than without. The pulse timer
        // closes the box even when it was ticked before.
        const TimerChoice choices[] = {
            {"Fonction A-C : Temporisateur", false, {200, 150}, "Retard à la marche et à l'arrêt"},
            {"Fonction A-C : Temporisateur", true, {400, 150}, "Temporisateur retard marche et arrêt"},
            {"Fonction BW : Impulsion sur front", true, {200, 300}, "Impulsion sur front"},
            {"Fonction Li/L : Clignoteur", false, {400, 300}, "Générateur d'impulsions cycliques"},
            {"Fonction B/H : Temporisateur", true, {200, 450}, "Temporisateur à impulsion"},
            {"Fonction Totalisateur", false, {400, 450}, "Totalisateur de comptage"},
        };
        for (const TimerChoice& choice : choices) {
            SCOPED_TRACE(std::string(choice.radio) + (choice.externalSetpoint ? " with setpoint" : ""));
            bool setpointOpen = false;
            ASSERT_TRUE(DropTimersWizard(workshop, *sheet, choice, QStringLiteral("OK"), &setpointOpen));
            ClickEmptyCorner(workshop, *sheet);
            EXPECT_EQ(ParametersTitle(workshop, *sheet, choice.place), QString::fromUtf8(choice.parameters));
            const bool pulse = QString::fromUtf8(choice.radio).contains(QStringLiteral("BW"));
            EXPECT_EQ(setpointOpen, !pulse) << "the setpoint box";
        }

        // Cancel: the drop leaves the sheet as it was.
        ClickEmptyCorner(workshop, *sheet);
        const QImage before = Settled(*sheet);
        const TimerChoice cancelled{"Fonction A-C : Temporisateur", false, {300, 600}, ""};
        ASSERT_TRUE(DropTimersWizard(workshop, *sheet, cancelled, QStringLiteral("Annuler")));
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_EQ(Settled(*sheet), before) << "Cancel placed a block";
    }));
}

// A move and a parameter change are each one step of the history: undo
// takes the block back to where it was, redo moves it again, and undo takes
// its comment back to what it was; what the sheet shows is read from the
// screen.
TEST(GestureJourney, UndoAndRedoTakeBackAndBringBackAMoveAndAParameterChange)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const std::optional<PlacedBlock> placed = PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), kFirstPlace);
        ASSERT_TRUE(placed);
        const QSet<QRgb> ink = DrawnColours(placed->before, placed->after);
        ASSERT_FALSE(ink.isEmpty());
        const int perBlock = Ink(placed->after.copy(placed->box), ink) - Ink(placed->before.copy(placed->box), ink);
        ASSERT_GT(perBlock, 0);
        const QPoint offset(200, 120);
        const QRect moved = placed->box.translated(offset);
        // Whether the screen shows the block in the area; the view may be a
        // new one after a step.
        const auto shownAt = [&](const QRect& area) {
            QWidget* now = Sheet(workshop);
            return now && Workshop::WaitFor([&] {
                       const QImage seen = journey::OnScreen(*now, area);
                       return !seen.isNull() && Ink(seen, ink) > perBlock / 2;
                   });
        };

        workshop.Drag(sheet, placed->box.center(), sheet, placed->box.center() + offset);
        ClickEmptyCorner(workshop, *sheet);
        ASSERT_TRUE(shownAt(moved)) << "the block is not where it was dropped";
        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(shownAt(placed->box)) << "Ctrl+Z did not take the block back";
        const QImage left = journey::OnScreen(*Sheet(workshop), moved);
        EXPECT_LE(Ink(left, ink), perBlock / 2) << "Ctrl+Z left the block where it was moved";
        workshop.Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(shownAt(moved)) << "Ctrl+Y did not move the block again";

        // The comment typed in the block's parameters, then undone and redone.
        const auto comment = [&](const QString& typed) {
            QString shown = QStringLiteral("<no dialog>");
            workshop.WhenModalShows([&](QWidget& dialog) {
                QPlainTextEdit* box = CommentBox(workshop, dialog);
                if (!box) {
                    ClickButton(workshop, dialog, QStringLiteral("Annuler"));
                    return;
                }
                shown = box->toPlainText();
                if (typed.isEmpty()) {
                    ClickButton(workshop, dialog, QStringLiteral("Annuler"));
                    return;
                }
                workshop.Click(box->viewport());
                workshop.Type(typed);
                ClickButton(workshop, dialog, QStringLiteral("OK"));
            });
            QWidget* now = Sheet(workshop);
            if (now)
                workshop.DoubleClick(now, moved.center());
            return shown;
        };
        // The dialog is opened only after each step: a look at it ends in
        // Cancel, which the history must not count.
        EXPECT_EQ(comment(QStringLiteral("porte")), QString());
        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(comment({}), QString()) << "Ctrl+Z kept the comment";
        EXPECT_TRUE(shownAt(moved)) << "the parameter step moved the block";
    }));
}

// The timed program scrolled down by the arrow of the sheet's scroll bar:
// the gate, the timer and the link between them show as before, only
// higher, with their pins, the timer's pin names and the link.
TEST(GestureJourney, AScrolledSheetShowsItsBlocksPinsAndLinksAsBeforeOnlyHigher)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> timed = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(timed);
        QWidget& sheet = *timed->sheet;
        ClickEmptyCorner(workshop, sheet);
        QScrollBar* bar = nullptr;
        for (QScrollBar* each : sheet.parentWidget()->findChildren<QScrollBar*>())
            if (each->orientation() == Qt::Vertical && each->isVisible())
                bar = each;
        ASSERT_NE(bar, nullptr) << "the sheet shows no vertical scroll bar";
        const QRect content = timed->program.gate.box.united(timed->program.timer.box);
        const QImage before = journey::OnScreen(sheet, content);
        ASSERT_FALSE(before.isNull());

        const int start = bar->value();
        workshop.Click(bar, QPoint(bar->width() / 2, bar->height() - bar->width() / 2));
        ASSERT_TRUE(Workshop::WaitFor([&] { return bar->value() > start; })) << "the arrow scrolled nothing";
        // Found again at some height above, pixel for pixel.
        bool found = false;
        EXPECT_TRUE(Workshop::WaitFor([&] {
            const QImage after = journey::OnScreen(sheet);
            for (int up = 1; !found && up <= content.top(); ++up)
                found = after.copy(content.translated(0, -up)) == before;
            return found;
        })) << "the scrolled sheet does not show the blocks and the link as before";
    }));
}
