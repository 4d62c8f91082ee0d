// Pictures: decoding with limits, sharing of entries, the BMP writer, the
// editor's pictures section and the sheet pictures.
#include "GfxTestSupport.h"

#include "base/BaseException.h"
#include "base/BaseUserInteraction.h"
#include "doc/GfxGestBitmap.h"
#include "fct/FctPictures.h"
#include "base/BaseLoader.h"
#include "gfx/GfxBitmap.h"
#include "gfx/GfxComment.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxLoader.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxNumBlock.h"
#include "gfx/GfxObjFound.h"
#include "gfx/GfxPlotES.h"
#include "gfx/GfxSelection.h"
#include "gfx/GfxShapes.h"
#include "gfx/GfxWizard.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxPictureSection.h"
#include "gfx/GfxPictures.h"
#include "platform/gfx/QtPicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <typeinfo>

#include <gtest/gtest.h>

namespace {

// Makes a square picture of one colour as PNG bytes in memory, without a file. Different colours
// give different contents, which the sharing tests use.
QByteArray Png(QRgb colour, int side = 8)
{
    EnsureGfxTestApp();
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The file is closed by the destructor of QFile, so the content is complete when this returns. A
// failing ASSERT_TRUE leaves only this helper; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads four bytes, low byte first. Each goes through uint8_t because char may be signed and a
// value from 0x80 up would then fill the higher bits with ones. The caller must make sure that at
// + 3 is within the array.
uint32_t U32(const QByteArray& b, int at)
{
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

}  // namespace

TEST(GfxPictures, BmpFilesByteForByte)
{
    EnsureGfxTestApp();
    QImage mono(10, 3, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    mono.setPixel(0, 0, 0);  // top-left black
    const QByteArray bmp = gfxpicture::EncodeBmp(mono);
    QByteArray expected;
    expected += QByteArray::fromHex("424d");      // "BM" as 19778
    expected += QByteArray::fromHex("4a000000");  // 14 + 40 + 8 + 3 rows of 4
    expected += QByteArray::fromHex("00000000");
    expected += QByteArray::fromHex("3e000000");  // offset 62
    // In order: header size 40, width 10, height 3, one plane, one bit per pixel, no compression,
    // 12 bytes of pixels, two unused resolutions, 2 colours used and 0 for the important ones.
    expected += QByteArray::fromHex("28000000" "0a000000" "03000000" "0100" "0100" "00000000" "0c000000"
                                    "00000000" "00000000" "02000000" "00000000");
    expected += QByteArray::fromHex("00000000" "ffffff00");
    // Ten white pixels are ten one bits, FF C0, and two zero bytes fill the row up to 4. The black
    // pixel at (0, 0) clears the highest bit of its row, which gives 7F C0.
    expected += QByteArray::fromHex("ffc00000" "ffc00000" "7fc00000");  // bottom row first
    EXPECT_EQ(bmp.toHex().toStdString(), expected.toHex().toStdString());

    QImage colour(3, 2, QImage::Format_RGB888);
    colour.fill(qRgb(1, 2, 3));
    const QByteArray deep = gfxpicture::EncodeBmp(colour);
    // The pixel data starts right after the two headers, 14 + 40 = 54, because a 24-bit picture
    // carries its colours itself.
    EXPECT_EQ(U32(deep, 10), 54u);            // no colour table
    EXPECT_EQ(U32(deep, 46), 0u);             // colours used
    EXPECT_EQ(deep.size(), 54 + 2 * 12);      // rows of 9 bytes padded to 12
    // BMP stores blue first, so the colour (1, 2, 3) is written as 03 02 01.
    EXPECT_EQ(deep.mid(54, 3), QByteArray::fromHex("030201"));

    // Qt reads what we write back as the same picture.
    EXPECT_EQ(gfxpicture::Decode(bmp).convertToFormat(QImage::Format_RGB32),
              mono.convertToFormat(QImage::Format_RGB32));

    // Caught by hand rather than with EXPECT_THROW so that the error type can be checked as well.
    // The failure line is reached only if nothing was thrown.
    try {
        gfxpicture::SaveBitmapToFile(mono, QStringLiteral("/nonexistent-folder-i35/x.bmp"));
        ADD_FAILURE() << "written";
    } catch (const CFctBitmapException& error) {
        EXPECT_EQ(error.type, CFctBitmapException::kCannotCreate);
    }
    EXPECT_THROW(gfxpicture::EncodeBmp(QImage()), CFctBitmapException);
}

TEST(GfxPictures, DecodingRefusesHugeHeadersAndOtherFiles)
{
    EnsureGfxTestApp();
    EXPECT_FALSE(gfxpicture::Decode(Png(qRgb(1, 2, 3))).isNull());
    // A BMP header claiming 100000 x 100000 pixels, with almost no pixels.
    QImage tiny(1, 1, QImage::Format_RGB888);
    QByteArray huge = gfxpicture::EncodeBmp(tiny);
    // The width is at offset 18 and the height at 22, low byte first: A0 86 01 00 is 0x0186A0 =
    // 100000. The fourth byte of each is already 0 in a 1 x 1 picture, so three bytes are enough.
    huge[18] = static_cast<char>(0xA0), huge[19] = static_cast<char>(0x86), huge[20] = 0x01;
    huge[22] = static_cast<char>(0xA0), huge[23] = static_cast<char>(0x86), huge[24] = 0x01;
    EXPECT_TRUE(gfxpicture::Decode(huge).isNull());
    EXPECT_TRUE(gfxpicture::Decode(QByteArray("#!/bin/sh\necho hi\n")).isNull());

    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("a.png"));
    WriteFile(png, Png(qRgb(9, 9, 9), 12));
    EXPECT_EQ(gfxpicture::GetImageFileSize(png), QSize(12, 12));
    EXPECT_EQ(gfxpicture::GetImageFileSize(folder.filePath(QStringLiteral("none.png"))), QSize(0, 0));
    // The palette has 256 entries even though a 2 x 2 RGB32 image has no colour table of its own.
    EXPECT_EQ(gfxpicture::CreatePaletteFromBitmap(QImage(2, 2, QImage::Format_RGB32)).size(), 256u);
}

class GfxPictureSharing : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGfxTestApp();
        SetBaseUserInteraction(&ui);
    }
    // The program keeps a plain pointer to ui, which dies with the fixture, so it is cleared after
    // each test.
    void TearDown() override { SetBaseUserInteraction(nullptr); }
    // Stands in for the user: it counts the boxes and answers each with 1, so a test with a
    // missing file does not wait for a click.
    struct QuietUi : IBaseUserInteraction {
        int boxes = 0;
        QString LoadResString(uint32_t) override { return QStringLiteral("%s"); }
        int MessageBoxText(const QString&, uint32_t) override { return ++boxes, 1; }
        void ShowDeletedFunctions(const QStringList&, bool) override {}
    } ui;
    QTemporaryDir folder;
};

