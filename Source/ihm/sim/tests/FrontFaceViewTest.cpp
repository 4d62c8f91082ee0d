// The front face on its own: the screen images it takes and draws, and the
// key bytes it queues to the document's monitor thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "FlushedFrame.h"
#include "SimTestSupport.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "display/DisplayCodes.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctPictures.h"
#include "gfx/GfxBitmap.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxShapes.h"
#include "platform/gfx/QtPicture.h"
#include "platform/ui/ControlBar.h"
#include "sim/IhmFaceAvantFrame.h"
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
    ASSERT_FALSE(ShownFrame(view).isNull()) << "on the screen before the first image";
    const auto image = Image({0x0041, 0x0042}, 1, 3);
    view.SetDisplayContents(image.data(), image.size());
    EXPECT_FALSE(view.IsRepaintNeeded());
    const QImage drawn = ShownFrame(view);
    EXPECT_GT(DarkPixels(drawn, view.DisplayRect()), 20) << "the characters are drawn";

    view.ClearDisplay();
    EXPECT_TRUE(view.DisplayText().isEmpty());
    EXPECT_EQ(view.IconMask(), 0u);
    EXPECT_TRUE(view.IsRepaintNeeded());
    const QImage cleared = ShownFrame(view);
    EXPECT_EQ(DarkPixels(cleared, view.DisplayRect().adjusted(4, 4, -4, -4)), 0);
}

TEST_F(FaceTest, MouseAndKeyboardKeysQueueTheirBits)
{
    using V = CIhmFaceAvantView;
    Click(V::kKeyA, Qt::LeftButton, true);
    Key(Qt::Key_Up, true);
    for (int repeat = 0; repeat < 3; ++repeat) {  // held: its repeats queue nothing
        Key(Qt::Key_Up, false, true);
        Key(Qt::Key_Up, true, true);
    }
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

// The display font built into the program folder, as start-up adds it.
QString DisplayFontFile()
{
    return qEnvironmentVariable("K52_PROGRAM_DIR") + QStringLiteral("/K7PCnormalFont.ttf");
}

TEST(DisplayFont, DrawsEveryCharacterOfTheDisplayTable)
{
    SimTestApp();
    const QRawFont font(DisplayFontFile(), 20);
    ASSERT_TRUE(font.isValid()) << DisplayFontFile().toStdString();
    EXPECT_EQ(font.familyName(), QString::fromUtf16(display::kDisplayFontFamily));
    const char16_t* table = display::DisplayCharTable();
    for (int index = 0; index < display::kDisplayTableSize; ++index) {
        if (table[index] != display::kNoDisplayChar) {
            EXPECT_TRUE(font.supportsCharacter(QChar(table[index]))) << "index " << index;
        }
    }
    for (int glyph = 0x2B5A; glyph <= 0x2BB7; ++glyph)
        EXPECT_TRUE(font.supportsCharacter(QChar(glyph))) << std::hex << glyph;
}

// The cursor's solid block and the marks of a value too large and too small
// are three pictures a person tells apart on a still screen: the cursor a
// cell all lit, the marks unlike it and unlike each other.
TEST(DisplayFont, TheCursorAndTheOverflowMarksDiffer)
{
    SimTestApp();
    const QRawFont font(DisplayFontFile(), 40);
    ASSERT_TRUE(font.isValid()) << DisplayFontFile().toStdString();
    const char16_t* table = display::DisplayCharTable();
    constexpr int kBank1 = 256, kBank3 = 3 * 256;  // banks 17 and 19
    const QChar cursor(table[kBank3 + 0xFF]);
    const QChar tooLarge(table[kBank1 + 0xF6]);
    const QChar tooSmall(table[kBank1 + 0xF7]);
    const auto picture = [&font](QChar character) {
        const QList<quint32> glyphs = font.glyphIndexesForString(QString(character));
        return glyphs.isEmpty() ? QImage() : font.alphaMapForGlyph(glyphs.front(), QRawFont::PixelAntialiasing);
    };
    const QImage block = picture(cursor), large = picture(tooLarge), small = picture(tooSmall);
    ASSERT_FALSE(block.isNull());
    EXPECT_TRUE(block != large) << "the cursor looks like the too-large mark";
    EXPECT_TRUE(block != small) << "the cursor looks like the too-small mark";
    EXPECT_TRUE(large != small) << "the two marks look alike";
    // The solid block: the inside of its ink lit, not only its outline.
    int lit = 0, inside = 0;
    for (int y = block.height() / 4; y < 3 * block.height() / 4; ++y)
        for (int x = block.width() / 4; x < 3 * block.width() / 4; ++x, ++inside)
            lit += (block.format() == QImage::Format_Alpha8 ? qAlpha(block.pixel(x, y)) : qGray(block.pixel(x, y))) > 127;
    EXPECT_GT(lit, inside * 9 / 10) << lit << " of " << inside;
}

// The dots of one drawn character: its ink's box cut into five columns and
// as many rows as the glyph has, each cell lit when its centre is dark.
struct Dots {
    QRect box;
    std::vector<std::string> rows;
};

Dots ReadDots(const QImage& image, const QRect& cell, int rowCount)
{
    Dots dots;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(image.pixel(x, y)) < 110)
                dots.box |= QRect(x, y, 1, 1);
    if (dots.box.isEmpty())
        return dots;
    for (int row = 0; row < rowCount; ++row) {
        std::string line;
        for (int column = 0; column < 5; ++column) {
            const int x = dots.box.left() + (2 * column + 1) * dots.box.width() / 10;
            const int y = dots.box.top() + (2 * row + 1) * dots.box.height() / (2 * rowCount);
            line += qGray(image.pixel(x, y)) < 110 ? '#' : '.';
        }
        dots.rows.push_back(line);
    }
    return dots;
}

