// The library holder behind start-up, silent mode and shut-down.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/LibraryHolderService.h"
#include "dll/DllGestDll.h"
#include "platform/ScriptedMessageHost.h"

namespace {

TEST(LibraryHolderServiceTest, SilentModeFlagsReachTheBridgesInTheirOrder)
{
    CLibraryHolderService service;
    CDllGestDll* holder = GetGestDll();
    ASSERT_NE(holder, nullptr);
    // The position in this array is the index of the display flag, so the two orders must agree:
    // with two bridges swapped, the loop would switch off one and find the other still at 1.
    const CDllBase* bridges[IBridgeDisplayFlags::kBridgeCount] = {
        holder->GetDllModele(),   holder->GetDllCompilateur(),   holder->GetDllMonitoring(),
        holder->GetDllSimu(),     holder->GetDllDecompilateur(), holder->GetDllChargeur(),
        holder->GetDllCommSerial(), holder->GetDllCommEthernet(), holder->GetDllInterf()};
    for (int i = 0; i < IBridgeDisplayFlags::kBridgeCount; ++i) {
        SCOPED_TRACE(i);
        // One flag is switched off per turn, so finding this one still on also shows that the
        // earlier turns did not reach it.
        EXPECT_TRUE(service.DisplayFlags()->GetErrorDisplay(i));
        service.DisplayFlags()->SetErrorDisplay(i, false);
        EXPECT_EQ(bridges[i]->GetErrorDisplay(), 0);
        EXPECT_FALSE(service.DisplayFlags()->GetErrorDisplay(i));
    }
    // The converter is not among them.
    EXPECT_EQ(holder->GetDllFormat()->GetErrorDisplay(), 1);
    service.Delete();
}

TEST(LibraryHolderServiceTest, StartUpFailsOnAProgramFolderWithoutLibraries)
{
    k52::platform::ScriptedMessageHost host;
    // The scripted host has to be in place before the load, which reports its failure through a
    // message box: a single one for the whole folder.
    k52::platform::MessageHostScope scope(host);
    QTemporaryDir folder;
    CLibraryHolderService service;
    EXPECT_FALSE(service.LoadAll(folder.path() + u'/', 0));
    EXPECT_EQ(host.shown().size(), 1u);
    EXPECT_FALSE(GetGestDll()->GetDllInterf()->IsLoaded());
    service.Delete();
}

}  // namespace