TEST_F(GfxPictureSharing, EntriesAreSharedByExactNameAndContent)
{
    const QString path = folder.filePath(QStringLiteral("Logo.png"));
    WriteFile(path, Png(qRgb(200, 0, 0)));
    CGfxGestBitmap pictures;
    // The reference is still used after later calls have added entries, so the store must not move
    // its entries in memory when it grows.
    CGfxBitmapInfo& first = gfxpicture::FindOrLoad(pictures, path);
    EXPECT_FALSE(first.bytes.isEmpty());
    EXPECT_EQ(&gfxpicture::FindOrLoad(pictures, path), &first);  // shared
    EXPECT_EQ(pictures.Entries().size(), 1u);

    // Another case of the name is another picture.
    const QString upper = folder.filePath(QStringLiteral("LOGO.png"));
    // The bytes are the same as in the first file, so only the spelling of the name can cause the
    // separate entry.
    WriteFile(upper, Png(qRgb(200, 0, 0)));
    EXPECT_NE(&gfxpicture::FindOrLoad(pictures, upper), &first);

    // New content under the same name: a new entry; the first keeps its bytes.
    const QByteArray before = first.bytes;
    WriteFile(path, Png(qRgb(0, 0, 250)));
    CGfxBitmapInfo& changed = gfxpicture::FindOrLoad(pictures, path);
    EXPECT_NE(&changed, &first);
    EXPECT_EQ(first.bytes, before);

    // A file that is no picture is never embedded.
    const QString script = folder.filePath(QStringLiteral("notes.txt"));
    WriteFile(script, QByteArray("not a picture"));
    EXPECT_TRUE(gfxpicture::FindOrLoad(pictures, script).bytes.isEmpty());
    // A missing file is named in a box and gives an entry without bytes.
    ui.boxes = 0;
    EXPECT_TRUE(gfxpicture::FindOrLoad(pictures, folder.filePath(QStringLiteral("gone.png"))).bytes.isEmpty());
    EXPECT_GE(ui.boxes, 1);

    // Only used entries travel, with the bytes they keep.
    CBaseObjet user;
    // Of the entries made above only this one gets a user, which is why the count is 1. Its file
    // is deleted first: being used depends on the users, not on the disk.
    first.AddUser(&user);
    QFile::remove(path);
    EXPECT_EQ(pictures.CountUsed(), 1);
}