TEST_F(FaceTest, TheDisplayShowsTheDrawnGlyphsOfTheDisplayFont)
{
    ASSERT_GE(QFontDatabase::addApplicationFont(DisplayFontFile()), 0);
    // A of bank 0, 4 of bank 1, the display's own g hanging under the line,
    // and a code the display lacks.
    const auto image = Image({0x0041, 0x0134, 0x00E7, 0x0010});
    ASSERT_FALSE(ShownFrame(view).isNull()) << "on the screen before the image";
    view.SetDisplayContents(image.data(), image.size());
    const QImage drawn = ShownFrame(view);
    const QRect area = view.DisplayRect();
    const auto cell = [&](int column) { return QRect(area.left() + 13 * column, area.top(), 13, 23); };

    const Dots a = ReadDots(drawn, cell(0), 7);
    EXPECT_EQ(a.rows, (std::vector<std::string>{".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#"}));
    const Dots four = ReadDots(drawn, cell(1), 7);
    EXPECT_EQ(four.rows, (std::vector<std::string>{"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}));
    const Dots g = ReadDots(drawn, cell(2), 6);
    EXPECT_EQ(g.rows, (std::vector<std::string>{".####", "#...#", "#...#", ".####", "....#", ".###."}));
    // Seven rows of dots stand on the line, the eighth hangs under it.
    EXPECT_NEAR(a.box.height() / 7.0, g.box.height() / 6.0, 0.5);
    EXPECT_GT(g.box.bottom(), a.box.bottom() + 1);
    EXPECT_TRUE(ReadDots(drawn, cell(3), 7).box.isEmpty()) << "a character the display lacks shows blank";

    // The display is the face's text object, in the display font at a size
    // that keeps its pixels whatever the resolution.
    const CGfxNote& note = view.DisplayNote();
    EXPECT_EQ(note.GetNoteText(), view.DisplayText());
    EXPECT_EQ(note.GetFontFace(), QStringLiteral("K7PCnormalFont"));
    EXPECT_EQ(note.GetFontSize(), 24960 / view.logicalDpiX());
    EXPECT_FALSE(note.IsPenVisible());
}

TEST_F(FaceTest, ADragOverTheFaceMeetsTheFaceOfItsProject)
{
    EXPECT_EQ(view.GetTargetKind(), 268435460u);
    CIhmFaceAvantView other;
    EXPECT_NE(view.GetWindowHandle(), 0u);
    EXPECT_NE(view.GetWindowHandle(), other.GetWindowHandle());
    EXPECT_EQ(view.GetActiveDocument(), static_cast<IFctDocument*>(document.get()));
    // Nothing scrolls: the face keeps its pixels.
    EXPECT_FALSE(view.HorizontalBar()->isVisible());
    EXPECT_FALSE(view.VerticalBar()->isVisible());
    EXPECT_EQ(view.Viewport()->geometry(), QRect(QPoint(0, 0), view.GetFaceSize()));
}

TEST_F(FaceTest, TheKeysAreInvisibleSquaresOverThePanel)
{
    const struct {
        int place;
        std::uint8_t bit;
        int left;
    } keys[] = {{0, CIhmFaceAvantView::kKeyA, 19},     {1, CIhmFaceAvantView::kKeyB, 72},
                {2, CIhmFaceAvantView::kKeyMinus, 125}, {3, CIhmFaceAvantView::kKeyPlus, 179},
                {4, CIhmFaceAvantView::kKeyEsc, 232},   {5, CIhmFaceAvantView::kKeyOk, 286}};
    for (const auto& key : keys) {
        const CGfxCarre& square = view.KeySquare(key.place);
        BaseRect rect;
        square.GetRect(rect);
        EXPECT_EQ(rect, (BaseRect{key.left, 183, key.left + 45, 183 + 26})) << key.left;
        EXPECT_TRUE(square.IsHollow());
        EXPECT_FALSE(square.IsPenVisible());
        // Its corners are the key's, one pixel outside is not.
        monitor->keys.clear();
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(rect.right - 1, rect.bottom - 1));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(rect.right - 1, rect.bottom - 1));
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(rect.right, rect.bottom));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(rect.right, rect.bottom));
        EXPECT_EQ(monitor->keys, (std::vector<std::uint8_t>{key.bit, 0x00})) << key.left;
    }
}

