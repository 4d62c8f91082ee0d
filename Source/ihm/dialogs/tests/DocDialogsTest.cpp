// The dialogs the project document asks for, answered through the modal hook.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "DialogTestApp.h"
#include "dialogs/IhmDlgPassword.h"
#include "dialogs/IhmDlgPasswordMacro.h"
#include "dialogs/IhmDocDialogs.h"
#include "dialogs/SmallDialogs.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"
#include "app/BaseRessources.h"

using namespace k52::ui;

namespace doc_dialogs_test {
// Message boxes go to `host` instead of waiting for a person. It is declared before `scope`, which
// refers to it and must end first.
struct DocDialogsFixture : ::testing::Test {
    DocDialogsFixture() { DialogTestApp(); }
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
    CIhmDocDialogs dialogs;
};

// Gives back title, heading and rows in the shape ShowList takes them, so the two lists compare
// directly. The dialog must be the list dialog, since the cast is not checked.
QStringList ShownLines(QDialog& shown)
{
    auto& list = static_cast<CIhmDlgListBox&>(shown);
    QStringList lines{list.windowTitle(), list.Item<QLabel>(1252)->text()};
    auto* items = list.Item<QListWidget>(1247);
    for (int i = 0; i < items->count(); ++i)
        lines << items->item(i)->text();
    return lines;
}
}  // namespace
using namespace doc_dialogs_test;

// The first line becomes the window title, the second the heading and the rest the rows. The rows
// are sorted: "module B" is given first but shown last.
TEST_F(DocDialogsFixture, TheListShowsTheLinesAndGivesBackTheUsersAnswer)
{
    const QStringList lines{QStringLiteral("Versions"), QStringLiteral("Modules incompatibles"),
                            QStringLiteral("module B"), QStringLiteral("module A")};
    struct Case {
        std::uint32_t question;
        int button;
        int answer;
    };
    // With question 0 there is only OK to press. With a question, buttons 1254 and 1255 answer for
    // OK and Cancel, and the caller gets those two results, not the button numbers.
    for (const Case& c : {Case{0, kIdOk, kIdOk}, Case{36600, 1254, kIdOk}, Case{36600, 1255, kIdCancel}}) {
        SCOPED_TRACE(c.button);
        QStringList shown;
        ModalHookScope hook([&](QDialog& dialog) {
            shown = ShownLines(dialog);
            EXPECT_EQ(static_cast<CIhmDlgListBox&>(dialog).GetDlgItem(1254)->isHidden(), c.question == 0);
            QTest::mouseClick(static_cast<CIhmDlgListBox&>(dialog).Item<QPushButton>(c.button), Qt::LeftButton);
            // The result the click left in the dialog is passed on, so the answer checked is the
            // dialog's own and not one made up by the hook.
            return dialog.result();
        });
        EXPECT_EQ(dialogs.ShowList(lines, c.question), c.answer);
        EXPECT_EQ(shown, (QStringList{lines[0], lines[1], lines[3], lines[2]}));
    }
}

