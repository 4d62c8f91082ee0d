// What the workshop's window gives the plug-in libraries while it exists:
// the list dialog of the manager, the document's bridges and check; and the
// list dialog of the start-up installers, asked before the window exists.
#include "WorkshopFixture.h"

#include <filesystem>
#include <fstream>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/PluginBlocksService.h"
#include "dialogs/IhmDlgChoixMetier.h"
#include "dialogs/SmallDialogs.h"
#include "dll/DllGestDll.h"
#include "dll/DllGestMetier.h"
#include "doc/DocMetierDefs.h"

#include "dll/DllMetierHost.h"
#include "doc/DocHosts.h"
#include "platform/ui/Dialog.h"

namespace {

using PluginHostsFixture = WorkshopFixture;

// Covers the span from Create to Destroy: the host and the bridges are looked up through global
// accessors, so the test checks both that the window installs them and that it withdraws them
// again.
TEST_F(PluginHostsFixture, TheManagersListIsTheWindowsListDialog)
{
    ASSERT_TRUE(workshop->Create());
    IDllMetierHost& host = GetDllMetierHost();
    int shown = 0;
    {
        // The hook answers in place of a user and counts the dialogs. Each hook lives in its own
        // block, so the first is gone before the next one is set.
        k52::ui::ModalHookScope hook([&](QDialog&) {
            ++shown;
            return k52::ui::kIdOk;
        });
        // The hook's OK must come back as true, and the count checked below proves that a dialog
        // really ran rather than a default answer being returned.
        EXPECT_TRUE(host.ShowList({QStringLiteral("Fonctions métiers incompatibles"), QStringLiteral("x"),
                                   QStringLiteral("CAME")},
                                  0));
    }
    EXPECT_EQ(shown, 1);
    std::vector<CDllMetier*> chosen;
    QString caption;
    {
        // The caption has to be copied inside the hook, while the dialog still exists; the Cancel
        // answer then makes ChooseMetiers report false.
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            caption = dialog.windowTitle();
            return k52::ui::kIdCancel;
        });
        EXPECT_FALSE(host.ChooseMetiers(36187, 36188, {}, chosen)) << "cancelled";
    }
    EXPECT_EQ(caption, QStringLiteral("Installation des fonctions métiers"));
    QTemporaryDir folder;
    // The file sits two folders deep, so the move and the deletion must both handle nested content
    // and not just the top folder.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("tree/below")));
    std::ofstream((folder.path() + QStringLiteral("/tree/below/file")).toStdString()) << "x";
    EXPECT_TRUE(host.MoveDirectoryTree(folder.path() + QStringLiteral("/tree"), folder.path() + QStringLiteral("/moved")));
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("/moved/below/file")));
    EXPECT_TRUE(host.DeleteDirectoryTree(folder.path() + QStringLiteral("/moved")));
    EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("/moved")));

    IDocBridges* bridges = GetDocServices().bridges;
    ASSERT_NE(bridges, nullptr);
    EXPECT_EQ(bridges->FindByType(40422), nullptr) << "no library loaded in this process";

    workshop->Destroy();
    // Only the addresses are compared: after Destroy the accessor must hand out another host
    // object than the window's.
    EXPECT_NE(&GetDllMetierHost(), &host) << "the window takes its host back";
    EXPECT_EQ(GetDocServices().bridges, nullptr);
}

// Start-up asks the installers' question through the frame before its
// window is made: the list dialog shows the lines and the question, and its
// Yes and No buttons answer OK and Cancel.
TEST_F(PluginHostsFixture, TheStartUpListQuestionIsAskedBeforeTheWindowExists)
{
    // Precondition of the scenario: without a frame, the question has to work through the
    // IMainWindowFrame interface of the workshop object itself.
    ASSERT_EQ(workshop->Frame(), nullptr);
    IMainWindowFrame& frame = *workshop;
    const QStringList lines{QStringLiteral("Incompatibilité des versions"), QStringLiteral("Contrôleurs :"),
                            QStringLiteral("VX 26"), QStringLiteral("VX 12")};
    // Runs the same question twice, once per button: 1254 must end in OK and 1255 in Cancel.
    for (const auto& [button, answer] : {std::pair{1254, k52::ui::kIdOk}, std::pair{1255, k52::ui::kIdCancel}}) {
        SCOPED_TRACE(button);
        QStringList shown;
        bool questionShown = false;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& list = static_cast<CIhmDlgListBox&>(dialog);
            // Collects the title, then the label 1252, then the rows of list 1247, in the order
            // the expected list below uses.
            shown << list.windowTitle() << list.Item<QLabel>(1252)->text();
            for (int i = 0; i < list.Item<QListWidget>(1247)->count(); ++i)
                shown << list.Item<QListWidget>(1247)->item(i)->text();
            // isHidden tells whether the button itself was hidden explicitly, so it works even
            // while the dialog is not on screen, where isVisible would be false.
            questionShown = !list.GetDlgItem(1254)->isHidden();
            QTest::mouseClick(list.Item<QPushButton>(button), Qt::LeftButton);
            // The answer is what the clicked button left in the dialog, not a constant, so the
            // wiring of the buttons is tested too.
            return dialog.result();
        });
        EXPECT_EQ(frame.ShowList(lines, 37174), answer);
        // The first line becomes the title, the second the label and the rest the rows. The rows
        // come out sorted: "VX 12" is given last but shown before "VX 26".
        EXPECT_EQ(shown, (QStringList{lines[0], lines[1], lines[3], lines[2]}));
        EXPECT_TRUE(questionShown);
    }
}

