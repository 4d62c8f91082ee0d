// The document's write to a scripted controller with the program's own
// dialogs: what the user types in the write options reaches the written
// image, and the libraries of another version are erased only on Yes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DialogTestApp.h"
#include "DocTargetTestSupport.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgDiffVersion.h"
#include "dialogs/IhmDlgOptionEcriture.h"
#include "dialogs/IhmDocDialogs.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace write_with_dialogs_test {
// Runs the document's write to the controller with real dialog objects, while a hook in each test
// stands in for the user. The hook receives each modal dialog, operates its widgets and returns
// the result code the write continues with. The tests then check what the write left in the
// scripted orders: the image written or the log of erased slots.
class WriteWithDialogs : public DocTargetTest {
protected:
    void SetUp() override
    {
        DialogTestApp();
        DocTargetTest::SetUp();
        services.dialogs = &dialogs;
        SetDocServices(services);
    }
    CIhmDocDialogs dialogs;
    k52::platform::ScriptedMessageHost host;
    // Declared after the host it refers to, so it is destroyed first and never outlives it.
    k52::platform::MessageHostScope scope{host};
};

void Protect(CIhmDlgOptionEcriture& dialog, const QString& password)
{
    // The click goes near the left edge because a check box reacts only over its indicator and
    // label, and the default click at the widget's centre can miss both.
    QTest::mouseClick(dialog.Item<QCheckBox>(CIhmDlgOptionEcriture::kProtect), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClicks(dialog.Item<QLineEdit>(CIhmDlgOptionEcriture::kPassword), password);
    QTest::keyClicks(dialog.Item<QLineEdit>(CIhmDlgOptionEcriture::kConfirm), password);
}
}  // namespace
using namespace write_with_dialogs_test;

TEST_F(WriteWithDialogs, TheProtectionTypedReachesTheWrittenImage)
{
    ui.answers = {kBaseIdYes};
    auto doc = NewSessionDocument();
    int compileResults = 0;
    ModalHookScope hook([&](QDialog& shown) {
        auto* found = dynamic_cast<CIhmDlgOptionEcriture*>(&shown);
        if (!found) {
            // Adds 1 for a compilation dialog and 0 for any other; both are answered with OK so
            // that the write goes on.
            compileResults += dynamic_cast<CIhmDlgCompilation*>(&shown) != nullptr;
            return static_cast<int>(kIdOk);
        }
        auto& options = *found;
        options.show();
        Protect(options, QStringLiteral("a1b2c3"));
        EXPECT_FALSE(options.Item<QCheckBox>(CIhmDlgOptionEcriture::kLoadLabel)->isChecked());
        QTest::mouseClick(options.Item<QPushButton>(kIdOk), Qt::LeftButton);
        // Returns the dialog's own result, so a click on OK that did not close it as accepted is
        // not reported as OK.
        return options.result();
    });
    ASSERT_TRUE(doc->WriteToController(true));
    EXPECT_EQ(compileResults, 1) << "the results of the write's compile first";
    const std::vector<std::uint8_t>& image = orders.writtenImage;
    // Stops the test here on a wrong size, since the fixed offsets below would otherwise read past
    // the end.
    ASSERT_EQ(image.size(), kDocImageSize);
    // Low byte first: 1 is stored as the bytes 1, 0.
    EXPECT_EQ(image[212] | image[213] << 8, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[469]), 6), "a1b2c3");
    EXPECT_EQ(image[477], 2) << "the label box left clear";
}

TEST_F(WriteWithDialogs, YesErasesExactlyTheSlotOfAnotherVersion)
{
    ui.answers = {kBaseIdYes};
    auto doc = NewSessionDocument();
    for (std::uint16_t type : {500, 600}) {
        auto def = std::make_unique<FakeMetierDef>();
        def->type = type;
        def->version = 1;
        SessionGraph(*doc).metierDefs.push_back(std::move(def));
    }
    // Two libraries from byte 4: type 500 in version 2, type 600 in version 1.
    orders.slotList[0] = 2;
    // 500 is 0x01F4, stored as 0xF4 then 0x01; the second entry repeats the layout 8 bytes further
    // on.
    orders.slotList[4] = 500 & 0xFF;
    orders.slotList[5] = 500 >> 8;
    orders.slotList[8] = 2;
    orders.slotList[12] = 600 & 0xFF;
    orders.slotList[13] = 600 >> 8;
    orders.slotList[16] = 1;
    // Stays -1 if the version dialog never appears, which an empty list (0) would not show.
    int rows = -1;
    ModalHookScope hook([&](QDialog& shown) {
        if (auto* versions = dynamic_cast<CIhmDlgDiffVersion*>(&shown)) {
            rows = static_cast<int>(versions->m_libraries.size());
            // Set before the click, because the click runs the dialog's OK handling before it
            // returns.
            host.Answer(kIdYes);
            QTest::mouseClick(versions->Item<QPushButton>(kIdOk), Qt::LeftButton);
            return versions->result();
        }
        return static_cast<int>(kIdCancel);  // the write options: stop there
    });
    // Cancelling the write options makes the write fail, yet the erase has already been logged by
    // then.
    EXPECT_FALSE(doc->WriteToController(true));
    EXPECT_EQ(rows, 1);
    // The entry carries version 2 from the slot list, not the definition's version 1.
    EXPECT_TRUE(orders.log.contains(QStringLiteral("EraseSlot 1 500 0002")));
    EXPECT_FALSE(orders.log.filter(QStringLiteral("EraseSlot 1 600")).size());
}
