// The address control: what a person types is what the address reads.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "UiTestApp.h"
#include "platform/ui/IpAddressEdit.h"

using k52::ui::IpAddressEdit;

// A field typed above 255 shows 255 once left, the value the address takes;
// the fields read first to last, most significant first.
TEST(IpAddressEdit, AFieldLeftAbove255Shows255AndTheAddressReadsIt)
{
    UiTestApp();
    QWidget window;
    auto* edit = new IpAddressEdit(&window);
    auto* after = new QLineEdit(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->Field(0)->setFocus();
    QTest::keyClicks(edit->Field(0), QStringLiteral("300"));
    EXPECT_EQ(edit->Field(0)->text(), QStringLiteral("300")) << "the field takes three digits as they come";
    edit->Field(1)->setFocus();
    QTest::keyClicks(edit->Field(1), QStringLiteral("1"));
    edit->Field(2)->setFocus();
    QTest::keyClicks(edit->Field(2), QStringLiteral("2"));
    edit->Field(3)->setFocus();
    QTest::keyClicks(edit->Field(3), QStringLiteral("3"));
    after->setFocus();
    EXPECT_EQ(edit->Field(0)->text(), QStringLiteral("255"));
    EXPECT_EQ(edit->GetAddress(), 0xFF010203u);
}
