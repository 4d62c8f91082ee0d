// The drawn block pictures: every standard block type has its own, each of
// its variants and its active state differ, picture file names resolve to
// them, and a drawn picture shown larger is drawn again rather than
// stretched.
#include "controls/BlockPictures.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <QPainter>

#include "../src/BlockPictureTable.h"
#include "../src/FreeRoom.h"
#include "ControlsTestSupport.h"
#include "controls/GfxPictoMaker.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctMacroDef.h"
#include "fct/FctWizard.h"
#include "platform/gfx/QtPicture.h"

using namespace block_pictures;

namespace {

class BlockPicturesTest : public ::testing::Test {
protected:
    void SetUp() override { ControlsTestApp(); }
    void TearDown() override { ResetPaintObjects(); }
};

// The type whose picture a type shows: a former type is made as a block of
// its successor, and shows its picture.
std::uint16_t PictureTypeOf(const FctBlockTypeRow& row)
{
    return row.createdAs != 0 ? row.createdAs : row.type;
}

// The share of pixels that differ between two images of one size.
double DifferentShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int different = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column)
            different += x.pixel(column, row) != y.pixel(column, row);
    return double(different) / (x.width() * x.height());
}

TEST_F(BlockPicturesTest, PictureFileNamesNameTheTypeVariantAndState)
{
    struct Row {
        const char* name;
        std::optional<PictureKey> key;
    };
    const Row rows[] = {
        {"00002_0_0.bmp", PictureKey{2, 0, 0}},
        {"00035_8_1.bmp", PictureKey{35, 8, 1}},
        {"00038_ico.bmp", PictureKey{38, kIconVariant, 0}},
        {"00038_ICO.BMP", PictureKey{38, kIconVariant, 0}},
        {"65535_0_0.bmp", PictureKey{65535, 0, 0}},
        {"00002_0_2.bmp", std::nullopt},     // no third state
        {"00002_256_0.bmp", std::nullopt},   // a variant is one byte
        {"0002_0_0.bmp", std::nullopt},      // five digits
        {"99999_0_0.bmp", std::nullopt},     // beyond a type number
        {"00002_0_0.png", std::nullopt},
        {"../00002_0_0.bmp", std::nullopt},
        {"00002_0_0.bmp.exe", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParsePictureFileName(QString::fromLatin1(row.name)), row.key) << row.name;
}

TEST_F(BlockPicturesTest, EveryStandardTypeHasAPictureOfItsOwn)
{
    std::map<std::uint16_t, QImage> icons;
    for (const FctBlockTypeRow& row : kFctBlockTypes) {
        ASSERT_TRUE(HasPicture(row.type)) << row.type;
        const QSize size = NaturalSize(row.type);
        const QImage icon = Draw({row.type, kIconVariant, 0}, size.width(), size.height());
        ASSERT_FALSE(icon.isNull()) << row.type;
        icons.emplace(row.type, icon);
    }
    for (const FctBlockTypeRow& a : kFctBlockTypes)
        for (const FctBlockTypeRow& b : kFctBlockTypes) {
            if (a.type >= b.type)
                continue;
            const double share = DifferentShare(icons[a.type], icons[b.type]);
            if (PictureTypeOf(a) == PictureTypeOf(b))
                EXPECT_EQ(share, 0.0) << a.type << " and " << b.type << " are one type";
            else
                EXPECT_GT(share, 0.01) << a.type << " and " << b.type << " look alike";
        }
}

// A comparison block compares by the operator of its parameters ("=" when
// new, as its parameter dialog opens): its picture, the same whatever the
// operator, names none, where it showed ">" over a block comparing "=".
TEST_F(BlockPicturesTest, TheComparisonPicturesNameNoOperator)
{
    for (const std::uint16_t type : {std::uint16_t{4}, std::uint16_t{124}}) {
        const PictureRow* row = FindRow(type);
        ASSERT_NE(row, nullptr) << type;
        for (const std::string_view text : {row->symbol, row->caption})
            for (const std::string_view op : {"<", ">", "=", "\u2260", "\u2264", "\u2265"})
                EXPECT_EQ(text.find(op), std::string_view::npos) << type << " shows " << op;
    }
}

TEST_F(BlockPicturesTest, VariantsAndActiveStatesDiffer)
{
    for (const FctBlockTypeRow& row : kFctBlockTypes) {
        const QSize size = NaturalSize(row.type);
        std::vector<QImage> seen;
        for (int variant = 0; variant < row.pictures; ++variant) {
            const QImage normal = Draw({row.type, variant, 0}, size.width(), size.height());
            for (const QImage& other : seen)
                EXPECT_GT(DifferentShare(normal, other), 0.01) << row.type << " variant " << variant;
            seen.push_back(normal);
            if (variant < row.activePictures) {
                const QImage active = Draw({row.type, variant, 1}, size.width(), size.height());
                EXPECT_GT(DifferentShare(normal, active), 0.1) << row.type << " variant " << variant;
            }
        }
    }
}

TEST_F(BlockPicturesTest, OnlyBlockPictureNamesOfDrawnTypesMakePictures)
{
    const k52::platform::PictureHandle gate = MakePicture(QStringLiteral("00002_0_0.bmp"));
    ASSERT_FALSE(gate.IsNull());
    EXPECT_EQ(gate.Width(), 43);
    EXPECT_EQ(gate.Height(), 43);
    const k52::platform::PictureHandle step = MakePicture(QStringLiteral("00045_0_0.bmp"));
    EXPECT_EQ(QSize(step.Width(), step.Height()), NaturalSize(45));
    EXPECT_TRUE(MakePicture(QStringLiteral("00041_0_0.bmp")).IsNull());  // no block class
    EXPECT_TRUE(MakePicture(QStringLiteral("Macro_Other.bmp")).IsNull());
    EXPECT_TRUE(MakePicture(QStringLiteral("../Ctrl_Timers.bmp")).IsNull());
}

// The timer wizard's button and the macro blocks ask for their pictures by
// names of their own: each name resolves whatever its case, to a picture
// unlike any block type's and unlike the other's.
TEST_F(BlockPicturesTest, EachPictureAskedForByANameOfItsOwnIsAPictureOfItsOwn)
{
    const QString names[] = {QString::fromLatin1(kTimersPictureFile.data(), kTimersPictureFile.size()),
                             QString::fromLatin1(kMacroPictureFile.data(), kMacroPictureFile.size())};
    std::vector<QImage> seen;
    for (const QString& name : names) {
        for (const QString& spelling : {name, name.toUpper(), name.toLower()}) {
            const k52::platform::PictureHandle picture = MakePicture(spelling);
            ASSERT_FALSE(picture.IsNull()) << spelling.toStdString();
            EXPECT_EQ(QSize(picture.Width(), picture.Height()), QSize(43, 43)) << spelling.toStdString();
        }
        const QImage picture = k52::platform::DrawPictureAt(MakePicture(name), 43, 43);
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        for (const FctBlockTypeRow& row : kFctBlockTypes) {
            const QSize size = NaturalSize(row.type);
            if (size != picture.size())
                continue;
            EXPECT_GT(DifferentShare(picture, Draw({row.type, kIconVariant, 0}, size.width(), size.height())), 0.01)
                << name.toStdString() << " and type " << row.type << " look alike";
        }
        for (const QImage& other : seen)
            EXPECT_GT(DifferentShare(picture, other), 0.1) << name.toStdString();
        seen.push_back(picture);
    }
}

// A palette button and a block at 200 % take the picture at their size: the
// drawing is made again there, so its edges stay sharp where a stretched
// bitmap would blur them.
TEST_F(BlockPicturesTest, ADrawnPictureIsDrawnAgainAtTheSizeItIsShownAt)
{
    const k52::platform::PictureHandle gate = MakePicture(QStringLiteral("00002_0_0.bmp"));
    CGfxPictoMaker maker;
    const k52::platform::PictureHandle shown = maker.MakeBitmapFromHandle(gate, {0, 0, 86, 86}, 0, PictoFlags::kFitProportional,
                                                                                kAlignCentre);
    const QImage* image = k52::platform::GetQtImage(shown);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size(), QSize(86, 86));

    // The maker lays a copied picture on black.
    QImage redrawn(86, 86, QImage::Format_RGB32);
    redrawn.fill(Qt::black);
    {
        QPainter painter(&redrawn);
        painter.drawImage(0, 0, Draw({2, 0, 0}, 86, 86));
    }
    EXPECT_LT(DifferentShare(*image, redrawn), 0.001);

    // A picture of pixels is still stretched.
    const k52::platform::PictureHandle bitmap = k52::platform::MakeQtPicture(Draw({2, 0, 0}, 43, 43));
    EXPECT_TRUE(k52::platform::DrawPictureAt(bitmap, 86, 86).isNull());
}

