// The program configuration sheet run headless: its tabs, the pages' members
// given back whether or not a page was shown, Cancel without any check, and
// the properties and display pages driven by their controls' numbers.
#include "ConfigTestApp.h"
#include "config/IhmConfigExtAnaPage.h"
#include "config/IhmConfigExtEthPage.h"
#include "config/IhmConfigExtPage.h"
#include "config/IhmConfigProgPage1.h"
#include "config/IhmConfigProgPage2.h"
#include "config/IhmConfigProgPage3.h"
#include "controls/IhmCtrlGrid.h"
#include "config/IhmConfigProgPage4.h"
#include "config/IhmConfigProgSheet.h"
#include "config/IhmDlgPropCompileOpt.h"
#include "config/IhmReglageFormatDatePage.h"
#include "config/ProgramConfiguration.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QLabel>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "app/BaseRessources.h"
#include "frame/FrameNeighbours.h"
#include "frame/HelpPages.h"
#include "frame/IhmMainFrame.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/IpAddressEdit.h"
#include "platform/ui/ModalRun.h"

namespace {

using k52::ui::kIdCancel;
using k52::ui::kIdOk;

using config_test::App;

// Gives a fresh copy of one known record to the tests, which then change the fields they need. The
// values are picked so a loss would show: the title holds é and €, the label has trailing spaces,
// label mode 1 means the custom label, and summer time is zone 1 with month 3, Sunday 5, month 10,
// Sunday 5, the dates that the date page shows as "Europe". Changing a value here moves
// expectations in many tests below.
DocProperties Sample()
{
    DocProperties data;
    data.title = QStringLiteral("Pompe é€");
    data.author = QStringLiteral("Auteur");
    data.version = 3;
    data.release = 14;
    data.comment = QStringLiteral("ligne 1\nligne 2");
    data.label = QStringLiteral("POSTE 7           ");
    data.labelMode = 1;
    data.videoInverse = 1;
    data.energySaving = 0;
    data.cycle = 4;
    data.summerTime = {60, 1, 3, 5, 10, 5};
    data.dateFormat = 1;
    return data;
}

class ConfigSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // App() comes first because Qt needs its application object before a widget is made. The
        // message host is then pointed at this fixture's member, so message boxes are recorded in
        // `messages` rather than waiting for a person.
        App();
        k52::platform::SetMessageHost(&messages);
    }
    // The global host pointer aims at a member of the fixture, which googletest destroys after
    // TearDown. Left set, it would dangle for whichever test runs next.
    void TearDown() override { k52::platform::SetMessageHost(nullptr); }

    // Runs the command's side of the sheet without a document: `context`
    // sets what the document would, `answer` drives the shown sheet.
    bool Run(DocProperties& data, const std::function<void(CIhmConfigProgSheet&)>& answer,
             const std::function<void(CIhmConfigProgSheet&)>& context = {},
             DocPropertiesPage first = DocPropertiesPage::kGeneral)
    {
        // The sheet lives on the stack for the whole call, so the pages' members can still be read
        // by StoreProgramConfiguration once the sheet has closed.
        CIhmConfigProgSheet sheet;
        LoadProgramConfiguration(sheet, data, first, nullptr);
        // The order matters: the record is loaded first, then `context` overrides what a document
        // would have set, and the sheet is shown after that. Set earlier, these members could be
        // overwritten by the load; set later, a shown page would already have used the old ones.
        if (context)
            context(sheet);
        // The hook takes the place of the modal loop when DoModal runs, so `answer` drives the
        // sheet synchronously and its result becomes DoModal's. An ASSERT that fails inside
        // `answer` leaves just that lambda: the test body goes on after Run, so checks after it
        // must hold up without a closed sheet.
        k52::ui::ModalHookScope hook([&](QDialog&) {
            sheet.show();
            answer(sheet);
            return sheet.result();
        });
        // Anything but OK returns before the store, so `data` keeps what the test put in it. The
        // Cancel tests rely on this when they compare `data` with a copy taken before the call.
        if (sheet.DoModal() != kIdOk)
            return false;
        StoreProgramConfiguration(sheet, data);
        return true;
    }
    // findChild returns null when there is no match, and the result is dereferenced at once, so
    // the sheet must already have its tab bar.
    static QTabBar& Tabs(CIhmConfigProgSheet& sheet) { return *sheet.findChild<QTabBar*>(); }

    // The host collects over the whole test, and Run does not empty it. Tests that call Run in a
    // loop therefore note the count before each pass, or replace the host, rather than expect an
    // absolute number.
    k52::platform::ScriptedMessageHost messages;
};

TEST_F(ConfigSheet, OpensOnThePropertiesWithTheTabsInOrderAndNoApply)
{
    DocProperties data = Sample();
    Run(data, [&](CIhmConfigProgSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Configuration du programme"));
        QTabBar& tabs = Tabs(sheet);
        // This has to stop the lambda when it fails: the lines below read tabs by position and
        // would only add noise. The extension tests count on the same five, since the first
        // extension's tab is number 5.
        ASSERT_EQ(tabs.count(), 5);
        EXPECT_EQ(tabs.tabText(0), QStringLiteral("Propriétés"));
        EXPECT_EQ(tabs.tabText(1), QStringLiteral("Configuration"));
        EXPECT_EQ(tabs.tabText(2), QStringLiteral("Historique"));
        EXPECT_EQ(tabs.tabText(3), QStringLiteral("Format de la date"));
        EXPECT_EQ(tabs.tabText(4), QStringLiteral("Affichage"));
        EXPECT_EQ(sheet.GetActivePage(), &sheet.Properties());
        // isVisibleTo asks whether the button would show if the sheet were shown, so it tells a
        // button hidden on purpose from one whose window is merely not on screen yet. The tests
        // below use it for controls in the same way.
        EXPECT_FALSE(sheet.GetDlgItem(k52::ui::kIdApply)->isVisibleTo(&sheet));
        EXPECT_TRUE(sheet.GetDlgItem(k52::ui::kIdHelp)->isVisibleTo(&sheet));
        sheet.OnCommand(kIdOk);
    });
}

// File > Properties opens in the title; Tab walks the properties' fields as
// they read, then OK, Cancel and Help, then the tabs and the title again.
TEST_F(ConfigSheet, TabWalksThePropertiesFieldsThenTheButtonsThenTheTabs)
{
    DocProperties data = Sample();
    Run(data, [&](CIhmConfigProgSheet& sheet) {
        // Keyboard focus exists only in the active window. Without this wait focusWidget could
        // still be null and the first Tab would have nowhere to go.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        CIhmConfigProgPage1& page = sheet.Properties();
        // After the title: author, the two version numbers, the comment, the
        // label choices (one stop, on the checked one, the custom label here:
        // the arrows move between them) and the custom label.
        std::vector<QWidget*> expected;
        // These are control numbers in the order Tab should reach them. 2362 stands for the whole
        // label choice: Sample has label mode 1, which checks that button, and a group of radio
        // buttons is a single Tab stop. With mode 0 the stop would be 2361 instead.
        for (int id : {8283, 8285, 8288, 8289, 2362, 2310})
            expected.push_back(page.GetDlgItem(id));
        for (int id : {kIdOk, kIdCancel, k52::ui::kIdHelp})
            expected.push_back(sheet.GetDlgItem(id));
        expected.push_back(&Tabs(sheet));
        expected.push_back(page.GetDlgItem(8282));
        EXPECT_EQ(QApplication::focusWidget(), page.GetDlgItem(8282));
        std::vector<QWidget*> walk;
        // One press for each expected stop: six fields, three buttons, the tab bar and the title
        // again make eleven. The title is both the start and the last stop, which proves that the
        // walk closes into a ring. Each key goes to the widget that has the focus at that moment.
        for (std::size_t press = 0; press < expected.size(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walk.push_back(QApplication::focusWidget());
        }
        EXPECT_EQ(walk, expected);
        sheet.OnCommand(kIdCancel);
    });
}

// OK at once: the shown page and the never-shown display page give back
// exactly what they were given.
TEST_F(ConfigSheet, OkAtOnceGivesBackWhatEveryPageLoaded)
{
    DocProperties data = Sample();
    const DocProperties before = data;
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        // The display page has no window at this point, so it has no controls to read back. What
        // OK stores for it must come from the members filled by the load.
        EXPECT_FALSE(sheet.Display().IsWindowCreated());
        sheet.OnCommand(kIdOk);
    }));
    // The two records count as the same although the label came back without its trailing spaces,
    // so SameSettings does not see the padding as a change. The mode and the label are therefore
    // checked on their own below.
    EXPECT_TRUE(data.SameSettings(before));
    EXPECT_EQ(data.labelMode, 1);
    EXPECT_EQ(data.label, QStringLiteral("POSTE 7"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ConfigSheet, PagesWriteTheirControlsBackOnOk)
{
    DocProperties data = Sample();
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        CIhmConfigProgPage1& page = sheet.Properties();
        auto* title = page.Item<QLineEdit>(8282);
        // Selecting everything first makes the typed letters replace the loaded title; otherwise
        // "Four" would be added to "Pompe é€".
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Four"));
        // 255 is the highest version number accepted. The next test puts 256 in the other version
        // field and is refused.
        page.Item<QLineEdit>(8285)->setText(QStringLiteral("255"));
        page.Item<QRadioButton>(2361)->click();
        // The display page gets its window when it is first shown, so it is made active before its
        // boxes are clicked.
        sheet.SetActivePage(4);
        // A click toggles, so the results depend on Sample: the inverse video goes from 1 to 0,
        // and the energy saving on the next line from 0 to 1.
        sheet.Display().Item<QCheckBox>(2196)->click();
        sheet.Display().Item<QCheckBox>(8584)->click();
        sheet.OnCommand(kIdOk);
    }));
    EXPECT_EQ(data.title, QStringLiteral("Four"));
    EXPECT_EQ(data.version, 255);
    EXPECT_EQ(data.labelMode, 0);
    EXPECT_EQ(data.videoInverse, 0);
    EXPECT_EQ(data.energySaving, 1);
}

