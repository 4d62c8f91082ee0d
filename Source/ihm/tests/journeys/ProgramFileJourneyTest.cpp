// Journeys of a program's life as a file and a compiled program: a drawn
// program is saved, closed and opened again and its sheet looks the same;
// checking the program shows its result.
#include <algorithm>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"

using journey::ChooseFile;
using journey::ClickButton;
using journey::ImportApplication;
using journey::NewProgram;
using journey::OnScreen;
using journey::SaveAs;
using journey::Settled;
using journey::Sheet;
using journey::Workshop;

namespace {

bool ShowsAProgram(Workshop& workshop)
{
    return workshop.Window().windowTitle().contains(QStringLiteral("Edition"));
}

// The same drawing, up to a few pixels of scrolling and the scroll bars a
// new window may show or not.
bool SameDrawing(const QImage& a, const QImage& b)
{
    constexpr int kShift = 4;
    constexpr int kBars = 30;
    const int width = std::min(a.width(), b.width()) - kBars - 2 * kShift;
    const int height = std::min(a.height(), b.height()) - kBars - 2 * kShift;
    for (int dy = -kShift; dy <= kShift; ++dy)
        for (int dx = -kShift; dx <= kShift; ++dx) {
            bool same = true;
            for (int y = kShift; same && y < kShift + height; ++y)
                for (int x = kShift; same && x < kShift + width; ++x)
                    same = a.pixel(x, y) == b.pixel(x + dx, y + dy);
            if (same)
                return true;
        }
    return false;
}

// What a person sees along the journey that draws two AND gates, saves the
// program, closes it and opens it again: the window's title after each step
// and the sheet before and after.
struct SavedAndReopened {
    QString titleDrawn;
    QString titleSaved;
    QString titleOpened;
    QImage drawn;
    QImage reopened;
};

// The journey, or nothing when a step failed.
std::optional<SavedAndReopened> DrawSaveCloseAndReopen(Workshop& workshop)
{
    if (!NewProgram(workshop))
        return std::nullopt;
    workshop.Window().resize(2600, 1000);
    Workshop::WaitFor([&] { return workshop.Window().width() == 2600; });
    QWidget* sheet = Sheet(workshop);
    QWidget* andGate = workshop.WithToolTip(QStringLiteral("Et"));
    if (!sheet || !andGate)
        return std::nullopt;
    SavedAndReopened seen;
    workshop.Drag(andGate, {}, sheet, QPoint(250, 200));
    workshop.Drag(andGate, {}, sheet, QPoint(450, 300));
    workshop.Click(sheet, QPoint(sheet->width() - 20, sheet->height() - 20));
    seen.drawn = Settled(*sheet);
    seen.titleDrawn = workshop.Window().windowTitle();

    const QString path = workshop.Home() + QStringLiteral("/essai");
    if (!SaveAs(workshop, path) || !QDir(workshop.Home()).exists(QStringLiteral("essai.pk7")))
        return std::nullopt;
    seen.titleSaved = workshop.Window().windowTitle();
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Fermer")});
    if (!Workshop::WaitFor([&] { return !ShowsAProgram(workshop); }))
        return std::nullopt;
    ChooseFile(workshop, path + QStringLiteral(".pk7"));
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Ouvrir...")});
    if (!workshop.ModalsAnswered() || !Workshop::WaitFor([&] { return ShowsAProgram(workshop); }))
        return std::nullopt;
    QWidget* reopened = Sheet(workshop);
    if (!reopened)
        return std::nullopt;
    seen.titleOpened = workshop.Window().windowTitle();
    seen.reopened = Settled(*reopened);
    return seen;
}

}  // namespace

TEST(ProgramFileJourney, ASavedProgramClosedAndOpenedAgainLooksTheSameEverywhere)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const auto seen = DrawSaveCloseAndReopen(workshop);
        ASSERT_TRUE(seen);
        EXPECT_TRUE(SameDrawing(seen->drawn, seen->reopened));
    }));
}

