// What the workshop's window gives the plug-in libraries while it exists:
// the list dialog of the manager, the document's bridges and check; and the
// list dialog of the start-up installers, asked before the window exists.
#include "WorkshopFixture.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "dialogs/SmallDialogs.h"

#include "dll/DllMetierHost.h"
#include "doc/DocHosts.h"
#include "platform/ui/Dialog.h"

namespace {

using PluginHostsFixture = WorkshopFixture;

TEST_F(PluginHostsFixture, TheManagersListIsTheWindowsListDialog)
{
    ASSERT_TRUE(workshop->Create());
    IDllMetierHost& host = GetDllMetierHost();
    int shown = 0;
    {
        k52::ui::ModalHookScope hook([&](QDialog&) {
            ++shown;
            return k52::ui::kIdOk;
        });
        EXPECT_TRUE(host.ShowList({QStringLiteral("Fonctions métiers incompatibles"), QStringLiteral("x"),
                                   QStringLiteral("CAME")},
                                  0));
    }
    EXPECT_EQ(shown, 1);
    std::vector<CDllMetier*> chosen;
    EXPECT_FALSE(host.ChooseMetiers({}, {}, {}, chosen)) << "the choice dialog is still the seam: cancelled";
    EXPECT_FALSE(host.DeleteDirectoryTree(QStringLiteral("/nonexistent"))) << "nothing deleted";

    IDocBridges* bridges = GetDocServices().bridges;
    ASSERT_NE(bridges, nullptr);
    EXPECT_EQ(bridges->FindByType(40422), nullptr) << "no library loaded in this process";

    workshop->Destroy();
    EXPECT_NE(&GetDllMetierHost(), &host) << "the window takes its host back";
    EXPECT_EQ(GetDocServices().bridges, nullptr);
}

// Start-up asks the installers' question through the frame before its
// window is made: the list dialog shows the lines and the question, and its
// Yes and No buttons answer OK and Cancel.
TEST_F(PluginHostsFixture, TheStartUpListQuestionIsAskedBeforeTheWindowExists)
{
    ASSERT_EQ(workshop->Frame(), nullptr);
    IMainWindowFrame& frame = *workshop;
    const QStringList lines{QStringLiteral("Incompatibilité des versions"), QStringLiteral("Contrôleurs :"),
                            QStringLiteral("VX 26"), QStringLiteral("VX 12")};
    for (const auto& [button, answer] : {std::pair{1254, k52::ui::kIdOk}, std::pair{1255, k52::ui::kIdCancel}}) {
        SCOPED_TRACE(button);
        QStringList shown;
        bool questionShown = false;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& list = static_cast<CIhmDlgListBox&>(dialog);
            shown << list.windowTitle() << list.Item<QLabel>(1252)->text();
            for (int i = 0; i < list.Item<QListWidget>(1247)->count(); ++i)
                shown << list.Item<QListWidget>(1247)->item(i)->text();
            questionShown = !list.GetDlgItem(1254)->isHidden();
            QTest::mouseClick(list.Item<QPushButton>(button), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(frame.ShowList(lines, 37174), answer);
        EXPECT_EQ(shown, (QStringList{lines[0], lines[1], lines[3], lines[2]}));
        EXPECT_TRUE(questionShown);
    }
}

}  // namespace