// A version out of range keeps the sheet open with the standard message;
// Cancel with the same value closes it without any message or change.
TEST_F(ConfigSheet, RangeChecksHoldOnOkButNotOnCancel)
{
    DocProperties data = Sample();
    const DocProperties before = data;
    EXPECT_FALSE(Run(data, [&](CIhmConfigProgSheet& sheet) {
        // 256 is one above the limit. It stays in the field after the refusal, so the Cancel below
        // is tried with the bad value still there.
        sheet.Properties().Item<QLineEdit>(8288)->setText(QStringLiteral("256"));
        sheet.OnCommand(kIdOk);
        EXPECT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(sheet.isVisible());
        sheet.OnCommand(kIdCancel);
        EXPECT_EQ(sheet.result(), CIhmConfigProgSheet::kCancelled);
    }));
    // Still the one message from OK: had Cancel run the range check as well, there would be two.
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(data.SameSettings(before));
    // Compared exactly, trailing spaces included. A store would have brought the label back
    // trimmed to "POSTE 7", so this catches a write that SameSettings lets through.
    EXPECT_EQ(data.label, before.label);
}

// A person who typed a wrong value and clicks Cancel leaves the field for
// the Cancel button: the sheet closes without checking the field, on the
// properties page as on the configuration page.
TEST_F(ConfigSheet, CancelClickedFromAFieldHoldingAWrongValueClosesWithoutAMessage)
{
    // Each row gives the tab to open, the field's control number and the wrong text. The version
    // field refuses anything above 255, so 300 would raise a message if it were checked.
    const struct {
        const char* field;
        int page;
        int id;
        const char* typed;
    } cases[] = {
        {"version", 0, 8288, "300"},
        {"cycle factor", 1, 8271, "999"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.field);
        DocProperties data = Sample();
        const DocProperties before = data;
        EXPECT_FALSE(Run(data, [&](CIhmConfigProgSheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(each.page));
            // GetActivePage returns a more general pointer, and the static cast is not checked at
            // run time. It holds because the pages used here are property pages; a new row must
            // keep to such pages. Item can give null for a wrong number, hence the check that
            // follows.
            auto* field = static_cast<k52::ui::PropertyPage*>(sheet.GetActivePage())->Item<QLineEdit>(each.id);
            ASSERT_NE(field, nullptr);
            // Clicks move the focus only in the active window.
            sheet.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
            // A real click gives the field the focus, which is what makes the later click on
            // Cancel count as leaving it. Setting the text alone would not exercise that path.
            QTest::mouseClick(field, Qt::LeftButton);
            ASSERT_TRUE(field->hasFocus());
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(each.typed));
            QWidget* cancel = sheet.GetDlgItem(kIdCancel);
            // The mouse is used rather than OnCommand(kIdCancel), which calls the command directly
            // and moves no focus. The focus leaving the field is the moment when a check could
            // wrongly run before Cancel is handled.
            QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        }));
        EXPECT_TRUE(messages.shown().empty()) << "a check ran on the way out";
        EXPECT_TRUE(data.SameSettings(before));
    }
}

TEST_F(ConfigSheet, TheDefaultLabelDisablesTheLabelEdit)
{
    DocProperties data = Sample();
    // Mode 0 checks button 2361 and leaves edit 2310 disabled. Clicking 2362 has to enable the
    // edit at once, while the sheet is still open, and OK then stores mode 1.
    data.labelMode = 0;
    Run(data, [](CIhmConfigProgSheet& sheet) {
        CIhmConfigProgPage1& page = sheet.Properties();
        EXPECT_TRUE(page.Item<QRadioButton>(2361)->isChecked());
        EXPECT_FALSE(page.GetDlgItem(2310)->isEnabled());
        page.Item<QRadioButton>(2362)->click();
        EXPECT_TRUE(page.GetDlgItem(2310)->isEnabled());
        sheet.OnCommand(kIdOk);
    });
    EXPECT_EQ(data.labelMode, 1);
}

TEST_F(ConfigSheet, TheLabelKeepsLettersDigitsAndSpaces)
{
    DocProperties data = Sample();
    // Starting empty makes the expected text and cursor position depend on the typed keys alone.
    data.label.clear();
    Run(data, [](CIhmConfigProgSheet& sheet) {
        auto* label = sheet.Properties().Item<QLineEdit>(2310);
        // The keys arrive one by one: "-" and "_" are dropped and the letters around them stay,
        // giving "abcd" with the cursor after the fourth letter.
        QTest::keyClicks(label, QStringLiteral("ab-c_d"));
        EXPECT_EQ(label->text(), QStringLiteral("abcd"));
        EXPECT_EQ(label->cursorPosition(), 4);
        // A character deleted before the selection moves it back by one.
        label->setText(QStringLiteral("xy"));
        label->setCursorPosition(1);
        // Inserting at position 1 makes "x-y" with the cursor at 2. Removing the "-" gives "xy"
        // again, and the cursor has to go back to 1; left at 2 it would have jumped over the "y"
        // for the person typing.
        label->insert(QStringLiteral("-"));
        EXPECT_EQ(label->text(), QStringLiteral("xy"));
        EXPECT_EQ(label->cursorPosition(), 1);
        sheet.OnCommand(kIdOk);
    });
    EXPECT_EQ(data.label, QStringLiteral("xy"));
}

// Title and author are stored as Windows-1252: a character outside it is
// refused at once, the sheet stays open with the typed text; once replaced,
// OK stores it. A "?" typed by the user is a character like any other.
TEST_F(ConfigSheet, TitleAndAuthorRefuseCharactersTheCodePageLacks)
{
    struct Case {
        // The control number picks the field under test: 8282 is the title and 8283 the author.
        // The checks after Run use it again to tell the edited field from the one that must not
        // change.
        int edit;
        QString typed;
        bool refused;
    } const cases[] = {
        {8282, QStringLiteral("Pompe \u4E2D"), true},
        {8283, QStringLiteral("Lo\U0001F600"), true},
        {8282, QStringLiteral("\u0152uvre \u20AC ?"), false},
    };
    for (const Case& c : cases) {
        // The host keeps the messages of earlier cases, so each case counts from here. A refused
        // text adds exactly one, an accepted one adds none.
        const std::size_t shownBefore = messages.shown().size();
        DocProperties data = Sample();
        const DocProperties before = data;
        Run(data, [&](CIhmConfigProgSheet& sheet) {
            auto* edit = sheet.Properties().Item<QLineEdit>(c.edit);
            edit->setText(c.typed);
            sheet.OnCommand(kIdOk);
            // An accepted text has already closed the sheet with the OK above. Going on would look
            // for a message that was never shown and press OK a second time.
            if (!c.refused)
                return;
            ASSERT_EQ(messages.shown().size(), shownBefore + 1) << c.typed.toStdString();
            EXPECT_EQ(messages.shown().back().text, LoadShellString(37681));
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_EQ(edit->text(), c.typed) << "the typed text stays to be corrected";
            // The sheet must recover after a refusal: with the text replaced by one the code page
            // holds, the second OK closes it, and "Pompe" is what ends up in the record.
            edit->setText(QStringLiteral("Pompe"));
            sheet.OnCommand(kIdOk);
        });
        EXPECT_EQ(messages.shown().size(), shownBefore + (c.refused ? 1u : 0u));
        const QString& stored = c.edit == 8282 ? data.title : data.author;
        EXPECT_EQ(stored, c.refused ? QStringLiteral("Pompe") : c.typed);
        // The field that was not edited must come through unchanged, which would fail if the title
        // and the author were swapped or both rewritten.
        EXPECT_EQ(c.edit == 8282 ? data.author : data.title, c.edit == 8282 ? before.author : before.title);
    }
}

// The title, author and version captions carry our icons 1064, 1062, 1065.
TEST_F(ConfigSheet, PropertiesCaptionsShowTheirIcons)
{
    QTemporaryDir program;
    CBaseRessources ressources(program.path() + u'/', {});
    // The resources are reached through a global pointer, here aimed at a local object over an
    // empty temporary folder. It has to be set before Run, as the page's icons are taken while the
    // sheet is being shown.
    SetBaseRessources(&ressources);
    DocProperties data = Sample();
    Run(data, [](CIhmConfigProgSheet& sheet) {
        for (const int id : {8715, 8716, 8717}) {
            auto* icon = sheet.Properties().Item<QLabel>(id);
            ASSERT_NE(icon, nullptr) << id;
            EXPECT_FALSE(icon->pixmap().isNull()) << id;
            EXPECT_TRUE(icon->isVisibleTo(&sheet)) << id;
        }
        const QImage title = sheet.Properties().Item<QLabel>(8715)->pixmap().toImage();
        const QImage author = sheet.Properties().Item<QLabel>(8716)->pixmap().toImage();
        // Two different pictures rule out one default image being used for every caption, which
        // the checks for a null pixmap alone would let pass.
        EXPECT_NE(title, author);
        sheet.OnCommand(kIdOk);
    });
    // The pointer must be cleared before `ressources` goes out of scope. This line is reached even
    // when an ASSERT in the lambda fails, because that ends just the lambda.
    SetBaseRessources(nullptr);
}

