// The cam block of the shipped library in a program of the workshop: its own
// page in the block's dialog, the first time the process opens it.
#include "ShippedPluginsWorkshop.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include "app/QtFctHost.h"
#include "fct/FctMetier.h"
#include "param/IhmDlgParam.h"
#include "param/IhmPageFactory.h"
#include "platform/ui/ModalRun.h"

namespace cam_block_workshop_test {

constexpr std::uint16_t kCamType = 40422;

struct CamBlockWorkshop : ShippedPluginsWorkshop {
    void SetUp() override
    {
        ShippedPluginsWorkshop::SetUp();
        if (HasFatalFailure())
            return;
        project = NewProject();
        ASSERT_TRUE(project);
        SetFctHost(&fctHost);
    }
    void TearDown() override { SetFctHost(nullptr); }

    CQtFctHost fctHost{MakeBlockParamDialog, MakeMetierPage};
    CIhmFrameProjetDoc* project = nullptr;
};

// The controls of `page` smaller than they need to show their texts whole:
// "id: shown < needed".
QStringList Squeezed(QWidget& page)
{
    QStringList squeezed;
    const auto check = [&](QWidget& control, QSize needed) {
        if (control.width() < needed.width() || control.height() < needed.height())
            squeezed << QStringLiteral("%1: %2x%3 < %4x%5")
                            .arg(control.objectName())
                            .arg(control.width())
                            .arg(control.height())
                            .arg(needed.width())
                            .arg(needed.height());
    };
    for (QWidget* control : page.findChildren<QWidget*>()) {
        if (!control->isVisible() || control->objectName().isEmpty())
            continue;
        if (qobject_cast<QLabel*>(control) || qobject_cast<QRadioButton*>(control))
            check(*control, {control->sizeHint().width(), control->minimumSizeHint().height()});
        else if (qobject_cast<QGroupBox*>(control) || qobject_cast<QSpinBox*>(control))
            check(*control, control->minimumSizeHint());
    }
    return squeezed;
}

}  // namespace cam_block_workshop_test
using namespace cam_block_workshop_test;

// Opened first after the start, the page lays out its day steps with their
// texts: no group, label, time field or state button smaller than it needs.
TEST_F(CamBlockWorkshop, ItsPageShowsEveryControlWholeTheFirstTimeItOpens)
{
    auto* block = dynamic_cast<CFctMetier*>(PlaceBlock(*project, kCamType));
    ASSERT_TRUE(block);
    QStringList squeezed;
    int controls = 0;
    bool onParameters = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
        dialog.show();
        QTabBar* tabs = host.Sheet().Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCoreApplication::processEvents();
        onParameters = host.Sheet().GetActiveIndex() == 1;
        if (QWidget* page = host.Sheet().GetActivePage()) {
            controls = static_cast<int>(page->findChildren<QRadioButton*>().size());
            squeezed = Squeezed(*page);
        }
        QTest::mouseClick(host.GetDlgItem(k52::ui::kIdCancel), Qt::LeftButton);
        return dialog.result();
    });
    block->ShowParamDialog(0);
    EXPECT_TRUE(onParameters);
    EXPECT_EQ(controls, 18) << "three state buttons for each of the six steps";
    EXPECT_TRUE(squeezed.isEmpty()) << squeezed.join(u'\n').toStdString();
}