// Start-up's installers ask through the window's host before the window
// exists: the uninstall marker brings the choice, a ticked library and the
// confirmation remove its folder; a delivered library chosen at the next
// start is moved into place and is asked about no more.
TEST_F(PluginHostsFixture, StartUpUninstallsAndInstallsThroughTheChoiceDialog)
{
    namespace fs = std::filesystem;
    ASSERT_EQ(workshop->Frame(), nullptr);
    // A temporary folder plays the program folder, so that removing and moving libraries leaves
    // the built ones untouched.
    QTemporaryDir program;
    const fs::path root = fs::path(program.path().toStdString());
    const fs::path built = fs::path(qEnvironmentVariable("K52_PROGRAM_DIR").toStdString());
    // Copies the built library's files into the given delivery folder under the test root.
    // copy_file throws when the target exists, so a second delivery to the same folder needs the
    // first one removed.
    const auto deliver = [&](const char* folder) {
        fs::create_directories(root / folder / "K7DC1A40422");
        for (const auto& entry : fs::directory_iterator(built / "K7DC1A" / "K7DC1A40422"))
            fs::copy_file(entry.path(), root / folder / "K7DC1A40422" / entry.path().filename());
    };
    fs::copy_file(built / "K7dc4c_Interf.so", root / "K7dc4c_Interf.so");
    deliver("K7DC1A");
    // The marker is an empty file: its presence alone asks for the uninstall dialog.
    std::ofstream(root / "K7DC1ADesinstall.ini") << "";
    CPluginBlocksService plugins(program.path() + u'/', [] { return 0; });

    QStringList asked;
    // One hook serves both start-up passes. It logs the title of each dialog, then acts by dialog
    // type: the choice dialog gets its rows ticked and OK clicked, the list box gets its Yes
    // button clicked.
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        asked << dialog.windowTitle();
        // The dialog is shown first because the clicks below are aimed at row positions, which
        // need a laid-out table.
        dialog.show();
        if (auto* choice = dynamic_cast<CIhmDlgChoixMetier*>(&dialog)) {
            asked << choice->Item<QLabel>(CIhmDlgChoixMetier::kHint)->text();
            QTableWidget& list = choice->List();
            for (int row = 0; row < list.rowCount(); ++row) {
                // Logs the type number and the tick state before the click, so "40422 0" means
                // that the row was offered unticked.
                asked << QStringLiteral("%1 %2").arg(list.item(row, 2)->text()).arg(choice->IsRowTicked(row));
                // A click toggles the box, so a row that is already ticked must be left alone or
                // it would be deselected.
                if (!choice->IsRowTicked(row))
                    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                                      list.visualRect(list.model()->index(row, 0)).center());
            }
            QTest::mouseClick(choice->GetDlgItem(k52::ui::kIdOk), Qt::LeftButton);
        } else if (auto* confirm = dynamic_cast<CIhmDlgListBox*>(&dialog)) {
            QTest::mouseClick(confirm->Item<QPushButton>(1254), Qt::LeftButton);
        }
        return dialog.result();
    });

    // The call both reports the marker and removes it, which is why the same call further down
    // must return false.
    ASSERT_TRUE(plugins.DeleteUninstallMarker());
    plugins.RunUninstallDialog();
    // Four entries for two dialogs: title, hint and one row of the choice, then the title of the
    // confirmation.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Désinstallation des fonctions métiers"),
                                  QStringLiteral("Sélectionner les fonctions métiers à désinstaller :"),
                                  QStringLiteral("40422 0"), QStringLiteral("Liste des fonctions métiers à désinstaller")}));
    EXPECT_FALSE(fs::exists(root / "K7DC1A" / "K7DC1A40422"));
    EXPECT_FALSE(plugins.DeleteUninstallMarker()) << "asked once";

    // The document's check would ask the simulator interface, which this
    // process has not loaded: the library is taken as usable.
    SetMetierCompatibility([](CDllMetier&) { return true; });
    // The new library goes into the separate K7DC1ANew folder; installing must move it to K7DC1A,
    // which the uninstall has just emptied of it.
    deliver("K7DC1ANew");
    asked.clear();
    ASSERT_TRUE(plugins.HasNewToInstall());
    plugins.RunInstallDialog();
    // Here the row is offered already ticked, and no confirmation follows the choice.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Installation des fonctions métiers"),
                                  QStringLiteral("Sélectionner les nouvelles fonctions métiers à installer :"),
                                  QStringLiteral("40422 1")}));
    EXPECT_TRUE(fs::is_regular_file(root / "K7DC1A" / "K7DC1A40422" / "K7DC1A40422.so"));
    EXPECT_FALSE(fs::exists(root / "K7DC1ANew"));
    EXPECT_FALSE(plugins.HasNewToInstall()) << "the next start asks nothing";
    // A fresh manager reads the folder again, so the library is found from what is on disk and not
    // from the state of the service.
    CDllGestMetier installed(program.path() + u'/');
    installed.LoadAll(false);
    EXPECT_NE(installed.FindMetier(40422), nullptr);
    installed.UnloadAll();
    EXPECT_TRUE(host.shown().empty());
    // The compatibility check is process-wide; the regular one is put back for the tests that
    // follow.
    SetMetierCompatibility(IsDllMetierCompatible);
}

