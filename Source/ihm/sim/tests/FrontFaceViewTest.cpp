// The front face on its own: the screen images it takes and draws, and the
// key bytes it queues to the document's monitor thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "SimTestSupport.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctPictures.h"
#include "platform/gfx/QtPicture.h"
#include "sim/IhmFaceAvantView.h"

namespace {

std::vector<std::uint8_t> Image(std::initializer_list<std::uint16_t> cells, std::uint8_t status = 0,
                                std::uint32_t icons = 0)
{
    std::vector<std::uint8_t> image(CIhmFaceAvantView::kScreenBytes, 0);
    for (int i = 0; i < CIhmFaceAvantView::kCells; ++i)
        image[2 * i] = 0x20;
    int i = 0;
    for (const std::uint16_t cell : cells) {
        image[2 * i] = static_cast<std::uint8_t>(cell);
        image[2 * i + 1] = static_cast<std::uint8_t>(cell >> 8);
        ++i;
    }
    image[145] = status;
    std::memcpy(image.data() + 148, &icons, sizeof icons);
    return image;
}

int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 64;
    return dark;
}

struct FaceTest : ::testing::Test {
    FaceTest()
    {
        MonitorMaker<SessionMonitorStub> maker;
        document = std::make_unique<CIhmProjetDoc>();
        monitor = maker.monitor;
        // The remote front panel's document takes keys in any mode.
        document->SetFrontPanelDocument(true);
        monitor->status.firstData = true;
        view.SetDocumentSource([this] { return document.get(); });
        view.show();
    }
    void Click(std::uint8_t key, Qt::MouseButton button, bool press)
    {
        const QPoint at = CIhmFaceAvantView::KeyRect(key).center();
        if (press)
            QTest::mousePress(&view, button, {}, at);
        else
            QTest::mouseRelease(&view, button, {}, at);
    }
    void Key(int key, bool press, bool repeat = false)
    {
        view.HandleKey(key, press, repeat);
    }

    QApplication& app = SimTestApp();
    SessionMonitorStub* monitor = nullptr;
    std::unique_ptr<CIhmProjetDoc> document;
    CIhmFaceAvantView view;
};

TEST_F(FaceTest, ImagesAndTheirText)
{
    // The fullwidth A of bank 1, the ASCII A of bank 0.
    const auto first = Image({0x0141, 0x0041, 0x0020, 0x0042});
    view.SetDisplayContents(first.data(), first.size());
    const QString text = view.DisplayText();
    ASSERT_EQ(text.size(), 4 * 18 + 3 * 2);
    EXPECT_EQ(text.at(0), QChar(0xFF21));
    EXPECT_EQ(text.at(1), QChar(u'A'));
    EXPECT_EQ(text.at(3), QChar(u'B'));
    EXPECT_EQ(text.mid(18, 2), QStringLiteral(" \n"));

    // No screen in it: the display stays as it was.
    const auto none = Image({0xFF20, 0x0043});
    view.SetDisplayContents(none.data(), none.size());
    EXPECT_EQ(view.DisplayText(), text);
    // A short image is no screen either.
    view.SetDisplayContents(first.data(), 100);
    EXPECT_EQ(view.DisplayText(), text);
    const auto next = Image({0x0043});
    view.SetDisplayContents(next.data(), next.size());
    EXPECT_EQ(view.DisplayText().at(0), QChar(u'C'));
}

TEST_F(FaceTest, IconsFromTheStatusByteAndTheMask)
{
    const auto lit = Image({}, 1, 0);
    view.SetDisplayContents(lit.data(), lit.size());
    EXPECT_EQ(view.IconMask(), (1u << 1) | (1u << 4));
    const auto masked = Image({}, 0, 0x201);
    view.SetDisplayContents(masked.data(), masked.size());
    EXPECT_EQ(view.IconMask(), 0x201u);
}

