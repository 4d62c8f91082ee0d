// Journeys of a block's parameter dialog: its tabs stay where the pointer
// found them whichever page is open, a parameter changed by OK goes and
// comes back with undo and redo, the Edit menu naming the step, a change
// given up by Cancel leaves neither the value nor a step behind, and an OK
// that changed nothing leaves the Edit menu and the saved state as they were.
#include <functional>
#include <optional>
#include <vector>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRect>
#include <QStringList>
#include <QTabBar>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include "Journey.h"
#include "MacroSteps.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "SimulationSteps.h"
#include "TimedProgramSteps.h"

using journey::ClickButton;
using journey::FieldAfter;
using journey::History;
using journey::NewProgram;
using journey::OpenPaletteTab;
using journey::PlaceBlock;
using journey::ReadHistory;
using journey::SaveAs;
using journey::Sheet;
using journey::TypeOver;
using journey::Widen;
using journey::Workshop;

namespace parameter_journey {

const QString kCounterTab = QStringLiteral("Temporisations et compteurs");
const QString kCounter = QStringLiteral("Compteur");
const QString kPreset = QStringLiteral("Présélection");
constexpr QPoint kPlace(250, 200);

// Where each tab title of the bar lies on the screen.
std::vector<QRect> TabPlaces(const QTabBar& tabs)
{
    std::vector<QRect> places;
    for (int i = 0; i < tabs.count(); ++i)
        places.emplace_back(tabs.mapToGlobal(tabs.tabRect(i).topLeft()), tabs.tabRect(i).size());
    return places;
}

// A new program, widened, with a counter at kPlace: its sheet, or null
// when a step failed.
QWidget* SheetWithACounter(Workshop& workshop)
{
    if (!NewProgram(workshop))
        return nullptr;
    Widen(workshop);
    QWidget* sheet = Sheet(workshop);
    if (!sheet || !OpenPaletteTab(workshop, kCounterTab, kCounter) || !PlaceBlock(workshop, *sheet, kCounter, kPlace))
        return nullptr;
    return sheet;
}

// The preset the counter's dialog shows, read on its own page; the dialog
// is then closed by Cancel. Empty when no dialog opened.
QString ShownPreset(Workshop& workshop, QWidget& sheet)
{
    QString shown;
    workshop.WhenModalShows([&](QWidget& dialog) {
        if (QLineEdit* field = FieldAfter(workshop, dialog, kPreset))
            shown = field->text();
        ClickButton(workshop, dialog, QStringLiteral("Annuler"));
    });
    workshop.DoubleClick(&sheet, kPlace);
    EXPECT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog opened";
    return shown;
}

// Turns the dialog to the tab of that title by a click on it; false when
// the dialog has no such tab.
bool OpenTab(Workshop& workshop, QWidget& dialog, const QString& title)
{
    const QList<QTabBar*> bars = workshop.Shown<QTabBar>(&dialog);
    if (bars.isEmpty())
        return false;
    QTabBar& tabs = *bars.front();
    for (int i = 0; i < tabs.count(); ++i) {
        if (journey::PlainText(tabs.tabText(i)) != title)
            continue;
        workshop.Click(&tabs, tabs.tabRect(i).center());
        return Workshop::WaitFor([&] { return tabs.currentIndex() == i; });
    }
    return false;
}

// A block family, where the palette offers it, and what a person changes in
// its dialog: a field of one of its tabs.
struct Family {
    const char* what;
    QString paletteTab;
    QString block;
    QString page;
    // The field's text as the open page shows it, after typing `typed` over
    // it when given; none when the page shows no such field.
    std::function<std::optional<QString>(Workshop&, QWidget& dialog, const QString& typed)> field;
};

std::optional<QString> Preset(Workshop& workshop, QWidget& dialog, const QString& typed)
{
    QLineEdit* field = FieldAfter(workshop, dialog, kPreset);
    if (!field)
        return std::nullopt;
    if (!typed.isEmpty())
        TypeOver(workshop, *field, typed);
    return field->text();
}

std::optional<QString> Comment(Workshop& workshop, QWidget& dialog, const QString& typed)
{
    const QList<QPlainTextEdit*> fields = workshop.Shown<QPlainTextEdit>(&dialog);
    if (fields.isEmpty())
        return std::nullopt;
    QPlainTextEdit& field = *fields.front();
    if (!typed.isEmpty()) {
        workshop.Click(field.viewport());
        workshop.Key(Qt::Key_A, Qt::ControlModifier);
        workshop.Type(typed);
    }
    return field.toPlainText();
}

// The block's dialog opened by a double-click at kPlace and turned to the
// family's page: its field read (and typed over when `typed` is given),
// then the dialog closed by a click on `button`. None when no dialog or no
// such field showed.
std::optional<QString> ThroughTheDialog(Workshop& workshop, QWidget& sheet, const Family& family,
                                        const QString& button, const QString& typed = {})
{
    std::optional<QString> shown;
    workshop.WhenModalShows([&](QWidget& dialog) {
        if (OpenTab(workshop, dialog, family.page))
            shown = family.field(workshop, dialog, typed);
        ClickButton(workshop, dialog, button);
    });
    workshop.DoubleClick(&sheet, kPlace);
    EXPECT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog opened";
    EXPECT_EQ(Workshop::ActiveModal(), nullptr) << button.toStdString() << " left a window open";
    return shown;
}

bool ShowsUnsavedChanges(Workshop& workshop)
{
    return workshop.Window().windowTitle().contains(QLatin1Char('*'));
}


// The time switch's cams as its "Résumé" tab lists them, one text per row:
// number, ON or OFF, time, days, weeks. Empty when the tab is not there.
QStringList ListedCams(Workshop& workshop, QWidget& dialog)
{
    QStringList rows;
    if (!OpenTab(workshop, dialog, QStringLiteral("Résumé")))
        return rows;
    const QList<QTreeWidget*> lists = workshop.Shown<QTreeWidget>(&dialog);
    if (lists.isEmpty())
        return rows;
    const QTreeWidget& list = *lists.front();
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QStringList columns;
        for (int column = 0; column < list.columnCount(); ++column)
            columns << list.topLevelItem(i)->text(column);
        rows << columns.join(u'|');
    }
    return rows;
}

}  // namespace parameter_journey

