// The program configuration sheet run headless: its tabs, the pages' members
// given back whether or not a page was shown, Cancel without any check, and
// the properties and display pages driven by their controls' numbers.
#include "config/IhmConfigProgPage1.h"
#include "config/IhmConfigProgPage4.h"
#include "config/IhmConfigProgSheet.h"
#include "config/ProgramConfiguration.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

namespace {

using k52::ui::kIdCancel;
using k52::ui::kIdOk;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ihm_config_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}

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
    return data;
}

class ConfigSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        k52::platform::SetMessageHost(&messages);
    }
    void TearDown() override { k52::platform::SetMessageHost(nullptr); }

    // Runs the command's side of the sheet; `answer` drives the shown sheet.
    bool Run(DocProperties& data, const std::function<void(CIhmConfigProgSheet&)>& answer)
    {
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& sheet = dynamic_cast<CIhmConfigProgSheet&>(dialog);
            sheet.show();
            answer(sheet);
            return sheet.result();
        });
        return RunProgramConfiguration(data, DocPropertiesPage::kGeneral);
    }
    static QTabBar& Tabs(CIhmConfigProgSheet& sheet) { return *sheet.findChild<QTabBar*>(); }

    k52::platform::ScriptedMessageHost messages;
};

TEST_F(ConfigSheet, OpensOnThePropertiesWithTheTabsInOrderAndNoApply)
{
    DocProperties data = Sample();
    Run(data, [&](CIhmConfigProgSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Configuration du programme"));
        QTabBar& tabs = Tabs(sheet);
        ASSERT_EQ(tabs.count(), 2);
        EXPECT_EQ(tabs.tabText(0), QStringLiteral("Propriétés"));
        EXPECT_EQ(tabs.tabText(1), QStringLiteral("Affichage"));
        EXPECT_EQ(sheet.GetActivePage(), &sheet.Properties());
        EXPECT_FALSE(sheet.GetDlgItem(k52::ui::kIdApply)->isVisibleTo(&sheet));
        EXPECT_TRUE(sheet.GetDlgItem(k52::ui::kIdHelp)->isVisibleTo(&sheet));
        sheet.OnCommand(kIdOk);
    });
}

// OK at once: the shown page and the never-shown display page give back
// exactly what they were given.
TEST_F(ConfigSheet, OkAtOnceGivesBackWhatEveryPageLoaded)
{
    DocProperties data = Sample();
    const DocProperties before = data;
    EXPECT_TRUE(Run(data, [](CIhmConfigProgSheet& sheet) {
        EXPECT_FALSE(sheet.Display().IsWindowCreated());
        sheet.OnCommand(kIdOk);
    }));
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
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Four"));
        page.Item<QLineEdit>(8285)->setText(QStringLiteral("255"));
        page.Item<QRadioButton>(2361)->click();
        sheet.SetActivePage(1);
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
        sheet.Properties().Item<QLineEdit>(8288)->setText(QStringLiteral("256"));
        sheet.OnCommand(kIdOk);
        EXPECT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(sheet.isVisible());
        sheet.OnCommand(kIdCancel);
        EXPECT_EQ(sheet.result(), CIhmConfigProgSheet::kCancelled);
    }));
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(data.SameSettings(before));
    EXPECT_EQ(data.label, before.label);
}

TEST_F(ConfigSheet, TheDefaultLabelDisablesTheLabelEdit)
{
    DocProperties data = Sample();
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
    data.label.clear();
    Run(data, [](CIhmConfigProgSheet& sheet) {
        auto* label = sheet.Properties().Item<QLineEdit>(2310);
        QTest::keyClicks(label, QStringLiteral("ab-c_d"));
        EXPECT_EQ(label->text(), QStringLiteral("abcd"));
        EXPECT_EQ(label->cursorPosition(), 4);
        // A character deleted before the selection moves it back by one.
        label->setText(QStringLiteral("xy"));
        label->setCursorPosition(1);
        label->insert(QStringLiteral("-"));
        EXPECT_EQ(label->text(), QStringLiteral("xy"));
        EXPECT_EQ(label->cursorPosition(), 1);
        sheet.OnCommand(kIdOk);
    });
    EXPECT_EQ(data.label, QStringLiteral("xy"));
}

}  // namespace