TEST(FaceBar, OneDisabledItemOfTheFacesSizeUnderTheView)
{
    SimTestApp();
    k52::ui::ControlBar bar(546, QStringLiteral("Face Avant"), 0);
    auto* frame = new CIhmFaceAvantFrame;
    ASSERT_TRUE(frame->Create(bar));
    const QToolButton* item = frame->Item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->property("controlId").toUInt(), 42200u);
    EXPECT_FALSE(item->isEnabled());
    const QRect face(QPoint(0, 0), frame->GetView()->GetFaceSize());
    EXPECT_EQ(item->geometry(), face);
    EXPECT_EQ(frame->GetView()->geometry(), face);
    EXPECT_EQ(frame->size(), face.size());
    // The view lies over the item: the keys are the view's.
    EXPECT_EQ(frame->childAt(CIhmFaceAvantView::KeyRect(CIhmFaceAvantView::kKeyOk).center()), frame->GetView());

    bar.show();
    EXPECT_TRUE(frame->IsRefreshing());
    bar.hide();
    EXPECT_FALSE(frame->IsRefreshing());
}

// Icons of 20 x 19 in ink with a white pixel at (3, 3), for the face's bar.
class FaceIconResources : public IFctResources {
public:
    FaceIconResources() { SetFctResources(this); }
    ~FaceIconResources() override { SetFctResources(nullptr); }
    k52::platform::PictureHandle LoadPictureFile(const QString&) override { return {}; }
    k52::platform::PictureHandle LoadBitmapResource(std::uint32_t number) override
    {
        if (number == 137)
            return {};  // the plain case under the icons
        QImage image(20, 19, QImage::Format_RGB32);
        image.fill(qRgb(40, 40, 160));
        image.setPixel(3, 3, qRgb(255, 255, 255));
        return k52::platform::MakeQtPicture(image);
    }
};

// The parts of the face drawn again, as the viewport's paint events say.
struct PaintedParts : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted |= static_cast<QPaintEvent*>(event)->region().boundingRect();
        return false;
    }
    QRect Take()
    {
        QCoreApplication::processEvents();
        return std::exchange(painted, QRect());
    }
    QRect painted;
};