TEST_F(GfxPictureSharing, TheSectionIsTheStoreOfBlockPictures)
{
    CGfxPictureSection section;
    std::unique_ptr<IFctPictureEntry> fresh = section.CreateEntry();
    // A record as a block's memory stream carries it.
    const QByteArray png = Png(qRgb(0, 128, 0), 20);
    std::vector<uint8_t> data(4096);
    CBaseBuffer out(true, kBaseMediumTransfer);
    out.Attach(data.data(), static_cast<uint32_t>(data.size()));
    // The order is fixed: name, id, length, then the bytes of the picture. Serialize reads them
    // back in the same order from the same memory.
    out.WriteString(QStringLiteral("/pictures/pump.png"));
    out.WriteDword(4321);
    out.WriteDword(static_cast<uint32_t>(png.size()));
    out.WriteRaw(png.constData(), static_cast<uint32_t>(png.size()));
    CBaseBuffer in(false, kBaseMediumTransfer);
    in.Attach(data.data(), static_cast<uint32_t>(data.size()));
    fresh->Serialize(in);
    EXPECT_EQ(fresh->GetPictureId(), 4321u);
    // Reading an id moves the counter for new entries past it, so an entry created later cannot
    // get the number 4321 a second time.
    EXPECT_GE(CGfxBitmapInfo().id, 4322u);  // the id read is reserved
    const k52::platform::PictureHandle block = fresh->MakeBlockBitmap();
    ASSERT_FALSE(block.IsNull());
    // The picture is 20 x 20, yet the bitmap for a block measures 43 x 43: it is scaled or framed
    // to the block's size, whatever the source.
    EXPECT_EQ(k52::platform::GetQtImage(block)->size(), QSize(43, 43));
    // The section takes over ownership and fresh is empty from here on, so the entry is reached
    // through the returned pointer.
    IFctPictureEntry* added = section.AddEntry(std::move(fresh));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(section.FindByNameAndId(QStringLiteral("/pictures/pump.png"), 4321), added);
    EXPECT_EQ(section.FindByNameAndId(QStringLiteral("/Pictures/pump.png"), 4321), nullptr);
    EXPECT_EQ(section.GetData().Entries().size(), 1u);

    // A length beyond the bytes left fails before anything is allocated.
    std::vector<uint8_t> bad(64, 0);
    CBaseBuffer badOut(true, kBaseMediumTransfer);
    badOut.Attach(bad.data(), static_cast<uint32_t>(bad.size()));
    badOut.WriteString(QStringLiteral("x"));
    badOut.WriteDword(1);
    // The length claims about two gigabytes while the whole buffer has 64 bytes. It must be
    // compared with what is left before memory is reserved for it.
    badOut.WriteDword(0x7FFFFFF0);
    CBaseBuffer badIn(false, kBaseMediumTransfer);
    badIn.Attach(bad.data(), static_cast<uint32_t>(bad.size()));
    EXPECT_THROW(section.CreateEntry()->Serialize(badIn), CBaseException);
}