// What the document would say: an FBD program, its macros open, PWM outputs.
void FbdDocument(CIhmConfigProgSheet& sheet)
{
    // Meant to be passed to Run as `context`, or called from one, so these members are set after
    // the load and before the page is shown. Factors 1 to 5 are the range the cycle tests use:
    // Sample's 4 is inside it, 5 is accepted and 9 refused. Callers that need another document
    // change a member after this call.
    CIhmConfigProgPage2& page = sheet.Configuration();
    page.m_hasDocument = true;
    page.m_isFbd = true;
    page.m_hasPwmOutput = true;
    page.m_minFactor = 1;
    page.m_maxFactor = 5;
}

// The password rules in their order: accepted with the password kept, or the
// first failing rule's text, the edit with the focus and its whole text
// selected.
TEST_F(ConfigSheet, PasswordRulesRefuseWithTheFirstFailingRule)
{
    // `text` is the string number of the expected message, `focus` the edit that must get the
    // keyboard, and `result` the password stored when OK is accepted. For a refused case `result`
    // is not read, as Cancel leaves the 7 loaded at the start.
    struct Case {
        const char* situation;
        bool protection;
        const char* password;
        const char* confirmation;
        bool locked;
        int text;  // 0 accepted
        int focus;
        int result;
    };
    // The rows follow the rules in order. Protection off skips them and stores 0, even with "12"
    // and "x" typed. "0000" has a message of its own: its value is 0, the same as no protection.
    // "123" against "0123" blames the first edit and "0123" against "12" the second, so the length
    // is checked before the two are compared. "0042" twice is stored as the number 42.
    const Case cases[] = {
        {"off", false, "12", "x", false, 0, 0, 0},
        {"locked", true, "", "", true, 0, 0, 7},
        {"both empty", true, "", "", false, 37237, 8746, 0},
        {"four zeros", true, "0000", "0000", false, 37667, 8746, 0},
        {"short password", true, "123", "0123", false, 37237, 8746, 0},
        {"short confirmation", true, "0123", "12", false, 37237, 8747, 0},
        {"different", true, "1234", "4321", false, 37092, 8747, 0},
        {"letters", true, "ab-c", "wxyz", false, 37237, 8746, 0},
        {"matching", true, "0042", "0042", false, 0, 0, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        DocProperties data = Sample();
        // A password other than 0 ticks the protection box when the page opens, and 7 also shows
        // the padding: the edit must read "0007".
        data.macroPassword = 7;
        const std::size_t before = messages.shown().size();
        const bool ok = Run(
            data,
            [&](CIhmConfigProgSheet& sheet) {
                CIhmConfigProgPage2& page = sheet.Configuration();
                auto* password = page.Item<QLineEdit>(8746);
                EXPECT_EQ(password->text(), QStringLiteral("0007"));
                EXPECT_EQ(password->echoMode(), QLineEdit::Password);
                EXPECT_TRUE(page.Item<QCheckBox>(8745)->isChecked());
                EXPECT_EQ(password->isEnabled(), !c.locked);
                // A locked page has its password edit disabled, so the case leaves the controls
                // alone and expects OK to hand back the loaded 7 although both texts of the row
                // are empty.
                if (!c.locked) {
                    // The box starts ticked, so a click is needed only for the case that wants
                    // protection off; in the other cases a click would turn it off by mistake.
                    if (!c.protection)
                        page.Item<QCheckBox>(8745)->click();
                    password->setText(QString::fromLatin1(c.password));
                    page.Item<QLineEdit>(8747)->setText(QString::fromLatin1(c.confirmation));
                }
                sheet.OnCommand(kIdOk);
                if (c.text != 0) {
                    ASSERT_EQ(messages.shown().size(), before + 1);
                    EXPECT_EQ(messages.shown().back().text, LoadShellString(c.text));
                    auto* focused = page.Item<QLineEdit>(c.focus);
                    // The sheet's own focusWidget is asked, not the application's, so the check
                    // does not depend on the window being active in a headless run.
                    EXPECT_EQ(sheet.focusWidget(), focused);
                    // With the whole text selected, the next key replaces the refused password
                    // instead of adding to it.
                    EXPECT_EQ(focused->selectedText(), focused->text());
                    sheet.OnCommand(kIdCancel);
                }
            },
            [&](CIhmConfigProgSheet& sheet) {
                FbdDocument(sheet);
                // Set after FbdDocument so that the lock comes on top of the usual document, still
                // before the page is shown.
                sheet.Configuration().m_macrosLocked = c.locked;
            },
            DocPropertiesPage::kConfig);
        EXPECT_EQ(ok, c.text == 0);
        if (ok)
            EXPECT_EQ(data.macroPassword, c.result);
        else
            EXPECT_EQ(data.macroPassword, 7) << "Cancel writes nothing";
    }
}

// The password edits take digits only: letters typed do not reach them.
TEST_F(ConfigSheet, PasswordEditsTakeDigitsOnly)
{
    DocProperties data = Sample();
    data.macroPassword = 7;
    Run(
        data,
        [&](CIhmConfigProgSheet& sheet) {
            CIhmConfigProgPage2& page = sheet.Configuration();
            for (const int id : {8746, 8747}) {
                auto* edit = page.Item<QLineEdit>(id);
                // Both edits are emptied first, as digits left from the loaded password would mix
                // with the typed ones.
                edit->clear();
                // Real key events are sent, since setText would not go through the same path as
                // typing. Of "a1b-2c34" just the four digits arrive, in their order.
                QTest::keyClicks(edit, QStringLiteral("a1b-2c34"));
                EXPECT_EQ(edit->text(), QStringLiteral("1234")) << id;
            }
            sheet.OnCommand(kIdCancel);
        },
        [&](CIhmConfigProgSheet& sheet) { FbdDocument(sheet); }, DocPropertiesPage::kConfig);
}

TEST_F(ConfigSheet, PwmListAndPasswordGroupFollowTheDocument)
{
    DocProperties data = Sample();
    // Code 7 is not kept: the list opens on "1758.24 Hz", and OK stores that entry's code, 0. The
    // two runs after it then start from frequency 0.
    data.pwmFrequency = 7;
    EXPECT_TRUE(Run(
        data,
        [](CIhmConfigProgSheet& sheet) {
            auto* pwm = sheet.Configuration().Item<QComboBox>(8442);
            EXPECT_EQ(pwm->currentText(), QStringLiteral("1758.24 Hz"));
            EXPECT_TRUE(pwm->isEnabled());
            EXPECT_FALSE(sheet.Configuration().GetDlgItem(8578)->isVisibleTo(&sheet));
            sheet.OnCommand(kIdOk);
        },
        FbdDocument, DocPropertiesPage::kConfig));
    EXPECT_EQ(data.pwmFrequency, 0);

    // An FBD program without a PWM output keeps the list in view but disabled, so the person can
    // see that the setting exists. The third run, for a program that is not FBD, hides it together
    // with the password controls.
    Run(
        data,
        [](CIhmConfigProgSheet& sheet) {
            CIhmConfigProgPage2& page = sheet.Configuration();
            EXPECT_FALSE(page.GetDlgItem(8442)->isEnabled());
            EXPECT_TRUE(page.GetDlgItem(8442)->isVisibleTo(&page));
            sheet.OnCommand(kIdCancel);
        },
        [](CIhmConfigProgSheet& sheet) {
            FbdDocument(sheet);
            sheet.Configuration().m_hasPwmOutput = false;
        },
        DocPropertiesPage::kConfig);

    Run(
        data,
        [](CIhmConfigProgSheet& sheet) {
            CIhmConfigProgPage2& page = sheet.Configuration();
            EXPECT_FALSE(page.GetDlgItem(8442)->isVisibleTo(&page));
            EXPECT_FALSE(page.GetDlgItem(8745)->isVisibleTo(&page));
            EXPECT_FALSE(page.GetDlgItem(8746)->isVisibleTo(&page));
            sheet.OnCommand(kIdCancel);
        },
        [](CIhmConfigProgSheet& sheet) {
            FbdDocument(sheet);
            sheet.Configuration().m_isFbd = false;
        },
        DocPropertiesPage::kConfig);
}

// The cycle factor out of its range keeps the page; Cancel then closes the
// sheet without a message.
TEST_F(ConfigSheet, CycleFactorOutOfRangeIsRefusedButCancelCloses)
{
    DocProperties data = Sample();
    const DocProperties before = data;
    EXPECT_FALSE(Run(
        data,
        [&](CIhmConfigProgSheet& sheet) {
            CIhmConfigProgPage2& page = sheet.Configuration();
            EXPECT_EQ(page.Item<QLineEdit>(8271)->text(), QStringLiteral("4"));
            // 9 is above the highest factor, 5, set by FbdDocument. The message count stays at 1
            // after the Cancel below, so the value was checked by OK alone.
            page.Item<QLineEdit>(8271)->setText(QStringLiteral("9"));
            sheet.OnCommand(kIdOk);
            EXPECT_EQ(messages.shown().size(), 1u);
            sheet.OnCommand(kIdCancel);
        },
        FbdDocument, DocPropertiesPage::kConfig));
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(data.SameSettings(before));

    // The cancelled run left `data` as it was, so this one starts again from factor 4. It stores
    // 5, which shows that the upper limit itself is allowed, and the click on 8438 turns on the
    // restricted panel.
    EXPECT_TRUE(Run(
        data,
        [&](CIhmConfigProgSheet& sheet) {
            sheet.Configuration().Item<QLineEdit>(8271)->setText(QStringLiteral("5"));
            sheet.Configuration().Item<QCheckBox>(8438)->click();
            sheet.OnCommand(kIdOk);
        },
        FbdDocument, DocPropertiesPage::kConfig));
    EXPECT_EQ(data.cycle, 5);
    EXPECT_TRUE(data.panelRestricted);
}

// The date page: a record opens on its zone, the presets set their dates, a
// date of another zone selects "Autres", clearing the change stores zone 0.
TEST_F(ConfigSheet, DatePageMatchesZonesAndPresets)
{
    using Record = CIhmReglageFormatDatePage::SummerTimeRecord;
    // Stands for a target that can change its clock for summer time. Without it the page hides the
    // controls that these cases use.
    const auto supported = [](CIhmConfigProgSheet& sheet) { sheet.DateFormat().m_changeSupported = 1; };
    struct Case {
        const char* situation;
        std::function<void(CIhmReglageFormatDatePage&)> act;
        Record stored;
    };
    // Qt sends `activated` for a choice made by a person, not for setCurrentIndex. The position is
    // therefore set first and the signal sent by hand, so the page reacts as to a real choice and
    // finds the new position already in the list.
    const auto choose = [](CIhmReglageFormatDatePage& page, int id, int position) {
        auto* list = page.Item<QComboBox>(id);
        list->setCurrentIndex(position);
        emit list->activated(position);
    };
    // Positions count from 0, stored numbers from 1. Position 1 of the zone list gives zone 2 and
    // its dates 4, 1, 10, 5. Position 3 of list 8260 gives month 4, and 4, 5, 10, 5 fits neither
    // Europe (3, 5, 10, 5) nor USA, so the zone becomes 3. Clearing the box changes the zone to 0
    // and keeps the four dates.
    const Case cases[] = {
        {"as opened", [](CIhmReglageFormatDatePage&) {}, Record{60, 1, 3, 5, 10, 5}},
        {"USA", [&](CIhmReglageFormatDatePage& page) { choose(page, 8451, 1); }, Record{60, 2, 4, 1, 10, 5}},
        {"April in Europe", [&](CIhmReglageFormatDatePage& page) { choose(page, 8260, 3); },
         Record{60, 3, 4, 5, 10, 5}},
        {"change cleared", [](CIhmReglageFormatDatePage& page) { page.Item<QCheckBox>(8259)->click(); },
         Record{60, 0, 3, 5, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        DocProperties data = Sample();
        EXPECT_TRUE(Run(
            data,
            [&](CIhmConfigProgSheet& sheet) {
                CIhmReglageFormatDatePage& page = sheet.DateFormat();
                EXPECT_EQ(sheet.GetActivePage(), &page);
                EXPECT_TRUE(page.Item<QCheckBox>(8259)->isChecked());
                // Checked before the action of each case, so a case that fails later failed
                // through its own action and not because the page opened on the wrong zone.
                EXPECT_EQ(page.Item<QComboBox>(8451)->currentText(), QStringLiteral("Europe"));
                EXPECT_EQ(page.Item<QComboBox>(8263)->currentText(), QStringLiteral("dernier dimanche"));
                EXPECT_FALSE(page.GetDlgItem(8479)->isVisibleTo(&page));
                c.act(page);
                sheet.OnCommand(kIdOk);
            },
            supported, DocPropertiesPage::kDate));
        EXPECT_EQ(data.summerTime, c.stored);
        // The format lives on the same page, so this shows that choosing a zone or clearing the
        // change does not disturb it.
        EXPECT_EQ(data.dateFormat, 1);
    }
}

// The date page's lists are wide enough for their longest entry: "dernier
// dimanche" reads whole, not cut at the list's arrow.
TEST_F(ConfigSheet, DatePageListsShowTheirLongestEntryWhole)
{
    DocProperties data = Sample();
    EXPECT_TRUE(Run(
        data,
        [](CIhmConfigProgSheet& sheet) {
            CIhmReglageFormatDatePage& page = sheet.DateFormat();
            // Laid out as the event loop lays a shown page out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // The five lists of the page, the zone and the month and Sunday choices, are measured
            // in turn. A list added to the page needs its number here to be covered.
            for (int id : {8451, 8260, 8261, 8263, 8269}) {
                auto* list = page.Item<QComboBox>(id);
                ASSERT_NE(list, nullptr) << id;
                QStyleOptionComboBox option;
                // initFrom fills in the general part, such as the rectangle and state, while the
                // frame belongs to the combo box option and is set apart. The style then returns
                // the room left for the text once frame and arrow are taken off, and each entry
                // must fit in that room.
                option.initFrom(list);
                option.frame = true;
                const QRect field =
                    list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
                for (int i = 0; i < list->count(); ++i)
                    EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(i)), field.width())
                        << id << ": " << list->itemText(i).toStdString();
            }
            sheet.OnCommand(kIdOk);
        },
        [](CIhmConfigProgSheet& sheet) { sheet.DateFormat().m_changeSupported = 1; }, DocPropertiesPage::kDate));
}

TEST_F(ConfigSheet, DatePageWithoutChangeSupportShowsOnlyTheFormat)
{
    DocProperties data = Sample();
    // Format 5 matches none of the page's choices: the page falls back to button 1011, and OK
    // stores 0.
    data.dateFormat = 5;
    // Month 13 and Sunday 9 are both outside their lists and are stored as 0. Zone 2 then no
    // longer agrees with the dates 0, 0, 10, 5, so it is stored as 3. The record is recomputed
    // although its controls are hidden, because the page was shown.
    data.summerTime = {60, 2, 13, 9, 10, 5};
    EXPECT_TRUE(Run(
        data,
        [](CIhmConfigProgSheet& sheet) {
            CIhmReglageFormatDatePage& page = sheet.DateFormat();
            EXPECT_TRUE(page.Item<QRadioButton>(1011)->isChecked());
            // These are the summer time controls, including the lists used by the tests above. The
            // format button 1013 is checked after them, to show that the page itself is not empty.
            for (int id : {8259, 8451, 8260, 8261, 8263, 8269, 8264, 8265})
                EXPECT_FALSE(page.GetDlgItem(id)->isVisibleTo(&page)) << id;
            EXPECT_TRUE(page.GetDlgItem(1013)->isVisibleTo(&page));
            sheet.OnCommand(kIdOk);
        },
        {}, DocPropertiesPage::kDate));
    EXPECT_EQ(data.dateFormat, 0);
    // A month or Sunday outside its list is none; the dates shown match no preset.
    EXPECT_EQ(data.summerTime, (CIhmReglageFormatDatePage::SummerTimeRecord{60, 3, 0, 0, 10, 5}));
}

// A page never opened stores the zone it loaded, even one that its dates
// do not match.
TEST_F(ConfigSheet, DatePageNeverOpenedKeepsItsZone)
{
    DocProperties data = Sample();
    // Zone 2 with the dates of Europe is a mismatch made on purpose. The sheet opens on the
    // properties, so the date page never works the zone out from its dates and the 2 has to
    // survive.
    data.summerTime = {60, 2, 3, 5, 10, 5};
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) { sheet.OnCommand(kIdOk); }));
    EXPECT_EQ(data.summerTime, (CIhmReglageFormatDatePage::SummerTimeRecord{60, 2, 3, 5, 10, 5}));
}