using namespace parameter_journey;

// For a block with a page of its own and for one changed on the common
// page, in a program just saved: OK on a dialog where nothing was changed
// leaves the Edit menu as it was and nothing to save. OK after a change is
// one step named in the Edit menu and a change to save; one Ctrl+Z gives
// back the value shown before and the Edit menu of the saved program.
TEST(ParameterJourney, AnOkThatChangedNothingRecordsNoStepAndOneThatChangedIsOneStep)
{
    const Family families[] = {
        {"a counter's preset, on its own page", kCounterTab, kCounter, QStringLiteral("Paramètres"), Preset},
        {"an input's comment, on the common page", QStringLiteral("Entrées et sorties"), QStringLiteral("Entrée TOR"),
         QStringLiteral("Commentaires"), Comment},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.what);
        ASSERT_TRUE(journey::RunWorkshop([&family](Workshop& workshop) {
            ASSERT_TRUE(NewProgram(workshop));
            Widen(workshop);
            QWidget* sheet = Sheet(workshop);
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(OpenPaletteTab(workshop, family.paletteTab, family.block));
            ASSERT_TRUE(PlaceBlock(workshop, *sheet, family.block, kPlace));
            ASSERT_TRUE(SaveAs(workshop, workshop.Home() + QStringLiteral("/reglages")));
            ASSERT_TRUE(Workshop::WaitFor([&] { return !ShowsUnsavedChanges(workshop); }))
                << workshop.Window().windowTitle().toStdString();
            const History saved = ReadHistory(workshop);

            const std::optional<QString> original =
                ThroughTheDialog(workshop, *sheet, family, QStringLiteral("OK"));
            ASSERT_TRUE(original) << "no such field on the page";
            const History untouched = ReadHistory(workshop);
            EXPECT_EQ(untouched.undo, saved.undo) << "an OK that changed nothing left a step";
            EXPECT_EQ(untouched.redo, saved.redo);
            EXPECT_FALSE(ShowsUnsavedChanges(workshop)) << workshop.Window().windowTitle().toStdString();

            const QString typed = *original == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7");
            EXPECT_EQ(ThroughTheDialog(workshop, *sheet, family, QStringLiteral("OK"), typed), typed);
            const History changed = ReadHistory(workshop);
            EXPECT_EQ(changed.undo, QStringLiteral("Annuler Paramètres"));
            EXPECT_EQ(changed.redo, QStringLiteral("-"));
            EXPECT_TRUE(Workshop::WaitFor([&] { return ShowsUnsavedChanges(workshop); }))
                << workshop.Window().windowTitle().toStdString();

            workshop.Key(Qt::Key_Z, Qt::ControlModifier);
            const History undone = ReadHistory(workshop);
            EXPECT_EQ(undone.undo, saved.undo) << "one Ctrl+Z does not go back to the saved program";
            EXPECT_EQ(undone.redo, QStringLiteral("Rétablir Paramètres"));
            QWidget* now = Sheet(workshop);
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(ThroughTheDialog(workshop, *now, family, QStringLiteral("Annuler")), original);
        }));
    }
}

