// Journeys of what a person reads in the workshop's own language and of the
// property sheets' tabs: the English workshop names its palette's tabs and
// its blocks in English, and the program configuration sheet keeps its tabs
// where they are while its pages are opened one after the other.
#include <map>
#include <optional>
#include <vector>

#include <QApplication>
#include <QMainWindow>
#include <QTabBar>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "SimulationSteps.h"
#include "toolbars/IhmBarFBD.h"
#include "toolbars/IhmBarFct.h"

using journey::ClickButton;
using journey::NewEnglishProgram;
using journey::NewProgram;
using journey::OpenContextMenu;
using journey::PlaceAndSee;
using journey::PlacedBlock;
using journey::Sheet;
using journey::Widen;
using journey::Workshop;

// With English as the system's language the function bar's tabs read
// English, French names show nowhere, and the AND block of the palette
// carries its English name as its tooltip.
TEST(LanguageJourney, TheEnglishWorkshopNamesItsTabsAndBlocksInEnglish)
{
    ASSERT_TRUE(journey::RunWorkshop(
        [](Workshop& workshop) {
            ASSERT_TRUE(NewEnglishProgram(workshop));
            for (const char* name : {"LOGIC", "TIMERS", "MATHS", "IO", "SFC", "MISC", "NETWORK", "MODELS", "MACROS"})
                EXPECT_NE(workshop.WithAccessibleName(QString::fromLatin1(name)), nullptr) << name;
            for (const char* french : {"LOGIQUE", "TEMPO", "CALCUL", "DIVERS", "RESEAU", "MODELES"})
                EXPECT_EQ(workshop.WithAccessibleName(QString::fromLatin1(french)), nullptr) << french;

            // The logic tab, clicked by its title, shows the AND block.
            QWidget* logic = workshop.WithAccessibleName(QStringLiteral("LOGIC"));
            ASSERT_NE(logic, nullptr);
            workshop.Click(logic);
            auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
            ASSERT_NE(palette, nullptr);
            QWidget* andBlock = nullptr;
            ASSERT_TRUE(Workshop::WaitFor([&] {
                andBlock = workshop.WithToolTip(QStringLiteral("And"), palette);
                return andBlock != nullptr;
            })) << "the AND block goes by its English name";
            EXPECT_EQ(workshop.WithToolTip(QStringLiteral("Et"), palette), nullptr);

        },
        QStringLiteral("en_GB")));
}

// A block's context menu reads English in the English workshop: in
// edition, with its parameter window, and in simulation, with the forcing
// commands as well.
TEST(LanguageJourney, TheEnglishWorkshopsContextMenusReadEnglish)
{
    ASSERT_TRUE(journey::RunWorkshop(
        [](Workshop& workshop) {
            ASSERT_TRUE(NewEnglishProgram(workshop));
            Widen(workshop);
            QWidget* sheet = Sheet(workshop);
            ASSERT_NE(sheet, nullptr);
            const std::optional<PlacedBlock> gate = PlaceAndSee(workshop, *sheet, QStringLiteral("And"), {330, 250});
            ASSERT_TRUE(gate) << "the AND block could not be placed";

            const QStringList editing = OpenContextMenu(workshop, *sheet, gate->box.center()).items;
            ASSERT_FALSE(editing.isEmpty()) << "no context menu opened";
            EXPECT_EQ(editing.front(), QStringLiteral("Parameter window")) << editing.join(u'|').toStdString();

            workshop.ChooseMenu({QStringLiteral("Mode"), QStringLiteral("Simulation")});
            ASSERT_TRUE(Workshop::WaitFor([&] {
                const QWidget* analogInputs = workshop.WithToolTip(QStringLiteral("Show/hide the analogue inputs"));
                return analogInputs && analogInputs->isEnabled();
            })) << "the simulation did not start";
            const QStringList simulating = OpenContextMenu(workshop, *sheet, gate->box.center()).items;
            EXPECT_EQ(simulating, (QStringList{QStringLiteral("Parameter window"), QStringLiteral("Momentary forcing"),
                                               QStringLiteral("Force and hold"), QStringLiteral("Release"),
                                               QStringLiteral("Release all")}))
                << simulating.join(u'|').toStdString();
        },
        QStringLiteral("en_GB")));
}