// The password dialog as the document asks it: four digits or Cancel.
TEST_F(DocDialogsFixture, TheMacroPasswordTakesFourDigitsOnly)
{
    struct Case {
        const char* typed;
        std::optional<std::uint32_t> answer;
        const char* message;  // shown when OK is refused; the user then cancels
    };
    // An entry is judged on its digits as typed and not on its value: "0123" is accepted and gives
    // 123, while "123" is one digit short.
    const Case cases[] = {
        {"1234", 1234u, nullptr},
        {"0123", 123u, nullptr},  // a leading zero counts as a digit
        {"123", std::nullopt, "Mot de passe incomplet (4 digits obligatoires)."},
        {"", std::nullopt, "Tapez un nombre entier."},
        {nullptr, std::nullopt, nullptr},  // cancelled at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        // The host keeps its boxes across the cases, so each case counts from here.
        const std::size_t before = host.shown().size();
        ModalHookScope hook([&](QDialog& shown) {
            auto& dialog = static_cast<CIhmDlgPasswordMacro&>(shown);
            auto* edit = dialog.Item<QLineEdit>(CIhmDlgPasswordMacro::kEdit);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mot de passe"));
            EXPECT_EQ(edit->text(), QString()) << "a new dialog starts empty";
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            EXPECT_EQ(edit->maxLength(), 4);
            if (c.typed) {
                // `setText` puts the text in without asking the field's validator, which leaves
                // the decision to OK.
                edit->setText(QString::fromLatin1(c.typed));
                QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
            }
            // After an accepted OK the dialog is closed with a result and is left alone. A refused
            // OK, or no typing at all, leaves it open with result 0, and Cancel ends it.
            if (dialog.isVisible() || dialog.result() == 0)
                QTest::mouseClick(dialog.Item<QPushButton>(kIdCancel), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(dialogs.AskMacroPassword(std::nullopt), c.answer);
        if (c.message) {
            // An ASSERT, because reading the last box below needs at least one.
            ASSERT_EQ(host.shown().size(), before + 1);
            EXPECT_EQ(host.shown().back().text, QString::fromUtf8(c.message));
        } else {
            EXPECT_EQ(host.shown().size(), before);
        }
    }
}

// A retry shows the wrong entry of the try before; OK as it stands gives it.
TEST_F(DocDialogsFixture, AMacroPasswordRetryShowsThePreviousEntry)
{
    QString shown;
    ModalHookScope hook([&](QDialog& asked) {
        auto& dialog = static_cast<CIhmDlgPasswordMacro&>(asked);
        shown = dialog.Item<QLineEdit>(CIhmDlgPasswordMacro::kEdit)->text();
        // Nothing is typed: the entry filled in from the last try must be enough for OK to accept.
        QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(dialogs.AskMacroPassword(5678u), std::optional<std::uint32_t>(5678u));
    EXPECT_EQ(shown, QStringLiteral("5678"));
    EXPECT_TRUE(host.shown().empty()) << "the entry is in no box";
}

// Letters never reach the field; a dialog shown again shows the last entry.
TEST_F(DocDialogsFixture, ThePasswordFieldTakesDigitsAndShowsAnEarlierEntry)
{
    CIhmDlgPasswordMacro dialog;
    // Set before Initialise, which is what puts the value into the field.
    dialog.SetPassword(4321);
    dialog.Initialise();
    auto* edit = dialog.Item<QLineEdit>(CIhmDlgPasswordMacro::kEdit);
    EXPECT_EQ(edit->text(), QStringLiteral("4321"));
    edit->clear();
    // Unlike `setText`, key clicks go through the field's own filtering one by one: of "a1b2" only
    // 1 and 2 get in.
    QTest::keyClicks(edit, QStringLiteral("a1b2"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_FALSE(dialog.Item<QLabel>(1067)->text().isEmpty());
}

// The controller password dialog says why it asks and which attempt this is;
// it takes six characters at most, hidden, and keeps nothing on Cancel.
TEST_F(DocDialogsFixture, TheControllerPasswordDialogTellsWhyAndWhichAttempt)
{
    struct Case {
        std::int32_t status;
        std::int32_t attempt;
        QString reason;
        QString prompt;
    };
    const QString prompt = LoadShellString(36088);
    // The status picks the reason and the attempt picks what follows the prompt. 34 and 35 share a
    // reason, while attempt 1 adds text 38023 and attempt 4 adds 38026. Status 12 has no reason,
    // and attempt 7 adds nothing.
    const Case cases[] = {
        {CIhmDlgPassword::kFirstRequest, 0, LoadShellString(38027), prompt},
        {35, 4, LoadShellString(38226), prompt + LoadShellString(38026)},
        {34, 1, LoadShellString(38226), prompt + LoadShellString(38023)},
        {12, 7, QString(), prompt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        CIhmDlgPassword dialog;
        // Status and attempt are given before Initialise, which builds the texts from them.
        dialog.SetStatus(c.status);
        dialog.SetAttempt(c.attempt);
        dialog.Initialise();
        EXPECT_EQ(dialog.windowTitle(), LoadShellString(36035));
        EXPECT_EQ(dialog.Item<QLabel>(CIhmDlgPassword::kReason)->text(), c.reason);
        EXPECT_EQ(dialog.Item<QLabel>(CIhmDlgPassword::kPrompt)->text(), c.prompt);
        EXPECT_EQ(dialog.Item<QLabel>(CIhmDlgPassword::kHint)->text(), LoadShellString(36036));
        EXPECT_EQ(dialog.Item<QPushButton>(kIdCancel)->text(), LoadShellString(36016));
    }
    // If the string table were not loaded, both sides of the comparisons above could be empty and
    // still match; this rules that out.
    EXPECT_FALSE(LoadShellString(38027).isEmpty());

    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        CIhmDlgPassword dialog;
        ModalHookScope hook([&](QDialog& shown) {
            auto& password = static_cast<CIhmDlgPassword&>(shown);
            password.Initialise();
            auto* edit = password.Item<QLineEdit>(CIhmDlgPassword::kEdit);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            // Seven keys for a field of six: the last one is dropped and the first six stay.
            QTest::keyClicks(edit, QStringLiteral("ABC1234"));
            EXPECT_EQ(edit->text(), QStringLiteral("ABC123")) << "the seventh character is refused";
            QTest::mouseClick(password.Item<QPushButton>(confirm ? kIdOk : kIdCancel), Qt::LeftButton);
            return password.result();
        });
        EXPECT_EQ(RunModal(dialog), confirm ? kIdOk : kIdCancel);
        // The same text was typed in both runs, so an empty password after Cancel shows that the
        // entry is not carried out of the dialog.
        EXPECT_EQ(dialog.GetPassword(), confirm ? QStringLiteral("ABC123") : QString());
    }
}