// In simulation, "Afficher la MACRO" on a macro block's dialog closes it as
// OK: the saved program has nothing new to save, and back in edition the
// Edit menu offers what it offered before.
TEST(ParameterJourney, ShowingTheMacroFromItsDialogInSimulationRecordsNoStep)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        QWidget* sheet = drawn->sheet;
        const QRect gate = drawn->program.gate.box;
        ASSERT_NE(journey::MakeMacroOf(workshop, *sheet, gate, QStringLiteral("PT"), QStringLiteral("Porte")), nullptr)
            << "no macro view showed";
        ASSERT_TRUE(journey::BackToTheProgram(workshop, *sheet));
        ASSERT_TRUE(SaveAs(workshop, workshop.Home() + QStringLiteral("/macro")));
        ASSERT_TRUE(Workshop::WaitFor([&] { return !ShowsUnsavedChanges(workshop); }))
            << workshop.Window().windowTitle().toStdString();
        const History saved = ReadHistory(workshop);

        ASSERT_TRUE(journey::StartSimulation(workshop));
        ASSERT_FALSE(ShowsUnsavedChanges(workshop)) << workshop.Window().windowTitle().toStdString();
        ASSERT_NE(journey::ShowMacroFromItsBlock(workshop, *sheet, gate.center()), nullptr)
            << "the macro's view did not show";
        EXPECT_FALSE(ShowsUnsavedChanges(workshop)) << workshop.Window().windowTitle().toStdString();
        ASSERT_TRUE(journey::BackToTheProgram(workshop, *sheet));
        ASSERT_TRUE(journey::StopSimulation(workshop));

        const History after = ReadHistory(workshop);
        EXPECT_EQ(after.undo, saved.undo) << "showing the macro left a step";
        EXPECT_EQ(after.redo, saved.redo);
        EXPECT_FALSE(ShowsUnsavedChanges(workshop)) << workshop.Window().windowTitle().toStdString();
    }));
}