TEST(GfxBitmap, StoredFormsAndDrawingWithoutADocument)
{
    EnsureGfxTestApp();
    CGfxBitmap picture;
    picture.SetFileName(QStringLiteral("a.png"));
    picture.SetRect({10, 10, 60, 40});
    std::vector<uint8_t> bytes = StoredBytes(picture);
    CGfxBitmap read;
    StoredReader reader(bytes, 71, 8);
    read.Serialize(reader.stream);
    EXPECT_EQ(read.GetFileName(), QStringLiteral("a.png"));
    EXPECT_EQ(read.GetPictureId(), 0u);
    EXPECT_EQ(read.GetMaskKind(), 0x40000004u);
    GfxDrawAttributes attributes;
    read.GetDrawAttributes(attributes);
    EXPECT_EQ(attributes, (GfxDrawAttributes{1, 0, 1}));

    // Without a document there is no entry: only the outline shows.
    FakeDiagramView view;
    GfxCanvas canvas;
    read.Draw(canvas.surface, &view);
    const QImage image = canvas.Finish();
    // The rectangle is {10, 10, 60, 40}, so (10, 20) lies on its left edge and must be black,
    // while (30, 20) lies inside and stays the white of the canvas.
    EXPECT_EQ(image.pixel(10, 20), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 255, 255));

    CGfxBitmapRes resource;
    resource.SetResourceId(4146);
    std::vector<uint8_t> resourceBytes = StoredBytes(resource);
    CGfxBitmapRes readResource;
    StoredReader resourceReader(resourceBytes, 71, 8);
    readResource.Serialize(resourceReader.stream);
    EXPECT_EQ(readResource.GetResourceId(), 4146u);
    EXPECT_TRUE(readResource.IsHollow());
}