// The window's title names the program's file once it has one, and marks
// the changes not yet saved with a "*".
TEST(ProgramFileJourney, TheWindowTitleNamesTheFileSavedAndOpenedAndMarksUnsavedChanges)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const auto seen = DrawSaveCloseAndReopen(workshop);
        ASSERT_TRUE(seen);
        EXPECT_TRUE(seen->titleDrawn.contains(QStringLiteral("SansTitre1 - Edition*")))
            << seen->titleDrawn.toStdString();
        EXPECT_TRUE(seen->titleSaved.contains(QStringLiteral("essai.pk7 - Edition")))
            << seen->titleSaved.toStdString();
        EXPECT_FALSE(seen->titleSaved.contains(QLatin1Char('*'))) << seen->titleSaved.toStdString();
        EXPECT_TRUE(seen->titleOpened.contains(QStringLiteral("essai.pk7 - Edition")))
            << seen->titleOpened.toStdString();
        EXPECT_FALSE(seen->titleOpened.contains(QLatin1Char('*'))) << seen->titleOpened.toStdString();
    }));
}

// Closing a changed program asks whether to save it. The menu that asked
// still runs under the question, whose loop turns while a person reads it:
// the menu bar made again meanwhile must not take the old one with it.
TEST(ProgramFileJourney, AChangedProgramClosedWithoutSavingLeavesAWindowThatStillWorks)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        const QPointer<QMenuBar> asking = workshop.Window().menuBar();
        bool askingBarLived = false;
        workshop.WhenModalShows([&](QWidget& question) {
            Workshop::WaitFor([&] { return asking.isNull() || workshop.Window().menuBar() != asking.data(); });
            // What the question's own loop deletes as it turns while the
            // person reads.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            askingBarLived = !asking.isNull();
            ClickButton(workshop, question, QStringLiteral("Non"));
        });
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Fermer")});
        EXPECT_TRUE(workshop.ModalsAnswered());
        EXPECT_TRUE(askingBarLived);
        ASSERT_TRUE(Workshop::WaitFor([&] { return !ShowsAProgram(workshop); }));
        ASSERT_TRUE(NewProgram(workshop)) << "the menus of the window without a program answer";
    }));
}

TEST(ProgramFileJourney, CheckingAProgramShowsItsResult)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        workshop.Window().resize(2600, 1000);
        Workshop::WaitFor([&] { return workshop.Window().width() == 2600; });
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        workshop.Drag(workshop.WithToolTip(QStringLiteral("Et")), {}, sheet, QPoint(250, 200));
        QString title;
        workshop.WhenModalShows([&](QWidget& result) {
            title = result.windowTitle();
            if (!ClickButton(workshop, result, QStringLiteral("OK")) && !ClickButton(workshop, result, QStringLiteral("Fermer")))
                workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Vérifier le programme")});
        EXPECT_TRUE(workshop.ModalsAnswered()) << "checking showed nothing";
        // The results window itself, not a message in its place.
        EXPECT_EQ(title, QStringLiteral("Résultats de compilation"));
        EXPECT_EQ(Workshop::ActiveModal(), nullptr);
    }));
}

// File > Open of a file that is no program: one box says why, not one for
// the look at its header that picks how to open it and a second for the open.
namespace {

// A file of seven bytes that is no program, chosen in the file box the menu
// command opens: the boxes that show, each closed by its OK.
QStringList BoxesForAFileThatIsNoProgram(Workshop& workshop, const QStringList& menu, QString& path)
{
    path = workshop.Home() + QStringLiteral("/pas-un-programme.pk7");
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("garbage");
    }
    ChooseFile(workshop, path);
    QStringList boxes;
    workshop.WhenAnyModalShows([&](QWidget& window) {
        if (auto* box = qobject_cast<QMessageBox*>(&window))
            boxes << box->text();
        if (!ClickButton(workshop, window, QStringLiteral("OK")))
            workshop.Key(Qt::Key_Escape);
    });
    workshop.ChooseMenu(menu);
    EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
    workshop.WhenAnyModalShows({});
    return boxes;
}

}  // namespace

