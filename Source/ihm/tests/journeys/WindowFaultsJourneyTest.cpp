// Journeys of faults a person meets around the windows: leaving the workshop
// while a program is in simulation, the title in each mode, the simulation
// bar under an open menu, the page chosen for printing.
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "ControllerSteps.h"
#include "Journey.h"
#include "ProgramSteps.h"
#include "SimulationSteps.h"
#include "base/BaseAbonne.h"
#include "controls/IhmK7Button.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxPlotES.h"
#include "views/IhmEditView.h"

#include <algorithm>
#include <functional>
#include <optional>

using journey::Workshop;

// Named: the journeys compile in one batch, and the other journeys have
// helpers of these names too.
namespace window_faults_journey {

// A new program, in simulation: the mode button, then the simulation bar.
bool NewProgramInSimulation(Workshop& workshop)
{
    return journey::NewProgram(workshop) && journey::StartSimulation(workshop);
}

// The message box's standard button: Qt's own text, in French where the
// desktop holds Qt's translations.
bool DoNotSave(Workshop& workshop, QWidget& box)
{
    return journey::ClickButton(workshop, box, QStringLiteral("Non")) ||
           journey::ClickButton(workshop, box, QStringLiteral("No"));
}

}  // namespace window_faults_journey

namespace wf = window_faults_journey;

// File > Quit while the simulation runs: the program closes the document,
// which leaves the simulation, and ends.
TEST(WindowFaultsJourney, QuittingDuringTheSimulationEndsTheProgramCleanly)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(wf::NewProgramInSimulation(workshop));
        // The new program is unsaved: the workshop asks, the person keeps nothing.
        workshop.WhenAnyModalShows([&workshop](QWidget& box) { wf::DoNotSave(workshop, box); });
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Quitter")});
        EXPECT_TRUE(Workshop::WaitFor([&] { return !workshop.Window().isVisible(); })) << "the main window closes";
        workshop.WhenAnyModalShows({});
    }));
    EXPECT_EQ(journey::LastWorkshopStatus(), 0) << "the status the program ends with";
}

// The program's loop can end with the document still in simulation (the
// automation interface closing the workshop, the desktop's session ending,
// here the journey's own end): the simulation's threads stop before the
// libraries they read are unloaded, and the program ends.
TEST(WindowFaultsJourney, EndingWhileADocumentSimulatesEndsTheProgramCleanly)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) { ASSERT_TRUE(wf::NewProgramInSimulation(workshop)); }));
    EXPECT_EQ(journey::LastWorkshopStatus(), 0) << "the status the program ends with";
}

// A dialog over the main window takes the pointer where it lies: the widget
// under a point of the About box is the box's, whatever the order in which
// the desktop lists its windows.
TEST(WindowFaultsJourney, TheWidgetUnderAPointOfADialogIsTheDialogsNotTheWindowsBehindIt)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        bool seen = false;
        workshop.WhenModalShows([&](QWidget& about) {
            seen = true;
            for (const QPoint& at : {about.rect().center(), QPoint(8, 8), QPoint(about.width() - 8, about.height() - 8)}) {
                QWidget* under = Workshop::WidgetAt(about.mapToGlobal(at));
                ASSERT_NE(under, nullptr);
                EXPECT_EQ(under->window(), &about) << at.x() << "," << at.y();
            }
            workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("?"), QStringLiteral("A propos de vexa soft...")});
        EXPECT_TRUE(Workshop::WaitFor([&] { return seen && !Workshop::ActiveModal(); }));
    }));
}

// The workshop started twice in one process, as a person starts it again:
// the second window lays its bars out and enters simulation as the first.
TEST(WindowFaultsJourney, TheWorkshopStartedAgainInTheSameProcessWorksAsTheFirstTime)
{
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(journey::RunWorkshop([run](Workshop& workshop) {
            EXPECT_TRUE(wf::NewProgramInSimulation(workshop)) << "run " << run;
        })) << "run " << run;
}

