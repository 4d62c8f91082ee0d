// Journeys of the editing gestures: blocks dragged from the palette onto
// the sheet, linked pin to pin, their parameters and texts opened by a double
// click, moved, selected with the rubber band, erased, cut, copied and
// pasted, texts placed and edited in place, and undo and redo of each step
// by the Edit menu and by their keys.
#include <algorithm>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QHash>
#include <QSet>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"

using journey::ClickButton;
using journey::FirstInputPin;
using journey::OpenPaletteTab;
using journey::OutputPin;
using journey::PlaceAndSee;
using journey::PlacedBlock;
using journey::Widen;
using journey::NewProgram;
using journey::Sheet;
using journey::Workshop;

namespace {

// Where the journeys put their first block on the sheet.
constexpr QPoint kFirstPlace(250, 200);

// Drags the palette's block named `name` onto the sheet at `at`; true when
// the sheet's drawing changed.
bool PlaceBlock(Workshop& workshop, QWidget& sheet, const QString& name, QPoint at)
{
    QWidget* button = workshop.WithToolTip(name);
    if (!button)
        return false;
    const QImage before = sheet.grab().toImage();
    workshop.Drag(button, {}, &sheet, at);
    return sheet.grab().toImage() != before;
}

// The comment a block's parameter dialog shows on its common page.
QPlainTextEdit* CommentBox(Workshop& workshop, QWidget& dialog)
{
    const QList<QPlainTextEdit*> boxes = workshop.Shown<QPlainTextEdit>(&dialog);
    return boxes.isEmpty() ? nullptr : boxes.front();
}

QHash<QRgb, int> Histogram(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return counts;
}

// The colours a gesture drew: those the image after shows far more of than
// the image before, which showed little of them.
QSet<QRgb> DrawnColours(const QImage& before, const QImage& after)
{
    constexpr int kSeen = 40;
    const QHash<QRgb, int> old = Histogram(before);
    QSet<QRgb> drawn;
    const QHash<QRgb, int> now = Histogram(after);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (it.value() - old.value(it.key()) >= kSeen && old.value(it.key()) * 4 < it.value())
            drawn.insert(it.key());
    return drawn;
}

// How many pixels of the image have one of the colours. Counting colours
// rather than comparing pictures keeps the check true when a step scrolls.
int Ink(const QImage& image, const QSet<QRgb>& colours)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += colours.contains(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// Clicks an empty corner of the sheet, which clears the selection.
void ClickEmptyCorner(Workshop& workshop, QWidget& sheet)
{
    workshop.Click(&sheet, QPoint(sheet.width() - 20, sheet.height() - 20));
}

// A line drawn through the point, give or take its pin's few pixels.
bool DarkNear(const QImage& image, QPoint at)
{
    constexpr int kSlack = 3;
    for (int dy = -kSlack; dy <= kSlack; ++dy)
        if (image.valid(at.x(), at.y() + dy) && qGray(image.pixel(at.x(), at.y() + dy)) < 100)
            return true;
    return false;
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
        EXPECT_TRUE(title.contains(QStringLiteral("ET"))) << title.toStdString();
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
        const QImage empty = sheet->grab().toImage();
        ASSERT_TRUE(PlaceBlock(workshop, *sheet, QStringLiteral("Et"), kFirstPlace));
        const QImage placed = sheet->grab().toImage();
        const QSet<QRgb> block = DrawnColours(empty, placed);
        ASSERT_FALSE(block.isEmpty());
        const int none = Ink(empty, block);
        const int one = Ink(placed, block);
        // The sheet after each step: the view may be a new one.
        const auto shows = [&] {
            QWidget* now = Sheet(workshop);
            const int ink = now ? Ink(now->grab().toImage(), block) : none;
            return ink - none > (one - none) / 2;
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

TEST(GestureJourney, ALinkDrawnFromPinToPinShowsOpensItsTextAndGoesAndComesBackWithUndoAndRedo)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const std::optional<PlacedBlock> first = PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), kFirstPlace);
        ASSERT_TRUE(first);
        const std::optional<PlacedBlock> second =
            PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), kFirstPlace + QPoint(200, 100));
        ASSERT_TRUE(second);

        const QPoint from = OutputPin(*first);
        const QPoint to = FirstInputPin(*second);
        workshop.Drag(sheet, from, sheet, to);
        ClickEmptyCorner(workshop, *sheet);
        // The link leaves the output straight to the right.
        const QPoint onLink(from.x() + 20, from.y());
        const auto linkShows = [&] {
            QWidget* now = Sheet(workshop);
            return now && DarkNear(now->grab().toImage(), onLink);
        };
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
        const auto boxPicture = [&] { return sheet->grab().toImage().copy(box); };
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
            const int drawn = Ink(sheet->grab().toImage(), ink) - none;
            return (drawn + perBlock / 2) / perBlock;
        };
        const auto shownAt = [&](const QRect& area) {
            return Ink(sheet->grab().toImage().copy(area), ink) > perBlock / 2;
        };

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
        const int inkOfOne = Ink(sheet->grab().toImage(), ink);
        workshop.Key(Qt::Key_A, Qt::ControlModifier);
        workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Copier")});
        workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Coller")});
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_GT(Ink(sheet->grab().toImage(), ink), inkOfOne + perBlock / 4) << "Edition > Copier, Coller";
    }));
}

namespace {

// The field that follows the label reading `label` in the window.
QLineEdit* FieldAfter(Workshop& workshop, QWidget& window, const QString& label)
{
    bool seen = false;
    for (QWidget* widget : workshop.ShownWidgets(&window)) {
        if (auto* field = qobject_cast<QLineEdit*>(widget); field && seen)
            return field;
        if (widget == workshop.WithText(label, &window))
            seen = true;
    }
    return nullptr;
}

// Types `text` over what the field holds.
void TypeOver(Workshop& workshop, QLineEdit& field, const QString& text)
{
    workshop.Click(&field);
    workshop.Key(Qt::Key_A, Qt::ControlModifier);
    workshop.Type(text);
}

// Whether a person can type into the field.
bool Editable(const QLineEdit* field)
{
    return field && field->isEnabled() && !field->isReadOnly();
}

}  // namespace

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