QRect ClientRect(const BaseRect& rect)
{
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

TEST(FaceIcons, AnImageDrawsAgainOnlyWhatChanged)
{
    SimTestApp();
    FaceIconResources resources;
    CIhmFaceAvantView view;
    view.show();
    PaintedParts parts;
    view.Viewport()->installEventFilter(&parts);
    parts.Take();

    // The first image after a clearing: the display and the whole icon bar.
    const auto first = Image({0x0041, 0x0042});
    view.SetDisplayContents(first.data(), first.size());
    EXPECT_EQ(parts.Take(), view.DisplayRect() | ClientRect(view.IconBar().Rect()));
    // The same text, one icon lit: that icon alone.
    const auto icon = Image({0x0041, 0x0042}, 0, 1u << 2);
    view.SetDisplayContents(icon.data(), icon.size());
    BaseRect screenIcon = view.IconBar().GetButtonRect(2);
    screenIcon = {screenIcon.left + 58, screenIcon.top + 135, screenIcon.right + 58, screenIcon.bottom + 135};
    EXPECT_EQ(parts.Take(), ClientRect(screenIcon));
    // Another text: the display.
    const auto text = Image({0x0043}, 0, 1u << 2);
    view.SetDisplayContents(text.data(), text.size());
    EXPECT_EQ(parts.Take(), view.DisplayRect());
    // Nothing new: nothing drawn.
    view.SetDisplayContents(text.data(), text.size());
    EXPECT_EQ(parts.Take(), QRect());

    // A paint while an image without screen was taken left the display out:
    // the next image draws it again even when it says the same.
    const auto none = Image({0xFF20});
    view.SetDisplayContents(none.data(), none.size());
    view.Viewport()->repaint();
    parts.Take();
    view.SetDisplayContents(text.data(), text.size());
    EXPECT_EQ(parts.Take(), view.DisplayRect() | ClientRect(view.IconBar().Rect()));
}

TEST(FaceIcons, TheIconBarShowsTheMaskOverAWhiteGround)
{
    SimTestApp();
    FaceIconResources resources;
    CIhmFaceAvantView view;
    view.show();
    EXPECT_EQ(view.IconBar().GetButtonCount(), 10);
    EXPECT_EQ(view.IconBar().Rect(), (BaseRect{58, 135, 58 + 209, 135 + 20}));

    ASSERT_FALSE(ShownFrame(view).isNull()) << "on the screen before the image";
    std::vector<std::uint8_t> image(CIhmFaceAvantView::kScreenBytes, 0);
    image[148] = 1u << 2;  // the screen icon at (138, 0) of the bar
    view.SetDisplayContents(image.data(), image.size());
    QImage drawn = ShownFrame(view);
    const QPoint screenIcon(58 + 138, 135);
    EXPECT_EQ(drawn.pixel(screenIcon + QPoint(10, 10)), qRgb(40, 40, 160));
    EXPECT_EQ(drawn.pixel(screenIcon + QPoint(3, 3)), qRgb(255, 255, 255));  // white shows the ground
    EXPECT_EQ(drawn.pixel(58 + 89 + 10, 135 + 10), qRgb(255, 255, 255));     // the warning icon is off

    image[148] = 0;
    view.SetDisplayContents(image.data(), image.size());
    drawn = ShownFrame(view);
    EXPECT_EQ(drawn.pixel(screenIcon + QPoint(10, 10)), qRgb(255, 255, 255));
}

}  // namespace

