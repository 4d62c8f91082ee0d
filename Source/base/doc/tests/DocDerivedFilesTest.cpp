// The paths of the files written beside a project.
#include "doc/DocDerivedFiles.h"
#include "doc/IhmProjetDoc.h"

#include <gtest/gtest.h>

#include <array>

TEST(DocPathsTest, ProjectExtensionAndDerivedPaths)
{
    struct Case {
        const char* path;
        const char* forced;
    };
    // Only a suffix of the last path component counts: the dot in "a.b" is no extension, so "prog"
    // gains ".pk7", and the folder "/x.pk5" keeps its name while "y.pk5" becomes "y.pk7".
    const Case cases[] = {
        {"/p/Essai.pk5", "/p/Essai.pk7"},
        {"/p/Essai", "/p/Essai.pk7"},
        {"/p/a.b/prog", "/p/a.b/prog.pk7"},
        {"/x.pk5/y.pk5", "/x.pk5/y.pk7"},
        {"/p/Essai.old.PK7", "/p/Essai.old.PK7"},  // the same file, not another
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CIhmProjetDoc doc;
        doc.SetPathName(QString::fromLatin1(c.path));
        doc.ForceProjectExtension();
        EXPECT_EQ(doc.GetPathName(), QString::fromLatin1(c.forced));
    }
    EXPECT_EQ(CIhmProjetDoc::GetDerivedXmlPath(QStringLiteral("/p/Essai.pk7")), QStringLiteral("/p/Essai.rpk7"));
    EXPECT_EQ(CIhmProjetDoc::GetDerivedImagePath(QStringLiteral("/p/Essai.pk7")), QStringLiteral("/p/Essai.gprs"));
}

TEST(DocPathsTest, ProjectPathAtTheHeadOfTheImage)
{
    const QString folder = QStringLiteral("/opt/k52/bin/");
    // 11 + 120 + 10 = 141 characters; less the folder's 13 that leaves 128, which is still too
    // long, so the file name alone is expected.
    const QString deep = QStringLiteral("/home/user/") + QString(120, u'd') + QStringLiteral("/Pompe.pk7");
    const QString inFolder = folder + QString(120, u'e') + QStringLiteral("/Pompe.pk7");
    struct Case {
        QString path;
        QByteArray expected;
    };
    // The cut goes by length, not by a matching prefix: the last path, 133 characters, lies
    // outside the folder yet loses its first 13, leaving 120 X's.
    const Case cases[] = {
        {QStringLiteral("/home/user/Pompe é.pk7"), QByteArray("/HOME/USER/POMPE \xC9.PK7")},
        // Too long: the program folder's length goes from its left, then
        // only the file name stays.
        {deep, QByteArray("POMPE.PK7")},
        {inFolder, QByteArray("POMPE.PK7")},
        {QStringLiteral("/a/") + QString(130, u'x'), (QStringLiteral("/A/") + QString(130, u'X')).mid(13).toLatin1().left(128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::array<std::uint8_t, 200> image;
        // A nonzero fill shows whether the unused tail of the field is really zeroed.
        image.fill(0xFF);
        WriteProjectPath(image.data(), c.path, folder);
        const QByteArray head(reinterpret_cast<const char*>(image.data()), kDocImagePathBytes);
        // Padding with zeros to the full field width makes the comparison cover the tail too.
        EXPECT_EQ(head, c.expected.leftJustified(kDocImagePathBytes, '\0', true));
        // The first byte after the field must keep its fill, or the write ran past its end.
        EXPECT_EQ(image[kDocImagePathBytes], 0xFF);
    }
}
