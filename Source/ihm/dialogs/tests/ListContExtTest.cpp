// The controller and extension choice dialog over the program's catalogue:
// its mandatory form, the preselection of the current controller, the
// extension filter and the double click.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "DialogTestApp.h"
#include "controls/IhmCtrlList.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevExtension.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmDlgListContExt.h"
#include "platform/ui/ModalRun.h"

namespace {

struct ListContExtFixture : ::testing::Test {
    ListContExtFixture()
    {
        DialogTestApp();
        loaded = catalogue.Load(QString(), false);
        SetDevCatalogue(&catalogue);
    }
    ~ListContExtFixture() override { SetDevCatalogue(nullptr); }

    std::vector<CDevVexa*> Controllers() const
    {
        std::vector<CDevVexa*> list;
        for (CBaseObjet* object : catalogue.Elements())
            if (auto* controller = dynamic_cast<CDevVexa*>(object))
                list.push_back(controller);
        return list;
    }
    QStringList FirstColumn(const CIhmDlgListContExt& dialog) const
    {
        QStringList names;
        for (int row = 0; row < dialog.DeviceList()->topLevelItemCount(); ++row)
            names << dialog.DeviceList()->topLevelItem(row)->text(0);
        return names;
    }
    bool Enabled(CIhmDlgListContExt& dialog, int id) const { return dialog.GetDlgItem(id)->isEnabled(); }

    CDevCatalogueK52 catalogue;
    bool loaded = false;
};

// Mandatory: no Cancel, Escape and the close box ignored; a current
// controller that is not listed leaves the first row selected and current.
TEST_F(ListContExtFixture, MandatoryRunCannotBeCancelledAndSelectsTheFirstRow)
{
    ASSERT_TRUE(loaded);
    CDevVexa stranger;
    stranger.name = QStringLiteral("NOT IN THE CATALOGUE");
    CIhmDlgListContExt dialog(true);
    dialog.candidates = &catalogue;
    dialog.currentDevice = &stranger;
    dialog.Initialise();
    const std::vector<CDevVexa*> controllers = Controllers();
    ASSERT_FALSE(controllers.empty());
    EXPECT_EQ(FirstColumn(dialog).size(), static_cast<qsizetype>(controllers.size()));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choix du type de contrôleur"));
    EXPECT_EQ(dialog.DeviceList()->headerItem()->text(0), QStringLiteral("Référence"));
    EXPECT_TRUE(dialog.GetDlgItem(k52::ui::kIdCancel)->isHidden());
    EXPECT_EQ(dialog.currentDevice, controllers.front());
    ASSERT_FALSE(dialog.DeviceList()->selectedItems().isEmpty());
    EXPECT_EQ(dialog.DeviceList()->selectedItems().front()->text(0), controllers.front()->GetName());
    EXPECT_TRUE(Enabled(dialog, k52::ui::kIdOk));

    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.reject();
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    dialog.OnCommand(k52::ui::kIdOk);
    EXPECT_EQ(dialog.result(), k52::ui::kIdOk);
}

// A listed current controller is preselected; another row, then a double
// click accepts it without an operating mode.
TEST_F(ListContExtFixture, DoubleClickAcceptsWithoutOperatingMode)
{
    ASSERT_TRUE(loaded);
    const std::vector<CDevVexa*> controllers = Controllers();
    ASSERT_GE(controllers.size(), 2u);
    CIhmDlgListContExt dialog(false);
    dialog.candidates = &catalogue;
    dialog.currentDevice = controllers[1];
    dialog.showMode = true;
    dialog.Initialise();
    EXPECT_FALSE(dialog.GetDlgItem(k52::ui::kIdCancel)->isHidden());
    ASSERT_EQ(dialog.DeviceList()->selectedItems().size(), 1);
    EXPECT_EQ(dialog.DeviceList()->selectedItems().front()->text(0), controllers[1]->GetName());
    // The modify button does nothing.
    EXPECT_TRUE(dialog.OnCommand(CIhmDlgListContExt::kModeButton));
    EXPECT_EQ(dialog.result(), 0);

    QTreeWidgetItem* first = dialog.DeviceList()->topLevelItem(0);
    first->setSelected(true);
    dialog.DeviceList()->setCurrentItem(first);
    emit dialog.DeviceList()->itemDoubleClicked(first, 0);
    EXPECT_EQ(dialog.result(), k52::ui::kIdOk);
    EXPECT_EQ(dialog.currentDevice, controllers[0]);
    EXPECT_EQ(dialog.mode, 0);
}

// Extension mode: only extensions of the place's index that the current
// controller accepts; with none the list is empty, OK is enabled and OK
// answers no extension.
TEST_F(ListContExtFixture, ExtensionModeFiltersByPlaceAndCompatibility)
{
    ASSERT_TRUE(loaded);
    const std::vector<CDevVexa*> controllers = Controllers();
    ASSERT_FALSE(controllers.empty());
    CIhmDlgListContExt open(false);
    open.candidates = &catalogue;
    open.extensionPosition = 2;
    open.Initialise();
    EXPECT_EQ(open.windowTitle(), QStringLiteral("Choix d'une extension"));
    for (int row = 0; row < open.DeviceList()->topLevelItemCount(); ++row) {
        const QString reference = open.DeviceList()->topLevelItem(row)->text(1);
        auto* extension = dynamic_cast<CDevExtension*>(catalogue.FindDevice(reference, kDevKindExtension));
        ASSERT_TRUE(extension) << reference.toStdString();
        EXPECT_EQ(extension->GetCatalogueNumber(), 1u);
    }

    CDevVexa refusing;
    refusing.compatibleExtensions.clear();
    CIhmDlgListContExt dialog(false);
    dialog.candidates = &catalogue;
    dialog.extensionPosition = 3;
    dialog.currentDevice = &refusing;
    dialog.Initialise();
    EXPECT_EQ(dialog.DeviceList()->topLevelItemCount(), 0);
    EXPECT_TRUE(Enabled(dialog, k52::ui::kIdOk));
    dialog.OnCommand(k52::ui::kIdOk);
    EXPECT_EQ(dialog.result(), k52::ui::kIdOk);
    EXPECT_EQ(dialog.chosenExtension, nullptr);
}

// A group lists the catalogue controllers of its references; with neither
// candidates nor group the dialog cancels itself as soon as it runs.
TEST_F(ListContExtFixture, GroupListsItsReferencesAndNothingCancels)
{
    ASSERT_TRUE(loaded);
    const CDevGroupe* category = nullptr;
    for (CBaseObjet* object : catalogue.Categories().Elements())
        if (auto* found = dynamic_cast<CDevGroupe*>(object); found && !found->members.isEmpty()) {
            category = found;
            break;
        }
    ASSERT_TRUE(category);
    QStringList expected;
    for (const QString& reference : category->members)
        if (CDevBase* device = catalogue.FindDevice(reference, kDevKindVexa))
            expected << device->GetName();
    CIhmDlgListContExt grouped(false);
    grouped.group = category->number;
    grouped.Initialise();
    EXPECT_EQ(FirstColumn(grouped), expected);

    k52::ui::SetModalHook(nullptr);
    CIhmDlgListContExt empty(false);
    EXPECT_EQ(empty.DoModal(), k52::ui::kIdCancel);
}

}  // namespace
