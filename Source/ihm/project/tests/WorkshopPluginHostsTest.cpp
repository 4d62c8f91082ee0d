// What the workshop's window gives the plug-in libraries while it exists:
// the list dialog of the manager, the document's bridges and check.
#include "WorkshopFixture.h"

#include <QDialog>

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

}  // namespace
