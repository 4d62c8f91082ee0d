// The workshop's bars in the real window: the standard bar, the function
// bar's tabs reaching the frame, and the gauge.
#include <QCoreApplication>
#include <QTest>

#include "WorkshopFixture.h"
#include "dev/DevBarreFonctions.h"
#include "dev/DevBarrePersonnalisee.h"
#include "platform/ui/ControlBar.h"
#include "toolbars/IhmBarFBD.h"
#include "toolbars/IhmBarFct.h"
#include "toolbars/IhmBarStandard.h"
#include "toolbars/IhmK7BarZoomJauge.h"

namespace {

template <typename Bar>
Bar* BarOf(CIhmMainFrame& frame, BarKind kind)
{
    k52::ui::ControlBar* bar = frame.Bar(kind);
    return bar ? dynamic_cast<Bar*>(bar->widget()) : nullptr;
}

}  // namespace

TEST_F(WorkshopFixture, TheWindowShowsTheWorkshopsBars)
{
    ASSERT_NE(NewProject(), nullptr);
    auto* standard = BarOf<CIhmBarStandard>(Frame(), BarKind::Standard);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetItemCount(), 25u);

    auto* function = BarOf<CIhmBarFct>(Frame(), BarKind::Function);
    ASSERT_NE(function, nullptr);
    const std::size_t tabs = GetDevBarreFonctions().Onglets().size() + GetDevBarrePersonnalisee().Onglets().size();
    ASSERT_GT(tabs, 1u);
    EXPECT_EQ(function->GetItemCount(), tabs + 3);

    // A click on a tab's button comes back from the frame as its selection.
    CIhmToolBarItem* second = function->Item(2);
    ASSERT_NE(second->window, nullptr);
    QTest::mouseClick(second->window, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(second->window->GetCheck(), 1);
    ASSERT_NE(function->GetCurrentTab(), nullptr);
    EXPECT_EQ(function->GetCurrentTab()->displayPosition, 1);
    // The palette follows with that tab's buttons.
    auto* palette = BarOf<CIhmBarFBD>(Frame(), BarKind::Fbd);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetCurrentTab(), function->GetCurrentTab());
    for (unsigned i = 0; i < palette->GetItemCount(); ++i)
        EXPECT_NE(palette->ObjectOf(palette->Item(i)->command), nullptr) << i;

    auto* strip = BarOf<CIhmK7BarZoomJauge>(Frame(), BarKind::ZoomGauge);
    ASSERT_NE(strip, nullptr);
    strip->resize(900, CIhmK7BarZoomJauge::kHeight);
    Frame().SetJauge(200, 100, true);
    EXPECT_EQ(strip->GaugeText(), QStringLiteral("50%"));
    const QImage picture = strip->grab().toImage();
    const QRect gauge = strip->GaugeRect();
    const int inside = gauge.width() - 4;
    const QColor fill(0xDE, 0xDF, 0xDF);
    EXPECT_EQ(QColor(picture.pixel(gauge.left() + 2 + inside / 4, gauge.center().y())), fill);
    EXPECT_NE(QColor(picture.pixel(gauge.left() + 2 + inside * 3 / 4, gauge.center().y())), fill);
}