// The room a figure takes beside texts: the largest copy of its shape that
// overlaps none of them, inside the area.
TEST_F(BlockPicturesTest, TheLargestFreeRoomHoldsTheFigureLargestBesideTheTexts)
{
    const QRectF area(0, 0, 40, 60);
    // Two columns of texts with a narrow strip between them, the left one
    // lower than the right one.
    const QRectF leftColumn(0, 14, 17, 36);
    const QRectF rightColumn(23, 0, 17, 50);
    struct Case {
        const char* what;
        std::vector<QRectF> taken;
        QSizeF figure;
        QRectF room;
    };
    const Case cases[] = {
        {"nothing taken: the whole area", {}, {1, 1}, area},
        {"a square figure above the lower column", {leftColumn, rightColumn}, {1, 1}, QRectF(0, 0, 23, 14)},
        {"a tall figure in the strip between them", {leftColumn, rightColumn}, {1, 8}, QRectF(17, 0, 6, 60)},
        {"a long figure under both columns", {leftColumn, rightColumn}, {5, 1}, QRectF(0, 50, 40, 10)},
        {"everything taken: no room", {area}, {1, 1}, QRectF()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LargestFreeRoom(area, c.taken, c.figure), c.room) << c.what;
    // The figure, centred, as large as the room holds it or as it is allowed.
    EXPECT_EQ(FitShape(QRectF(0, 0, 40, 10), {2, 1}, 100), QRectF(10, 0, 20, 10));
    EXPECT_EQ(FitShape(QRectF(0, 0, 40, 10), {2, 1}, 2), QRectF(18, 4, 4, 2));
    EXPECT_TRUE(FitShape(QRectF(), {2, 1}, 2).isEmpty());
}

// A block picture drawn as the ground of texts fills the whole rectangle,
// whatever its proportions, leaves each text's box plain white in both its
// states, and still draws its symbol in the room beside them. A picture of
// pixels cannot be laid out so.
TEST_F(BlockPicturesTest, APictureUnderTextsLeavesTheirBoxesPlainWhite)
{
    const std::vector<QRect> texts{QRect(4, 8, 16, 13), QRect(4, 22, 16, 13), QRect(26, 5, 12, 13), QRect(26, 16, 12, 13)};
    for (const int state : {0, 1}) {
        const k52::platform::PictureHandle counter = MakePicture(QStringLiteral("00005_0_%1.bmp").arg(state));
        CGfxPictoMaker maker;
        const QImage* image = k52::platform::GetQtImage(maker.MakeBitmapUnderTexts(counter, {0, 0, 43, 54}, {texts}, 0));
        ASSERT_NE(image, nullptr) << state;
        ASSERT_EQ(image->size(), QSize(43, 54));
        for (const QRect& text : texts)
            for (int y = text.top(); y <= text.bottom(); ++y)
                for (int x = text.left(); x <= text.right(); ++x)
                    ASSERT_EQ(image->pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << state << " at " << x << "," << y;
        int ink = 0;
        for (int y = 36; y < 50; ++y)
            for (int x = 5; x < 38; ++x)
                ink += qGray(image->pixel(x, y)) < 160;
        EXPECT_GT(ink, 10) << "the symbol shows below the texts, state " << state;
    }
    CGfxPictoMaker maker;
    const k52::platform::PictureHandle bitmap = k52::platform::MakeQtPicture(Draw({5, 0, 0}, 43, 43));
    EXPECT_TRUE(maker.MakeBitmapUnderTexts(bitmap, {0, 0, 43, 54}, {texts}, 0).IsNull());
}

}  // namespace