// The controller menu's lists run the choice dialog over the installed
// libraries: the function bar's choice with its boxes, the controller's
// libraries read-only with a row for one the workshop lacks.
TEST_F(PluginHostsFixture, TheControllerMenusListsRunTheChoiceDialog)
{
    CPluginBlocksService plugins(qEnvironmentVariable("K52_PROGRAM_DIR") + u'/', [] { return 0; });
    SetMetierCompatibility([](CDllMetier&) { return true; });
    plugins.LoadAll(0);
    // The rows expected below depend on this library being installed, so the test stops here when
    // it is not.
    ASSERT_NE(GetGestDll()->GetInstalledMetiers()->FindMetier(40415), nullptr);
    ASSERT_TRUE(workshop->Create());
    ControllerCommandServices& services = workshop->ControllerCommands()->Services();
    ASSERT_TRUE(services.chooseMetiers);

    MetierChoiceRequest request;
    request.caption = 36182;
    request.text = 36183;
    // Pairs of type and current choice. 0xF001 (61441) has no installed library, so it gets no row
    // but must still have its place in the answer.
    request.entries = {{40422, true}, {40415, false}, {0xF001, true}, {40421, true}};
    QStringList seen;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto& choice = dynamic_cast<CIhmDlgChoixMetier&>(dialog);
        choice.show();
        seen << choice.windowTitle() << QString::number(choice.GetColumnCount());
        QTableWidget& list = choice.List();
        for (int row = 0; row < list.rowCount(); ++row) {
            // The layout depends on the mode: with boxes there are five columns and the number is
            // in column 2; without them there are four and everything moves one to the left.
            const std::uint16_t type = static_cast<std::uint16_t>(list.item(row, choice.GetColumnCount() == 5 ? 2 : 1)->text().toUInt());
            // Seven characters are enough to hold "Inconnu" whole, which gives the "Inconnu 50000"
            // expected for the second list.
            seen << list.item(row, choice.GetColumnCount() == 5 ? 1 : 0)->text().left(7) + u' ' + QString::number(type);
            // 40415 ticked, 40421 unticked.
            if (choice.GetColumnCount() == 5 && (type == 40415 || type == 40421))
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                                  list.visualRect(list.model()->index(row, 0)).center());
        }
        QTest::mouseClick(choice.GetDlgItem(k52::ui::kIdOk), Qt::LeftButton);
        return dialog.result();
    });
    const std::optional<std::vector<bool>> chosen = services.chooseMetiers(request);
    ASSERT_TRUE(chosen);
    // The answer follows the order of the entries: 40422 untouched, 40415 turned on by the click,
    // 0xF001 kept, 40421 turned off.
    EXPECT_EQ(*chosen, (std::vector<bool>{true, true, true, false})) << "a type without library keeps its choice";
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("Liste des fonctions métiers disponibles"));
    // Title, column count and three rows make five; a row for 0xF001 would make six.
    EXPECT_EQ(seen.size(), 5) << "three rows: " << seen.join(u'|').toStdString();

    // The controller's list: no boxes, its unknown library in a row of its own.
    seen.clear();
    MetierChoiceRequest listed;
    listed.caption = 36203;
    listed.readOnly = true;
    listed.entries = {{40422, true}};
    // A 4-byte head with the count in its first byte, then two records of 8 bytes at offsets 4 and
    // 12. The type is stored low byte first: 0xE6 + 0x9D * 256 = 40422.
    listed.controllerTable.assign(4 + 2 * 8, 0);
    listed.controllerTable[0] = 2;
    listed.controllerTable[4] = 0xE6;  // 40422
    listed.controllerTable[5] = 0x9D;
    listed.controllerTable[12] = 0x50;  // 50000
    listed.controllerTable[13] = 0xC3;
    EXPECT_TRUE(services.chooseMetiers(listed));
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen.mid(0, 2), (QStringList{QStringLiteral("Liste des fonctions métiers disponibles dans le contrôleur"),
                                           QStringLiteral("4")}));
    QStringList rows = seen.mid(2);
    // Sorting by the last five characters, the type number, keeps the check independent of the
    // order in which the dialog lists its rows.
    std::sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) { return a.right(5) < b.right(5); });
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral(" 40422"))) << rows[0].toStdString();
    EXPECT_EQ(rows[1], QStringLiteral("Inconnu 50000"));
    workshop->Destroy();
    // The manager was loaded before the window was created and is released after it is destroyed.
    DeleteGestDll();
}

}  // namespace