// A 37-byte block filled with a sentinel around the page's own bytes.
DevSettingsBlock Sentinel(std::initializer_list<std::uint8_t> head)
{
    DevSettingsBlock block;
    // A sentinel that is not zero makes both faults visible: a byte that should pass through but
    // was cleared, and one that should be written but was not.
    block.fill(0xA5);
    // The copy has no bounds check, so `head` must not hold more bytes than the block. An empty
    // list is fine and leaves the whole block filled with the sentinel.
    std::copy(head.begin(), head.end(), block.begin());
    return block;
}

DocProperties WithAnalog(std::initializer_list<std::uint8_t> head)
{
    // Adds a single analog extension at place 3. Its tab is then number 5, after the program's
    // five, which is the number the analog tests open.
    DocProperties data = Sample();
    data.extensions.push_back({3, DocExtensionPage::kAnalog, Sentinel(head)});
    return data;
}

TEST_F(ConfigSheet, AnalogPageLoadsTheBlockAndStoresItsRules)
{
    // As the checks below show, byte 0 holds the two input modes, bytes 1 and 2 the ramps, byte 3
    // the PWM frequency and byte 4 the output modes, where 1 means PWM on output 1 alone. The
    // remaining bytes are not the page's and must come back as the sentinel.
    DocProperties data = WithAnalog({0x24, 5, 0, 3, 1, 0xA5, 0xA5, 0xA5});
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        QTabBar& tabs = Tabs(sheet);
        ASSERT_EQ(tabs.count(), 6);
        EXPECT_EQ(tabs.tabText(5), QStringLiteral("Extension Analogique"));
        ASSERT_TRUE(sheet.SetActivePage(5));
        CIhmConfigExtAnaPage& page = sheet.Analog();
        EXPECT_TRUE(page.Item<QRadioButton>(8587)->isChecked());  // 0-10 V
        EXPECT_TRUE(page.Item<QRadioButton>(8591)->isChecked());  // PT100
        EXPECT_EQ(page.Item<QLineEdit>(8601)->text(), QStringLiteral("5"));
        EXPECT_TRUE(page.Item<QRadioButton>(8593)->isChecked());  // output 1 PWM
        EXPECT_TRUE(page.Item<QRadioButton>(8594)->isChecked());  // output 2 analog
        EXPECT_EQ(page.Item<QComboBox>(8585)->currentText(), QStringLiteral("666.6 Hz"));
        EXPECT_FALSE(page.GetDlgItem(8601)->isEnabled()) << "no ramp on a PWM output";
        // This puts output 1 back to analog. With no PWM output left the frequency list is
        // disabled, and OK stores 0 for both frequency and modes, while the ramp of 5 in byte 1 is
        // kept.
        page.Item<QRadioButton>(8592)->click();
        EXPECT_FALSE(page.GetDlgItem(8585)->isEnabled());
        sheet.OnCommand(kIdOk);
    }));
    ASSERT_EQ(data.extensions.size(), 1u);
    EXPECT_EQ(data.extensions[0].settings, Sentinel({0x24, 5, 0, 0, 0}));
}

