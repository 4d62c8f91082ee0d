// The picture controls: the picture list box's tiles and outlines, and the
// bitmap control's pictures, their giving back and its drawing rectangle.
#include "controls/IhmCtrlBitmap.h"
#include "controls/IhmOwnerDrawListBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "ControlsTestSupport.h"
#include "FlushedFrame.h"
#include "app/BaseRessources.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "fct/FctPictures.h"
#include "platform/gfx/QtPicture.h"

namespace picture_controls_test {

using k52::platform::PictureHandle;

QImage Filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Block picture files by name, as the shell's resources give them.
struct FakeFctResources : IFctResources {
    PictureHandle LoadPictureFile(const QString& fileName) override
    {
        // Counted before the name is compared, so a request that finds nothing counts too. A null
        // maker or any name but 00042_1_0.bmp gives a null handle.
        ++fileRequests;
        return fileName == QStringLiteral("00042_1_0.bmp") && maker ? maker->MakeBitmapFromHandle(
                                                                          k52::platform::MakeQtPicture(Filled(16, 16, qRgb(0, 0, 200))), {}, 0, 0, 0)
                                                                    : PictureHandle();
    }
    PictureHandle LoadBitmapResource(std::uint32_t) override { return {}; }
    CGfxPictoMaker* maker = nullptr;
    int fileRequests = 0;
};

class PictureControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ControlsTestApp();
        ASSERT_TRUE(program.isValid());
        // The picture has to be on disk before the resources are made over this folder; number
        // 5001 then resolves to this 20 x 20 green file.
        const QString all = program.path() + QStringLiteral("/K7Images/K7Images_Lang_ALL/");
        QDir().mkpath(all);
        ASSERT_TRUE(Filled(20, 20, qRgb(0, 160, 0)).save(all + QStringLiteral("5001.bmp"), "BMP"));
        ressources = std::make_unique<CBaseRessources>(program.path() + u'/', CBaseRessources::ProfileReader{});
        ressources->SetLanguage(0);
        SetBaseRessources(ressources.get());
        SetPaintObjects(&colours, &maker);
        // The fake makes its pictures with the fixture's maker, so IsKept can be asked about a
        // block picture just as about one loaded by number.
        fct.maker = &maker;
        SetFctResources(&fct);
    }
    // The setters were given plain pointers to fixture members. They are cleared here because
    // TearDown runs before those members are destroyed.
    void TearDown() override
    {
        SetFctResources(nullptr);
        ResetPaintObjects();
        SetBaseRessources(nullptr);
    }

    // A 16 x 16 picture registered with the fixture's maker: IsKept answers true for it until
    // somebody gives it back.
    PictureHandle Kept(QRgb colour) { return maker.MakeBitmapFromHandle(k52::platform::MakeQtPicture(Filled(16, 16, colour)), {}, 0, 0, 0); }

    QTemporaryDir program;
    std::unique_ptr<CBaseRessources> ressources;
    CIhmColorManager colours;
    CGfxPictoMaker maker;
    FakeFctResources fct;
};

// Three tiles of one picture each; the page's source.
struct TileSource : IOwnerDrawItemSource {
    QSize GetTileSize() const override { return {60, 24}; }
    // A negative index or one past the end gives a null handle, so a list may hold more items than
    // the source has pictures.
    PictureHandle GetItemPicture(int index) const override
    {
        return index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[index] : PictureHandle();
    }
    std::vector<PictureHandle> pictures;
};

}  // namespace
using namespace picture_controls_test;

TEST_F(PictureControlsTest, ListBoxTilesAreOutlinedRedOnlyWhenChosen)
{
    TileSource source;
    // The third entry is a null handle: that row still gets a tile and an outline, but no picture.
    source.pictures = {Kept(qRgb(0, 200, 0)), Kept(qRgb(0, 200, 0)), PictureHandle()};
    CIhmOwnerDrawListBox list;
    list.setFrameShape(QFrame::NoFrame);
    // Three tiles of 24 need 72 pixels, so they fit in the height of 100 and no row is scrolled
    // out of the captured frame.
    list.resize(60, 100);
    list.SetItemSource(&source);
    for (int i = 0; i < 3; ++i)
        list.AddItem(0);
    // Three items with the same value 0 stay three separate rows; equal values are not merged.
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), QString());
    list.setCurrentRow(1);
    list.show();

    // The viewport is captured, not the list itself, because visualItemRect answers in viewport
    // coordinates and the pixels are read at those positions.
    const QImage image = ShownFrame(*list.viewport());
    for (int row = 0; row < 3; ++row) {
        const QRect tile = list.visualItemRect(list.item(row));
        SCOPED_TRACE(row);
        EXPECT_EQ(tile.height(), 24) << "the item height is the tile height";
        const QColor expected = row == 1 ? QColor(255, 0, 0) : QColor(0, 0, 0);
        // One point each on the top, bottom and left edges. Only row 1, the current one, is red;
        // the others are outlined in black.
        for (const QPoint edge : {tile.topLeft(), QPoint(tile.center().x(), tile.bottom()), QPoint(tile.left(), tile.center().y())})
            EXPECT_EQ(PixelOf(image, edge.x(), edge.y()), expected) << edge.x() << "," << edge.y();
        // The source's picture of that index, centred in the tile on the
        // gradient; an index without picture shows the gradient only.
        const QColor green(0, 200, 0);
        // A 16-pixel picture centred in a 60-pixel tile covers x 22 to 37, so the centre is green
        // while left + 5 still shows the background.
        EXPECT_EQ(PixelOf(image, tile.center().x(), tile.center().y()) == green, row != 2);
        EXPECT_NE(PixelOf(image, tile.left() + 5, tile.center().y()), green);
    }
}

