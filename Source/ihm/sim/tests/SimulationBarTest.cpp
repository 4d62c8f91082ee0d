// The simulation bar: its rows by working mode, its buttons and its spins.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include "FlushedFrame.h"
#include "SimTestSupport.h"
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "base/BaseUserInteraction.h"
#include "controls/IhmK7Button.h"
#include "controls/IhmSpinButton.h"
#include "sim/IhmK5BarSimu.h"

namespace {

struct SimulationBarTest : ::testing::Test {
    SimulationBarTest()
    {
        bar.InitControls([this](unsigned command) { commands.push_back(command); });
        bar.show();
    }
    bool Hidden(int id) const { return bar.Control(id)->isHidden(); }

    QApplication& app = SimTestApp();
    CIhmK5BarSimu bar;
    std::vector<unsigned> commands;
};

TEST_F(SimulationBarTest, RowsFollowTheMode)
{
    EXPECT_EQ(bar.RecalcLayout(), 3);
    EXPECT_EQ(bar.height(), 102);

    bar.SetMode(1, 2);
    EXPECT_EQ(bar.height(), 68);
    for (const int id : {1177, 1202, 1205})
        EXPECT_TRUE(Hidden(id)) << id;
    EXPECT_FALSE(bar.Control(1295)->isEnabled());
    EXPECT_FALSE(bar.Control(1298)->isEnabled());
    // The buttons sit in the second row, centred.
    const QWidget* pause = bar.Control(1295);
    EXPECT_EQ(pause->y(), 34 + (34 - pause->height()) / 2);

    bar.SetMode(2, 2);
    EXPECT_EQ(bar.height(), 102);
    for (const int id : {1177, 1202, 1205})
        EXPECT_FALSE(Hidden(id)) << id;
    EXPECT_TRUE(bar.Control(1295)->isEnabled());

    // A ladder program changes nothing but the mode.
    bar.SetMode(1, 1);
    EXPECT_FALSE(Hidden(1177));
}

TEST_F(SimulationBarTest, ButtonsStand34PixelsApartAndRunTheirCommands)
{
    int x = -1;
    for (const unsigned id : CIhmK5BarSimu::kButtons) {
        QWidget* button = bar.Control(static_cast<int>(id));
        ASSERT_TRUE(button) << id;
        if (x >= 0) {
            EXPECT_EQ(button->x() - x, 34) << id;
        }
        x = button->x();
        static_cast<QAbstractButton*>(button)->click();
    }
    EXPECT_EQ(commands, (std::vector<unsigned>{1295, 1298, 2063, 2065, 2064}));
    bar.UpdateButton(1295, false, true);
    EXPECT_FALSE(bar.Control(1295)->isEnabled());
}

// The pause button shows the simulation's state: held down while paused,
// up while it runs, and up again when a new simulation starts.
TEST_F(SimulationBarTest, ThePauseButtonIsDrawnPressedWhileTheSimulationIsPaused)
{
    auto* pause = static_cast<CIhmK7Button*>(bar.Control(1295));
    bar.UpdateButton(1295, true, true);
    EXPECT_EQ(pause->ShownPicture(), CIhmK7Button::kPressed) << "paused";
    bar.UpdateButton(1295, true, false);
    EXPECT_EQ(pause->ShownPicture(), CIhmK7Button::kNormal) << "running";
    bar.UpdateButton(1295, true, true);
    bar.SetMode(2, 2);
    EXPECT_EQ(pause->ShownPicture(), CIhmK7Button::kNormal) << "a new simulation";
}

TEST_F(SimulationBarTest, SpinsClampAndGiveTheSettings)
{
    CIhmSpinButton* period = bar.Spin(CIhmK5BarSimu::kPeriodSpin);
    CIhmSpinButton* cycles = bar.Spin(CIhmK5BarSimu::kCyclesSpin);
    ASSERT_TRUE(period && cycles);
    EXPECT_EQ(period->GetPos(), 100);
    EXPECT_EQ(cycles->GetPos(), 10);
    period->PressArrow(-1);
    period->ReleaseArrow();
    EXPECT_EQ(period->GetPos(), 100) << "never below 100";
    period->SetPos(1950);
    period->PressArrow(1);
    period->ReleaseArrow();
    period->PressArrow(1);
    period->ReleaseArrow();
    EXPECT_EQ(period->GetPos(), 2000);
    cycles->SetPos(255);
    cycles->PressArrow(1);
    cycles->ReleaseArrow();
    EXPECT_EQ(cycles->GetPos(), 255);

    int p = -1, c = -1;
    EXPECT_EQ(bar.GetSimulationSettings(&p, &c), 1);
    EXPECT_EQ(p, 2000);
    EXPECT_EQ(c, 255);
    // The settings as the session holds them come back into the spins.
    bar.SetSource({[] { return 300; }, [] { return 7; }});
    bar.RefreshSpins();
    EXPECT_EQ(period->GetPos(), 300);
    EXPECT_EQ(static_cast<QLineEdit*>(bar.Control(CIhmK5BarSimu::kCyclesEdit))->text(), QStringLiteral("7"));
}

// What the person types is the setting, told at once: a value out of range
// is the bound the bar uses, and the field shows it once left; the values
// the session puts back in are not told as a change.
TEST_F(SimulationBarTest, ATypedValueIsTheSettingToldAtOnceAndShownAsUsed)
{
    int told = 0;
    bar.OnSettingsChanged([&told] { ++told; });
    auto* period = static_cast<QLineEdit*>(bar.Control(CIhmK5BarSimu::kPeriodEdit));
    auto* cycles = static_cast<QLineEdit*>(bar.Control(CIhmK5BarSimu::kCyclesEdit));
    period->setFocus();
    period->selectAll();
    QTest::keyClicks(period, QStringLiteral("300"));
    int p = -1, c = -1;
    bar.GetSimulationSettings(&p, &c);
    EXPECT_EQ(p, 300);
    EXPECT_GT(told, 0);

    period->selectAll();
    QTest::keyClicks(period, QStringLiteral("5"));
    bar.GetSimulationSettings(&p, &c);
    EXPECT_EQ(p, 100) << "never below 100";
    QTest::keyClick(period, Qt::Key_Return);
    EXPECT_EQ(period->text(), QStringLiteral("100"));

    cycles->setFocus();
    cycles->selectAll();
    QTest::keyClicks(cycles, QStringLiteral("999"));
    QTest::keyClick(cycles, Qt::Key_Return);
    bar.GetSimulationSettings(&p, &c);
    EXPECT_EQ(c, 255);
    EXPECT_EQ(cycles->text(), QStringLiteral("255"));

    told = 0;
    bar.SetSource({[] { return 500; }, [] { return 4; }});
    bar.RefreshSpins();
    EXPECT_EQ(told, 0);
    bar.GetSimulationSettings(&p, &c);
    EXPECT_EQ(p, 500);
    EXPECT_EQ(c, 4);
}

// A command's text: its prompt, then its short text after a line feed.
class CommandTexts : public IBaseUserInteraction {
public:
    CommandTexts() { SetBaseUserInteraction(this); }
    ~CommandTexts() override { SetBaseUserInteraction(nullptr); }
    QString LoadResString(uint32_t number) override { return QStringLiteral("Prompt %1\nShort %1").arg(number); }
    int MessageBoxText(const QString&, uint32_t) override { return kBaseIdOk; }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
};

// The buttons' pictures are files of the program folder, named by their
// texts; a button whose file is missing shows its command's short text.
TEST(SimulationBarPictures, TheProgramFoldersFilesElseTheShortTexts)
{
    SimTestApp();
    CommandTexts texts;
    const QString shipped = QDir::currentPath() + QStringLiteral("/K7Images/Toolbars/");
    const char* const files[] = {"SimuPause", "SimuCoupureSecteur", "SimuTimeProg", "SimuSynthese", "SimuEntreesAna"};
    QTemporaryDir onlyPause;
    ASSERT_TRUE(QDir().mkpath(onlyPause.path() + QStringLiteral("/K7Images/Toolbars")));
    ASSERT_TRUE(QFile::copy(shipped + QStringLiteral("SimuPause.bmp"),
                            onlyPause.path() + QStringLiteral("/K7Images/Toolbars/SimuPause.bmp")));
    const struct {
        const char* situation;
        QString folder;
        int withPicture;  // the first buttons that have theirs
    } cases[] = {{"as shipped", QDir::currentPath() + u'/', 5}, {"only the pause picture", onlyPause.path() + u'/', 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        ProgramPictures pictures(c.folder);
        CIhmK5BarSimu bar;
        bar.InitControls({});
        bar.show();
        const QImage drawn = ShownFrame(bar);
        for (std::size_t i = 0; i < CIhmK5BarSimu::kButtons.size(); ++i) {
            const unsigned id = CIhmK5BarSimu::kButtons[i];
            SCOPED_TRACE(id);
            auto* button = qobject_cast<CIhmK7Button*>(bar.Control(static_cast<int>(id)));
            ASSERT_TRUE(button);
            EXPECT_FALSE(button->StatePicture(CIhmK7Button::kNormal).IsNull());
            if (static_cast<int>(i) < c.withPicture) {
                const QImage file(shipped + QString::fromLatin1(files[i]) + QStringLiteral(".bmp"));
                ASSERT_EQ(file.size(), QSize(33, 33));
                EXPECT_TRUE(button->Caption().isEmpty());
                EXPECT_EQ(button->toolTip(), QStringLiteral("Short %1").arg(id));
                EXPECT_EQ(button->FullSize(), file.size());
                // The picture's middle, where the bar shows the button.
                EXPECT_EQ(drawn.pixel(button->geometry().topLeft() + QPoint(11, 16)), file.pixel(11, 16));
            } else {
                EXPECT_EQ(button->Caption(), QStringLiteral("Short %1").arg(id));
            }
        }
    }
}

}  // namespace