// A ramp emptied to be retyped, or passing through a number out of range
// while it is typed, says nothing: its check speaks when the person leaves
// the field, and OK takes the ramp typed last.
TEST_F(ConfigSheet, ARampIsCheckedWhenItIsLeftNotWhileItIsTyped)
{
    // Output modes 0 make both outputs analog, so the ramp edit is enabled from the start. With
    // mode 1 it would be disabled and could not take the focus.
    DocProperties data = WithAnalog({0x24, 5, 0, 0, 0});
    EXPECT_TRUE(Run(data, [&](CIhmConfigProgSheet& sheet) {
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QTabBar& tabs = Tabs(sheet);
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(5).center());
        auto* ramp = sheet.Analog().Item<QLineEdit>(8601);
        ASSERT_TRUE(ramp->isEnabled());
        QTest::mouseClick(ramp, Qt::LeftButton);
        ASSERT_TRUE(ramp->hasFocus());
        // The cases run in this order on one open sheet: empty, then 150, above the limit of 99,
        // then 12, which is accepted and is the value left for the OK click at the end.
        const struct {
            const char* typed;
            const char* onLeaving;  // none when the ramp is taken
        } cases[] = {
            {"", "Tapez un nombre entier."},
            {"150", "Tapez un nombre entier compris entre 0 et 99."},
            {"12", nullptr},
        };
        for (const auto& each : cases) {
            SCOPED_TRACE(each.typed);
            // The old text is removed with keys, not with clear(), so the page sees the same steps
            // as from a person, including the moment when the field is empty.
            QTest::keyClick(ramp, Qt::Key_End);
            while (!ramp->text().isEmpty())
                QTest::keyClick(ramp, Qt::Key_Backspace);
            QTest::keyClicks(ramp, QString::fromLatin1(each.typed));
            EXPECT_TRUE(messages.shown().empty()) << "a message while typing";
            QTest::keyClick(ramp, Qt::Key_Tab);
            // The texts are gathered into one list so that the comparison also catches a second
            // message, which looking at the last one alone would miss.
            QStringList told;
            for (const auto& box : messages.shown())
                told << box.text;
            EXPECT_EQ(told, each.onLeaving ? QStringList{QString::fromUtf8(each.onLeaving)} : QStringList{});
            if (each.onLeaving) {
                EXPECT_TRUE(ramp->hasFocus()) << "the refused ramp lost the keyboard";
            } else {
                // After an accepted ramp Tab has moved the focus on. The click brings it back, so
                // the OK below is pressed from inside the field, as a person would who has just
                // typed the value.
                QTest::mouseClick(ramp, Qt::LeftButton);
            }
            // A new host is assigned into the same object, so the pointer given in SetUp stays
            // valid. The count is then zero again for the "while typing" check of the next case.
            messages = k52::platform::ScriptedMessageHost();
        }
        QWidget* ok = sheet.GetDlgItem(kIdOk);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    }));
    EXPECT_TRUE(messages.shown().empty());
    ASSERT_EQ(data.extensions.size(), 1u);
    EXPECT_EQ(data.extensions[0].settings, Sentinel({0x24, 12, 0, 0, 0}));
}

// The group boxes name the extension's inputs and outputs by their catalogue
// labels cut before the first '-'; a label without one names nothing.
TEST_F(ConfigSheet, AnalogGroupsTakeTheCatalogueLabelsUpToTheDash)
{
    DocProperties data = WithAnalog({0x24, 5, 0, 3, 1});
    EXPECT_FALSE(Run(
        data,
        [](CIhmConfigProgSheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(5));
            CIhmConfigExtAnaPage& page = sheet.Analog();
            // "AQ1-0..10V-PWM" is cut at its first dash, so the title ends in "AQ1". "AQ2 - PWM"
            // keeps the space before its dash, hence the trailing space expected next, and "PT100"
            // has no dash and leaves the prefix alone.
            EXPECT_EQ(page.Item<QGroupBox>(8580)->title(), QStringLiteral("Sortie AQ1"));
            EXPECT_EQ(page.Item<QGroupBox>(8579)->title(), QStringLiteral("Sortie AQ2 "));
            EXPECT_EQ(page.Item<QGroupBox>(8581)->title(), QStringLiteral("Entrée IA1"));
            EXPECT_EQ(page.Item<QGroupBox>(8582)->title(), QStringLiteral("Entrée "));
            sheet.OnCommand(kIdCancel);
        },
        [](CIhmConfigProgSheet& sheet) {
            CIhmConfigExtAnaPage& page = sheet.Analog();
            page.m_outputLabels = {QStringLiteral("AQ1-0..10V-PWM"), QStringLiteral("AQ2 - PWM")};
            page.m_inputLabels = {QStringLiteral("IA1-0..10V"), QStringLiteral("PT100")};
        }));
}

// Never shown: a frequency beyond the list keeps the previous one, both
// analog outputs store frequency and modes 0, the bytes after 4 pass.
TEST_F(ConfigSheet, AnalogPageNeverShownStoresItsRecomputedBlock)
{
    // `loaded` is what the extension brings and `stored` what OK must give back without the page
    // ever being shown, so the rules are applied to the members and not by the controls.
    struct Case {
        const char* situation;
        DevSettingsBlock loaded;
        DevSettingsBlock stored;
    };
    // Byte 0 holds one input mode in each half, and an unknown one becomes 1: 0x3F gives 0x11 and
    // 0x20 gives 0x21. A ramp of 120 is above 99 and becomes 0. Frequency 9 is not in the list and
    // falls back to 0, while 8 is kept with both outputs PWM. Output modes 7 is unknown and
    // becomes 0, which also sets the frequency to 0.
    const Case cases[] = {
        {"both analog", Sentinel({0x11, 7, 8, 4, 0}), Sentinel({0x11, 7, 8, 0, 0})},
        {"frequency 9 keeps none", Sentinel({0x12, 120, 3, 9, 2}), Sentinel({0x12, 0, 3, 0, 2})},
        {"unknown modes", Sentinel({0x3F, 1, 2, 5, 7}), Sentinel({0x11, 1, 2, 0, 0})},
        {"both PWM", Sentinel({0x20, 1, 2, 8, 3}), Sentinel({0x21, 1, 2, 8, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        DocProperties data = Sample();
        data.extensions.push_back({2, DocExtensionPage::kAnalog, c.loaded});
        EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) { sheet.OnCommand(kIdOk); }));
        EXPECT_EQ(data.extensions[0].settings, c.stored);
    }
}

// Packs four address fields with `a` in the highest byte: Ip(10, 0, 0, 5) is 0x0A000005. Nothing
// is masked, so each argument must be 0 to 255 or it would spill into its neighbour. The casts
// come before the shifts because 192 shifted by 24 does not fit a signed int.
constexpr std::uint32_t Ip(int a, int b, int c, int d)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}

// Never shown: a dynamic address stores zero addresses and 0xFE, an unused
// reserved address stores zero; the bytes outside 4 to 21 pass through.
TEST_F(ConfigSheet, EthernetPageNeverShownStoresItsRules)
{
    DevSettingsBlock loaded = Sentinel({0xA5, 0xA5, 0xA5, 0xA5, 0x02, 30, 10, 0, 0, 5, 255, 0, 0, 0, 10, 0, 0, 1,
                                        0, 0, 0, 0});
    DocProperties data = Sample();
    data.extensions.push_back({3, DocExtensionPage::kEthernet, loaded});
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        EXPECT_EQ(Tabs(sheet).tabText(5), QStringLiteral("Extension Ethernet terminaison"));
        sheet.OnCommand(kIdOk);
    }));
    // Byte 4 becomes 0xFE, the 30 after it is kept, and the sixteen address bytes 6 to 21 are
    // cleared on the next line although the loaded IP, mask and gateway were filled in. The
    // sentinel at both ends must be untouched.
    DevSettingsBlock expected = Sentinel({0xA5, 0xA5, 0xA5, 0xA5, 0xFE, 30});
    std::fill(expected.begin() + 6, expected.begin() + 22, std::uint8_t{0});
    EXPECT_EQ(data.extensions[0].settings, expected);
}

