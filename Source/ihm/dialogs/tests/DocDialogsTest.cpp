// The dialogs the project document asks for, answered through the modal hook.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "DialogTestApp.h"
#include "dialogs/IhmDocDialogs.h"
#include "dialogs/SmallDialogs.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace {
struct DocDialogsFixture : ::testing::Test {
    DocDialogsFixture() { DialogTestApp(); }
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
    CIhmDocDialogs dialogs;
};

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

TEST_F(DocDialogsFixture, TheListShowsTheLinesAndGivesBackTheUsersAnswer)
{
    const QStringList lines{QStringLiteral("Versions"), QStringLiteral("Modules incompatibles"),
                            QStringLiteral("module B"), QStringLiteral("module A")};
    struct Case {
        std::uint32_t question;
        int button;
        int answer;
    };
    for (const Case& c : {Case{0, kIdOk, kIdOk}, Case{36600, 1254, kIdOk}, Case{36600, 1255, kIdCancel}}) {
        SCOPED_TRACE(c.button);
        QStringList shown;
        ModalHookScope hook([&](QDialog& dialog) {
            shown = ShownLines(dialog);
            EXPECT_EQ(static_cast<CIhmDlgListBox&>(dialog).GetDlgItem(1254)->isHidden(), c.question == 0);
            QTest::mouseClick(static_cast<CIhmDlgListBox&>(dialog).Item<QPushButton>(c.button), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(dialogs.ShowList(lines, c.question), c.answer);
        EXPECT_EQ(shown, (QStringList{lines[0], lines[1], lines[3], lines[2]}));
    }
}

TEST_F(DocDialogsFixture, TheMacroPasswordIsRefusedUntilItsDialogExists)
{
    ModalHookScope hook([](QDialog&) -> int {
        ADD_FAILURE() << "no dialog is shown";
        return kIdOk;
    });
    EXPECT_EQ(dialogs.AskMacroPassword(), std::nullopt);
}
