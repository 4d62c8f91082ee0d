// The controller choice wizard over the delivered catalogue: the type
// filter, the controller page (filter boxes, selection, sorting), the
// extension page (places, copies, totals) and the sheet's moves, driven as
// the window shows them.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "DialogTestApp.h"
#include "FlushedFrame.h"
#include "controls/IhmCtrlList.h"
#include "controls/IhmK7Button.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevExtension.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/IhmChoixModuleK52.h"
#include "dialogs/IhmChoixModuleK52Page1.h"
#include "dialogs/IhmChoixModuleK52Page2.h"
#include "dialogs/ModuleTypeFilter.h"
#include "platform/ui/ModalRun.h"
#include "shell/ProgramFolders.h"

namespace {

using Page1 = CIhmChoixModuleK52Page1;
using Page2 = CIhmChoixModuleK52Page2;

// The characters are counted from one. Here '0' then '3' passes with the first box, '2' then '3'
// with the second, and several other pairs, such as '0' then '4', with the third. Some, such as
// '4' then '3', fail even with the three boxes set.
TEST(ModuleTypeFilter, SeventhAndEighthCharactersAgainstTheBoxes)
{
    struct Case {
        const char* reference;
        ModuleTypeBoxes boxes;
        bool passes;
    };
    const ModuleTypeBoxes none{};
    const ModuleTypeBoxes first{true, false, false};
    const ModuleTypeBoxes second{false, true, false};
    const ModuleTypeBoxes others{false, false, true};
    const ModuleTypeBoxes all{true, true, true};
    // The edges are here too: seven characters are too few, a ninth is ignored, and no box set
    // lets nothing through. "51741123" appears with two different boxes to show that one group
    // does not leak into the other.
    const Case cases[] = {
        {"51741103", first, true},   {"51741303", first, true},    {"51741203", second, false},
        {"51741123", second, true},  {"51741123", first, false},   {"51741104", first, false},
        {"51741104", others, true},  {"51741124", others, true},   {"51741103", others, false},
        {"51741113", others, true},  {"51741153", others, true},   {"51741163", first, false},
        {"51741163", others, true},  {"51741143", all, false},     {"517411A3", all, false},
        {"5174110", all, false},     {"", all, false},             {"51741103", none, false},
        {"517411033", first, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassesModuleTypeFilter(QString::fromLatin1(c.reference), c.boxes), c.passes) << c.reference;
}

// The delivered catalogue is loaded for each test and published process-wide, for code that asks
// for it there.
struct ChoixModuleFixture : ::testing::Test {
    ChoixModuleFixture()
    {
        DialogTestApp();
        // The result is kept instead of checked, because a fatal assertion cannot be used in a
        // constructor; the tests assert loaded first.
        loaded = catalogue.Load(QString(), false);
        SetDevCatalogue(&catalogue);
    }
    // The catalogue is withdrawn in the body, before the member it points to is destroyed.
    ~ChoixModuleFixture() override { SetDevCatalogue(nullptr); }

    // The answer is the catalogue's own object, or null if the reference is not a controller's. A
    // test that changes it changes the catalogue, and must copy it or put it back.
    CDevVexa* Controller(const char* reference)
    {
        return dynamic_cast<CDevVexa*>(catalogue.FindDevice(QString::fromLatin1(reference), kDevKindVexa));
    }
    // The references the rule passes, in category and member order.
    QStringList Passing(const ModuleTypeBoxes& boxes)
    {
        // The expected list is worked out from the catalogue with the filter tested above, so it
        // follows the delivered data. Member references that do not name a controller are skipped.
        QStringList references;
        for (CBaseObjet* object : catalogue.Categories().Elements())
            if (auto* category = dynamic_cast<CDevGroupe*>(object))
                for (const QString& reference : category->members)
                    if (catalogue.FindDevice(reference, kDevKindVexa) && PassesModuleTypeFilter(reference, boxes))
                        references << reference;
        return references;
    }
    static QStringList Column(const CIhmCtrlList& list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            texts << list.topLevelItem(row)->text(column);
        return texts;
    }
    // The cast is unchecked, so the id must be that of a check box.
    static QCheckBox* Box(Page1& page, int id) { return static_cast<QCheckBox*>(page.GetDlgItem(id)); }
    // The row must exist and be in view, as the click goes to the middle of its rectangle in the
    // viewport.
    static void ClickRow(CIhmCtrlList& list, int row)
    {
        const QRect rect = list.visualItemRect(list.topLevelItem(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }
    static void ClickHeader(CIhmCtrlList& list, int column)
    {
        QHeaderView* header = list.header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    // It serves the sheet and its pages alike, since both hold their controls by id. The click is
    // a real mouse event, which a disabled button ignores.
    static void Click(k52::ui::ControlRegistry& owner, int id)
    {
        QTest::mouseClick(owner.GetDlgItem(id), Qt::LeftButton);
    }

    CDevCatalogueK52 catalogue;
    bool loaded = false;
};

TEST_F(ChoixModuleFixture, TypeBoxesFillTheControllerList)
{
    ASSERT_TRUE(loaded);
    CIhmChoixModuleK52 sheet(nullptr, &catalogue, nullptr, nullptr, 0, 0);
    sheet.Initialise();
    // The sheet has to be shown, or isVisible would be false for every box below.
    sheet.show();
    Page1& page = *sheet.Page1();
    CIhmCtrlList& list = *page.List();

    // Defaults: both type boxes, not "Autres".
    EXPECT_EQ(Column(list, 1), Passing({true, true, false}));
    // Two empty lists would also compare equal, so the defaults must give at least one row.
    EXPECT_FALSE(Column(list, 1).isEmpty());
    for (int id : {Page1::kSupply24Vdc, Page1::kIo26, Page1::kDisplayWith, Page1::kTypeFirst, Page1::kTypeSecond,
                   Page1::kTypeOthers})
        EXPECT_TRUE(Box(page, id)->isVisible()) << id;
    // These boxes exist on the page but stay hidden. Visible and enabled are separate states,
    // checked apart below.
    for (int id : {2167, 8585, 2168, 2169, 2172, 2171, 2185, 2180, 2174, 2175, 2176})
        EXPECT_FALSE(Box(page, id)->isVisible()) << id;
    EXPECT_FALSE(Box(page, 2171)->isEnabled());
    EXPECT_TRUE(Box(page, Page1::kTypeThird)->isEnabled());

    // No type box: nothing listed, nothing to go on with.
    Click(page, Page1::kTypeFirst);
    Click(page, Page1::kTypeSecond);
    EXPECT_EQ(list.topLevelItemCount(), 0);
    // Emptying the list must also drop the selection, or Next would carry on with a controller no
    // longer shown.
    EXPECT_EQ(page.GetSelected(), nullptr);
    EXPECT_FALSE(sheet.GetDlgItem(k52::ui::kIdNext)->isEnabled());
    EXPECT_FALSE(sheet.GetDlgItem(k52::ui::kIdFinish)->isEnabled());

    // "Autres" alone: the other group, which the delivered catalogue lacks.
    Click(page, Page1::kTypeOthers);
    EXPECT_EQ(Column(list, 1), Passing({false, false, true}));

    // The second line alone.
    Click(page, Page1::kTypeOthers);
    Click(page, Page1::kTypeSecond);
    // "Autres" is off again and the second box on, so the list holds that single group.
    EXPECT_EQ(Column(list, 1), Passing({false, true, false}));
    EXPECT_TRUE(sheet.GetDlgItem(k52::ui::kIdNext)->isEnabled());

    // "Avec" unchecked comes back with the next fill.
    Click(page, Page1::kDisplayWith);
    // The click unchecks the box, but the fill it sets off checks it again, so the user cannot
    // leave it unchecked.
    EXPECT_TRUE(Box(page, Page1::kDisplayWith)->isChecked());

    // A hidden supply box clicked leaves 24VDC and 26 E/S alone checked.
    Box(page, 2167)->click();
    // The hidden box before this was pressed with click(), as the mouse has nothing to hit there.
    // This one is visible and takes a real click.
    Click(page, Page1::kSupply24Vdc);
    // The whole group is compared, so a box left checked by mistake fails as well as a missing
    // one.
    for (int id : Page1::kSupplyBoxes)
        EXPECT_EQ(Box(page, id)->isChecked(), id == Page1::kSupply24Vdc) << id;
    for (int id : Page1::kIoBoxes)
        EXPECT_EQ(Box(page, id)->isChecked(), id == Page1::kIo26) << id;
}

TEST_F(ChoixModuleFixture, ControllerPageSelectionSortingAndButtons)
{
    ASSERT_TRUE(loaded);
    CDevVexa current;
    // current is a copy of the catalogue's controller. The page must find the catalogue's object
    // by its reference, which is why GetSelected is compared with Controller() and not with the
    // address of current.
    current.Assign(*Controller("51743133"));
    CIhmChoixModuleK52 sheet(nullptr, &catalogue, &current, nullptr, 0, 0);
    sheet.Initialise();
    sheet.show();
    Page1& page = *sheet.Page1();
    CIhmCtrlList& list = *page.List();
    // More than two rows are needed for the orders below to differ and for the first and last rows
    // to be distinct.
    ASSERT_GT(list.topLevelItemCount(), 2);
    EXPECT_EQ(page.GetSelected(), Controller("51743133"));
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems().front()->text(1), QStringLiteral("51743133"));

    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Choix du contrôleur"));
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Type"));
    // The reference column's width, widened where a reference would be cut.
    EXPECT_EQ(list.columnWidth(1), std::max(65, ColumnTextWidth(list, *list.header(), 1)));
    EXPECT_GE(list.columnWidth(1), list.fontMetrics().horizontalAdvance(QStringLiteral("51743133")));
    EXPECT_FALSE(sheet.GetDlgItem(k52::ui::kIdBack)->isVisible());
    EXPECT_TRUE(sheet.GetDlgItem(k52::ui::kIdNext)->isVisible());
    EXPECT_FALSE(sheet.GetDlgItem(k52::ui::kIdFinish)->isVisible());
    // Finish is hidden on this page but already enabled, since a controller is selected.
    EXPECT_TRUE(sheet.GetDlgItem(k52::ui::kIdFinish)->isEnabled());

    // Descending first, then alternating, each column on its own flag.
    QStringList references = Column(list, 1);
    // The expected orders are built from the rows on show, so the test does not depend on which
    // references the catalogue holds.
    std::sort(references.begin(), references.end());
    QStringList descending = references;
    std::reverse(descending.begin(), descending.end());
    ClickHeader(list, 1);
    EXPECT_EQ(Column(list, 1), descending);
    ClickHeader(list, 1);
    EXPECT_EQ(Column(list, 1), references);
    // Column 0 has not been clicked yet, so the two clicks on column 1 must have left its
    // direction at 1.
    EXPECT_EQ(page.SortDirection(0), 1);
    ClickHeader(list, 0);
    QStringList names = Column(list, 0);
    // Read backwards, the names must be ascending, which means descending on screen. Equal
    // neighbours are accepted, so repeated names do no harm.
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend()));
    // Column 1 has gone down and then up, so its third click goes down again; the click on column
    // 0 in between must not count.
    ClickHeader(list, 1);
    EXPECT_EQ(Column(list, 1), descending);

    // A row clicked becomes the selection; a double click acts as Next.
    const int last = list.topLevelItemCount() - 1;
    ClickRow(list, last);
    EXPECT_EQ(page.GetSelected()->GetReference(), list.topLevelItem(last)->text(1));
    const QRect rect = list.visualItemRect(list.topLevelItem(0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    // Page numbers start at 0, so 1 is the extension page. It must have received the controller
    // selected on the first page.
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.Page2()->GetController(), page.GetSelected());
}

// A controller accepting three extensions of catalogue numbers 0, 3 and 5.
struct ExtensionPageFixture : ChoixModuleFixture {
    // The base constructor has already loaded the catalogue, so the controller can be looked up
    // and copied here. Its list of extensions is replaced in the copy, and the delivered catalogue
    // stays as it was.
    ExtensionPageFixture()
    {
        controller.Assign(*Controller("51741103"));
        controller.compatibleExtensions = {QStringLiteral("K52XZERO"), QStringLiteral("K52XTHRE"),
                                           QStringLiteral("K52XFIVE")};
        // The inputs 1, 2 and 4 add up differently for each choice, so a total shows which
        // extensions were counted.
        for (auto [reference, number, inputs] : {std::tuple{"K52XZERO", 0, 1}, {"K52XTHRE", 3, 2}, {"K52XFIVE", 5, 4}}) {
            auto* extension = new CDevExtension;
            // Exactly eight bytes are copied, without a terminating zero, so these references must
            // have eight characters.
            std::memcpy(extension->Record().Reference, reference, 8);
            extension->Record().NumX = static_cast<std::uint32_t>(number);
            // They start in the first family, so that the change made to the copy in the second
            // place can be seen.
            extension->Record().TypeX = kDevFamilyXcs1;
            extension->Record().Nb_e = static_cast<std::uint8_t>(inputs);
            extension->Record().Nb_s = 1;
            extension->name = QString::fromLatin1(reference);
            fixtureCatalogue.Add(extension);
        }
    }
    // This searches the fixture's small catalogue, not the delivered one that the base class
    // loads.
    CDevExtension* Extension(const char* reference)
    {
        return dynamic_cast<CDevExtension*>(
            fixtureCatalogue.FindDevice(QString::fromLatin1(reference), kDevKindExtension));
    }

    CDevVexa controller;
    CDevCatalogueK52 fixtureCatalogue;
};

TEST_F(ExtensionPageFixture, PlacesCopiesAndTotals)
{
    ASSERT_TRUE(loaded);
    // The page stands alone here, without a sheet to activate it, so the test sets the controller
    // and calls OnSetActive itself to fill the list.
    Page2 page(&fixtureCatalogue);
    page.SetController(&controller);
    page.show();
    ASSERT_TRUE(page.OnSetActive());
    CIhmCtrlList& list = *page.List();
    // The extension numbered 0 is accepted by the controller but must not be offered.
    EXPECT_EQ(Column(list, 1), (QStringList{QStringLiteral("K52XTHRE"), QStringLiteral("K52XFIVE")}));
    EXPECT_EQ(static_cast<QLabel*>(page.GetDlgItem(Page2::kHeading))->text(), QStringLiteral("Extensions compatibles"));
    const int inputs = controller.Record().Nb_e;
    const int outputs = controller.Record().Nb_s;
    EXPECT_EQ(static_cast<QLabel*>(page.GetDlgItem(Page2::kTotals))->text(),
              QStringLiteral("%1 E / %2 S").arg(inputs).arg(outputs));
    EXPECT_FALSE(page.GetDlgItem(Page2::kComments)->isVisible());

    // Two Adds fill both places; the copy in place 2.N has type 2, the
    // catalogue's description keeps its own.
    ClickRow(list, 1);
    // Row 1 is K52XFIVE, so it takes the first place and K52XTHRE, added next, the second: places
    // follow the order of adding, not of the list.
    Click(page, Page2::kAdd);
    ClickRow(list, 0);
    Click(page, Page2::kAdd);
    ASSERT_EQ(page.GetExtensions().size(), 2u);
    EXPECT_EQ(page.PlacesInUse(), 2);
    EXPECT_FALSE(page.GetDlgItem(Page2::kAdd)->isEnabled());
    // Positions start at 2, so the first place is position 2 and the second position 3.
    EXPECT_EQ(page.GetExtensions()[0]->position, 2);
    EXPECT_EQ(page.GetExtensions()[1]->position, 3);
    EXPECT_EQ(page.GetExtensions()[1]->GetFamily(), static_cast<std::uint32_t>(kDevFamilyXcs2));
    EXPECT_EQ(Extension("K52XTHRE")->GetFamily(), static_cast<std::uint32_t>(kDevFamilyXcs1));
    EXPECT_EQ(page.PlaceButton(1)->Caption(), QStringLiteral("K52XFIVE"));
    EXPECT_EQ(page.PlaceButton(2)->Caption(), QStringLiteral("K52XTHRE"));
    // K52XFIVE brings 4 inputs and K52XTHRE 2, hence 6 more, and each has one output, hence 2
    // more.
    EXPECT_EQ(static_cast<QLabel*>(page.GetDlgItem(Page2::kTotals))->text(),
              QStringLiteral("%1 E / %2 S").arg(inputs + 6).arg(outputs + 2));

    // Removing the first moves the second to place 1.N, position 2.
    EXPECT_FALSE(page.GetDlgItem(Page2::kRemove)->isEnabled());
    // Index 1 of the button ids is the first place, matching PlaceButton(1), so this selects
    // K52XFIVE for removal.
    Click(page, Page2::kPlaceButtons[1]);
    EXPECT_TRUE(page.GetDlgItem(Page2::kRemove)->isEnabled());
    Click(page, Page2::kRemove);
    ASSERT_EQ(page.GetExtensions().size(), 1u);
    EXPECT_EQ(page.GetExtensions()[0]->GetReference(), QStringLiteral("K52XTHRE"));
    EXPECT_EQ(page.GetExtensions()[0]->position, 2);
    EXPECT_EQ(page.PlaceButton(1)->Caption(), QStringLiteral("K52XTHRE"));
    EXPECT_EQ(page.PlacesInUse(), 1);
    // A free place makes adding possible again.
    EXPECT_TRUE(page.GetDlgItem(Page2::kAdd)->isEnabled());

    // Only extensions numbered 3 listed: the other heading. A commented
    // extension attached to the controller shows in box 8706.
    controller.compatibleExtensions = {QStringLiteral("K52XTHRE")};
    auto* attached = new CDevExtension;
    attached->name = QStringLiteral("XA");
    attached->comment = QStringLiteral("raccord");
    controller.AddExtension(attached);
    // The preset takes in the attached extension, and the page must then be activated again to
    // rebuild its list, heading and comments from the changed controller.
    page.PresetExtensions(controller);
    page.OnSetActive();
    EXPECT_EQ(static_cast<QLabel*>(page.GetDlgItem(Page2::kHeading))->text(),
              QStringLiteral("Extensions non contiguës"));
    auto* comments = static_cast<QPlainTextEdit*>(page.GetDlgItem(Page2::kComments));
    EXPECT_TRUE(comments->isVisible());
    // The box joins the extension's name and comment with " : ".
    EXPECT_EQ(comments->toPlainText(), QStringLiteral("XA : raccord"));
}

TEST_F(ChoixModuleFixture, SheetMovesAndResults)
{
    ASSERT_TRUE(loaded);
    // A controller without catalogue extensions: Next finishes at once.
    CDevVexa* lonely = nullptr;
    for (CBaseObjet* object : catalogue.Elements())
        if (auto* controller = dynamic_cast<CDevVexa*>(object); controller && controller->CountCatalogueExtensions() == 0)
            lonely = controller;
    // The catalogue may hold no such controller; this part is then skipped and the rest still
    // runs.
    if (lonely) {
        CIhmChoixModuleK52 sheet(nullptr, &catalogue, lonely, nullptr, 0, 0);
        sheet.Initialise();
        sheet.Page1()->SetSelected(lonely);
        // Next is sent as a command, without showing the window. The result must be OK at once, as
        // there is nothing to choose on the second page.
        sheet.OnCommand(k52::ui::kIdNext);
        EXPECT_EQ(sheet.result(), k52::ui::kIdOk);
    }

    // Back on page 1, a controller refusing both chosen extensions drops them.
    CDevVexa* first = Controller("51741103");
    ASSERT_NE(first, nullptr);
    CIhmChoixModuleK52 sheet(nullptr, &catalogue, first, nullptr, 0, 0);
    sheet.Initialise();
    sheet.show();
    sheet.OnCommand(k52::ui::kIdNext);
    ASSERT_EQ(sheet.GetActiveIndex(), 1);
    // No row is clicked before the two Adds, so they work from the selection the page made itself.
    Click(*sheet.Page2(), Page2::kAdd);
    Click(*sheet.Page2(), Page2::kAdd);
    ASSERT_EQ(sheet.Page2()->GetExtensions().size(), 2u);
    Click(sheet, k52::ui::kIdBack);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // first is the catalogue's own object, so its list is saved and put back: the preset further
    // down is copied from it.
    const QStringList saved = first->compatibleExtensions;
    first->compatibleExtensions.clear();
    first->compatibleExtensions << QStringLiteral("K52XET31");
    sheet.OnCommand(k52::ui::kIdNext);
    // The check comes when Next enters page 2 again with the extensions chosen earlier, which must
    // not survive for a controller that refuses them.
    EXPECT_TRUE(sheet.Page2()->GetExtensions().empty());
    first->compatibleExtensions = saved;

    // Cancel answers nothing.
    Click(sheet, k52::ui::kIdCancel);
    EXPECT_EQ(sheet.result(), k52::ui::kIdCancel);
    // After Cancel the caller gets null, although a controller had been selected.
    EXPECT_EQ(sheet.GetChosenController(), nullptr);

    // A preset controller fills page 2 with copies of its extensions; page 2
    // as the first page shows first.
    CDevVexa preset;
    preset.Assign(*first);
    auto* attached = new CDevExtension;
    attached->CopyRecord(*dynamic_cast<CDevExtension*>(catalogue.FindDevice(QStringLiteral("K52XMB21"), kDevKindExtension)));
    // Position 2 is the first place, so one place counts as used at the end.
    attached->position = 2;
    preset.AddExtension(attached);
    CIhmChoixModuleK52 presetSheet(nullptr, &catalogue, &preset, &preset, 0, 0);
    // Page numbers start at 0, and the start page is set before Initialise, which opens it.
    presetSheet.SetStartPage(1);
    presetSheet.Initialise();
    EXPECT_EQ(presetSheet.GetActiveIndex(), 1);
    ASSERT_EQ(presetSheet.Page2()->GetExtensions().size(), 1u);
    // The page must hold an object of its own: sharing the pointer would let changes on the page
    // reach the preset controller.
    EXPECT_NE(presetSheet.Page2()->GetExtensions()[0].get(), attached);
    EXPECT_EQ(presetSheet.Page2()->GetExtensions()[0]->GetReference(), QStringLiteral("K52XMB21"));
    EXPECT_EQ(presetSheet.Page2()->PlacesInUse(), 1);
}

// Every picture the catalogue names for a choice category is a picture of
// the catalogue folder, and the categories' pictures differ: the places show
// the module, not only its name.
TEST_F(ChoixModuleFixture, EveryCategoryPictureTheCatalogueNamesIsInTheCatalogueFolder)
{
    ASSERT_TRUE(loaded);
    std::vector<QImage> seen;
    int categories = 0;
    for (CBaseObjet* object : catalogue.Categories().Elements()) {
        const auto* category = dynamic_cast<const CDevGroupe*>(object);
        // Elements of another type are passed over, and the count takes in real categories alone.
        if (!category)
            continue;
        ++categories;
        for (const QString& name : {category->firstPicture, category->secondPicture}) {
            ASSERT_FALSE(name.isEmpty()) << category->title.toStdString();
            // The folder and the name are joined as they are, so the folder's text has to end with
            // a separator.
            const QImage picture(GetCatalogueFolder() + name);
            ASSERT_FALSE(picture.isNull()) << name.toStdString();
            // Each picture is compared with those before it, including the first one of its own
            // category: three categories give six pictures and 15 comparisons.
            for (const QImage& other : seen)
                EXPECT_NE(picture, other) << name.toStdString();
            seen.push_back(picture);
        }
    }
    // Without a category the loop would check nothing and the test would pass for no reason.
    EXPECT_GT(categories, 0);
}

// The wizard as the window runs it: a controller and one extension chosen
// with the mouse, then OK; the pictures where the pages place them.
TEST_F(ChoixModuleFixture, ChooseAControllerAndAnExtensionThroughTheWindow)
{
    ASSERT_TRUE(loaded);
    CIhmChoixModuleK52 sheet(nullptr, &catalogue, nullptr, nullptr, 0, 0);
    // The pictures and the reference are taken inside the hook, while the pages are on screen, and
    // judged after DoModal has returned.
    QImage page1Picture;
    QImage page2Picture;
    QString chosenReference;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        dialog.show();
        Page1& page1 = *sheet.Page1();
        CIhmCtrlList& controllers = *page1.List();
        int row = 0;
        while (row < controllers.topLevelItemCount() && controllers.topLevelItem(row)->text(1) != u"51741203")
            ++row;
        ClickRow(controllers, row);
        chosenReference = page1.GetSelected() ? page1.GetSelected()->GetReference() : QString();
        // The frame is taken before Next, while the first page is still the one shown.
        page1Picture = ShownFrame(*page1.GetDlgItem(Page1::kPicture));
        Click(sheet, k52::ui::kIdNext);
        Page2& page2 = *sheet.Page2();
        ClickRow(*page2.List(), 0);
        Click(page2, Page2::kAdd);
        page2Picture = ShownFrame(*page2.GetDlgItem(Page2::kBackground));
        Click(sheet, k52::ui::kIdFinish);
        // The sheet's own result is returned, so the test sees OK only if Finish really closed the
        // sheet with it.
        return dialog.result();
    });
    ASSERT_EQ(sheet.DoModal(), k52::ui::kIdOk);
    EXPECT_EQ(chosenReference, QStringLiteral("51741203"));
    CDevVexa* chosen = sheet.GetChosenController();
    // The chosen controller is the catalogue's object itself, whereas the extension checked below
    // must be a copy.
    EXPECT_EQ(chosen, Controller("51741203"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetSelectedMode(), 2);
    // Taking the extensions passes them to the test, which owns them from here on.
    const auto extensions = sheet.TakeChosenExtensions();
    ASSERT_EQ(extensions.size(), 1u);
    EXPECT_EQ(extensions[0]->position, 2);
    EXPECT_NE(catalogue.FindDevice(extensions[0]->GetReference(), kDevKindExtension), extensions[0].get());
    EXPECT_TRUE(chosen->IsExtensionCompatible(extensions[0].get()));

    // The presentation: deep blue around a light controller body; the
    // places' background: the pale field with the rail across it.
    ASSERT_FALSE(page1Picture.isNull());
    // The colours are tested as ranges, not exact values. The pixel lies two in from the corner,
    // and the body is sampled at half the width and two thirds of the height.
    const QColor corner = page1Picture.pixelColor(2, 2);
    EXPECT_LT(corner.red(), 60);
    EXPECT_GT(corner.blue(), 90);
    const QColor body = page1Picture.pixelColor(page1Picture.width() / 2, page1Picture.height() * 2 / 3);
    EXPECT_GT(body.red(), 180);
    ASSERT_FALSE(page2Picture.isNull());
    const QColor field = page2Picture.pixelColor(2, 2);
    // A tolerance of 12 accepts red from 188 to 212 and blue from 213 to 237.
    EXPECT_NEAR(field.red(), 200, 12);
    EXPECT_NEAR(field.blue(), 225, 12);
}

}  // namespace