// The static address checks in their order; the first failure is shown and
// keeps the page.
TEST_F(ConfigSheet, EthernetStaticAddressChecks)
{
    struct Case {
        const char* situation;
        std::uint32_t ip, mask, gateway;
        int text;
    };
    const Case cases[] = {
        {"mask with a hole", Ip(192, 168, 1, 10), Ip(255, 255, 0, 255), Ip(192, 168, 1, 1), 37692},
        {"other subnet", Ip(192, 168, 1, 10), Ip(255, 255, 255, 0), Ip(192, 168, 2, 1), 37693},
        {"multicast IP", Ip(224, 0, 0, 1), 0, Ip(10, 0, 0, 1), 37694},
        {"gateway first field", Ip(10, 0, 0, 1), 0, Ip(0, 0, 0, 1), 37695},
        {"full mask", Ip(10, 0, 0, 1), Ip(255, 255, 255, 255), Ip(10, 0, 0, 1), 0},
        {"good", Ip(192, 168, 1, 10), Ip(255, 255, 255, 0), Ip(192, 168, 1, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        DocProperties data = Sample();
        // The block is all sentinel, so its mode byte is not the static one. The click on 8722
        // below is what selects the static address and lets the three edits count.
        data.extensions.push_back({2, DocExtensionPage::kEthernet, Sentinel({})});
        const std::size_t before = messages.shown().size();
        const bool ok = Run(data, [&](CIhmConfigProgSheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(5));
            CIhmConfigExtEthPage& page = sheet.Ethernet(2);
            page.Item<QRadioButton>(8722)->click();
            page.Item<k52::ui::IpAddressEdit>(8718)->SetAddress(c.ip);
            page.Item<k52::ui::IpAddressEdit>(8719)->SetAddress(c.mask);
            page.Item<k52::ui::IpAddressEdit>(8720)->SetAddress(c.gateway);
            sheet.OnCommand(kIdOk);
            if (c.text != 0) {
                ASSERT_EQ(messages.shown().size(), before + 1);
                EXPECT_EQ(messages.shown().back().text, LoadShellString(c.text));
                // The refusal must leave the person on the page with the fault, not on the one the
                // sheet opened with.
                EXPECT_EQ(sheet.GetActivePage(), &page);
                sheet.OnCommand(kIdCancel);
            }
        });
        EXPECT_EQ(ok, c.text == 0);
        if (ok) {
            const DevSettingsBlock& stored = data.extensions[0].settings;
            // 0xFF is the mode stored for a static address, as against 0xFE for a dynamic one. The
            // IP is written with its highest field first, so byte 6 is the first number of the
            // address.
            EXPECT_EQ(stored[4], 0xFF);
            EXPECT_EQ(stored[6], c.ip >> 24);
            EXPECT_EQ(stored[21], 0xA5) << "the loaded reserved address stays";
            EXPECT_EQ(stored[22], 0xA5);
        }
    }
}

TEST_F(ConfigSheet, LeavingTheIpFillsAnEmptyGateway)
{
    DocProperties data = Sample();
    // Mode 0xFF opens the page on the static address, and the sixteen zero bytes filled in next
    // leave IP and gateway empty. The gateway has to be zero for this test, since the rule is
    // about an empty one.
    DevSettingsBlock loaded = Sentinel({0, 0, 0, 0, 0xFF, 10});
    std::fill(loaded.begin() + 6, loaded.begin() + 22, std::uint8_t{0});
    data.extensions.push_back({2, DocExtensionPage::kEthernet, loaded});
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(5));
        CIhmConfigExtEthPage& page = sheet.Ethernet(2);
        auto* ip = page.Item<k52::ui::IpAddressEdit>(8718);
        ip->SetAddress(Ip(10, 0, 0, 5));
        // The signal is sent by hand in place of the focus really leaving the edit. SetAddress
        // alone is not treated as the end of the typing.
        emit ip->focusLeft();
        EXPECT_EQ(page.Item<k52::ui::IpAddressEdit>(8720)->GetAddress(), Ip(10, 0, 0, 5));
        sheet.OnCommand(kIdOk);
    }));
    // The gateway fills bytes 14 to 17, so 10 and 5 are the first and last numbers of the copied
    // 10.0.0.5. The filled value is stored, not just displayed.
    EXPECT_EQ(data.extensions[0].settings[14], 10);
    EXPECT_EQ(data.extensions[0].settings[17], 5);
}

// The extension tabs follow the program's five in the order of the places.
TEST_F(ConfigSheet, ExtensionTabsFollowTheirPlaces)
{
    struct Case {
        const char* situation;
        std::vector<DocProperties::Extension> extensions;
        QStringList tabs;
    };
    // The same kind of module gets another title by its place: "sandwich" at 2 and "terminaison"
    // at 3. The last row has a module of a kind without a page, so the sheet must stay at its five
    // tabs.
    const Case cases[] = {
        {"serial Modbus at 2, Ethernet at 3",
         {{2, DocExtensionPage::kModbus, Sentinel({})}, {3, DocExtensionPage::kEthernet, Sentinel({})}},
         {QStringLiteral("Extension MODBUS sandwich"), QStringLiteral("Extension Ethernet terminaison")}},
        {"serial Modbus at 2, analog at 3",
         {{2, DocExtensionPage::kModbus, Sentinel({})}, {3, DocExtensionPage::kAnalog, Sentinel({})}},
         {QStringLiteral("Extension MODBUS sandwich"), QStringLiteral("Extension Analogique")}},
        {"a module without a page", {{2, DocExtensionPage::kGeneric, Sentinel({})}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        DocProperties data = Sample();
        data.extensions = c.extensions;
        Run(data, [&](CIhmConfigProgSheet& sheet) {
            QTabBar& tabs = Tabs(sheet);
            ASSERT_EQ(tabs.count(), 5 + c.tabs.size());
            for (int i = 0; i < c.tabs.size(); ++i)
                EXPECT_EQ(tabs.tabText(5 + i), c.tabs[i]);
            sheet.OnCommand(kIdCancel);
        });
    }
}

TEST_F(ConfigSheet, SerialModbusPageKeepsUnknownCodesAndItsOwnBytes)
{
    DocProperties data = Sample();
    // Byte 0 is the link format, byte 1 the rate code, byte 2 the slave address and byte 3 the
    // choice made with the radio buttons. Address 0 and choice 9 are not valid: they are stored as
    // 1 and 0. Rate code 0x07 shows as 57600 and, since it is not chosen again, is stored as 0x07.
    data.extensions.push_back({2, DocExtensionPage::kModbus, Sentinel({0x11, 0x07, 0, 9})});
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(5));
        CIhmConfigExtPage& page = sheet.Modbus(2);
        auto* values = page.Item<QComboBox>(1236);
        EXPECT_EQ(values->currentText(), QStringLiteral("4 fils, ASCII"));
        page.Item<QListWidget>(1234)->setCurrentRow(CIhmConfigExtPage::kBaudRate);
        EXPECT_EQ(values->currentText(), QStringLiteral("57600"));
        EXPECT_FALSE(page.GetDlgItem(1250)->isVisibleTo(&page));
        page.Item<QListWidget>(1234)->setCurrentRow(CIhmConfigExtPage::kSlaveAddress);
        // The list of values and the address edit take turns: for the slave address the edit is
        // shown and the list hidden, for the other parameters used here the reverse.
        EXPECT_TRUE(page.GetDlgItem(1250)->isVisibleTo(&page));
        EXPECT_FALSE(values->isVisibleTo(&page));
        EXPECT_EQ(page.Item<QLineEdit>(1250)->text(), QStringLiteral("1"));
        sheet.OnCommand(kIdOk);
    }));
    EXPECT_EQ(data.extensions[0].settings, Sentinel({0x11, 0x07, 1, 0}));

    // Choosing a rate writes its code; the address is checked.
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        // This second run starts from what the first one stored, so the link format 0x11 expected
        // at the end is carried over and not set here.
        ASSERT_TRUE(sheet.SetActivePage(5));
        CIhmConfigExtPage& page = sheet.Modbus(2);
        page.Item<QListWidget>(1234)->setCurrentRow(CIhmConfigExtPage::kBaudRate);
        auto* values = page.Item<QComboBox>(1236);
        values->setCurrentIndex(2);
        // As with the date lists, the signal is sent by hand because setting the index does not
        // count as a person's choice. Position 2 is stored as rate code 0x02.
        emit values->activated(2);
        page.Item<QRadioButton>(1013)->click();
        // The address is set while the rate is the chosen parameter, so its edit is hidden. OK
        // must check it all the same: 248 keeps the sheet open, and 247, the highest address
        // allowed, closes it.
        page.Item<QLineEdit>(1250)->setText(QStringLiteral("248"));
        sheet.OnCommand(kIdOk);
        EXPECT_TRUE(sheet.isVisible()) << "248 is no slave address";
        page.Item<QLineEdit>(1250)->setText(QStringLiteral("247"));
        sheet.OnCommand(kIdOk);
    }));
    EXPECT_EQ(data.extensions[0].settings, Sentinel({0x11, 0x02, 247, 2}));
}

