#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "TestApplication.h"
#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"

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

    QTemporaryDir bare;
    CBaseRessources noImages(bare.path() + u'/', {});
    noImages.SetLanguage(0);
    CRessourcePictures none(noImages);
    EXPECT_FALSE(noImages.HasImagesFolder());
    EXPECT_TRUE(none.LoadImageByName(QStringLiteral("bloc.png")).isNull());
    EXPECT_EQ(none.LoadBitmapById(357).size(), QSize(600, 368)) << "the built-in picture";
    EXPECT_TRUE(none.LoadBitmapById(361).isNull());
    EXPECT_TRUE(none.OpenAnimation(12).isEmpty());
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

    CBaseRessources ressources(folder, {});
    ressources.SetLanguage(2);
    CRessourcePictures pictures(ressources);
    EXPECT_FALSE(pictures.LoadIconById(42).isNull());
    EXPECT_TRUE(pictures.LoadIconById(43).isNull());
    EXPECT_FALSE(pictures.LoadAppIcon().isNull());
    EXPECT_EQ(pictures.OpenAnimation(7), folder + QStringLiteral("K7Images/K7Images_Lang_ALL/0007.gif"));
    EXPECT_TRUE(pictures.OpenAnimation(8).isEmpty());
}

}  // namespace