TEST(ProgramFileJourney, AFileThatIsNoProgramOpenedFromTheMenuSaysWhyOnce)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        QString path;
        const QStringList boxes =
            BoxesForAFileThatIsNoProgram(workshop, {QStringLiteral("Fichier"), QStringLiteral("Ouvrir...")}, path);
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_EQ(boxes.front(), QStringLiteral("Le format de fichier n'est pas valide")) << path.toStdString();
        EXPECT_FALSE(ShowsAProgram(workshop));
    }));
}

// A file that is no program, chosen to be imported into the program shown,
// is told once for what it is: not also as a program of another kind.
TEST(ProgramFileJourney, AFileThatIsNoProgramImportedSaysWhyOnce)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        QString path;
        const QStringList boxes = BoxesForAFileThatIsNoProgram(
            workshop, {QStringLiteral("Fichier"), QStringLiteral("Importer..."), QStringLiteral("Application")}, path);
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_EQ(boxes.front(), QStringLiteral("Le format de fichier n'est pas valide")) << path.toStdString();
    }));
}

// The program chosen from the recent files takes the place of the one shown;
// its maximised frame keeps its buttons (minimise, restore, close) at the
// right of the menu bar, as the first one had them.
TEST(ProgramFileJourney, AProgramOpenedFromTheRecentFilesKeepsItsFrameButtonsInTheMenuBar)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        const auto frameButtons = [&]() -> QWidget* {
            QWidget* corner = workshop.Window().menuBar()->cornerWidget(Qt::TopRightCorner);
            return corner && corner->isVisible() ? corner : nullptr;
        };
        ASSERT_TRUE(Workshop::WaitFor([&] { return frameButtons() != nullptr; }));
        const QString path = workshop.Home() + QStringLiteral("/essai.pk7");
        ASSERT_TRUE(SaveAs(workshop, path));
        ASSERT_TRUE(QDir(workshop.Home()).exists(QStringLiteral("essai.pk7")));

        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("1 ") + path});
        ASSERT_TRUE(Workshop::WaitFor([&] {
            return workshop.Window().windowTitle().contains(QStringLiteral("[essai.pk7 - Edition]"));
        })) << workshop.Window().windowTitle().toStdString();
        ASSERT_TRUE(Workshop::WaitFor([&] { return frameButtons() != nullptr; }))
            << "the reopened program's frame has no buttons in the menu bar";
        // Drawn where the person looks: more than the bar's plain ground.
        const QImage seen = OnScreen(*frameButtons());
        ASSERT_FALSE(seen.isNull());
        bool drawn = false;
        for (int y = 0; y < seen.height() && !drawn; ++y)
            for (int x = 0; x < seen.width() && !drawn; ++x)
                drawn = seen.pixel(x, y) != seen.pixel(0, 0);
        EXPECT_TRUE(drawn);
    }));
}

// Three programs opened in turn, then the second of the recent files chosen
// from the File menu: that file heads the list, and every file is listed
// once.
TEST(ProgramFileJourney, AProgramOpenedFromTheRecentFilesHeadsTheListOnce)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        const QString first = workshop.Home() + QStringLiteral("/premier.pk7");
        ASSERT_TRUE(SaveAs(workshop, first));
        QStringList paths{first};
        for (const char* name : {"/deuxieme.pk7", "/troisieme.pk7"}) {
            paths << workshop.Home() + QLatin1String(name);
            ASSERT_TRUE(QFile::copy(first, paths.back()));
            ChooseFile(workshop, paths.back());
            workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Ouvrir...")});
            ASSERT_TRUE(workshop.ModalsAnswered());
        }
        // Newest first: troisieme, deuxieme, premier.
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("2 ") + paths[1]});
        ASSERT_TRUE(Workshop::WaitFor([&] {
            return workshop.Window().windowTitle().contains(QStringLiteral("[deuxieme.pk7 - Edition]"));
        })) << workshop.Window().windowTitle().toStdString();

        QMenu* file = workshop.OpenMenu(QStringLiteral("Fichier"));
        ASSERT_NE(file, nullptr);
        QStringList listed;
        for (QAction* action : file->actions()) {
            const QString text = journey::PlainText(action->text());
            if (text.size() > 2 && text.at(0).isDigit() && text.at(1) == QLatin1Char(' '))
                listed << text;
        }
        workshop.Key(Qt::Key_Escape);
        EXPECT_EQ(listed, (QStringList{QStringLiteral("1 ") + paths[1], QStringLiteral("2 ") + paths[2],
                                       QStringLiteral("3 ") + paths[0]}));
    }));
}

