// The general small dialogs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/OstraneApp.h"
#include "app/ShellObjects.h"

#include "DialogTestApp.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/SmallDialogs.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace small_dialogs_test {
// The members are built before the constructor's body and destroyed in reverse order, so scope
// releases host while host still exists.
struct SmallDialogFixture : ::testing::Test {
    SmallDialogFixture() { DialogTestApp(); }
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
};
}  // namespace
using namespace small_dialogs_test;

TEST_F(SmallDialogFixture, AListWithOnlyACaptionIsEmptyWithoutHeader)
{
    // The first string is the caption, the second the header and the rest are items; with one
    // string the last two are simply empty.
    CIhmDlgListBox dialog({QStringLiteral("Titre")});
    dialog.Initialise();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Titre"));
    EXPECT_EQ(dialog.Item<QListWidget>(1247)->count(), 0);
    EXPECT_TRUE(dialog.Item<QLabel>(1252)->text().isEmpty());
    // isHidden tells whether a control was hidden explicitly, so it can be checked on a dialog
    // that was never shown, where isVisible would be false for every control.
    EXPECT_FALSE(dialog.GetDlgItem(kIdOk)->isHidden());
    EXPECT_TRUE(dialog.GetDlgItem(1254)->isHidden());
}

TEST_F(SmallDialogFixture, AQuestionShowsYesAndNoAndTheItemsAreSorted)
{
    // The items are given in reverse order, so finding alpha in row 0 proves the sort.
    CIhmDlgListBox dialog({QStringLiteral("Titre"), QStringLiteral("Entête"), QStringLiteral("zeta"),
                           QStringLiteral("alpha")});
    // The number selects the question's text, and being nonzero it swaps OK for the Yes and No
    // buttons.
    dialog.SetQuestion(36600);
    ModalHookScope hook([](QDialog& shown) {
        auto& d = static_cast<CIhmDlgListBox&>(shown);
        EXPECT_TRUE(d.GetDlgItem(kIdOk)->isHidden());
        EXPECT_FALSE(d.GetDlgItem(1254)->isHidden());
        EXPECT_EQ(d.Item<QPushButton>(1254)->text(), QStringLiteral("Oui"));
        EXPECT_EQ(d.Item<QLabel>(1253)->text(), QStringLiteral("Renommer un onglet"));
        EXPECT_EQ(d.Item<QListWidget>(1247)->item(0)->text(), QStringLiteral("alpha"));
        // The No button ends the dialog with kIdCancel, so the caller sees the same answer as for
        // a cancel.
        QTest::mouseClick(d.Item<QPushButton>(1255), Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
}

// Return on the list answers as the default button does: OK, or Yes when the
// list asks its question and OK is hidden.
TEST_F(SmallDialogFixture, ReturnOnTheListPressesTheDefaultButton)
{
    // 0 asks no question and leaves OK in place; 36600 brings up Yes. Both passes must end with
    // kIdOk.
    for (const std::uint32_t question : {0u, 36600u}) {
        SCOPED_TRACE(question);
        CIhmDlgListBox dialog({QStringLiteral("Titre"), QStringLiteral("Entête"), QStringLiteral("CTRL-A")});
        dialog.SetQuestion(question);
        ModalHookScope hook([](QDialog& shown) {
            auto& d = static_cast<CIhmDlgListBox&>(shown);
            // If Return closes nothing, this -1 comes back and the check after DoModal fails.
            shown.setResult(-1);
            shown.show();
            shown.activateWindow();
            // A widget gets the keyboard focus only once its window is active, so setFocus has to
            // wait for this.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
            auto* list = d.Item<QListWidget>(1247);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
            return d.result();
        });
        EXPECT_EQ(dialog.DoModal(), kIdOk);
    }
}

TEST_F(SmallDialogFixture, RemovedBlocksShowNumberAndDescription)
{
    CIhmDlgListeFonctionSuppr dialog;
    // Each entry is one string, cut at its line break into number and description. Entry 12 stays
    // ahead of 7, so the rows are not put in numeric order.
    dialog.SetEntries({QStringLiteral("12\nBloc inconnu"), QStringLiteral("7\nModèle absent")});
    dialog.Initialise();
    auto* report = dialog.Item<QTreeWidget>(8261);
    EXPECT_EQ(report->headerItem()->text(0), QStringLiteral("Numéro de bloc"));
    // Stops the test here on a wrong count, since the next line uses row 0 without checking that
    // it exists.
    ASSERT_EQ(report->topLevelItemCount(), 2);
    EXPECT_EQ(report->topLevelItem(0)->text(1), QStringLiteral("Bloc inconnu"));
    CIhmDlgListeFonctionSuppr single;
    // Without the number column the description moves from column 1 to column 0; the number is
    // still passed in the entry but not shown there.
    single.SetShowNumberColumn(false);
    single.SetEntries({QStringLiteral("12\nBloc inconnu")});
    single.Initialise();
    EXPECT_EQ(single.Item<QTreeWidget>(8261)->topLevelItem(0)->text(0), QStringLiteral("Bloc inconnu"));
}

TEST_F(SmallDialogFixture, RenameChecksTheNameAgainstTheOtherTabs)
{
    CIhmDlgOngletRenommer dialog;
    dialog.SetTab(2, QStringLiteral("Pompes"), QStringLiteral("Les pompes"));
    // The list includes the tab being renamed. Its entry carries the same number, 2, and must not
    // count as a duplicate, or the dialog would open with OK disabled.
    dialog.SetUserTabs({{1, QStringLiteral("Moteurs")}, {2, QStringLiteral("Pompes")}});
    dialog.Initialise();
    auto* name = dialog.Item<QLineEdit>(36603);
    QWidget* ok = dialog.GetDlgItem(kIdOk);
    EXPECT_TRUE(ok->isEnabled());  // its own name
    name->setText(QStringLiteral("Moteurs"));
    EXPECT_FALSE(ok->isEnabled());
    // The comparison is case-sensitive: MOTEURS is accepted beside Moteurs.
    name->setText(QStringLiteral("MOTEURS"));
    EXPECT_TRUE(ok->isEnabled());
    name->setText(QString());
    EXPECT_FALSE(ok->isEnabled());
    // Nine letters are refused when OK is handled: one message is shown and the result stays 0.
    // OnCommand is called directly, so this holds whatever the state of the button. The six
    // letters of Vannes then pass.
    name->setText(QStringLiteral("ABCDEFGHI"));
    dialog.setResult(0);
    dialog.OnCommand(kIdOk);
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(host.shown().size(), 1u);
    name->setText(QStringLiteral("Vannes"));
    dialog.OnCommand(kIdOk);
    EXPECT_EQ(dialog.result(), kIdOk);
    EXPECT_EQ(dialog.GetName(), QStringLiteral("Vannes"));
    // Renaming leaves the tooltip given to SetTab as it was.
    EXPECT_EQ(dialog.GetTooltip(), QStringLiteral("Les pompes"));
}

TEST_F(SmallDialogFixture, LinkTextNeedsATextInTextModeOnly)
{
    CIhmDlgTextLien dialog;
    // The text stays empty for the whole first half, so only the change of mode can explain why
    // the second OK is accepted.
    dialog.SetText(QString());
    dialog.SetMode(CIhmDlgTextLien::kModeText);
    dialog.Initialise();
    dialog.show();
    dialog.setResult(0);
    dialog.OnCommand(kIdOk);
    EXPECT_EQ(dialog.result(), 0);
    dialog.Item<QRadioButton>(2143)->setChecked(true);
    // setChecked does not count as a click in Qt, so the command a user's click would send is
    // given by hand; the mode is read back after it.
    dialog.OnCommand(2143);
    EXPECT_EQ(dialog.GetMode(), CIhmDlgTextLien::kModeWire);
    dialog.OnCommand(kIdOk);
    EXPECT_EQ(dialog.result(), kIdOk);

    CIhmDlgTextLien text;
    text.SetText(QStringLiteral("Marche"));
    text.SetMode(CIhmDlgTextLien::kModeWire);
    text.Initialise();
    EXPECT_TRUE(text.Item<QRadioButton>(2143)->isChecked());
    // The wire mode needs no text but does not discard one either: the field still shows what was
    // given.
    EXPECT_EQ(text.Item<QLineEdit>(1047)->text(), QStringLiteral("Marche"));
    EXPECT_EQ(text.windowTitle(), QStringLiteral("Modifier le texte du lien"));
}

TEST_F(SmallDialogFixture, AListClosesTheSplashWindowFirst)
{
    // Counts the calls to Hide. It is declared before objects, so it outlives the application
    // object that holds its address.
    struct Splash : ISplashWindow {
        int hidden = 0;
        void Show() override {}
        void Hide() override { ++hidden; }
    } splash;
    QTemporaryDir program;
    ShellEnvironment env;
    env.programFolder = program.path() + QLatin1Char('/');
    // Answers each profile query with the caller's default, so no setting stored on the machine
    // can affect the test.
    env.profileReader = [](const QString&, const QString&, const QString&, const QString& def) { return def; };
    CShellObjects objects(env);
    ShellNeighbours neighbours;
    neighbours.splash = &splash;
    objects.app->SetNeighbours(neighbours);
    objects.app->SetSplashShowing(true);
    CIhmDlgListBox dialog({QStringLiteral("Titre")});
    // Building the dialog is enough to hide the splash window; it has been neither initialised nor
    // shown.
    EXPECT_EQ(splash.hidden, 1);
    CIhmDlgListBox second({QStringLiteral("Titre")});
    // The first dialog used up the showing state, so a second one does not hide the window again.
    EXPECT_EQ(splash.hidden, 1);
}

// A window that covers what must stay in sight goes below it, or above it
// where the screen ends below, within the screen's width; one that covers
// nothing stays.
TEST(PlaceClearOf, BelowElseAboveWithinTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const QRect block(400, 300, 50, 40);     // bottom edge 339
    const QRect lowBlock(400, 700, 50, 40);  // no room below it
    struct Case {
        const char* name;
        QRect window;
        QRect inSight;
        QPoint expected;
    };
    // The window keeps 8 pixels from the block. Below: 340 + 8 = 348. For the low block, 748 + 100
    // passes 800, so it goes above: 700 - 8 - 100 = 592. At 500 high neither side has room, and
    // 300 - 8 - 500 = -208 is raised to 0: staying on the screen wins over staying clear. At 700
    // wide, x goes from 420 back to 1000 - 700 = 300.
    const Case cases[] = {
        {"clear of it", QRect(600, 100, 200, 100), block, QPoint(600, 100)},
        {"over it: below", QRect(350, 280, 200, 100), block, QPoint(350, 348)},
        {"too tall for below: above, kept on the screen", QRect(350, 280, 200, 500), block, QPoint(350, 0)},
        {"low block: above", QRect(350, 650, 200, 100), lowBlock, QPoint(350, 592)},
        {"over it and past the screen's right edge", QRect(420, 280, 700, 100), block, QPoint(300, 348)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceClearOf(c.window, c.inSight, screen), c.expected);
    }
}