TEST(ParameterJourney, TheTabsStayInPlaceAndAChangedParameterGoesAndComesBackWithUndoAndRedo)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        QWidget* sheet = SheetWithACounter(workshop);
        ASSERT_NE(sheet, nullptr);
        const History placed = ReadHistory(workshop);

        // Each tab clicked in turn: every title stays where it was.
        QString original;
        int tabCount = 0;
        std::vector<std::vector<QRect>> placesAfterEachClick;
        std::vector<QRect> placesAtFirst;
        bool typed = false;
        workshop.WhenModalShows([&](QWidget& dialog) {
            const QList<QTabBar*> bars = workshop.Shown<QTabBar>(&dialog);
            if (bars.isEmpty())
                return;
            QTabBar& tabs = *bars.front();
            tabCount = tabs.count();
            placesAtFirst = TabPlaces(tabs);
            int parameters = -1;
            for (int i = 0; i < tabs.count(); ++i) {
                workshop.Click(&tabs, tabs.tabRect(i).center());
                Workshop::WaitFor([&] { return tabs.currentIndex() == i; });
                placesAfterEachClick.push_back(TabPlaces(tabs));
                if (tabs.tabText(i) == QStringLiteral("Paramètres"))
                    parameters = i;
            }
            if (parameters < 0)
                return;
            workshop.Click(&tabs, tabs.tabRect(parameters).center());
            QLineEdit* field = FieldAfter(workshop, dialog, kPreset);
            if (!field)
                return;
            original = field->text();
            TypeOver(workshop, *field, QStringLiteral("25"));
            typed = true;
            ClickButton(workshop, dialog, QStringLiteral("OK"));
        });
        workshop.DoubleClick(sheet, kPlace);
        ASSERT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog opened";
        ASSERT_TRUE(typed) << "no preset field on a page called Paramètres";
        EXPECT_EQ(Workshop::ActiveModal(), nullptr) << "OK left the dialog open";
        EXPECT_GE(tabCount, 2);
        for (std::size_t i = 0; i < placesAfterEachClick.size(); ++i)
            EXPECT_EQ(placesAfterEachClick[i], placesAtFirst) << "the tab titles moved when page " << i << " opened";
        ASSERT_NE(original, QStringLiteral("25"));

        const History changed = ReadHistory(workshop);
        EXPECT_EQ(changed.undo, QStringLiteral("Annuler Paramètres"));
        EXPECT_EQ(changed.redo, QStringLiteral("-"));

        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        const History undone = ReadHistory(workshop);
        EXPECT_EQ(undone.undo, placed.undo) << "Ctrl+Z goes back to the drop";
        EXPECT_EQ(undone.redo, QStringLiteral("Rétablir Paramètres"));

        workshop.Key(Qt::Key_Y, Qt::ControlModifier);
        const History redone = ReadHistory(workshop);
        EXPECT_EQ(redone.undo, QStringLiteral("Annuler Paramètres"));
        EXPECT_EQ(redone.redo, QStringLiteral("-"));
        QWidget* now = Sheet(workshop);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(ShownPreset(workshop, *now), QStringLiteral("25")) << "Ctrl+Y brought the change back";
    }));
}

// A preset typed and then given up by Cancel: the block keeps its preset and
// the Edit menu still offers to undo the drop, not a parameter change.
TEST(ParameterJourney, AChangeGivenUpByCancelLeavesNoUndoStep)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        QWidget* sheet = SheetWithACounter(workshop);
        ASSERT_NE(sheet, nullptr);
        const History placed = ReadHistory(workshop);
        const QString original = ShownPreset(workshop, *sheet);
        ASSERT_FALSE(original.isEmpty());
        EXPECT_EQ(ReadHistory(workshop).undo, placed.undo) << "a dialog opened and cancelled left a step";

        bool typed = false;
        workshop.WhenModalShows([&](QWidget& dialog) {
            QLineEdit* field = FieldAfter(workshop, dialog, kPreset);
            if (!field)
                return;
            TypeOver(workshop, *field, original == QStringLiteral("31") ? QStringLiteral("32") : QStringLiteral("31"));
            typed = true;
            ClickButton(workshop, dialog, QStringLiteral("Annuler"));
        });
        workshop.DoubleClick(sheet, kPlace);
        ASSERT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog opened";
        ASSERT_TRUE(typed) << "no preset field";
        EXPECT_EQ(Workshop::ActiveModal(), nullptr) << "no error box follows a Cancel";

        const History after = ReadHistory(workshop);
        EXPECT_EQ(after.undo, placed.undo) << "Cancel left a step in the Edit menu";
        EXPECT_EQ(after.redo, placed.redo);
        EXPECT_EQ(ShownPreset(workshop, *sheet), original) << "Cancel kept the typed preset";
    }));
}