TEST(GfxPictures, BitmapUtilities)
{
    EnsureGfxTestApp();
    // Knows the single bitmap 543 and answers other numbers with an empty handle, so both the
    // found and the missing case can be tested without real resources.
    struct Resources : IFctResources {
        k52::platform::PictureHandle LoadPictureFile(const QString&) override { return {}; }
        k52::platform::PictureHandle LoadBitmapResource(std::uint32_t number) override
        {
            if (number != 543)
                return {};
            QImage image(4, 2, QImage::Format_Indexed8);
            image.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
            image.fill(1);
            return k52::platform::MakeQtPicture(image);
        }
    } resources;
    SetFctResources(&resources);
    std::vector<QRgb> palette;
    EXPECT_FALSE(gfxpicture::LoadResourceBitmap(543, &palette).IsNull());
    EXPECT_EQ(palette, (std::vector<QRgb>{qRgb(1, 2, 3), qRgb(4, 5, 6)}));
    EXPECT_EQ(gfxpicture::GetResourceBitmapSize(543), QSize(4, 2));
    EXPECT_EQ(gfxpicture::GetResourceBitmapSize(544), QSize(0, 0));
    EXPECT_TRUE(gfxpicture::LoadResourceBitmap(544).IsNull());
    // The stub is a local, so the program-wide pointer to it is cleared before the test ends.
    SetFctResources(nullptr);
    EXPECT_EQ(gfxpicture::GetBitmapSize({}), QSize(0, 0));

    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    EXPECT_EQ(gfxpicture::RenderPictureToBitmap(picture, 6, 4).size(), QSize(6, 4));
    // An empty picture still gives a bitmap of the size asked for, filled with black.
    EXPECT_EQ(gfxpicture::RenderPictureToBitmap({}, 3, 3).pixel(1, 1), qRgb(0, 0, 0));

    // White is the key: masked, blackened, and left out when drawn.
    QImage keyed(2, 1, QImage::Format_RGB32);
    keyed.setPixel(0, 0, qRgb(255, 255, 255));
    keyed.setPixel(1, 0, qRgb(200, 0, 0));
    // This changes its input as well: the white pixel becomes white in the mask and black in
    // keyed. The mask therefore has to be made before drawing, and keyed no longer holds the
    // original colours.
    const QImage mask = gfxpicture::MakeTransparentMask(keyed, 0);
    EXPECT_EQ(mask.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(mask.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(keyed.pixel(0, 0), qRgb(0, 0, 0));
    GfxCanvas canvas(20, 10);
    canvas.image.fill(qRgb(0, 0, 255));
    // Two source pixels are stretched over 20, so each covers 10 columns: x = 2 falls in the
    // transparent half and shows the blue beneath, x = 17 falls in the red half.
    gfxpicture::DrawTransparent(mask, canvas.surface, {0, 0, 20, 10}, keyed, QRect(0, 0, 2, 1));
    const QImage drawn = canvas.Finish();
    EXPECT_EQ(drawn.pixel(2, 5), qRgb(0, 0, 255));   // the key's half keeps the destination
    EXPECT_EQ(drawn.pixel(17, 5), qRgb(200, 0, 0));
}

TEST(GfxLoader, TheObjectLoaderBuildsEverySheetGraphic)
{
    EnsureGfxTestApp();
    // The loader builds objects from the kind in each record, so the creators must be registered
    // before LoadObjects is called.
    RegisterGfxObjectCreators();
    std::vector<std::unique_ptr<CGfxObjet>> made;
    made.emplace_back(new CGfxBitmap);
    made.emplace_back(new CGfxBitmapRes);
    made.emplace_back(new CGfxForme);
    made.emplace_back(new CGfxNote);
    made.emplace_back(new CGfxSelection);
    made.emplace_back(new CGfxFonction);
    made.emplace_back(new CGfxPlotES);
    made.emplace_back(new CGfxComment);
    made.emplace_back(new CGfxNumBlock);
    made.emplace_back(new CGfxLigne);
    made.emplace_back(new CGfxEllipse);
    made.emplace_back(new CGfxCarre);
    made.emplace_back(new CGfxObjFound);
    made.emplace_back(new CGfxTexte);
    made.emplace_back(new CGfxWizard);
    std::vector<uint8_t> bytes(16384);
    CBaseBuffer out(true, kBaseMediumFile);
    out.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    for (auto& graphic : made)
        graphic->Serialize(out);
    // Cut to what was written, so that the loader meets the end of the data right after the last
    // record and not a run of zeros.
    bytes.resize(out.GetPosition());

    CBaseBuffer in(false, kBaseMediumFile);
    in.SetFormatVersion(71);
    in.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(LoadObjects(in, 0, nullptr), 1);
    for (auto& graphic : made) {
        // Looked up by the id that was stored, which ties each loaded object to the graphic it was
        // written from.
        CBaseObjet* object = FindLoadedObject(graphic->GetId());
        ASSERT_NE(object, nullptr) << std::hex << graphic->GetKind();
        EXPECT_EQ(object->GetKind(), graphic->GetKind());
        // Compares the actual classes through the virtual types, as an equal kind alone would not
        // prove that the right class was built.
        EXPECT_EQ(typeid(*object), typeid(*graphic));
    }
    // The loaded objects and the load context outlive a call to LoadObjects, so both are cleared
    // here, after the last use of the objects found.
    CleanupLoadedObjects();
    ResetLoadContextForTests();
}

TEST(GfxWizard, StoredFormAndAnUnknownWizard)
{
    CGfxWizard wizard;
    EXPECT_EQ(wizard.Rect(), (BaseRect{0, 0, 43, 43}));
    EXPECT_EQ(wizard.GetMaskKind(), BaseKind::kGfxFonction);
    wizard.SetWizardId(1234);
    const std::vector<uint8_t> bytes = StoredBytes(wizard);
    // The wizard id closes the record as two bytes, low byte first: 1234 is 0x04D2, hence D2 and
    // then 04.
    EXPECT_EQ(bytes[bytes.size() - 2], 0xD2);
    EXPECT_EQ(bytes.back(), 0x04);
    CGfxWizard read;
    StoredReader reader(bytes, 71, 8);
    read.Serialize(reader.stream);
    EXPECT_EQ(read.GetWizardId(), 1234);
    CBaseGestObjet list;
    // No wizard is known under 1234, so nothing is created: the result is 0 and the list stays
    // empty.
    EXPECT_EQ(read.Instantiate(list), 0);
    EXPECT_EQ(list.GetCount(), 0);
}
