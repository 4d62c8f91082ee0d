// The address control: what a person types is what the address reads.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "UiTestApp.h"
#include "platform/ui/IpAddressEdit.h"

using k52::ui::IpAddressEdit;

// An address typed in one go into the first field, as people type one: the
// separator or a third digit goes on to the next field, a separator after a
// full field is not taken twice, and a field above 255 shows 255 once left,
// the value the address takes.
TEST(IpAddressEdit, AnAddressTypedInOneGoReadsAsTyped)
{
    UiTestApp();
    const struct {
        const char* typed;
        std::uint32_t address;
        const char* first;
    } cases[] = {
        {"192.168.1.10", 0xC0A8010Au, "192"},
        {"10.0.0.1", 0x0A000001u, "10"},
        {"192168001010", 0xC0A8010Au, "192"},
        {"1..2.3.4", 0x01020304u, "1"},
        {"300.1.2.3", 0xFF010203u, "255"},
        {"7,8 9.10", 0x0708090Au, "7"},
    };
    // Fields empty, and fields reading 0 as the pages show an address never
    // set: a field moved to has its 0 selected, to be typed over; a click
    // into the first field leaves the caret after its 0, and the number
    // typed there replaces the 0 rather than following it ("019").
    enum class Start { Empty, ZeroSelected, CaretAfterZero };
    for (const Start start : {Start::Empty, Start::ZeroSelected, Start::CaretAfterZero})
    for (const auto& each : cases) {
        SCOPED_TRACE(each.typed);
        SCOPED_TRACE(static_cast<int>(start));
        QWidget window;
        auto* edit = new IpAddressEdit(&window);
        auto* after = new QLineEdit(&window);
        if (start != Start::Empty)
            edit->SetAddress(0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        edit->Field(0)->setFocus();
        edit->Field(0)->selectAll();
        if (start == Start::CaretAfterZero) {
            QTest::mouseClick(edit->Field(0), Qt::LeftButton);
            QTest::keyClick(edit->Field(0), Qt::Key_End);
            ASSERT_TRUE(edit->Field(0)->selectedText().isEmpty());
        }
        for (const QChar typed : QString::fromLatin1(each.typed)) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClicks(focus, QString(typed));
        }
        after->setFocus();
        EXPECT_EQ(edit->GetAddress(), each.address);
        EXPECT_EQ(edit->Field(0)->text(), QString::fromLatin1(each.first));
    }
}
