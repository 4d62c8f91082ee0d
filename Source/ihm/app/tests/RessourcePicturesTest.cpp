#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include "LangTable.h"
#include "TestApplication.h"
#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "app/ShellFctResources.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "platform/Path.h"
#include "platform/ProgramFolder.h"
#include "platform/gfx/QtPicture.h"

namespace {

// Each picture file is a plain colour, so a lookup tells where it came from.
void Picture(const QString& path, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
}

TEST(RessourcePicturesTest, LookupOrder)
{
    TestApplication();
    QTemporaryDir program;
    const QString folder = program.path() + u'/';
    const QString all = folder + QStringLiteral("K7Images/K7Images_Lang_ALL/");
    const QString french = folder + QStringLiteral("K7Images/K7Images_Lang_0/");
    Picture(all + QStringLiteral("0357.bmp"), Qt::red);
    Picture(french + QStringLiteral("0357.bmp"), Qt::green);
    Picture(french + QStringLiteral("0358.bmp"), Qt::green);
    Picture(french + QStringLiteral("0358.png"), Qt::blue);
    Picture(french + QStringLiteral("0359.png"), Qt::blue);
    Picture(all + QStringLiteral("0360.png"), Qt::red);  // only .bmp counts there
    Picture(folder + QStringLiteral("K7Images/Fct/bloc.png"), Qt::red);
    Picture(french + QStringLiteral("Fct/bloc.png"), Qt::green);
    Picture(folder + QStringLiteral("K7Images/Fct/autre.png"), Qt::red);

    CBaseRessources ressources(folder, {});
    ressources.SetLanguage(0);
    ASSERT_TRUE(ressources.HasImagesFolder());
    CRessourcePictures pictures(ressources);

    struct Case {
        std::uint32_t number;
        QColor colour;  // invalid: no picture
    } cases[] = {{357, Qt::red}, {358, Qt::green}, {359, Qt::blue}, {360, QColor()}, {361, QColor()}};
    for (const Case& c : cases) {
        const QImage image = pictures.LoadBitmapById(c.number);
        if (c.colour.isValid()) {
            ASSERT_FALSE(image.isNull()) << c.number;
            EXPECT_EQ(image.pixelColor(0, 0), c.colour) << c.number;
            EXPECT_EQ(image.size(), QSize(4, 3)) << "pictures keep their size";
        } else {
            EXPECT_TRUE(image.isNull()) << c.number;
        }
    }
    EXPECT_EQ(pictures.LoadImageByName(QStringLiteral("bloc.png")).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(pictures.LoadImageByName(QStringLiteral("autre.png")).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(pictures.LoadImageByName(QStringLiteral("absent.png")).isNull());
    EXPECT_TRUE(pictures.LoadImageByName(QStringLiteral("../../K7Images_Lang_ALL/0357.bmp")).isNull());

    InstallBuiltInPictures();
    QTemporaryDir bare;
    CBaseRessources noImages(bare.path() + u'/', {});
    noImages.SetLanguage(0);
    CRessourcePictures none(noImages);
    EXPECT_FALSE(noImages.HasImagesFolder());
    EXPECT_TRUE(none.LoadImageByName(QStringLiteral("bloc.png")).isNull());
    EXPECT_EQ(none.LoadBitmapById(357).size(), QSize(600, 368)) << "the built-in picture";
    EXPECT_EQ(none.LoadBitmapById(137).size(), QSize(350, 223)) << "the front face's panel";
    EXPECT_TRUE(none.LoadBitmapById(361).isNull());
    EXPECT_TRUE(none.OpenAnimation(12).isEmpty());
    ResetPaintObjects();
}

// A picture's size is read from the headers of the files it would be made
// from, in the same order: each place a picture by number comes from gives
// its own size (each fixture picture has its own), and a file that would
// not make a picture passes to the next place as it does for the picture.
TEST(RessourcePicturesTest, ThePictureSizeIsTheSizeOfThePictureThatWouldBeMade)
{
    TestApplication();
    InstallBuiltInPictures();
    QTemporaryDir program;
    const QString folder = program.path() + u'/';
    const QString all = folder + QStringLiteral("K7Images/K7Images_Lang_ALL/");
    const QString french = folder + QStringLiteral("K7Images/K7Images_Lang_0/");
    const auto picture = [](const QString& path, QSize size, const char* format = nullptr) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path, format)) << path.toStdString();
    };
    const auto damaged = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    picture(all + QStringLiteral("0357.bmp"), {5, 3});
    picture(french + QStringLiteral("0357.bmp"), {9, 9});
    picture(french + QStringLiteral("0358.bmp"), {6, 4});
    picture(french + QStringLiteral("0358.png"), {9, 9});
    picture(french + QStringLiteral("0359.png"), {7, 5});
    picture(all + QStringLiteral("0362.bmp"), {8, 2}, "PNG");  // read by its contents
    // Damaged: no picture, a ".bmp" cut short of its rows, each passed over.
    damaged(all + QStringLiteral("0137.bmp"), "BM not a picture");
    QImage cut(10, 10, QImage::Format_RGB888);
    cut.fill(Qt::red);
    QByteArray cutBytes;
    {
        QBuffer buffer(&cutBytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(cut.save(&buffer, "BMP"));
    }
    damaged(all + QStringLiteral("0363.bmp"), cutBytes.left(cutBytes.size() - 40));
    picture(french + QStringLiteral("0363.png"), {3, 11});
    damaged(french + QStringLiteral("0364.png"), "\x89PNG not a picture");

    CBaseRessources ressources(folder, {});
    ressources.SetLanguage(0);
    ASSERT_TRUE(ressources.HasImagesFolder());
    const CRessourcePictures pictures(ressources);
    CShellFctResources blockResources(ressources);
    const struct Case {
        std::uint32_t number;
        QSize size;
        const char* from;
    } cases[] = {
        {357, {5, 3}, "the all-languages file before the language's"},
        {358, {6, 4}, "the language's .bmp before its .png"},
        {359, {7, 5}, "the language's .png"},
        {362, {8, 2}, "a picture under another format's suffix"},
        {137, {350, 223}, "the built-in picture past a damaged file"},
        {363, {3, 11}, "the next file past a cut one"},
        {364, {0, 0}, "none: a damaged file and nothing built in"},
        {361, {0, 0}, "none at all"},
    };
    for (const Case& c : cases) {
        // The size first, while no picture of the number was ever decoded.
        const QSize size = pictures.GetBitmapSizeById(c.number);
        EXPECT_EQ(size, c.size) << c.number << ": " << c.from;
        EXPECT_EQ(size, pictures.LoadBitmapById(c.number).size()) << c.number << ": " << c.from;
        EXPECT_EQ(blockResources.GetBitmapResourceSize(c.number), size) << c.number;
        const auto made = blockResources.LoadBitmapResource(c.number);
        EXPECT_EQ(QSize(made.Width(), made.Height()), size) << c.number;
    }
    ResetPaintObjects();
}

// Pictures by number through the process's pictogram maker, as the bars
// keep them, and as the blocks get them.
TEST(RessourcePicturesTest, PicturesThroughTheMakerAndForTheBlocks)
{
    TestApplication();
    CIhmColorManager colours;
    CGfxPictoMaker maker;
    SetPaintObjects(&colours, &maker);
    InstallBuiltInPictures();
    QTemporaryDir program;
    const QString folder = program.path() + u'/';
    const QString all = folder + QStringLiteral("K7Images/K7Images_Lang_ALL/");
    Picture(all + QStringLiteral("0357.bmp"), Qt::red);
    Picture(all + QStringLiteral("4146.bmp"), Qt::green);
    QDir().mkpath(folder + QStringLiteral("K7Images/K7Images_Lang_0"));
    QFile damaged(folder + QStringLiteral("K7Images/K7Images_Lang_0/0543.bmp"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("BM not a picture");
    damaged.close();

    CBaseRessources ressources(folder, {});
    ressources.SetLanguage(0);
    const CRessourcePictures pictures(ressources);
    const auto file = pictures.LoadBitmapHandleById(357);
    ASSERT_FALSE(file.IsNull());
    EXPECT_EQ(QSize(file.Width(), file.Height()), QSize(4, 3)) << "the file wins, at its own size";
    EXPECT_EQ(k52::platform::GetQtImage(file)->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(pictures.LoadBitmapById(543).size(), LoadBuiltInPicture(543).size()) << "damaged: the built-in one";
    EXPECT_FALSE(LoadBuiltInPicture(543).isNull());
    EXPECT_EQ(maker.GetKeptCount(), 1u) << "the image forms keep nothing";
    EXPECT_EQ(ressources.DeleteBitmap(file), 1);
    EXPECT_EQ(ressources.DeleteBitmap(file), 0);

    CFctPictureCache::Instance().Clear();
    {
        CShellFctResources blockResources(ressources);
        EXPECT_EQ(GetFctResources(), &blockResources);
        const auto picture = CFctPictureCache::Instance().GetTypeBitmap(kBitmapDefaultBlock, 0);
        ASSERT_FALSE(picture.IsNull());
        EXPECT_EQ(k52::platform::GetQtImage(picture)->pixelColor(1, 1), QColor(Qt::green));
    }
    EXPECT_EQ(GetFctResources(), nullptr);
    CFctPictureCache::Instance().Clear();
    EXPECT_EQ(maker.GetKeptCount(), 0u);
    ResetPaintObjects();
}

// Every picture the program asks for by a name in its texts, as the built
// program finds it: a bar's picture is a file of the program folder, a name
// without a folder is a block or wizard picture, from the images folder or
// drawn by the program. A name that resolves to nothing would be an empty
// button or a block without its picture.
TEST(RessourcePicturesTest, EveryPictureTheTextsNameResolvesInTheBuiltProgram)
{
    TestApplication();
    CIhmColorManager colours;
    CGfxPictoMaker maker;
    SetPaintObjects(&colours, &maker);
    InstallBuiltInPictures();
    const QString folder = QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/';
    CBaseRessources ressources(folder, {});
    ressources.SetLanguage(0);
    CShellFctResources blockResources(ressources);

    std::vector<std::uint32_t> named;
    for (std::size_t i = 0; i < kBuiltinFrenchTexts.count; ++i) {
        const LangText& entry = kBuiltinFrenchTexts.texts[i];
        const QString text = QString::fromUtf16(entry.text);
        if (!text.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive) &&
            !text.endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive))
            continue;
        named.push_back(entry.number);
        if (text.contains(u'\\')) {
            const auto file = k52::platform::FindInFolder(folder.toStdString(), QString(text).replace(u'\\', u'/').toStdString());
            ASSERT_TRUE(file.has_value()) << entry.number << " " << text.toStdString();
            EXPECT_FALSE(QImage(QString::fromStdString(file->string())).isNull()) << entry.number << " " << text.toStdString();
        } else {
            const k52::platform::PictureHandle picture = blockResources.LoadPictureFile(text);
            EXPECT_FALSE(picture.IsNull()) << entry.number << " " << text.toStdString();
        }
    }
    // The timer wizard's and the macro blocks' pictures are among them.
    EXPECT_NE(std::find(named.begin(), named.end(), 42164u), named.end());
    EXPECT_NE(std::find(named.begin(), named.end(), 42165u), named.end());

    // The controller choice wizard's pictures, named by the wizard's pages.
    for (const char* name : {"K7Ctlg/image_presentation_controleur.bmp", "K7Ctlg/fond_select_controleur.bmp"})
        EXPECT_FALSE(QImage(folder + QString::fromLatin1(name)).isNull()) << name;
    CFctPictureCache::Instance().Clear();
    ResetPaintObjects();
}

TEST(RessourcePicturesTest, IconsAndAnimations)
{
    TestApplication();
    QTemporaryDir program;
    const QString folder = program.path() + u'/';
    Picture(folder + QStringLiteral("K7Images/K7Images_Lang_2/0042.ico"), Qt::green);
    QDir().mkpath(folder + QStringLiteral("K7Images/K7Images_Lang_ALL"));
    QFile(folder + QStringLiteral("K7Images/K7Images_Lang_ALL/0007.gif")).open(QIODevice::WriteOnly);
    Picture(folder + QStringLiteral("IconK7.ico"), Qt::blue);
    // Damaged icons: one the program also has built in, one it has not.
    for (const char* name : {"K7Images/K7Images_Lang_ALL/0198.ico", "K7Images/K7Images_Lang_ALL/0044.ico"}) {
        QFile damaged(folder + QLatin1String(name));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("\0\0\1\0 not an icon");
    }

    CBaseRessources ressources(folder, {});
    ressources.SetLanguage(2);
    CRessourcePictures pictures(ressources);
    EXPECT_EQ(pictures.LoadIconById(42).pixmap(4, 3).toImage().pixelColor(1, 1), QColor(Qt::green));
    EXPECT_TRUE(pictures.LoadIconById(43).isNull());
    EXPECT_EQ(pictures.LoadIconById(198).pixmap(32, 32).toImage(),
              QIcon(QStringLiteral(":/k52/icons/0198.png")).pixmap(32, 32).toImage()) << "damaged: the built-in one";
    EXPECT_TRUE(pictures.LoadIconById(44).isNull()) << "damaged, none built in";
    EXPECT_FALSE(pictures.LoadAppIcon().isNull());
    EXPECT_EQ(pictures.OpenAnimation(7), folder + QStringLiteral("K7Images/K7Images_Lang_ALL/0007.gif"));
    EXPECT_TRUE(pictures.OpenAnimation(8).isEmpty());
}

// The application's icon: "IconK7.ico" of the program folder when it holds a
// picture, else our own built-in icon 1060; a damaged file is passed over.
TEST(RessourcePicturesTest, TheApplicationIconIsTheProgramFoldersElseOurOwn)
{
    TestApplication();
    const auto drawn = [](const QIcon& icon) {
        return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage builtIn = drawn(QIcon(QStringLiteral(":/k52/icons/1060.png")));
    ASSERT_FALSE(builtIn.isNull()) << "icon 1060 is built in";
    EXPECT_NE(builtIn.pixelColor(16, 16), builtIn.pixelColor(4, 16)) << "a picture, not a plain square";

    enum class File { None, BluePicture, Damaged };
    const std::pair<const char*, File> cases[] = {
        {"no file", File::None}, {"a picture", File::BluePicture}, {"a damaged file", File::Damaged}};
    for (const auto& [name, file] : cases) {
        QTemporaryDir program;
        const QString folder = program.path() + u'/';
        const QString path = folder + QStringLiteral("IconK7.ico");
        if (file == File::BluePicture)
            Picture(path, Qt::blue);
        if (file == File::Damaged) {
            QFile damaged(path);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write("ICO not a picture");
        }
        CBaseRessources ressources(folder, {});
        const QIcon icon = CRessourcePictures(ressources).LoadAppIcon();
        ASSERT_FALSE(icon.isNull()) << name;
        if (file == File::BluePicture)
            EXPECT_EQ(drawn(icon).pixelColor(1, 1), QColor(Qt::blue)) << name;
        else
            EXPECT_EQ(drawn(icon), builtIn) << name;
    }
}

}  // namespace

// The block pages' pictures (the analog ranges, the totaliser's modes) and
// icons (the comparison operators, the Modbus lines' directions), the timers'
// pictures and the calendar icon, and the program properties page's icons of
// title, author and version.
TEST(RessourcePicturesTest, TheBlockPagesPicturesAreBuiltIn)
{
    TestApplication();
    for (const std::uint32_t number : {552u, 553u, 554u, 555u, 733u, 735u, 4095u, 4096u, 4097u, 4098u, 4129u, 4130u})
        EXPECT_FALSE(LoadBuiltInPicture(number).isNull()) << number;
    QTemporaryDir program;
    CBaseRessources ressources(program.path() + u'/', {});
    CRessourcePictures pictures(ressources);
    for (const std::uint32_t number : {198u, 199u, 200u, 201u, 202u, 203u, 298u, 1042u, 1045u, 1062u, 1064u, 1065u})
        EXPECT_FALSE(pictures.LoadIconById(number).isNull()) << number;
}