namespace {

// Picture 137 in green with the OK key in red; no other picture.
class FacePictureResources : public IFctResources {
public:
    static constexpr QRgb kCase = qRgb(0x20, 0x90, 0x40);
    static constexpr QRgb kKey = qRgb(0xC0, 0x30, 0x30);
    explicit FacePictureResources(bool withPicture, QSize size = {350, 223}) : m_withPicture(withPicture), m_size(size)
    {
        SetFctResources(this);
    }
    ~FacePictureResources() override { SetFctResources(nullptr); }
    k52::platform::PictureHandle LoadPictureFile(const QString&) override { return {}; }
    k52::platform::PictureHandle LoadBitmapResource(std::uint32_t number) override
    {
        if (number != 137 || !m_withPicture)
            return {};
        QImage image(m_size, QImage::Format_RGB32);
        image.fill(kCase);
        QPainter(&image).fillRect(CIhmFaceAvantView::KeyRect(CIhmFaceAvantView::kKeyOk), QColor(kKey));
        return k52::platform::MakeQtPicture(image);
    }

private:
    bool m_withPicture;
    QSize m_size;
};

TEST(FacePicture, ThePanelIsPicture137UnderTheDisplayAndTheKeys)
{
    SimTestApp();
    PaintObjects paint;
    FacePictureResources resources(true);
    CIhmFaceAvantView view;
    view.show();
    EXPECT_EQ(view.Background().GetResourceId(), 137u);
    BaseRect place;
    view.Background().GetRect(place);
    EXPECT_EQ(place, (BaseRect{0, 0, 350, 223}));
    EXPECT_EQ(view.GetFaceSize(), QSize(350, 223));

    const auto text = Image({0x0041, 0x0041});
    ASSERT_FALSE(ShownFrame(view).isNull()) << "on the screen before the image";
    view.SetDisplayContents(text.data(), text.size());
    const QImage drawn = ShownFrame(view);
    ASSERT_EQ(drawn.size(), QSize(350, 223));
    for (const QPoint corner : {QPoint(0, 0), QPoint(349, 0), QPoint(0, 222), QPoint(349, 222)})
        EXPECT_EQ(drawn.pixel(corner), FacePictureResources::kCase) << corner.x() << "," << corner.y();
    // The keys' squares are invisible: the picture's key shows.
    const QRect ok = CIhmFaceAvantView::KeyRect(CIhmFaceAvantView::kKeyOk);
    for (const QPoint inside : {ok.topLeft(), ok.center(), ok.bottomRight()})
        EXPECT_EQ(drawn.pixel(inside), FacePictureResources::kKey) << inside.x() << "," << inside.y();
    EXPECT_EQ(drawn.pixel(ok.left() - 1, ok.top()), FacePictureResources::kCase);
    // The display's text lies over the picture, the rest of its window shows it.
    const QRect firstCells(58, 42, 26, 30);
    EXPECT_GT(DarkPixels(drawn, firstCells), 0) << "the two letters";
    EXPECT_EQ(drawn.pixel(280, 110), FacePictureResources::kCase) << "a space of the last row";
}

TEST(FacePicture, WithoutItsPictureTheFaceIsThePlainCase)
{
    SimTestApp();
    PaintObjects paint;
    FacePictureResources resources(false);
    CIhmFaceAvantView view;
    view.show();
    const QImage drawn = ShownFrame(view);
    EXPECT_EQ(drawn.pixel(5, 5), qRgb(0xD8, 0xD8, 0xD0));
    EXPECT_EQ(drawn.pixel(CIhmFaceAvantView::KeyRect(CIhmFaceAvantView::kKeyOk).center()), qRgb(0xD8, 0xD8, 0xD0));
}

// The face is as large as its picture, whatever its size; the bar holds it.
TEST(FacePicture, TheFaceTakesItsPicturesSize)
{
    SimTestApp();
    PaintObjects paint;
    const struct {
        bool withPicture;
        QSize picture, face;
    } cases[] = {
        {true, {400, 260}, {400, 260}},
        {true, {350, 223}, {350, 223}},
        {false, {400, 260}, {350, 223}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withPicture);
        FacePictureResources resources(c.withPicture, c.picture);
        CIhmFaceAvantFrame frame;
        CIhmFaceAvantView& view = *frame.GetView();
        EXPECT_EQ(view.GetFaceSize(), c.face);
        BaseRect place;
        view.Background().GetRect(place);
        EXPECT_EQ(place, (BaseRect{0, 0, c.face.width(), c.face.height()}));
        EXPECT_EQ(view.size(), c.face);
        EXPECT_EQ(frame.size(), c.face);
        frame.show();
        const QImage drawn = ShownFrame(frame);
        ASSERT_EQ(drawn.size(), c.face);
        if (c.withPicture) {
            EXPECT_EQ(drawn.pixel(c.face.width() - 1, c.face.height() - 1), FacePictureResources::kCase)
                << "the picture's far corner";
        }
    }
}

}  // namespace