// The title names the program and its edit window in every mode: entering
// simulation by the Mode menu and leaving it again changes nothing in it.
TEST(WindowFaultsJourney, TheTitleNamesTheProgramAndItsEditWindowInEveryMode)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        const QString editing = workshop.Window().windowTitle();
        EXPECT_TRUE(editing.contains(QStringLiteral("SansTitre1 - Edition"))) << editing.toStdString();

        workshop.ChooseMenu({QStringLiteral("Mode"), QStringLiteral("Simulation")});
        ASSERT_TRUE(journey::SimulationStarted(workshop)) << "the simulation bar shows, its buttons alive";
        EXPECT_EQ(workshop.Window().windowTitle(), editing) << "in simulation";

        workshop.ChooseMenu({QStringLiteral("Mode"), QStringLiteral("Edition")});
        ASSERT_TRUE(Workshop::WaitFor([&] { return workshop.WithToolTip(journey::AnalogInputsTip()) == nullptr; }))
            << "the simulation bar goes";
        EXPECT_EQ(workshop.Window().windowTitle(), editing) << "back in edition";
    }));
}

namespace window_faults_journey {

// The share of an image's pixels that are black.
double BlackShare(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    qsizetype black = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            black += (pixels.pixel(x, y) & 0xFFFFFF) == 0;
    return pixels.isNull() ? 1.0 : double(black) / (double(pixels.width()) * pixels.height());
}

}  // namespace window_faults_journey

// The floating simulation bar under the open File menu: its ground is the
// scheme's black, and its spin rows stand on lighter bands, so that most of
// it is not black (it was four fifths black).
TEST(WindowFaultsJourney, TheSimulationBarShowsItsRowsOnTheirBandsUnderTheOpenFileMenu)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(wf::NewProgramInSimulation(workshop));
        QWidget* button = workshop.WithToolTip(journey::AnalogInputsTip());
        ASSERT_NE(button, nullptr);
        QWidget* bar = button->parentWidget();
        ASSERT_NE(bar, nullptr);

        QMenu* file = workshop.OpenMenu(QStringLiteral("Fichier"));
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(Workshop::WaitFor([&] { return file->isVisible(); }));
        const QImage under = journey::Settled(*bar);
        EXPECT_LT(wf::BlackShare(under), 0.5) << "black share " << wf::BlackShare(under);
        workshop.Key(Qt::Key_Escape);
        EXPECT_TRUE(Workshop::WaitFor([&] { return !file->isVisible(); }));
    }));
}

// In the new program's wizard, an extension added to the controller shows
// at once in its place on the screen, its picture in the place's frame.
TEST(WindowFaultsJourney, AnExtensionAddedInTheWizardShowsInItsPlaceAtOnce)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        bool added = false;
        bool shown = false;
        workshop.WhenModalShows([&](QWidget& wizard) {
            if (!journey::ClickButton(workshop, wizard, QStringLiteral("Suivant")))
                return;
            // The three places, left to right: the controller's, 1.N and 2.N.
            QList<CIhmK7Button*> places;
            Workshop::WaitFor([&] {
                places.clear();
                for (CIhmK7Button* button : workshop.Shown<CIhmK7Button>(&wizard))
                    places << button;
                return places.size() >= 3;
            });
            if (places.size() < 3)
                return;
            std::sort(places.begin(), places.end(), [](const QWidget* a, const QWidget* b) {
                return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
            });
            CIhmK7Button& first = *places[1];
            // The empty place as the screen shows it once the page is drawn.
            QImage empty;
            Workshop::WaitFor([&] {
                const QImage now = journey::OnScreen(first);
                const bool steady = !now.isNull() && now == empty;
                empty = now;
                return steady;
            });
            added = journey::ClickRow(workshop, wizard, QStringLiteral("XAN 31")) &&
                    journey::ClickButton(workshop, wizard, QStringLiteral("Ajouter"));
            shown = added && Workshop::WaitFor([&] { return journey::OnScreen(first) != empty; });
            journey::ClickButton(workshop, wizard, QStringLiteral("Annuler"));
        });
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Nouveau")});
        EXPECT_TRUE(workshop.ModalsAnswered());
        EXPECT_TRUE(added) << "the extension's row or the add button was not found";
        EXPECT_TRUE(shown) << "the screen still shows the place empty";
    }));
}