// The find window of the English workshop reads English, as the rest of
// the desktop it takes its language from.
TEST(LanguageJourney, TheEnglishWorkshopsFindWindowReadsEnglish)
{
    ASSERT_TRUE(journey::RunWorkshop(
        [](Workshop& workshop) {
            ASSERT_TRUE(NewEnglishProgram(workshop));
            workshop.ChooseMenu({QStringLiteral("Edit"), QStringLiteral("Find...")});
            QWidget* find = nullptr;
            ASSERT_TRUE(Workshop::WaitFor([&] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->isVisible() && window->windowTitle() == QStringLiteral("Find"))
                        find = window;
                return find != nullptr;
            })) << "no window titled Find showed";
            for (const char* text : {"Find what:", "Match whole word only", "Match case", "Find Next", "Cancel"})
                EXPECT_NE(workshop.WithText(QString::fromLatin1(text), find), nullptr) << text;
            for (const char* french : {"Rechercher :", "Respecter la casse", "Suivant", "Annuler"})
                EXPECT_EQ(workshop.WithText(QString::fromUtf8(french), find), nullptr) << french;
            ASSERT_TRUE(ClickButton(workshop, *find, QStringLiteral("Cancel")));
            EXPECT_TRUE(Workshop::WaitFor([&] { return !find->isVisible(); }));
        },
        QStringLiteral("en_GB")));
}

// The English wizard names the controller lines of its type boxes in
// English, as the rest of its page.
TEST(LanguageJourney, TheEnglishWizardNamesTheControllerLinesInEnglish)
{
    ASSERT_TRUE(journey::RunWorkshop(
        [](Workshop& workshop) {
            QStringList english;
            QStringList french;
            workshop.WhenModalShows([&](QWidget& wizard) {
                for (const char* name : {"Vexa stand-alone", "Vexa communicating"})
                    if (workshop.WithText(QString::fromLatin1(name), &wizard))
                        english << QString::fromLatin1(name);
                for (const char* name : {"Vexa autonomes", "Vexa communicants"})
                    if (workshop.WithText(QString::fromLatin1(name), &wizard))
                        french << QString::fromLatin1(name);
                ClickButton(workshop, wizard, QStringLiteral("Cancel"));
            });
            workshop.ChooseMenu({QStringLiteral("File"), QStringLiteral("New")});
            ASSERT_TRUE(workshop.ModalsAnswered()) << "File > New showed no wizard";
            EXPECT_EQ(english, (QStringList{QStringLiteral("Vexa stand-alone"), QStringLiteral("Vexa communicating")}));
            EXPECT_TRUE(french.isEmpty()) << french.join(u',').toStdString();
        },
        QStringLiteral("en_GB")));
}

// The program configuration sheet opens at the size of its largest page:
// turning to each page in turn leaves every tab title where it was on the
// screen, so a click aimed at a title lands on it.
TEST(SheetJourney, TheProgramSheetsTabTitlesStayPutWhileItsPagesAreOpened)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        bool walked = false;
        workshop.WhenModalShows([&](QWidget& sheet) {
            QList<QTabBar*> bars = workshop.Shown<QTabBar>(&sheet);
            ASSERT_FALSE(bars.isEmpty());
            QTabBar& tabs = *bars.front();
            ASSERT_GT(tabs.count(), 3);
            const auto titlesOnScreen = [&tabs] {
                std::vector<QRect> places;
                for (int i = 0; i < tabs.count(); ++i)
                    places.push_back(QRect(tabs.mapToGlobal(tabs.tabRect(i).topLeft()), tabs.tabRect(i).size()));
                return places;
            };
            const std::vector<QRect> opened = titlesOnScreen();
            const QSize size = sheet.size();
            // Each page in turn, then back to the first, by a click on its title.
            std::vector<int> order;
            for (int i = 1; i < tabs.count(); ++i)
                order.push_back(i);
            order.push_back(0);
            for (int page : order) {
                const QRect aimed = opened[static_cast<std::size_t>(page)];
                const QRect title(tabs.mapFromGlobal(aimed.topLeft()), aimed.size());
                const QImage before = journey::OnScreen(tabs, title);
                workshop.Click(&tabs, title.center());
                ASSERT_TRUE(Workshop::WaitFor([&] { return tabs.currentIndex() == page; }))
                    << "the click aimed at title " << page << " opened page " << tabs.currentIndex();
                // The open page's title is marked on the screen.
                EXPECT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(tabs, title) != before; }))
                    << "nothing on screen marks page " << page << " as open";
                QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QApplication::processEvents();
                EXPECT_EQ(sheet.size(), size) << "page " << page;
                EXPECT_TRUE(titlesOnScreen() == opened) << "the titles moved when page " << page << " opened";
            }
            walked = true;
            if (!ClickButton(workshop, sheet, QStringLiteral("Annuler")))
                workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Propriétés...")});
        EXPECT_TRUE(workshop.ModalsAnswered());
        EXPECT_TRUE(walked);
    }));
}