// A preset changed on the diagram, then again from the parameter view: each
// change is its own step, so Ctrl+Z back on the diagram takes back only the
// last one, and the one made on the diagram stays.
TEST(ParameterJourney, AChangeMadeInTheParameterViewIsItsOwnUndoStep)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        QWidget* sheet = SheetWithACounter(workshop);
        ASSERT_NE(sheet, nullptr);
        const auto typePreset = [&workshop](const QString& preset) {
            workshop.WhenModalShows([&workshop, preset](QWidget& dialog) {
                if (QLineEdit* field = FieldAfter(workshop, dialog, kPreset))
                    TypeOver(workshop, *field, preset);
                ClickButton(workshop, dialog, QStringLiteral("OK"));
            });
        };
        typePreset(QStringLiteral("5"));
        workshop.DoubleClick(sheet, kPlace);
        ASSERT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog on the diagram";

        workshop.ChooseMenu({QStringLiteral("Affichage"), QStringLiteral("Vue paramètres")});
        const QList<QTreeWidget*> lists = workshop.Shown<QTreeWidget>();
        ASSERT_EQ(lists.size(), 1) << "the parameter view shows one list";
        QTreeWidget& list = *lists.front();
        ASSERT_EQ(list.topLevelItemCount(), 1);
        typePreset(QStringLiteral("7"));
        workshop.DoubleClick(list.viewport(), list.visualItemRect(list.topLevelItem(0)).center());
        ASSERT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog from the list";

        workshop.ChooseMenu({QStringLiteral("Affichage"), QStringLiteral("Vue programme")});
        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        QWidget* now = Sheet(workshop);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(ShownPreset(workshop, *now), QStringLiteral("5")) << "Ctrl+Z took back more than the last change";
    }));
}

// An input's common page, with its picture list, is taller than the input's
// own page, which opens first: the dialog is sized for it before it shows,
// so turning to it shows it whole and moves no tab title.
TEST(ParameterJourney, AnInputsDialogShowsEachPageWholeAndItsTabsStayInPlace)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const QString input = QStringLiteral("Entrée TOR");
        ASSERT_TRUE(OpenPaletteTab(workshop, QStringLiteral("Entrées et sorties"), input));
        ASSERT_TRUE(PlaceBlock(workshop, *sheet, input, kPlace));

        std::vector<QRect> placesAtFirst;
        std::vector<std::vector<QRect>> placesAfterEachClick;
        QStringList cut;
        workshop.WhenModalShows([&](QWidget& dialog) {
            const QList<QTabBar*> bars = workshop.Shown<QTabBar>(&dialog);
            if (!bars.isEmpty()) {
                QTabBar& tabs = *bars.front();
                placesAtFirst = TabPlaces(tabs);
                for (int i = 0; i < tabs.count(); ++i) {
                    workshop.Click(&tabs, tabs.tabRect(i).center());
                    Workshop::WaitFor([&] { return tabs.currentIndex() == i; });
                    placesAfterEachClick.push_back(TabPlaces(tabs));
                    // What the open page shows lies inside the dialog.
                    for (QWidget* shown : workshop.ShownWidgets(&dialog)) {
                        const QRect where(shown->mapTo(&dialog, QPoint(0, 0)), shown->size());
                        if (!dialog.rect().contains(where))
                            cut << tabs.tabText(i) + QStringLiteral(": ") + shown->metaObject()->className();
                    }
                }
            }
            ClickButton(workshop, dialog, QStringLiteral("Annuler"));
        });
        workshop.DoubleClick(sheet, kPlace);
        ASSERT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog opened";
        EXPECT_GE(placesAtFirst.size(), 2u);
        for (std::size_t i = 0; i < placesAfterEachClick.size(); ++i)
            EXPECT_EQ(placesAfterEachClick[i], placesAtFirst) << "the tab titles moved when page " << i << " opened";
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
    }));
}