// The labels of an extension's input terminals, its designation under each
// input's name, stand whole in the margin left of the sheet, where a long
// designation ran past the window's left edge.
TEST(WindowFaultsJourney, TheLabelsOfAnExtensionsInputsStandWholeLeftOfTheSheet)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        bool added = false;
        workshop.WhenModalShows([&](QWidget& wizard) {
            if (!journey::ClickButton(workshop, wizard, QStringLiteral("Suivant")))
                return;
            added = journey::ClickRow(workshop, wizard, QStringLiteral("XAN 31")) &&
                    journey::ClickButton(workshop, wizard, QStringLiteral("Ajouter"));
            journey::ClickButton(workshop, wizard, QStringLiteral("OK"));
        });
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Nouveau")});
        ASSERT_TRUE(workshop.ModalsAnswered());
        ASSERT_TRUE(added) << "the extension's row or the add button was not found";
        CIhmEditView* view = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            view = workshop.Window().findChild<CIhmEditView*>();
            return view && view->GetPlotList();
        }));
        int extensionInputs = 0;
        for (CBaseObjet* element : view->GetPlotList()->Elements()) {
            auto* terminal = dynamic_cast<CGfxPlotES*>(element);
            if (!terminal || !terminal->IsInput())
                continue;
            CBaseGestObjet notes;
            CollectAbonnes(terminal, notes, gfx::kDirectFollowers, gfxkind::kNote);
            ASSERT_EQ(notes.GetCount(), 1u) << terminal->GetName().toStdString();
            auto* label = dynamic_cast<CGfxNote*>(notes.Elements().front());
            ASSERT_NE(label, nullptr);
            EXPECT_GE(label->Rect().left, 0) << "at " << label->Rect().left << " the label \"" << label->GetNoteText().toStdString()
                                             << "\" starts left of the window's edge";
            if (!terminal->GetComment().isEmpty())
                ++extensionInputs;
        }
        EXPECT_EQ(extensionInputs, 2) << "the extension's two inputs";
    }));
}

// A landscape page chosen in the print setup's page setup is the page the
// print preview shows, and the page setup shows it again when reopened.
TEST(WindowFaultsJourney, ALandscapePageChosenInThePageSetupIsThePagePreviewedAndShownAgain)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        const auto landscapeOf = [&workshop](QWidget& window) {
            QWidget* landscape = workshop.WithText(QStringLiteral("Paysage"), &window);
            return qobject_cast<QRadioButton*>(landscape ? landscape
                                                         : workshop.WithText(QStringLiteral("Landscape"), &window));
        };
        const auto setUp = [&workshop](const std::function<void(QWidget&)>& onPageSetup) {
            workshop.WhenModalShows([&workshop](QWidget& config) {
                journey::ClickButton(workshop, config, QStringLiteral("Mise en page..."));
                journey::ClickButton(workshop, config, QStringLiteral("OK"));
            });
            workshop.WhenModalShows(onPageSetup);
            workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Configuration de l'impression...")});
        };

        bool chosen = false;
        setUp([&](QWidget& pageSetup) {
            QRadioButton* landscape = landscapeOf(pageSetup);
            if (!landscape)
                return;
            workshop.Click(landscape, QPoint(landscape->height() / 2, landscape->height() / 2));
            chosen = landscape->isChecked();
            journey::ClickButton(workshop, pageSetup, QStringLiteral("OK"));
        });
        ASSERT_TRUE(workshop.ModalsAnswered());
        ASSERT_TRUE(chosen) << "no landscape choice on the page setup";

        std::optional<QPageLayout::Orientation> previewed;
        workshop.WhenModalShows([&](QWidget& window) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&window))
                previewed = preview->printer()->pageLayout().orientation();
            workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Aperçu avant impression")});
        ASSERT_TRUE(workshop.ModalsAnswered());
        EXPECT_EQ(previewed, QPageLayout::Landscape);

        bool shownAgain = false;
        setUp([&](QWidget& pageSetup) {
            QRadioButton* landscape = landscapeOf(pageSetup);
            shownAgain = landscape && landscape->isChecked();
            journey::ClickButton(workshop, pageSetup, QStringLiteral("Annuler")) ||
                journey::ClickButton(workshop, pageSetup, QStringLiteral("Cancel"));
        });
        EXPECT_TRUE(workshop.ModalsAnswered());
        EXPECT_TRUE(shownAgain) << "the page setup opened again in portrait";
    }));
}
