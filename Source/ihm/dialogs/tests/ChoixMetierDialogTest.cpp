// The plug-in library list over the program's own libraries, copied into a
// program folder of the test: columns, the controller's listing, ticks,
// sorting kept for the run, and the controllers a library's binaries fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QFontMetrics>
#include <QStyle>

#include "DialogTestApp.h"
#include "DocTestSupport.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dialogs/ChoixMetierTable.h"
#include "dialogs/IhmDlgChoixMetier.h"
#include "dialogs/SmallDialogs.h"
#include "dll/DllGestMetier.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

namespace {

namespace fs = std::filesystem;
using Dlg = CIhmDlgChoixMetier;

// The base is three columns: name, number and version. The binaries column and the box column each
// add one, so both flags give 3 + 1 + 1 = 5 and neither gives 3.
TEST(ChoixMetierColumns, FiveWithBinariesElseFourOneFewerWithoutBoxes)
{
    const struct {
        bool binaries;
        bool boxes;
        int count;
    } cases[] = {{true, true, 5}, {false, true, 4}, {true, false, 4}, {false, false, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(ChoixMetierColumnCount(c.binaries, c.boxes), c.count) << c.binaries << c.boxes;
}

// The order is that of the raw UTF-16 values, with no notion of numbers, case or locale: '1'
// (0x31) comes before '9' (0x39), 'Z' (0x5A) before 'a' (0x61), and 'z' (0x7A) before 'É' (0xC9).
TEST(ChoixMetierColumns, TextsCompareByCodeUnit)
{
    EXPECT_TRUE(ChoixMetierTextLess(QStringLiteral("10"), QStringLiteral("9")));
    EXPECT_TRUE(ChoixMetierTextLess(QStringLiteral("Z"), QStringLiteral("a")));
    EXPECT_TRUE(ChoixMetierTextLess(QStringLiteral("z"), QStringLiteral("É")));
    // Where one text is the start of the other, the shorter comes first.
    EXPECT_TRUE(ChoixMetierTextLess(QStringLiteral("ab"), QStringLiteral("abc")));
    // Equal texts must answer false: std::sort, which uses this function in the sort test below,
    // needs a strict order.
    EXPECT_FALSE(ChoixMetierTextLess(QStringLiteral("abc"), QStringLiteral("abc")));
}

// The sizes imply 4 bytes before the first entry and 8 bytes an entry: 12 bytes hold one, 19 still
// one, 20 two. The result is the smaller of the count byte and the whole entries that fit, so 12
// bytes with count 200 read 1, and 2178 bytes, room for 271, read no more than 255.
TEST(ChoixMetierColumns, TheControllersCountIsBoundedByTheBytesGiven)
{
    const struct {
        std::size_t size;
        std::uint8_t count;
        std::size_t read;
    } cases[] = {{0, 0, 0}, {4, 3, 0}, {11, 1, 0}, {12, 1, 1}, {12, 200, 1}, {19, 2, 1}, {20, 2, 2}, {2178, 255, 255},
                 {2178, 2, 2}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> table(c.size, 0);
        // The case of size 0 has no first byte to write the count into.
        if (!table.empty())
            table[0] = c.count;
        // The count is cast to int because a std::uint8_t would be streamed as a character.
        EXPECT_EQ(ControllerMetierCount(table), c.read) << c.size << " bytes, count " << int(c.count);
    }
}

// The program's three libraries, loaded from a program folder of the test.
struct ChoixMetierFixture : ::testing::Test {
    // The members are built before this body runs, so installed already knows its folder while
    // that folder is still empty. The files must therefore be in place before LoadAll.
    ChoixMetierFixture()
    {
        DialogTestApp();
        // The sort state is shared by the dialogs of the whole process. It is cleared here and
        // again in the destructor, so that no test depends on which one ran before it.
        Dlg::RunSortState() = {};
        const fs::path program = fs::path(qEnvironmentVariable("K52_PROGRAM_DIR").toStdString());
        const fs::path root = fs::path(folder.path().toStdString());
        for (const char* name : {"K7DC1A40422", "K7DC1A40415", "K7DC1A40421"}) {
            // The first pass also makes the K7DC1A folder; copy_file does not create missing
            // folders itself.
            fs::create_directories(root / "K7DC1A" / name);
            // The libraries and their texts: the binaries are the test's own.
            for (const auto& entry : fs::directory_iterator(program / "K7DC1A" / name))
                if (entry.path().extension() != ".bk7")
                    fs::copy_file(entry.path(), root / "K7DC1A" / name / entry.path().filename());
        }
        fs::copy_file(program / "K7dc4c_Interf.so", root / "K7dc4c_Interf.so");
        // Only the cam has binaries, for two hardware codes.
        for (unsigned code : {kCamCodes[0], kCamCodes[1]})
            std::ofstream(root / "K7DC1A" / "K7DC1A40422" / ("K7DC1A40422_" + std::to_string(code) + ".bk7")) << "x";
        installed.LoadAll(false);
        // The lookups are not checked here. The tests assert the pointers they use before going
        // on.
        cam = installed.FindMetier(40422);
        level = installed.FindMetier(40415);
        pool = installed.FindMetier(40421);
        // The loader is the one service replaced; the others stay as they were, and the saved set
        // goes back in the destructor.
        saved = GetDocServices();
        DocServices services = saved;
        services.loader = &loader;
        SetDocServices(services);
    }
    // The services are restored first because they hold the address of loader, a member about to
    // be destroyed. The libraries are unloaded while the temporary folder still exists.
    ~ChoixMetierFixture() override
    {
        SetDocServices(saved);
        installed.UnloadAll();
        Dlg::RunSortState() = {};
    }

    // The texts come in the order of the rows shown, with an empty one for a missing cell. A
    // position in the list is thus a row number, and the tests use indexOf to find a library's
    // row.
    static QStringList Column(const Dlg& dialog, int column)
    {
        QStringList texts;
        for (int row = 0; row < dialog.List().rowCount(); ++row) {
            const QTableWidgetItem* cell = dialog.List().item(row, column);
            texts << (cell ? cell->text() : QString());
        }
        return texts;
    }
    // The rectangle is in viewport coordinates, so clicks aimed at it go to List().viewport() and
    // not to the table itself.
    static QRect Cell(const Dlg& dialog, int row, int column)
    {
        return dialog.List().visualRect(dialog.List().model()->index(row, column));
    }
    // The click lands 5 pixels inside the section: on the boundary between two sections a press
    // can start a resize instead of a sort.
    static void ClickHeader(const Dlg& dialog, int column)
    {
        QHeaderView* header = dialog.List().horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    QString Name(CDllMetier* metier) const { return metier->GetModeleName(); }
    QString Version(CDllMetier* metier) const
    {
        QString text;
        metier->GetVersionText(text);
        return text;
    }

    // These codes name the cam's binaries in the constructor and select the expected controllers
    // in the compatibility test, so both follow a change made here.
    static constexpr unsigned kCamCodes[2] = {2, 7};
    // The order of these members matters: installed takes its path from folder and scope refers to
    // host, so folder and host come first. Destruction runs the other way, and the folder is
    // removed after installed is gone.
    QTemporaryDir folder;
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
    // The slash is added because QTemporaryDir gives its path without one at the end.
    CDllGestMetier installed{folder.path() + u'/'};
    CDllMetier* cam = nullptr;
    CDllMetier* level = nullptr;
    CDllMetier* pool = nullptr;
    FakeLoader loader;
    DocServices saved;
};

// Both flags shift the columns: with boxes the name is column 1 and the binaries column 4, without
// boxes they are 0 and 3.
TEST_F(ChoixMetierFixture, ColumnsForTheFourFlagPairs)
{
    ASSERT_TRUE(cam && level && pool) << host.shown().size();
    const QString name = QStringLiteral("Nom de la fonction");
    const struct {
        bool binaries;
        bool boxes;
        QStringList titles;
    } cases[] = {
        {true, true, {QString(), name, QStringLiteral("Num Gen"), QStringLiteral("Version"),
                      QStringLiteral("Binaires chargeables")}},
        {false, true, {QString(), name, QStringLiteral("Num Gen"), QStringLiteral("Version")}},
        {true, false, {name, QStringLiteral("Num Gen"), QStringLiteral("Version"), QStringLiteral("Binaires chargeables")}},
        {false, false, {name, QStringLiteral("Num Gen"), QStringLiteral("Version")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.binaries << c.boxes);
        // Declared before the dialog, which is given its address, so that it outlives the dialog.
        std::vector<CDllMetier*> ticked;
        Dlg dialog;
        dialog.SetItems({cam, level});
        dialog.SetTicked(c.boxes ? &ticked : nullptr);
        dialog.SetBinariesColumn(c.binaries);
        dialog.SetCheckBoxes(c.boxes);
        dialog.Initialise();
        EXPECT_EQ(dialog.GetColumnCount(), c.titles.size());
        // A wrong column count ends the test here, before cells are read at fixed column numbers.
        ASSERT_EQ(dialog.List().columnCount(), c.titles.size());
        QStringList titles;
        for (int column = 0; column < dialog.List().columnCount(); ++column)
            titles << dialog.List().horizontalHeaderItem(column)->text();
        EXPECT_EQ(titles, c.titles);
        // isHidden is asked because this dialog is not shown: isVisible would be false for its
        // buttons whatever the flags.
        EXPECT_EQ(dialog.GetDlgItem(Dlg::kAdd)->isHidden(), !c.boxes);
        EXPECT_EQ(dialog.GetDlgItem(Dlg::kRemove)->isHidden(), !c.boxes);
        EXPECT_TRUE(dialog.GetDlgItem(Dlg::kCompatibility)->isHidden());
        if (c.binaries) {
            const int binaries = c.boxes ? 4 : 3;
            // The list has two rows, so the level's row is 1 - camRow: with the cam in row 0 it is
            // row 1. The cam answers "Oui" thanks to the two binaries made by the fixture.
            const int camRow = Column(dialog, c.boxes ? 1 : 0).indexOf(Name(cam));
            EXPECT_EQ(dialog.List().item(camRow, binaries)->text(), QStringLiteral("Oui"));
            EXPECT_EQ(dialog.List().item(1 - camRow, binaries)->text(), QStringLiteral("Non"));
        }
        // Opening a dialog leaves its mark on the shared sort, so it is cleared for the next pair
        // of flags.
        Dlg::RunSortState() = {};
    }
}

// The dialog matches the controller's entries to its items by type number. A match shows the
// controller's version followed by the identity's version in brackets, and an entry without a
// library gets a row of its own.
TEST_F(ChoixMetierFixture, TheControllersLibrariesShowBothVersionsAndUnknownOnesGetRows)
{
    ASSERT_TRUE(cam && level);
    // Bytes 9 and 10 of the first summary are the major and minor number that appear as "(2.7)" in
    // the version column.
    loader.summaries[0][9] = 2;
    loader.summaries[0][10] = 7;
    // Cam 3.4 and an unknown type 50000 at 1.2; the count says 200, the
    // bytes given hold two entries.
    std::vector<std::uint8_t> table(kControllerMetierFirstEntry + 2 * kControllerMetierEntryBytes, 0);
    table[0] = 200;
    // An entry holds its type low byte first, then the major and minor version at offsets 4 and 5.
    // Type 40422 is 0x9DE6, written as 0xE6, 0x9D.
    const auto put = [&](std::size_t index, std::uint16_t type, std::uint8_t major, std::uint8_t minor) {
        std::uint8_t* entry = table.data() + kControllerMetierFirstEntry + index * kControllerMetierEntryBytes;
        entry[0] = static_cast<std::uint8_t>(type);
        entry[1] = static_cast<std::uint8_t>(type >> 8);
        entry[4] = major;
        entry[5] = minor;
    };
    // The unknown type takes the first entry and the cam the second, so the match cannot rest on
    // the cam being first in both lists.
    put(0, 50000, 1, 2);
    put(1, 40422, 3, 4);

    Dlg dialog;
    dialog.SetItems({cam, level});
    dialog.SetCheckBoxes(false);
    dialog.SetControllerTable(table);
    dialog.SetCaptionText(36203);
    dialog.SetHintText(36202);
    dialog.Initialise();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Liste des fonctions métiers disponibles dans le contrôleur"));
    EXPECT_EQ(dialog.Item<QLabel>(Dlg::kHint)->text(),
              QStringLiteral("Les fonctions métiers suivantes sont présentes dans votre contrôleur."));
    // One identity read serves the rows of both entries.
    EXPECT_EQ(loader.reads, 1);
    // Three rows: the two installed libraries and the unknown type.
    ASSERT_EQ(dialog.List().rowCount(), 3);
    const QString unknown = QStringLiteral("Inconnu (fonction non disponible dans vexa soft)");
    const QStringList names = Column(dialog, 0);
    const int camRow = names.indexOf(Name(cam));
    const int levelRow = names.indexOf(Name(level));
    const int unknownRow = names.indexOf(unknown);
    ASSERT_GE(camRow, 0);
    ASSERT_GE(levelRow, 0);
    ASSERT_GE(unknownRow, 0);
    EXPECT_EQ(dialog.List().item(camRow, 1)->text(), QStringLiteral("40422"));
    EXPECT_EQ(dialog.List().item(camRow, 2)->text(), QStringLiteral("3.4 (2.7)"));
    // The level is installed but not in the controller's table, so it keeps its own version text
    // without brackets.
    EXPECT_EQ(dialog.List().item(levelRow, 2)->text(), Version(level));
    EXPECT_EQ(dialog.List().item(unknownRow, 1)->text(), QStringLiteral("50000"));
    EXPECT_EQ(dialog.List().item(unknownRow, 2)->text(), QStringLiteral("1.2 (2.7)"));
    // The binaries cell of the unknown row exists but is empty, neither "Oui" nor "Non".
    EXPECT_EQ(dialog.List().item(unknownRow, 3)->text(), QString());
    EXPECT_EQ(dialog.MetierOfRow(camRow), cam);
    EXPECT_EQ(dialog.MetierOfRow(unknownRow), nullptr);
    // The dialog works on the caller's bytes: the type of the matched entry is set to 0 in this
    // very table, while the unmatched one keeps 50000. The table must therefore stay alive as long
    // as the dialog uses it.
    EXPECT_EQ(ControllerMetierType(ControllerMetierEntry(std::span<std::uint8_t>(table), 1)), 0)
        << "the matched entry is marked";
    EXPECT_EQ(ControllerMetierType(ControllerMetierEntry(std::span<std::uint8_t>(table), 0)), 50000);

    // A controller that cannot be identified: 0.0.
    loader.readOk = false;
    // The first dialog zeroed this entry's type, so it is written again; otherwise the second
    // dialog would have no cam entry to match.
    put(1, 40422, 3, 4);
    Dlg again;
    again.SetItems({cam});
    again.SetCheckBoxes(false);
    again.SetControllerTable(table);
    again.Initialise();
    EXPECT_TRUE(Column(again, 2).contains(QStringLiteral("3.4 (0.0)")));
    EXPECT_TRUE(Column(again, 2).contains(QStringLiteral("1.2 (0.0)")));
    EXPECT_TRUE(again.GetDlgItem(Dlg::kHint)->isHidden()) << "no hint text";

    // Without a controller's listing, no identity is read.
    loader.reads = 0;
    Dlg plain;
    plain.SetItems({cam});
    plain.Initialise();
    EXPECT_EQ(loader.reads, 0);
    // This dialog keeps its boxes, so the version is in column 3, against column 2 in the two
    // dialogs above.
    EXPECT_EQ(Column(plain, 3), QStringList{Version(cam)});
}

// The vector given to SetTicked changes with every tick made here, without waiting for OK. Ticks
// and selected rows are separate: the box and the double click change ticks directly, the buttons
// act through the selection.
TEST_F(ChoixMetierFixture, TicksFollowClicksAndTheButtons)
{
    ASSERT_TRUE(cam && level && pool);
    std::vector<CDllMetier*> ticked{level};
    Dlg dialog;
    dialog.SetItems({cam, level, pool});
    dialog.SetTicked(&ticked);
    dialog.Initialise();
    dialog.show();
    const QStringList names = Column(dialog, 1);
    const int camRow = names.indexOf(Name(cam));
    const int levelRow = names.indexOf(Name(level));
    EXPECT_TRUE(dialog.IsRowTicked(levelRow));
    EXPECT_FALSE(dialog.IsRowTicked(camRow));
    // The level is ticked at this point, yet the buttons stay disabled, since they look at the
    // selection and not at the ticks.
    for (int id : {Dlg::kAdd, Dlg::kRemove, Dlg::kCompatibility})
        EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled()) << "nothing selected: " << id;

    // A double click on the name toggles; twice changes nothing. (A plain
    // click first: a single click there ticks nothing.)
    QTest::mouseClick(dialog.List().viewport(), Qt::LeftButton, {}, Cell(dialog, camRow, 1).center());
    EXPECT_FALSE(dialog.IsRowTicked(camRow));
    QTest::mouseDClick(dialog.List().viewport(), Qt::LeftButton, {}, Cell(dialog, camRow, 1).center());
    EXPECT_TRUE(dialog.IsRowTicked(camRow));
    // A newly ticked library goes to the end of the vector, whatever its row.
    EXPECT_EQ(ticked, (std::vector<CDllMetier*>{level, cam}));
    QTest::mouseDClick(dialog.List().viewport(), Qt::LeftButton, {}, Cell(dialog, camRow, 1).center());
    EXPECT_FALSE(dialog.IsRowTicked(camRow));
    EXPECT_EQ(ticked, std::vector<CDllMetier*>{level});
    // A click on the box toggles, elsewhere nothing.
    QTest::mouseClick(dialog.List().viewport(), Qt::LeftButton, {}, Cell(dialog, levelRow, 0).center());
    EXPECT_TRUE(ticked.empty());
    QTest::mouseClick(dialog.List().viewport(), Qt::LeftButton, {}, Cell(dialog, levelRow, 2).center());
    EXPECT_TRUE(ticked.empty());

    // The buttons act on the selected rows; the compatibility button waits
    // for a library with binaries.
    dialog.List().clearSelection();
    dialog.List().selectRow(levelRow);
    // One selected row is enough for adding. The level's folder was copied without its .bk7 files,
    // so it has no binaries to report on.
    EXPECT_TRUE(dialog.GetDlgItem(Dlg::kAdd)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(Dlg::kCompatibility)->isEnabled());
    // Select without Clear keeps the level's row and adds the cam's; the Rows flag widens the
    // single index to the whole row.
    dialog.List().selectionModel()->select(dialog.List().model()->index(camRow, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(dialog.GetDlgItem(Dlg::kAdd), Qt::LeftButton);
    EXPECT_EQ(ticked.size(), 2u);
    EXPECT_TRUE(dialog.IsRowTicked(camRow) && dialog.IsRowTicked(levelRow));
    // Both rows are still selected and already ticked, so a second press must leave the vector at
    // two.
    QTest::mouseClick(dialog.GetDlgItem(Dlg::kAdd), Qt::LeftButton);
    EXPECT_EQ(ticked.size(), 2u) << "no library twice";
    QTest::mouseClick(dialog.GetDlgItem(Dlg::kRemove), Qt::LeftButton);
    EXPECT_TRUE(ticked.empty());
    EXPECT_FALSE(dialog.IsRowTicked(camRow));
}

// An unknown row has no library behind it. Its tick lives in the row alone, and no null pointer
// may reach the caller's vector.
TEST_F(ChoixMetierFixture, TickingAnUnknownRowChangesOnlyItsImage)
{
    ASSERT_TRUE(cam && level);
    std::vector<std::uint8_t> table(kControllerMetierFirstEntry + kControllerMetierEntryBytes, 0);
    table[0] = 1;
    // The type is stored low byte first: 0xC3 * 256 + 0x50 = 49920 + 80 = 50000.
    table[kControllerMetierFirstEntry] = 0x50;
    table[kControllerMetierFirstEntry + 1] = 0xC3;  // 50000
    std::vector<CDllMetier*> ticked{level};
    Dlg dialog;
    dialog.SetItems({cam, level});
    dialog.SetTicked(&ticked);
    dialog.SetControllerTable(table);
    dialog.Initialise();
    dialog.show();
    const QStringList names = Column(dialog, 1);
    const int unknownRow = names.indexOf(QStringLiteral("Inconnu (fonction non disponible dans vexa soft)"));
    const int levelRow = names.indexOf(Name(level));
    const int camRow = names.indexOf(Name(cam));
    ASSERT_GE(unknownRow, 0);
    // The icon is read afresh at each call and compared pixel by pixel, so the rows can be
    // compared before and after the click.
    const auto image = [&](int row) { return dialog.List().item(row, 0)->icon().pixmap(13, 13).toImage(); };
    const QImage before = image(unknownRow);
    // The cam serves as the unticked image and the level as the ticked one. They must differ here,
    // or the comparison after the click would prove nothing.
    EXPECT_EQ(before, image(camRow));
    EXPECT_NE(before, image(levelRow));

    QTest::mouseClick(dialog.List().viewport(), Qt::LeftButton, {}, Cell(dialog, unknownRow, 0).center());
    EXPECT_TRUE(dialog.IsRowTicked(unknownRow));
    EXPECT_EQ(image(unknownRow), image(levelRow)) << "the ticked image";
    EXPECT_EQ(ticked, std::vector<CDllMetier*>{level});
    EXPECT_TRUE(dialog.IsRowTicked(levelRow));
    EXPECT_FALSE(dialog.IsRowTicked(camRow));
}

TEST_F(ChoixMetierFixture, TheSortIsKeptForTheRun)
{
    ASSERT_TRUE(cam && level && pool);
    QStringList ascending{Name(cam), Name(level), Name(pool)};
    // The expected order uses the dialog's own comparison, since a locale-aware sort could place
    // accented names differently.
    std::sort(ascending.begin(), ascending.end(), ChoixMetierTextLess);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    // The items are passed as level, pool, cam, so an ordered list must come from the dialog's
    // sort. A dialog used as a temporary is destroyed at the end of its statement; what passes to
    // the next one is the shared state.
    const auto open = [&](bool boxes) {
        auto dialog = std::make_unique<Dlg>();
        dialog->SetItems({level, pool, cam});
        dialog->SetCheckBoxes(boxes);
        dialog->Initialise();
        dialog->show();
        return dialog;
    };

    // The first opening of the run sorts by name; the second, without a
    // click in between, shows the names the other way round.
    EXPECT_EQ(Column(*open(true), 1), ascending);
    auto second = open(true);
    EXPECT_EQ(Column(*second, 1), descending);
    // A click on the name heading after that: ascending again, then descending.
    ClickHeader(*second, 1);
    EXPECT_EQ(Column(*second, 1), ascending);
    ClickHeader(*second, 1);
    EXPECT_EQ(Column(*second, 1), descending);
    // The check column sorts nothing.
    ClickHeader(*second, 0);
    EXPECT_EQ(Column(*second, 1), descending);
    // A first click on the number column sets its flag: the numbers from
    // the highest, then from the lowest.
    const QStringList numbers{QStringLiteral("40415"), QStringLiteral("40421"), QStringLiteral("40422")};
    const QStringList numbersDown{numbers[2], numbers[1], numbers[0]};
    ClickHeader(*second, 2);
    EXPECT_EQ(Column(*second, 2), numbersDown);
    ClickHeader(*second, 2);
    EXPECT_EQ(Column(*second, 2), numbers);
    // This click leaves the run on the number column, which the next dialog must open with: 40422,
    // 40421, 40415.
    ClickHeader(*second, 2);
    // Without boxes the same column is the first one, in the same order.
    auto third = open(false);
    EXPECT_EQ(Column(*third, 1), numbersDown);
    // The state stores the column's meaning, not its position: the number was column 2 in the
    // dialog with boxes and is column 1 here.
    EXPECT_EQ(Dlg::RunSortState().column, kChoixMetierNumber);
    // Column 0 is the name here, so it sorts, whereas the same position did nothing in the dialog
    // with boxes.
    ClickHeader(*third, 0);
    EXPECT_EQ(Column(*third, 0), ascending);
}

TEST_F(ChoixMetierFixture, CompatibilityListsTheControllersOfTheBinariesCodes)
{
    ASSERT_TRUE(cam && level);
    CDevCatalogueK52 process;
    ASSERT_TRUE(process.Load(QString(), false));
    // The dialog looks controllers up in the process-wide catalogue, so the local one is published
    // for the test and withdrawn at its end, before it is destroyed.
    SetDevCatalogue(&process);
    const int before = process.GetCount();
    QStringList expected;
    for (CBaseObjet* object : process.Elements())
        if (auto* controller = dynamic_cast<CDevVexa*>(object);
            controller && controller->GetKind() == kDevKindVexa &&
            (controller->GetHardwareCode() == kCamCodes[0] || controller->GetHardwareCode() == kCamCodes[1]))
            expected << controller->GetName();
    ASSERT_FALSE(expected.isEmpty()) << "the catalogue has controllers of the codes";
    // The texts are compared in order, so the box must list the controllers sorted by name.
    std::sort(expected.begin(), expected.end());

    Dlg dialog;
    dialog.SetItems({cam, level});
    dialog.Initialise();
    dialog.show();
    const int camRow = Column(dialog, 1).indexOf(Name(cam));
    dialog.List().selectRow(camRow);
    auto* button = dialog.Item<QPushButton>(Dlg::kCompatibility);
    ASSERT_TRUE(button->isEnabled());
    QStringList shown;
    // The hook stands in for the modal loop: it receives the dialog about to run, notes its title,
    // label and rows, and answers OK. The cast relies on the button opening a CIhmDlgListBox.
    k52::ui::ModalHookScope hook([&](QDialog& listed) {
        auto& list = static_cast<CIhmDlgListBox&>(listed);
        shown << list.windowTitle() << list.Item<QLabel>(1252)->text();
        for (int i = 0; i < list.Item<QListWidget>(1247)->count(); ++i)
            shown << list.Item<QListWidget>(1247)->item(i)->text();
        return k52::ui::kIdOk;
    });
    // The second press must give the same list, so nothing may pile up from the first.
    for (int press = 0; press < 2; ++press) {
        shown.clear();
        button->click();
        EXPECT_EQ(shown, QStringList({Name(cam), QStringLiteral("Binaires pour les contrôleurs suivants")}) + expected)
            << press;
    }
    EXPECT_EQ(GetDevCatalogue(), &process);
    EXPECT_EQ(process.GetCount(), before) << "the process's catalogue is not reloaded";
    SetDevCatalogue(nullptr);
}

TEST_F(ChoixMetierFixture, OkKeepsTheTicksAndHelpIsItsOwn)
{
    ASSERT_TRUE(cam && level);
    std::vector<CDllMetier*> ticked{cam, level};
    Dlg dialog;
    dialog.SetItems({cam, level});
    dialog.SetTicked(&ticked);
    dialog.SetCaptionText(36196);
    EXPECT_EQ(dialog.GetHelpId(), 10018);
    // The hook runs inside DoModal and plays the user: it unticks the cam and presses OK.
    // Returning the dialog's own result means DoModal yields OK only if the button really set it.
    k52::ui::ModalHookScope hook([&](QDialog& shown) {
        auto& choice = static_cast<Dlg&>(shown);
        choice.show();
        EXPECT_EQ(choice.windowTitle(), QStringLiteral("Désinstallation des fonctions métiers"));
        const int camRow = Column(choice, 1).indexOf(Name(cam));
        QTest::mouseClick(choice.List().viewport(), Qt::LeftButton, {}, Cell(choice, camRow, 0).center());
        QTest::mouseClick(choice.GetDlgItem(k52::ui::kIdOk), Qt::LeftButton);
        return shown.result();
    });
    EXPECT_EQ(dialog.DoModal(), k52::ui::kIdOk);
    EXPECT_EQ(ticked, std::vector<CDllMetier*>{level});
}

// Every column's title shows whole, before and after a row is chosen: the
// header draws it in the font it is measured in (no bold for the columns
// of the chosen row), and "Binaires chargeables" keeps its last letters.
TEST_F(ChoixMetierFixture, EveryTitleShowsWholeWithARowChosen)
{
    ASSERT_TRUE(cam && level && pool);
    Dlg dialog;
    dialog.SetItems({cam, level, pool});
    dialog.Initialise();
    dialog.show();
    // The widths are measured after the window is exposed, when the layout has its final sizes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QHeaderView* header = dialog.List().horizontalHeader();
    // A section must hold its title plus a margin on both sides: a title 100 pixels wide with a
    // margin of 4 needs at least 108.
    const auto fits = [&](const char* when) {
        QFont drawn = header->font();
        // A header that highlights sections draws those of the selection in bold, which is wider,
        // so the title is then measured in bold.
        drawn.setBold(header->highlightSections());
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int column = 0; column < header->count(); ++column) {
            const QString title = dialog.List().horizontalHeaderItem(column)->text();
            EXPECT_GE(header->sectionSize(column), QFontMetrics(drawn).horizontalAdvance(title) + margins)
                << when << ": \"" << title.toStdString() << "\" is cut";
        }
    };
    fits("as opened");
    QTest::mouseClick(dialog.List().viewport(), Qt::LeftButton, {}, Cell(dialog, 0, 1).center());
    // Without a selected row the second measurement would just repeat the first.
    ASSERT_FALSE(dialog.List().selectedItems().isEmpty());
    fits("with a row chosen");
}

}  // namespace