// A saved program imported beside the program shown: its window, saved
// maximised, fills the window's area as the other one does, its bottom edge
// with its scroll bar in sight.
TEST(ProgramFileJourney, AnImportedProgramsWindowFillsTheAreaAsItWasSaved)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        const QString path = workshop.Home() + QStringLiteral("/essai.pk7");
        ASSERT_TRUE(SaveAs(workshop, path));
        ASSERT_TRUE(ImportApplication(workshop, path));
        auto* area = workshop.Window().findChild<QMdiArea*>();
        ASSERT_NE(area, nullptr);
        QMdiSubWindow* imported = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            imported = area->activeSubWindow();
            return imported && imported->windowTitle().contains(QStringLiteral("(en import)"));
        })) << workshop.Window().windowTitle().toStdString();
        EXPECT_TRUE(Workshop::WaitFor([&] {
            return imported->isMaximized() && imported->geometry() == area->viewport()->rect();
        })) << "the imported program's window lies at (" << imported->x() << ", " << imported->y() << "), "
            << imported->width() << " x " << imported->height() << " in an area of " << area->viewport()->width()
            << " x " << area->viewport()->height();
    }));
}

namespace {

QStringList TopMenus(Workshop& workshop)
{
    QStringList titles;
    for (QAction* action : workshop.Window().menuBar()->actions())
        if (action->isVisible() && action->menu())
            titles << journey::PlainText(action->text());
    return titles;
}

}  // namespace

// The menu bar follows the program a person brings forward from the Window
// menu: the program's own menus (its mode, its drawing tools) come back when
// it takes over from an imported program, which has neither.
TEST(ProgramFileJourney, TheMenusFollowTheProgramBroughtForwardFromTheWindowMenu)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        const QString path = workshop.Home() + QStringLiteral("/essai.pk7");
        ASSERT_TRUE(SaveAs(workshop, path));
        auto* area = workshop.Window().findChild<QMdiArea*>();
        ASSERT_NE(area, nullptr);
        QMdiSubWindow* program = area->activeSubWindow();
        ASSERT_NE(program, nullptr);
        const QString programEntry = QStringLiteral("1 ") + program->windowTitle();
        const QStringList programMenus = TopMenus(workshop);
        ASSERT_TRUE(programMenus.contains(QStringLiteral("Mode"))) << programMenus.join(u' ').toStdString();

        ASSERT_TRUE(ImportApplication(workshop, path));
        ASSERT_TRUE(Workshop::WaitFor([&] { return area->activeSubWindow() && area->activeSubWindow() != program; }));
        const QString importEntry = QStringLiteral("2 ") + area->activeSubWindow()->windowTitle();
        ASSERT_TRUE(Workshop::WaitFor([&] { return !TopMenus(workshop).contains(QStringLiteral("Mode")); }))
            << TopMenus(workshop).join(u' ').toStdString();

        workshop.ChooseMenu({QStringLiteral("Fenêtre"), programEntry});
        ASSERT_TRUE(Workshop::WaitFor([&] { return area->activeSubWindow() == program; }));
        EXPECT_TRUE(Workshop::WaitFor([&] { return TopMenus(workshop) == programMenus; }))
            << "the program brought forward shows the menus " << TopMenus(workshop).join(u' ').toStdString();

        workshop.ChooseMenu({QStringLiteral("Fenêtre"), importEntry});
        EXPECT_TRUE(Workshop::WaitFor([&] { return !TopMenus(workshop).contains(QStringLiteral("Mode")); }))
            << "the imported program brought forward shows the menus " << TopMenus(workshop).join(u' ').toStdString();
    }));
}
