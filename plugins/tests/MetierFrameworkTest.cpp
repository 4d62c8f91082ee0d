// The framework's texts and table printer on their own.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <fstream>

#include <vector>

#include "PluginTestSupport.h"
#include "metier/MetierLibrary.h"
#include "metier/MetierTablePrinter.h"
#include "metier/MetierTexts.h"
#include "platform/gfx/QtDrawSurface.h"

namespace {

using metier::MetierTablePrinter;

// Both letter cases of an escape give the same character. An unknown escape loses its letter but
// keeps the backslash, so a\qb becomes a\b, while a backslash at the very end stays as it is.
// Percent sequences are not escapes and pass through.
TEST(MetierTextsTest, EscapesOfAValue)
{
    const struct {
        std::u16string value, expected;
    } cases[] = {
        {u"a\\nb", u"a\nb"},   {u"a\\Nb", u"a\nb"},   {u"x\\T", u"x\t"},    {u"a\\tb", u"a\tb"},
        {u"a\\qb", u"a\\b"},   {u"end\\", u"end\\"},  {u"%s%n", u"%s%n"},   {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(metier::UnescapeText(c.value), c.expected);
}

TEST(MetierTextsTest, WholeValuesOfAnyLength)
{
    // The 5000-character value would show any cut at a fixed buffer size. The other two keys
    // separate a value of NULL, which counts as absent, from an empty value, which is found as an
    // empty string.
    const std::string bytes = "[CHAINES]\n10000=" + std::string(5000, 'v') + "\n10001=NULL\n10002=\n";
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "i61-texts-long.ini";
    { std::ofstream(path) << bytes; }
    // The temporary stream closed the file at the end of its own statement, so all bytes are on
    // disk before they are read here.
    const metier::MetierTextFile texts(path);
    EXPECT_EQ(texts.Find(10000)->size(), 5000u);
    EXPECT_FALSE(texts.Find(10001)) << "\"NULL\" is missing";
    EXPECT_EQ(texts.Find(10002), std::u16string());
    EXPECT_FALSE(texts.Find(10003));
    std::filesystem::remove(path);
}

using plugintest::FixedSurface;

TEST(MetierTablePrinterTest, ExtentOfATable)
{
    FixedSurface dc;
    const MetierTablePrinter table(u"A\tBB\nCCC\tD\n", 1);
    EXPECT_EQ(table.Columns(), 2);
    EXPECT_EQ(table.Rows(), 2);
    // Widths 30 and 20, margin 1: 1 x 3 + 50 by 2 x 12 + 1 x 3.
    EXPECT_EQ(table.Measure(dc), (k52::platform::SurfaceRect{0, 0, 53, 27}));

    // With no complete row the cells add no width or height, and only the grid is left: 1 x (2 +
    // 1) wide for two columns and 1 x (0 + 1) high for no rows.
    const MetierTablePrinter unfinished(u"A\tBB", 1);
    EXPECT_EQ(unfinished.Rows(), 0) << "a row without its line feed does not count";
    EXPECT_EQ(unfinished.Measure(dc), (k52::platform::SurfaceRect{0, 0, 3, 1}));
    FixedSurface untouched;
    unfinished.Draw(untouched, {0, 0, 50, 50});
    EXPECT_TRUE(untouched.texts.empty());

    // The second row has one cell against four in the first; it still counts as a row and the
    // table keeps four columns.
    const MetierTablePrinter trimmed(u"  a  \t b\textra\tignored\nc\n", 2);
    EXPECT_EQ(trimmed.Columns(), 4);
    EXPECT_EQ(trimmed.Rows(), 2);
}

TEST(MetierTablePrinterTest, DrawPlacesCellsAndGrid)
{
    FixedSurface dc;
    const MetierTablePrinter table(u"A\tBB\nCCC\tD\n", 1);
    dc.texts.clear();
    table.Draw(dc, {100, 200, 153, 227});
    // Row height (27 - 3) / 2 = 12; column 2 starts after 30 + 1.
    ASSERT_EQ(dc.texts.size(), 4u);
    // Text starts one margin inside the grid: 100 + 1 across and 200 + 1 down. The second column
    // follows at 101 + 30 + 1 = 132 and the second row at 201 + 12 + 1 = 214.
    EXPECT_EQ(dc.texts[0].x, 101);
    EXPECT_EQ(dc.texts[0].y, 201);
    EXPECT_EQ(dc.texts[1].x, 132);
    EXPECT_EQ(dc.texts[1].text, u"BB");
    EXPECT_EQ(dc.texts[2].y, 214);
    // The three vertical lines come first, then the three horizontal ones. Right and bottom of the
    // rectangle are exclusive, so the last lines lie at 153 - 1 = 152 and 227 - 1 = 226.
    ASSERT_EQ(dc.lines.size(), 3u + 3u);
    EXPECT_EQ(dc.lines[0].x1, 100);
    EXPECT_EQ(dc.lines[1].x1, 131);
    EXPECT_EQ(dc.lines[2].x1, 152);
    EXPECT_EQ(dc.lines[0].y2, 226);
    EXPECT_EQ(dc.lines[4].y1, 213);
    EXPECT_EQ(dc.lines[5].x2, 152);
}

TEST(MetierTablePrinterTest, GridLinesOnAnImage)
{
    // Qt needs an application object before fonts can be measured or text painted, even on an
    // image.
    plugintest::EnsureApplication();
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    k52::platform::QtDrawSurface dc(painter);
    const MetierTablePrinter table(u"A\tB\n", 1);
    const k52::platform::SurfaceRect extent = table.Measure(dc);
    table.Draw(dc, {10, 10, 10 + extent.Width(), 10 + extent.Height()});
    // Painting has to be finished before the pixels are read back.
    painter.end();
    const int bottom = 10 + extent.Height() - 1;
    EXPECT_EQ(image.pixelColor(10, 10 + extent.Height() / 2), QColor(Qt::black)) << "left edge";
    EXPECT_EQ(image.pixelColor(10 + extent.Width() / 4, 10), QColor(Qt::black)) << "top edge";
    EXPECT_EQ(image.pixelColor(10 + extent.Width() / 4, bottom), QColor(Qt::black)) << "bottom edge";
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

// A library of the framework whose pictures are not among its resources.
class NoPicturesLibrary : public metier::CMetierLibrary {
public:
    NoPicturesLibrary() : CMetierLibrary(Traits()) {}

private:
    // Static because it runs as an argument to the base constructor, before any part of this
    // object exists.
    static metier::MetierLibraryTraits Traits()
    {
        metier::MetierLibraryTraits traits;
        traits.shape.type = 40999;
        traits.shape.inputKinds = {kKindBit};
        traits.resourcePrefix = "NoSuchLibrary";
        return traits;
    }
    CParamPage* CreatePage() override { return nullptr; }
};

TEST(MetierLibraryTest, MissingPicturesFailTheInitialisation)
{
    NoPicturesLibrary library;
    MetierInfoWords words{};
    MetierArgs args{};
    args.command = kMetierInitialise;
    // The missing info words are reported before the pictures matter; only the second call, with
    // the words given, gets as far as the picture failure.
    EXPECT_EQ(library.Run(args), kMetierNullPointer);
    args.infoWords = &words;
    EXPECT_EQ(library.Run(args), kMetierPicturesFailed);
}

}  // namespace