// A time switch whose cams were made so that its cells hold them out of
// number order (three new cams, the last two deleted from the date page,
// then a new one, which takes the lowest free number after the remaining
// one): in the program just saved, OK on its dialog with nothing changed
// leaves the Edit menu as it was and nothing to save. A cam switched to OFF
// is one step; one Ctrl+Z lists the cams as before and leaves nothing to
// save.
TEST(ParameterJourney, ATimeSwitchsOkThatChangedNothingRecordsNoStep)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const QString timeSwitch = QStringLiteral("Programmateur");
        ASSERT_TRUE(OpenPaletteTab(workshop, kCounterTab, timeSwitch));
        ASSERT_TRUE(PlaceBlock(workshop, *sheet, timeSwitch, kPlace));

        // Through its dialog: `act` on the open dialog, then the dialog
        // closed by `button`.
        const auto throughTheDialog = [&](const std::function<void(QWidget&)>& act, const QString& button) {
            workshop.WhenModalShows([&](QWidget& dialog) {
                act(dialog);
                ClickButton(workshop, dialog, button);
            });
            QWidget* now = Sheet(workshop);
            ASSERT_NE(now, nullptr);
            workshop.DoubleClick(now, kPlace);
            EXPECT_TRUE(workshop.ModalsAnswered()) << "no parameter dialog opened";
            EXPECT_EQ(Workshop::ActiveModal(), nullptr) << button.toStdString() << " left a window open";
        };
        bool made = false;
        throughTheDialog(
            [&](QWidget& dialog) {
                if (!OpenTab(workshop, dialog, QStringLiteral("Paramètres")))
                    return;
                made = true;
                for (const char* button : {"Nouveau", "Nouveau", "Nouveau", "Effacer", "Effacer", "Nouveau"})
                    made = ClickButton(workshop, dialog, QString::fromUtf8(button)) && made;
            },
            QStringLiteral("OK"));
        ASSERT_TRUE(made) << "the date page's New and Delete";
        QStringList cams;
        throughTheDialog([&](QWidget& dialog) { cams = ListedCams(workshop, dialog); }, QStringLiteral("Annuler"));
        ASSERT_EQ(cams.size(), 2) << cams.join(u'\n').toStdString();
        ASSERT_TRUE(cams[0].startsWith(QStringLiteral("00|ON|")) && cams[1].startsWith(QStringLiteral("01|ON|")))
            << cams.join(u'\n').toStdString();
        ASSERT_TRUE(SaveAs(workshop, workshop.Home() + QStringLiteral("/programmateur")));
        ASSERT_TRUE(Workshop::WaitFor([&] { return !ShowsUnsavedChanges(workshop); }))
            << workshop.Window().windowTitle().toStdString();
        const History saved = ReadHistory(workshop);

        throughTheDialog([](QWidget&) {}, QStringLiteral("OK"));
        const History untouched = ReadHistory(workshop);
        EXPECT_EQ(untouched.undo, saved.undo) << "an OK that changed nothing left a step";
        EXPECT_EQ(untouched.redo, saved.redo);
        EXPECT_FALSE(ShowsUnsavedChanges(workshop)) << workshop.Window().windowTitle().toStdString();

        bool switched = false;
        throughTheDialog(
            [&](QWidget& dialog) {
                switched = OpenTab(workshop, dialog, QStringLiteral("Paramètres")) &&
                           ClickButton(workshop, dialog, QStringLiteral("ARRET"));
            },
            QStringLiteral("OK"));
        ASSERT_TRUE(switched) << "the date page's OFF";
        const History changed = ReadHistory(workshop);
        EXPECT_EQ(changed.undo, QStringLiteral("Annuler Paramètres"));
        EXPECT_EQ(changed.redo, QStringLiteral("-"));
        EXPECT_TRUE(Workshop::WaitFor([&] { return ShowsUnsavedChanges(workshop); }));
        QStringList switchedCams;
        throughTheDialog([&](QWidget& dialog) { switchedCams = ListedCams(workshop, dialog); },
                         QStringLiteral("Annuler"));
        EXPECT_NE(switchedCams, cams) << "OFF was not kept";

        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        const History undone = ReadHistory(workshop);
        EXPECT_EQ(undone.undo, saved.undo) << "one Ctrl+Z does not go back to the saved program";
        EXPECT_EQ(undone.redo, QStringLiteral("Rétablir Paramètres"));
        QStringList undoneCams;
        throughTheDialog([&](QWidget& dialog) { undoneCams = ListedCams(workshop, dialog); },
                         QStringLiteral("Annuler"));
        EXPECT_EQ(undoneCams, cams);
    }));
}