// A slave address out of range refuses the move to another parameter: the
// message names the range, the address stays shown with the keyboard in it,
// and each new try says so again until the address is one a slave may have.
TEST_F(ConfigSheet, ARefusedSlaveAddressKeepsItsFieldWhenAnotherParameterIsClicked)
{
    DocProperties data = Sample();
    data.extensions.push_back({2, DocExtensionPage::kModbus, Sentinel({0x11, 0x07, 0, 0})});
    EXPECT_TRUE(Run(data, [&](CIhmConfigProgSheet& sheet) {
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QTabBar& tabs = Tabs(sheet);
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(5).center());
        CIhmConfigExtPage& page = sheet.Modbus(2);
        auto* parameters = page.Item<QListWidget>(1234);
        const auto choose = [&](int parameter) {
            // An item view receives its mouse events in the viewport, and visualItemRect is given
            // in the viewport's coordinates, so the click must go there and not to the list
            // widget.
            QTest::mouseClick(parameters->viewport(), Qt::LeftButton, {},
                              parameters->visualItemRect(parameters->item(parameter)).center());
        };
        choose(CIhmConfigExtPage::kSlaveAddress);
        auto* address = page.Item<QLineEdit>(1250);
        ASSERT_TRUE(address->isVisible());
        QTest::mouseClick(address, Qt::LeftButton);
        // Ctrl+A selects the loaded address so that "300" replaces it; typed after it, the digits
        // would make another number.
        QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(address, QStringLiteral("300"));
        const QString range = QStringLiteral("Tapez un nombre entier compris entre 1 et 247.");
        // Two attempts show that the refusal is not used up by the first message. The count must
        // equal the attempt, so each click adds one message and no more.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            // The person clicks again once the loop has turned.
            QApplication::processEvents();
            choose(CIhmConfigExtPage::kBaudRate);
            ASSERT_EQ(messages.shown().size(), static_cast<std::size_t>(attempt));
            EXPECT_EQ(messages.shown().back().text, range);
            EXPECT_EQ(parameters->currentRow(), CIhmConfigExtPage::kSlaveAddress);
            EXPECT_TRUE(address->isVisible()) << "the refused address was hidden";
            EXPECT_TRUE(address->hasFocus()) << "the refused address lost the keyboard";
            EXPECT_EQ(address->text(), QStringLiteral("300"));
        }
        QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(address, QStringLiteral("12"));
        // With 12 in the field the same click goes through: no third message, the rate becomes the
        // current row and the address edit is hidden.
        choose(CIhmConfigExtPage::kBaudRate);
        EXPECT_EQ(messages.shown().size(), 2u);
        EXPECT_EQ(parameters->currentRow(), CIhmConfigExtPage::kBaudRate);
        EXPECT_FALSE(address->isVisible());
        QWidget* ok = sheet.GetDlgItem(kIdOk);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    }));
    // Looking at the rate without choosing one leaves code 0x07 alone; only the address byte has
    // changed.
    EXPECT_EQ(data.extensions[0].settings, Sentinel({0x11, 0x07, 12, 0}));
}

// The four texts are date, author, version and comment. The grid has its index in column 0, so
// text n of an entry is shown in column n + 1: the date, text 0, is in column 1.
CBaseHisto::Texts Entry(const char* date)
{
    return {QString::fromLatin1(date), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("c")};
}

// The grid's column 0 from the first row down.
QStringList Indexes(CIhmCtrlGrid& grid)
{
    QStringList indexes;
    for (int row = 0; row < grid.rowCount(); ++row)
        indexes << grid.CellText(row, 0);
    return indexes;
}

// Typing into a cell as the user does: the edit ends with the cell's text.
void Type(CIhmCtrlGrid& grid, int row, int column, const QString& text)
{
    // The text is set first and the end of the edit announced second, because the page reads the
    // cell when it hears the signal. No editor is opened, so tests about focus or Tab use OpenCell
    // instead.
    grid.SetCell(row, column, text, true);
    emit grid.endEdit(row, column);
}

TEST_F(ConfigSheet, HistoryNewEntryRowInsertAndDelete)
{
    DocProperties data = Sample();
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        auto& grid = *sheet.History().Item<CIhmCtrlGrid>(CIhmConfigProgPage3::kGrid);
        EXPECT_EQ(grid.columnCount(), 5);
        EXPECT_EQ(grid.columnWidth(0), 0);
        // An empty history still shows one row, the one for a new entry. Giving it a date turns it
        // into entry 1 and adds a fresh row numbered 2 below; that last row is never stored, hence
        // a single entry after OK.
        EXPECT_EQ(Indexes(grid), QStringList{QStringLiteral("1")});
        Type(grid, 0, 1, QStringLiteral("12/12/26"));
        EXPECT_EQ(Indexes(grid), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        sheet.OnCommand(kIdOk);
    }));
    ASSERT_EQ(data.history.size(), 1u);
    EXPECT_EQ(data.history[0][0], QStringLiteral("12/12/26"));

    data.history = {Entry("d1"), Entry("d2"), Entry("d3")};
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        CIhmConfigProgPage3& page = sheet.History();
        auto& grid = *page.Item<CIhmCtrlGrid>(CIhmConfigProgPage3::kGrid);
        // Nothing on the new-entry row.
        grid.SetFocusCell(3, 1);
        page.OnCommand(CIhmConfigProgPage3::kInsert);
        page.OnCommand(CIhmConfigProgPage3::kDelete);
        EXPECT_EQ(grid.rowCount(), 4);
        grid.SetFocusCell(1, 2);
        // With the focus on row 1 an empty row comes in there and "d2" moves down to row 2. The
        // indexes are numbered again from 1 to 5, without a gap or a repeat.
        page.OnCommand(CIhmConfigProgPage3::kInsert);
        EXPECT_EQ(Indexes(grid), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                              QStringLiteral("4"), QStringLiteral("5")}));
        EXPECT_EQ(grid.CellText(1, 1), QString());
        EXPECT_EQ(grid.CellText(2, 1), QStringLiteral("d2"));
        Type(grid, 1, 1, QStringLiteral("new"));
        grid.SetFocusCell(0, 1);
        // Removes "d1" from row 0. The entries left are "new", "d2" and "d3", and with the
        // new-entry row the indexes run from 1 to 4.
        page.OnCommand(CIhmConfigProgPage3::kDelete);
        EXPECT_EQ(Indexes(grid), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                              QStringLiteral("4")}));
        sheet.OnCommand(kIdOk);
    }));
    ASSERT_EQ(data.history.size(), 3u);
    EXPECT_EQ(data.history[0][0], QStringLiteral("new"));
    EXPECT_EQ(data.history[1][0], QStringLiteral("d2"));
    EXPECT_EQ(data.history[2][0], QStringLiteral("d3"));
}

// A click on the cell, then a double click that opens its editor.
void OpenCell(CIhmCtrlGrid& grid, int row, int column)
{
    // The cell must exist, as its item is used to find its rectangle. The rectangle is in viewport
    // coordinates, which is why both clicks go to the viewport.
    const QPoint centre = grid.visualItemRect(grid.item(row, column)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre);
}

// The editor the grid has open on a cell, or null.
QLineEdit* EditorAt(CIhmCtrlGrid& grid, int row, int column)
{
    // The cast also gives null when the widget on the cell is not a line edit, so callers check
    // the result before they type.
    return qobject_cast<QLineEdit*>(grid.indexWidget(grid.model()->index(row, column)));
}

// Typing a row as a person does, Tab from cell to cell: a date typed in the
// new-entry row keeps its place while Tab goes on to the author, and Tab
// from a comment goes to the next row's date, never to the hidden index
// that ties a row to its entry.
TEST_F(ConfigSheet, HistoryTabMovesFromCellToCellAndKeepsEachText)
{
    DocProperties data = Sample();
    data.history = {Entry("d1")};
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        auto& grid = *sheet.History().Item<CIhmCtrlGrid>(CIhmConfigProgPage3::kGrid);
        // Row 1 is the new-entry row, below the single entry. Finishing its date adds another row
        // to the grid, which must not close or move the author's editor that Tab has just opened.
        OpenCell(grid, 1, 1);
        QLineEdit* date = EditorAt(grid, 1, 1);
        ASSERT_NE(date, nullptr);
        QTest::keyClicks(date, QStringLiteral("16/12/26"));
        QTest::keyClick(date, Qt::Key_Tab);
        QLineEdit* author = EditorAt(grid, 1, 2);
        ASSERT_NE(author, nullptr) << "Tab opens the author's cell";
        QTest::keyClicks(author, QStringLiteral("Ann"));
        QTest::keyClick(author, Qt::Key_Return);
        QCoreApplication::processEvents();  // Return ends the edit from the event queue
        EXPECT_EQ(grid.CellText(1, 1), QStringLiteral("16/12/26"));

        // Column 4 is the comment, the last one. Tab from here must skip the hidden column 0 of
        // the next row and land in column 1.
        OpenCell(grid, 0, 4);
        QLineEdit* comment = EditorAt(grid, 0, 4);
        ASSERT_NE(comment, nullptr);
        QTest::keyClick(comment, Qt::Key_Tab);
        EXPECT_EQ(grid.currentRow(), 1);
        EXPECT_EQ(grid.currentColumn(), 1) << "the next row's date";
        QLineEdit* next = EditorAt(grid, 1, 1);
        ASSERT_NE(next, nullptr);
        next->selectAll();
        // The text "1" is chosen so that a wrong landing shows: typed into the hidden index of the
        // second row it would give two rows numbered 1, and the indexes checked below would not
        // read 1, 2, 3.
        QTest::keyClicks(next, QStringLiteral("1"));
        QTest::keyClick(next, Qt::Key_Return);
        QCoreApplication::processEvents();  // Return ends the edit from the event queue
        EXPECT_EQ(Indexes(grid), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        sheet.OnCommand(kIdOk);
    }));
    ASSERT_EQ(data.history.size(), 2u);
    EXPECT_EQ(data.history[0][0], QStringLiteral("d1"));
    EXPECT_EQ(data.history[1][0], QStringLiteral("1"));
    EXPECT_EQ(data.history[1][1], QStringLiteral("Ann"));
}