TEST_F(PictureControlsTest, ListBoxItemsTakeTheSourcesTileHeight)
{
    CIhmOwnerDrawListBox list;
    list.resize(60, 100);
    list.AddItem(7);
    list.show();
    EXPECT_EQ(list.visualItemRect(list.item(0)).height(), 0) << "no source: no tile";
    TileSource source;
    list.SetItemSource(&source);
    EXPECT_EQ(list.visualItemRect(list.item(0)).height(), 24);
}

TEST_F(PictureControlsTest, BitmapShowsPicturesAndGivesTheShownOneBack)
{
    auto control = std::make_unique<CIhmCtrlBitmap>();
    control->SetBitmapId(5001);
    EXPECT_EQ(control->GetBitmapId(), 5001u);
    const PictureHandle byNumber = control->GetShownPicture();
    ASSERT_FALSE(byNumber.IsNull());
    EXPECT_EQ(byNumber.Width(), 20);
    EXPECT_TRUE(maker.IsKept(byNumber));

    control->SetBitmapId(0);
    EXPECT_EQ(control->GetShownPicture(), byNumber) << "0 is ignored";
    // Type 43 makes a file name the fake does not know, so the lookup returns a null handle and
    // the control must not drop what it shows.
    control->SetBlockPicture(43, 1, 0);
    EXPECT_EQ(control->GetShownPicture(), byNumber) << "a block without picture keeps the shown one";
    // Read after the failed request for 43, so only the type 0 call below could change the count.
    const int requests = fct.fileRequests;
    control->SetBlockPicture(0, 1, 0);
    EXPECT_EQ(fct.fileRequests, requests) << "type 0 asks for nothing";

    // Type 42 with 1 and 0 is asked for as 00042_1_0.bmp, the type padded to five digits, which is
    // the one name the fake answers.
    control->SetBlockPicture(42, 1, 0);
    const PictureHandle block = control->GetShownPicture();
    ASSERT_FALSE(block.IsNull());
    EXPECT_NE(block, byNumber);
    EXPECT_FALSE(maker.IsKept(byNumber)) << "the replaced picture went back to the maker";

    const PictureHandle given = Kept(qRgb(200, 0, 0));
    control->SetBitmap(given);
    EXPECT_FALSE(maker.IsKept(block));
    // The handle is the same as the shown one. Giving the old picture back without comparing first
    // would release the very picture being set.
    control->SetBitmap(given);
    EXPECT_TRUE(maker.IsKept(given)) << "showing the same picture again keeps it";

    // The control is held by a unique_ptr so that it can be destroyed here, while the maker is
    // still alive to be asked.
    control.reset();
    EXPECT_FALSE(maker.IsKept(given)) << "destroying the control gives its picture back";
}

TEST_F(PictureControlsTest, BitmapDrawsIntoItsDrawingRectangle)
{
    struct Case {
        const char* name;
        QSize drawSize;
        bool fromBitmap;
        QRect expected;
    };
    // A drawing size counts only when both numbers are non-zero: 12 x 0 falls back to the whole 40
    // x 30 client area, 12 x 10 is taken as it is.
    const Case cases[] = {
        {"no size: client area", {0, 0}, false, {0, 0, 40, 30}},
        {"one size 0: client area", {12, 0}, false, {0, 0, 40, 30}},
        {"both sizes", {12, 10}, false, {0, 0, 12, 10}},
        {"from the picture", {0, 0}, true, {0, 0, 16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIhmCtrlBitmap control;
        control.resize(40, 30);
        control.show();
        // The control without a picture, kept as the reference for the pixel outside the drawing
        // rectangle.
        const QImage empty = ShownFrame(control);
        control.UpdateSizeFromBitmap();
        EXPECT_EQ(control.GetDrawRect(), QRect(0, 0, 40, 30)) << "no picture: nothing taken";
        control.SetDrawSize(c.drawSize.width(), c.drawSize.height());
        control.SetBitmap(Kept(qRgb(0, 0, 220)));
        if (c.fromBitmap) {
            control.UpdateSizeFromBitmap();
            control.update();  // the size alone asks for no paint
        }
        EXPECT_EQ(control.GetDrawRect(), c.expected);

        const QImage image = ShownFrame(control);
        // QRect::center rounds down: 12 x 10 gives (5, 4), 16 x 16 gives (7, 7) and the client
        // area gives (19, 14).
        const QPoint inside = c.expected.center();
        EXPECT_GT(PixelOf(image, inside.x(), inside.y()).blue(), 150);
        // The point (35, 25) lies outside the 12 x 10 and 16 x 16 rectangles but inside the full
        // client area, so those cases skip this check.
        if (c.expected.width() < 40) {
            EXPECT_EQ(PixelOf(image, 35, 25), PixelOf(empty, 35, 25)) << "nothing drawn outside the rectangle";
        }
    }
}

// The size given to the constructor holds with no picture set, and the later resize to 40 x 30
// does not replace it.
TEST_F(PictureControlsTest, BitmapConstructedWithASizeDrawsAtThatSize)
{
    CIhmCtrlBitmap control(8, 6);
    control.resize(40, 30);
    EXPECT_EQ(control.GetDrawRect(), QRect(0, 0, 8, 6));
}