TEST_F(FaceTest, ClearingLeavesSpacesAndAskesForTheNextImage)
{
    EXPECT_TRUE(view.IsRepaintNeeded()) << "a new face takes the first image";
    const auto image = Image({0x0041, 0x0042}, 1, 3);
    view.SetDisplayContents(image.data(), image.size());
    EXPECT_FALSE(view.IsRepaintNeeded());
    const QImage drawn = view.grab().toImage();
    EXPECT_GT(DarkPixels(drawn, view.DisplayRect()), 20) << "the characters are drawn";

    view.ClearDisplay();
    EXPECT_TRUE(view.DisplayText().isEmpty());
    EXPECT_EQ(view.IconMask(), 0u);
    EXPECT_TRUE(view.IsRepaintNeeded());
    const QImage cleared = view.grab().toImage();
    EXPECT_EQ(DarkPixels(cleared, view.DisplayRect().adjusted(4, 4, -4, -4)), 0);
}

TEST_F(FaceTest, MouseAndKeyboardKeysQueueTheirBits)
{
    using V = CIhmFaceAvantView;
    Click(V::kKeyA, Qt::LeftButton, true);
    Key(Qt::Key_Up, true);
    Key(Qt::Key_Up, true, true);  // held: no second press
    Click(V::kKeyA, Qt::LeftButton, false);
    Key(Qt::Key_Up, false);
    EXPECT_EQ(monitor->keys, (std::vector<std::uint8_t>{0x20, 0x24, 0x04, 0x00}));

    monitor->keys.clear();
    Click(V::kKeyOk, Qt::RightButton, true);
    Click(V::kKeyOk, Qt::RightButton, false);
    Click(V::kKeyA, Qt::RightButton, true);
    Click(V::kKeyA, Qt::RightButton, false);
    EXPECT_EQ(monitor->keys, (std::vector<std::uint8_t>{0x03, 0x00, 0x00}));

    // Outside the keys nothing happens.
    monitor->keys.clear();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(monitor->keys.empty());
}

TEST_F(FaceTest, NoKeysBeforeTheFirstDataOrAfterAFailedTransfer)
{
    monitor->status.firstData = false;
    Key(Qt::Key_Return, true);
    monitor->status.firstData = true;
    monitor->keyFailed = true;
    Key(Qt::Key_Return, false);
    EXPECT_TRUE(monitor->keys.empty());
    monitor->keyFailed = false;
    Key(Qt::Key_Escape, true);
    Key(Qt::Key_Escape, false);
    EXPECT_EQ(monitor->keys, (std::vector<std::uint8_t>{0x02, 0x00}));
}

// Icons of 20 x 19 in ink with a white pixel at (3, 3), for the face's bar.
class FaceIconResources : public IFctResources {
public:
    FaceIconResources() { SetFctResources(this); }
    ~FaceIconResources() override { SetFctResources(nullptr); }
    k52::platform::PictureHandle LoadPictureFile(const QString&) override { return {}; }
    k52::platform::PictureHandle LoadBitmapResource(std::uint32_t) override
    {
        QImage image(20, 19, QImage::Format_RGB32);
        image.fill(qRgb(40, 40, 160));
        image.setPixel(3, 3, qRgb(255, 255, 255));
        return k52::platform::MakeQtPicture(image);
    }
};

TEST(FaceIcons, TheIconBarShowsTheMaskOverAWhiteGround)
{
    SimTestApp();
    FaceIconResources resources;
    CIhmFaceAvantView view;
    view.show();
    EXPECT_EQ(view.IconBar().GetButtonCount(), 10);
    EXPECT_EQ(view.IconBar().Rect(), (BaseRect{58, 135, 58 + 209, 135 + 20}));

    std::vector<std::uint8_t> image(CIhmFaceAvantView::kScreenBytes, 0);
    image[148] = 1u << 2;  // the screen icon at (138, 0) of the bar
    view.SetDisplayContents(image.data(), image.size());
    QImage drawn = view.grab().toImage();
    const QPoint screenIcon(58 + 138, 135);
    EXPECT_EQ(drawn.pixel(screenIcon + QPoint(10, 10)), qRgb(40, 40, 160));
    EXPECT_EQ(drawn.pixel(screenIcon + QPoint(3, 3)), qRgb(255, 255, 255));  // white shows the ground
    EXPECT_EQ(drawn.pixel(58 + 89 + 10, 135 + 10), qRgb(255, 255, 255));     // the warning icon is off

    image[148] = 0;
    view.SetDisplayContents(image.data(), image.size());
    drawn = view.grab().toImage();
    EXPECT_EQ(drawn.pixel(screenIcon + QPoint(10, 10)), qRgb(255, 255, 255));
}

}  // namespace
