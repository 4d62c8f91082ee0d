// The watch of the boxes that show over a wait window.
#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>

#include <memory>

#include "UiTestApp.h"
#include "platform/ui/ModalBoxWatch.h"

using k52::ui::ModalBoxWatch;

namespace {

struct Calls {
    int firstShown = 0;
    int lastGone = 0;
};

std::unique_ptr<QDialog> Box()
{
    auto box = std::make_unique<QDialog>();
    box->setModal(true);
    return box;
}

}  // namespace

// Two boxes one over the other count as one stretch; the owner's own
// window and windows that are not modal are no boxes; a box deleted while
// shown has gone; nothing is seen before Start or after Stop.
TEST(ModalBoxWatch, CallsBackOnTheFirstBoxAndWhenTheLastHasGone)
{
    UiTestApp();
    Calls calls;
    auto own = Box();
    ModalBoxWatch watch([&own](const QWidget* window) { return window == own.get(); },
                        [&calls] { ++calls.firstShown; }, [&calls] { ++calls.lastGone; });
    auto before = Box();
    before->show();
    before->hide();
    watch.Start();
    own->show();
    QWidget plain;
    plain.show();
    EXPECT_EQ(calls.firstShown, 0) << "the owner's window and a window that is not modal";
    EXPECT_FALSE(watch.BoxUp());

    auto first = Box();
    auto second = Box();
    first->show();
    second->show();
    EXPECT_EQ(calls.firstShown, 1);
    EXPECT_TRUE(watch.BoxUp());
    second->hide();
    EXPECT_EQ(calls.lastGone, 0) << "one box is still up";
    first.reset();
    EXPECT_EQ(calls.lastGone, 1) << "a box deleted while shown has gone";
    EXPECT_FALSE(watch.BoxUp());

    second->show();
    EXPECT_EQ(calls.firstShown, 2);
    watch.Stop();
    EXPECT_FALSE(watch.BoxUp());
    second->hide();
    before->show();
    EXPECT_EQ(calls.lastGone, 1);
    EXPECT_EQ(calls.firstShown, 2);
}