// After a click on Insert the keys go to the grid: what is typed next lands
// in the inserted row, not in the button nor in the sheet's OK.
TEST_F(ConfigSheet, HistoryTypingAfterInsertLandsInTheInsertedRow)
{
    DocProperties data = Sample();
    data.history = {Entry("d1")};
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        CIhmConfigProgPage3& page = sheet.History();
        auto& grid = *page.Item<CIhmCtrlGrid>(CIhmConfigProgPage3::kGrid);
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        // The click makes row 0 the current one, which is where Insert puts its empty row. The
        // click on the button then takes the mouse away from the grid, and the keyboard has to
        // come back to it without another click.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(0, 1)).center());
        auto* insert = page.Item<QPushButton>(CIhmConfigProgPage3::kInsert);
        QTest::mouseClick(insert, Qt::LeftButton, {}, insert->rect().center());
        // Each key to the widget that has the focus then, as the keyboard sends it.
        for (const QChar key : QStringLiteral("15/12/26\t")) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            if (key == u'\t')
                QTest::keyClick(focus, Qt::Key_Tab);
            else
                QTest::keyClicks(focus, QString(key));
        }
        sheet.OnCommand(kIdOk);
    }));
    ASSERT_EQ(data.history.size(), 2u);
    EXPECT_EQ(data.history[0][0], QStringLiteral("15/12/26"));
    EXPECT_EQ(data.history[1][0], QStringLiteral("d1"));
}

// A history whose highest index is 65535 takes no new entry: Insert does
// nothing, so the grid's numbers and the copy's entries stay together and a
// later edit reaches the entry its row shows.
TEST_F(ConfigSheet, HistoryInsertIntoAFullHistoryDoesNothing)
{
    DocProperties data = Sample();
    // Fills the history up to its limit. The first two entries get names of their own so that a
    // shift by one row would be noticed; the others are all alike.
    data.history.assign(CBaseGestHisto::kMaxIndex, Entry("d"));
    data.history[0][0] = QStringLiteral("first");
    data.history[1][0] = QStringLiteral("second");
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        CIhmConfigProgPage3& page = sheet.History();
        auto& grid = *page.Item<CIhmCtrlGrid>(CIhmConfigProgPage3::kGrid);
        ASSERT_EQ(grid.rowCount(), int{CBaseGestHisto::kMaxIndex}) << "no new-entry row";
        grid.SetFocusCell(1, 1);
        page.OnCommand(CIhmConfigProgPage3::kInsert);
        EXPECT_EQ(grid.rowCount(), int{CBaseGestHisto::kMaxIndex});
        EXPECT_EQ(grid.CellText(1, 0), QStringLiteral("2"));
        EXPECT_EQ(grid.CellText(1, 1), QStringLiteral("second"));
        EXPECT_EQ(grid.CellText(grid.rowCount() - 1, 0), QStringLiteral("65535"));
        // A refused Insert must not mark the list as changed, or an untouched history would look
        // edited.
        EXPECT_FALSE(page.IsListModified());
        // The edit after the refused Insert is the real test: if grid and copy had drifted apart
        // by one, "edited" would land in the first or third entry, both of which are checked at
        // the end.
        Type(grid, 1, 1, QStringLiteral("edited"));
        sheet.OnCommand(kIdOk);
    }));
    ASSERT_EQ(data.history.size(), std::size_t{CBaseGestHisto::kMaxIndex});
    EXPECT_EQ(data.history[0][0], QStringLiteral("first"));
    EXPECT_EQ(data.history[1][0], QStringLiteral("edited"));
    EXPECT_EQ(data.history[2][0], QStringLiteral("d"));
}

TEST_F(ConfigSheet, HistoryCancelKeepsTheDocumentsHistory)
{
    DocProperties data = Sample();
    data.history = {Entry("d1")};
    EXPECT_FALSE(Run(data, [](CIhmConfigProgSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        auto& grid = *sheet.History().Item<CIhmCtrlGrid>(CIhmConfigProgPage3::kGrid);
        // The page works on a copy of the history, so even a finished edit reaches the document
        // only through OK. Here Cancel follows it and "d1" must remain.
        Type(grid, 0, 1, QStringLiteral("changed"));
        sheet.OnCommand(kIdCancel);
    }));
    EXPECT_EQ(data.history[0][0], QStringLiteral("d1"));
}

TEST_F(ConfigSheet, HistoryColumnsAndRowHeights)
{
    // The five widths add up to 594, six less than the 600 given, and the index column gets 0. The
    // reverse function must find 600 again from these widths, and one more pixel of comment, 346,
    // needs exactly one more of width, 601.
    EXPECT_EQ(CIhmConfigProgPage3::ColumnWidths(600), (std::array<int, 5>{0, 73, 118, 58, 345}));
    // The least width whose columns hold given widths: the one that gave them.
    EXPECT_EQ(CIhmConfigProgPage3::NarrowestUsableWidth({0, 73, 118, 58, 345}), 600);
    EXPECT_EQ(CIhmConfigProgPage3::NarrowestUsableWidth({0, 73, 118, 58, 346}), 601) << "the comment column too";
    DocProperties data = Sample();
    data.history = {Entry("d1"), Entry("d2"), Entry("d3")};
    // Sixty wide letters cannot fit the author column on one line, nor can the long comment of the
    // next row. Row 0 keeps its short texts and serves as the height to compare with.
    data.history[1][1] = QString(60, QLatin1Char('W'));
    data.history[2][3] = QString(400, QLatin1Char('m'));
    Run(data, [](CIhmConfigProgSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        auto& grid = *sheet.History().Item<CIhmCtrlGrid>(CIhmConfigProgPage3::kGrid);
        EXPECT_GT(grid.rowHeight(1), grid.rowHeight(0)) << "a long author";
        EXPECT_GT(grid.rowHeight(2), grid.rowHeight(0)) << "a long comment";
        sheet.OnCommand(kIdCancel);
    });
}

// The sheet's Help goes to the main frame's help with topic 10005: the
// sheet's own page of the installed help.
TEST_F(ConfigSheet, HelpOpensTheSheetsTopicThroughTheFrame)
{
    std::vector<QString> opened;
    FrameNeighbours neighbours;
    // Records the page instead of opening it, so the test needs no browser and can compare the
    // exact path afterwards. It holds a reference to `opened`, which is declared first and so
    // outlives both `neighbours` and the frame.
    neighbours.helpOpener = [&](const QString& page) {
        opened.push_back(page);
        return true;
    };
    // The sheet is not given this frame: Run passes no parent. It has to find it by itself, so the
    // frame must be alive, with its program folder set, before Run starts.
    CIhmMainFrame frame(neighbours, {}, nullptr);
    frame.SetProgramFolder(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    DocProperties data = Sample();
    const DocProperties before = data;
    EXPECT_FALSE(Run(data, [](CIhmConfigProgSheet& sheet) {
        sheet.OnCommand(k52::ui::kIdHelp);
        EXPECT_TRUE(sheet.isVisible()) << "Help leaves the sheet open";
        sheet.OnCommand(kIdCancel);
    }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QFileInfo(opened[0]).fileName(), QStringLiteral("config.html"));
    // The whole path is compared here, language folder included, where the line above looks at the
    // file name alone.
    EXPECT_EQ(opened[0], HelpPageFor(QCoreApplication::applicationDirPath() + QStringLiteral("/K7Help/vexa_0/"),
                                     10005));
    EXPECT_TRUE(data.SameSettings(before));
}

TEST_F(ConfigSheet, CompileOptionDialogTicksTheAcceleratedOption)
{
    CIhmDlgPropCompileOpt dialog;
    // 2 is the value with the box ticked, and the dialog starts with it. One click clears the box,
    // and OK then leaves 1 in the member.
    EXPECT_EQ(dialog.m_compileOption, 2);
    // The hook has to be in place before DoModal is called below. It drives the dialog directly,
    // without Run, because this dialog has no record to load or store.
    k52::ui::ModalHookScope hook([&](QDialog&) {
        auto* box = dialog.Item<QCheckBox>(8758);
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(box->text(), QStringLiteral("Activer l'option de compilation accélérée"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options avancées"));
        EXPECT_FALSE(dialog.GetDlgItem(8759)->isVisibleTo(&dialog));
        box->click();
        dialog.OnCommand(kIdOk);
        return dialog.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(dialog.m_compileOption, 1);
}

}  // namespace

// The sheet's Help (10005) and the compile-option dialog's (10011) open their
// own page in French and in English, as installed beside the program.
TEST(ProgramConfigHelp, BothLanguagesHaveTheSheetsPages)
{
    // This test does not use the fixture, so it starts the application itself. applicationDirPath
    // on the next line needs the application object to exist.
    App();
    const QString help = QCoreApplication::applicationDirPath() + QStringLiteral("/K7Help/");
    // Just the file names are compared, so both language folders must offer the same page for the
    // same topic number: "config.html" for 10005 and "compile.html" for 10011.
    for (const QString& language : {QStringLiteral("vexa_0"), QStringLiteral("vexa_1")}) {
        EXPECT_EQ(QFileInfo(HelpPageFor(help + language, 10005)).fileName(), QStringLiteral("config.html"))
            << language.toStdString();
        EXPECT_EQ(QFileInfo(HelpPageFor(help + language, 10011)).fileName(), QStringLiteral("compile.html"))
            << language.toStdString();
    }
}
