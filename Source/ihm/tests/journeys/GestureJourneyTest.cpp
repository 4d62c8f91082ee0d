// Journeys of the editing gestures: blocks dragged from the palette onto
// the sheet, their parameters opened by a double click, and the Edit
// menu's undo and redo with their keys.
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"

using journey::ClickButton;
using journey::NewProgram;
using journey::Sheet;
using journey::Workshop;

namespace {

// Where the journeys put their first block on the sheet.
constexpr QPoint kFirstPlace(250, 200);

// The palette's blocks sit at the right end of the bars: the person widens
// the window until they show.
void Widen(Workshop& workshop)
{
    workshop.Window().resize(2600, 1000);
    Workshop::WaitFor([&] { return workshop.Window().width() == 2600; });
}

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
