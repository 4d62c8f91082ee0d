// The macro pictures: the standard and custom pictures with the identifier
// drawn on them, and the macro block's pictures.
#include "FctWizardTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the real painter: it draws nothing, keeps the texts and font of the latest call,
// and counts the calls. Each call overwrites what the one before left.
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
        // The deep copy gives the result pixels of its own, apart from the source picture. A
        // picture without a Qt image yields a null handle.
        return image ? k52::platform::MakeQtPicture(image->copy()) : k52::platform::PictureHandle();
    }
    std::vector<FctPictureText> texts;
    FctPictureFont font;
    int calls = 0;
};

class FctMacroPictureTest : public FctWizardTest {
protected:
    void TearDown() override
    {
        // The painters are locals of the test bodies and are gone by now, so the global pointer is
        // cleared before the base fixture tears down.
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
    // A line holds five characters. "AB CD" is exactly five with its space and stays whole;
    // "ABCDEFG" has no space and is cut after the fifth; "AB CDE" has six and breaks at the space,
    // which the standard picture drops.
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
        // Reduced to rectangle and text, so that one comparison checks place, wording and order.
        for (const FctPictureText& text : painter.texts)
            drawn.emplace_back(text.rect, text.text);
        if (c.custom) {
            // The fake entry makes no bitmap: nothing to draw on.
            EXPECT_TRUE(definition.GetCustomPictureBitmap().IsNull());
            // The entry is declared after the definition and so is destroyed first; detaching it
            // keeps the definition from holding a dead pointer.
            definition.SetPictureEntry(nullptr);
            continue;
        }
        EXPECT_EQ(drawn, c.texts);
        EXPECT_EQ(painter.font.family, QStringLiteral("Courier New"));
        // In tenths of a point: 88 is 8.8 points.
        EXPECT_EQ(painter.font.tenthsOfPoint, 88);
        EXPECT_TRUE(painter.font.bold);
        EXPECT_EQ(painter.font.colour, 0xFFFFFFu);
        EXPECT_FALSE(painter.font.antialiased);
        EXPECT_FALSE(definition.GetPictureBitmap().IsNull());
    }
    EXPECT_EQ(resources.files.back(), QStringLiteral("Macro_New.bmp"));
}

// Unlike its base, this entry supplies a real bitmap, so the custom picture has something to be
// drawn on.
class PictureEntry : public FakePictureEntry {
public:
    k52::platform::PictureHandle MakeBlockBitmap() override
    {
        QImage image(43, 43, QImage::Format_RGB32);
        // QImage leaves new pixels uninitialised, so they are filled to make the picture the same
        // in each run.
        image.fill(Qt::black);
        return k52::platform::MakeQtPicture(image);
    }
};

TEST_F(FctMacroPictureTest, MacroBlocksShowTheirDefinitionsPictures)
{
    RecordingPainter painter;
    SetFctPicturePainter(&painter);
    CFctMacroDef* definition = MakeDefinition(1, QStringLiteral("ABC"));
    CFctMacro* macro = AddMacro(definition, 1);

    // Without "Macro_New.bmp": resource 4146, shared by the picture cache.
    struct NoFiles : PlainResources {
        // A null handle plays the part of a picture file that cannot be loaded.
        k52::platform::PictureHandle LoadPictureFile(const QString&) override { return {}; }
    } noFiles;
    SetFctResources(&noFiles);
    definition->BuildPicture();
    EXPECT_TRUE(definition->GetPictureBitmap().IsNull());
    const k52::platform::PictureHandle resource = macro->GetIconBitmap();
    ASSERT_FALSE(resource.IsNull());
    // Equal handles, not merely equal images, show that the fallback picture is shared.
    EXPECT_EQ(macro->GetTypeBitmap(kBitmapMacro), resource);
    EXPECT_EQ(macro->GetPicture(0), resource);
    // The fixture's resources go back in before the local ones leave scope, and the next build
    // finds its file again.
    SetFctResources(&resources);

    definition->BuildPicture();
    // One call in all: the build without a file never reached the painter.
    EXPECT_EQ(painter.calls, 1);
    ASSERT_FALSE(definition->GetPictureBitmap().IsNull());
    // The macro was made before this picture existed, so it must follow its definition rather than
    // keep the earlier fallback.
    EXPECT_EQ(macro->GetIconBitmap(), definition->GetPictureBitmap());

    PictureEntry entry;
    definition->SetPictureEntry(&entry);
    definition->BuildCustomPictureBitmap();
    definition->BuildCustomPicture();
    ASSERT_FALSE(definition->GetCustomPictureBitmap().IsNull());
    // The standard picture is drawn without antialiasing, so this also shows that the latest
    // drawing was the custom one.
    EXPECT_TRUE(painter.font.antialiased);
    EXPECT_EQ(macro->GetPicture(kPictureIndexCustom), definition->GetCustomPictureBitmap());
    // Building the custom picture leaves the standard one in place under index 0.
    EXPECT_EQ(macro->GetPicture(0), definition->GetPictureBitmap());
    EXPECT_EQ(macro->GetActivePicture(kPictureIndexCustom), definition->GetCustomPictureBitmap());
    // The definition outlives this local entry, so it must let go of it here.
    definition->SetPictureEntry(nullptr);
}

}  // namespace
