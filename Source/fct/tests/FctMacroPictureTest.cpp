// The macro pictures: the standard and custom pictures with the identifier
// drawn on them, and the macro block's pictures.
#include "FctWizardTestSupport.h"

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class RecordingPainter : public IFctPicturePainter {
public:
    k52::platform::PictureHandle DrawTexts(const k52::platform::PictureHandle& picture,
                                           const std::vector<FctPictureText>& asked,
                                           const FctPictureFont& usedFont) override
    {
        texts = asked;
        font = usedFont;
        ++calls;
        const QImage* image = k52::platform::GetQtImage(picture);
        return image ? k52::platform::MakeQtPicture(image->copy()) : k52::platform::PictureHandle();
    }
    std::vector<FctPictureText> texts;
    FctPictureFont font;
    int calls = 0;
};

// Draws as the shell does, with QPainter on a copy of the picture.
class QtPainter : public IFctPicturePainter {
public:
    k52::platform::PictureHandle DrawTexts(const k52::platform::PictureHandle& picture,
                                           const std::vector<FctPictureText>& texts,
                                           const FctPictureFont& font) override
    {
        const QImage* source = k52::platform::GetQtImage(picture);
        if (!source)
            return {};
        QImage image = source->convertToFormat(QImage::Format_RGB32);
        QPainter painter(&image);
        QFont qfont(font.family);
        qfont.setPointSizeF(font.tenthsOfPoint / 10.0);
        qfont.setBold(font.bold);
        painter.setFont(qfont);
        painter.setPen(QColor::fromRgb(font.colour & 0xFF, (font.colour >> 8) & 0xFF, (font.colour >> 16) & 0xFF));
        for (const FctPictureText& text : texts) {
            const QRect rect(text.rect.left, text.rect.top, text.rect.Width(), text.rect.Height());
            painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text.text);
        }
        painter.end();
        return k52::platform::MakeQtPicture(image);
    }
};

class FctMacroPictureTest : public FctWizardTest {
protected:
    void TearDown() override
    {
        SetFctPicturePainter(nullptr);
        FctWizardTest::TearDown();
    }
};

TEST_F(FctMacroPictureTest, TheIdentifierIsDrawnOnOneOrTwoLines)
{
    RecordingPainter painter;
    SetFctPicturePainter(&painter);
    using Rect = k52::platform::SurfaceRect;
    const Rect oneLine{1, 22, 42, 42};
    const Rect first{1, 2, 42, 42};
    const Rect second{1, 26, 42, 42};
    struct Case {
        const char* identifier;
        bool custom;
        std::vector<std::pair<Rect, QString>> texts;
    };
    const Case cases[] = {
        {"ABC", false, {{oneLine, "ABC"}}},
        {"AB CD", false, {{oneLine, "AB CD"}}},
        {"ABCDEFG", false, {{first, "ABCDE"}, {second, "FG"}}},
        {"AB CDE", false, {{first, "AB"}, {second, "CDE"}}},
        {"AB CDE", true, {{first, "AB "}, {second, "CDE"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        CFctMacroDef definition(1);
        definition.SetIdentifier(QString::fromLatin1(c.identifier));
        FakePictureEntry entry;
        if (c.custom) {
            definition.SetPictureEntry(&entry);
            definition.BuildCustomPictureBitmap();
            definition.BuildCustomPicture();
        } else {
            definition.BuildPicture();
        }
        std::vector<std::pair<Rect, QString>> drawn;
        for (const FctPictureText& text : painter.texts)
            drawn.emplace_back(text.rect, text.text);
        if (c.custom) {
            // The fake entry makes no bitmap: nothing to draw on.
            EXPECT_TRUE(definition.GetCustomPictureBitmap().IsNull());
            definition.SetPictureEntry(nullptr);
            continue;
        }
        EXPECT_EQ(drawn, c.texts);
        EXPECT_EQ(painter.font.family, QStringLiteral("Courier New"));
        EXPECT_EQ(painter.font.tenthsOfPoint, 88);
        EXPECT_TRUE(painter.font.bold);
        EXPECT_EQ(painter.font.colour, 0xFFFFFFu);
        EXPECT_FALSE(painter.font.antialiased);
        EXPECT_FALSE(definition.GetPictureBitmap().IsNull());
    }
    EXPECT_EQ(resources.files.back(), QStringLiteral("Macro_New.bmp"));
}

class PictureEntry : public FakePictureEntry {
public:
    k52::platform::PictureHandle MakeBlockBitmap() override
    {
        QImage image(43, 43, QImage::Format_RGB32);
        image.fill(Qt::black);
        return k52::platform::MakeQtPicture(image);
    }
};

TEST_F(FctMacroPictureTest, MacroBlocksShowTheirDefinitionsPictures)
{
    // Text drawing needs the GUI application (offscreen in tests); it lives
    // until the test program ends.
    static int argc = 1;
    static char name[] = "fct_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
    QtPainter painter;
    SetFctPicturePainter(&painter);
    CFctMacroDef* definition = MakeDefinition(1, QStringLiteral("ABC"));
    CFctMacro* macro = AddMacro(definition, 1);

    // Without "Macro_New.bmp": resource 4146, shared by the picture cache.
    resources.colour = Qt::green;
    struct NoFiles : PlainResources {
        k52::platform::PictureHandle LoadPictureFile(const QString&) override { return {}; }
    } noFiles;
    SetFctResources(&noFiles);
    definition->BuildPicture();
    EXPECT_TRUE(definition->GetPictureBitmap().IsNull());
    const k52::platform::PictureHandle resource = macro->GetIconBitmap();
    ASSERT_FALSE(resource.IsNull());
    EXPECT_EQ(macro->GetTypeBitmap(kBitmapMacro), resource);
    EXPECT_EQ(macro->GetPicture(0), resource);
    SetFctResources(&resources);

    definition->BuildPicture();
    const QImage* standard = k52::platform::GetQtImage(macro->GetIconBitmap());
    ASSERT_NE(standard, nullptr);
    // White text in the lower part of the picture only.
    int whiteBelow = 0;
    int whiteAbove = 0;
    for (int y = 0; y < standard->height(); ++y) {
        for (int x = 0; x < standard->width(); ++x) {
            if (standard->pixelColor(x, y).lightness() > 200)
                ++(y >= 22 ? whiteBelow : whiteAbove);
        }
    }
    EXPECT_GT(whiteBelow, 10);
    EXPECT_EQ(whiteAbove, 0);

    PictureEntry entry;
    definition->SetPictureEntry(&entry);
    definition->BuildCustomPictureBitmap();
    definition->BuildCustomPicture();
    ASSERT_FALSE(definition->GetCustomPictureBitmap().IsNull());
    EXPECT_EQ(macro->GetPicture(kPictureIndexCustom), definition->GetCustomPictureBitmap());
    EXPECT_EQ(macro->GetPicture(0), definition->GetPictureBitmap());
    EXPECT_EQ(macro->GetActivePicture(kPictureIndexCustom), definition->GetCustomPictureBitmap());
    definition->SetPictureEntry(nullptr);
}

}  // namespace
