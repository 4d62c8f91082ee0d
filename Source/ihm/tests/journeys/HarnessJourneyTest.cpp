// The journey harness itself: the workshop starts, a click on a menu title
// opens that menu, and what a person reads finds the widgets; a modal window
// that no step answers fails the journey at once, naming what it says,
// instead of holding it until the test's time-out.
#include <string>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"

using journey::Workshop;
using ::testing::HasSubstr;

TEST(HarnessJourney, TheWindowShowsAndAClickOnAMenuTitleOpensIt)
{
    bool opened = false;
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        EXPECT_TRUE(workshop.Window().isVisible());
        QMenu* file = workshop.OpenMenu(QStringLiteral("Fichier"));
        ASSERT_NE(file, nullptr) << "a click on the title opens the menu";
        opened = file->isVisible();
        workshop.Key(Qt::Key_Escape);
        EXPECT_TRUE(Workshop::WaitFor([file] { return !file->isVisible(); }));
    }));
    EXPECT_TRUE(opened);
}

namespace harness_journey {

// The failures a step reported, kept from the test's own record.
struct Reported {
    ::testing::TestPartResultArray failures;
    std::string Messages() const
    {
        std::string all;
        for (int i = 0; i < failures.size(); ++i)
            all += failures.GetTestPartResult(i).message() + std::string("\n");
        return all;
    }
};

// Quit with a new, unsaved program: the workshop asks whether to save it.
void Quit(Workshop& workshop, Reported& reported)
{
    const ::testing::ScopedFakeTestPartResultReporter intercept(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reported.failures);
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Quitter")});
}

}  // namespace harness_journey

namespace hj = harness_journey;

// The question nobody answers: the journey fails once, with the box's words,
// and the box goes (as cancelled: the workshop stays open), so that the
// journey goes on to its end.
TEST(HarnessJourney, AMessageBoxNoStepAnswersFailsTheJourneyNamingItsText)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        hj::Reported reported;
        hj::Quit(workshop, reported);
        ASSERT_EQ(reported.failures.size(), 1) << reported.Messages();
        EXPECT_THAT(reported.Messages(), HasSubstr("a window showed that no step of the journey answers"));
        EXPECT_THAT(reported.Messages(), HasSubstr("Enregistrer les modifications"));
        EXPECT_EQ(Workshop::ActiveModal(), nullptr);
        EXPECT_TRUE(workshop.Window().isVisible());
    }));
}

// An answer that leaves its window open (a button it did not find) fails
// the journey the same way, naming the window.
TEST(HarnessJourney, AnAnswerThatLeavesItsBoxOpenFailsTheJourneyNamingItsText)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        bool answered = false;
        workshop.WhenModalShows([&](QWidget& box) {
            answered = true;
            EXPECT_FALSE(journey::ClickButton(workshop, box, QStringLiteral("Peut-être")));
        });
        hj::Reported reported;
        hj::Quit(workshop, reported);
        EXPECT_TRUE(answered);
        ASSERT_EQ(reported.failures.size(), 1) << reported.Messages();
        EXPECT_THAT(reported.Messages(), HasSubstr("a window that its step answered stayed open"));
        EXPECT_THAT(reported.Messages(), HasSubstr("Enregistrer les modifications"));
        EXPECT_EQ(Workshop::ActiveModal(), nullptr);
    }));
}

// A run sets the user's folders and locale for the workshop, and gives the
// program back those it found when it ends: the next case runs in its own
// folders, not in the run's removed ones.
TEST(HarnessJourney, ARunGivesBackTheFoldersAndTheLocaleItFound)
{
    const char* const names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "LC_ALL"};
    QList<QByteArray> before;
    for (const char* name : names)
        before << (qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray("<unset>"));
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        EXPECT_EQ(qgetenv("HOME"), workshop.Home().toLocal8Bit());
        EXPECT_EQ(qgetenv("LC_ALL"), "fr_FR.UTF-8");
    }));
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(qEnvironmentVariableIsSet(names[i]) ? qgetenv(names[i]) : QByteArray("<unset>"), before[i])
            << names[i];
}

namespace harness_journey {

// A window that paints its colour; a change of the colour alone asks for no
// repaint, as a value changed in a program that forgets to redraw it.
class Swatch : public QWidget {
public:
    QColor colour = Qt::red;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

bool Filled(const QImage& image, QColor colour)
{
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}

}  // namespace harness_journey

// What a journey reads of the screen is the frame the window last flushed:
// a change nobody repainted does not show there until the window repaints,
// while a new paint of the widget shows it at once.
TEST(HarnessJourney, TheScreenShowsTheLastFlushedFrameNotANewPaint)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop&) {
        hj::Swatch swatch;
        swatch.resize(40, 30);
        swatch.show();
        ASSERT_TRUE(Workshop::WaitFor([&] { return hj::Filled(journey::OnScreen(swatch), Qt::red); }));
        swatch.colour = Qt::blue;
        QCoreApplication::processEvents();
        EXPECT_TRUE(hj::Filled(journey::OnScreen(swatch), Qt::red)) << "nothing repainted the window";
        // A fresh paint, on purpose: what the flushed frame is set against.
        EXPECT_TRUE(hj::Filled(swatch.grab().toImage(), Qt::blue)) << "a new paint shows the change";
        EXPECT_TRUE(hj::Filled(journey::OnScreen(swatch, QRect(5, 5, 10, 10)), Qt::red));
        swatch.update();
        EXPECT_TRUE(Workshop::WaitFor([&] { return hj::Filled(journey::OnScreen(swatch), Qt::blue); }));
    }));
}
