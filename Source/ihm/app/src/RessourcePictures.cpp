/*
 * Finds the program's pictures, icons, cursors and animations by number or by name, and turns them
 * into Qt images or platform handles. Files in the images folders come first, and pictures built
 * into the program stand in for numbers that have no usable file. Bitmaps go through a picture
 * maker, which scales and places them and owns the resulting handles; icons, cursors and
 * animations are looked up directly. The built-in pictures reach the maker through the source that
 * InstallBuiltInPictures registers.
 */
#include "app/RessourcePictures.h"

#include <QFileInfo>
#include <QPixmap>

#include "app/BaseRessources.h"
#include "controls/GfxPictoMaker.h"
#include "platform/Path.h"
#include "platform/gfx/QtPicture.h"

namespace {

constexpr std::uint32_t kAppIcon = 1060;
// Pictures by number and by name keep their own size, centred.
constexpr std::uint32_t kPictureFlags = PictoFlags::kNaturalSize;

// The image of a picture built by `make` with a maker: the process's, else
// one of its own for this call; the maker keeps nothing afterwards.
template <typename Make>
QImage BuildImage(Make make)
{
    CGfxPictoMaker local;
    CGfxPictoMaker& maker = GetPictoMaker() ? *GetPictoMaker() : local;
    const k52::platform::PictureHandle picture = make(maker);
    const QImage* image = k52::platform::GetQtImage(picture);
    // Taken before DeleteBitmap, since neither the handle nor the image behind it may be used
    // afterwards.
    const QImage copy = image ? *image : QImage();
    maker.DeleteBitmap(picture);
    return copy;
}

// Pads to four digits: 7 with ".bmp" gives "0007.bmp", while 12345 keeps its five.
QString Numbered(std::uint32_t number, const char* extension)
{
    return QString::asprintf("%04lu", static_cast<unsigned long>(number)) + QLatin1String(extension);
}

// The path of a picture in the program's Qt resources, such as ":/k52/icons/1060.png", or an empty
// string when there is none, which callers test for.
QString BuiltIn(const char* kind, std::uint32_t number, const char* extension)
{
    const QString path = QStringLiteral(":/k52/%1/").arg(QLatin1String(kind)) + Numbered(number, extension);
    return QFileInfo::exists(path) ? path : QString();
}

// An icon file, read with the size checks of every picture file; null when
// there is none or it holds no picture.
QIcon IconFromFile(const QString& path)
{
    const QImage image = k52::platform::ReadPictureFile(path);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace

// The folder for -1 is searched with every extension before the language's folder, so a file there
// wins over a translated one. Only the file's presence counts here: a damaged file still ends the
// search.
QString CRessourcePictures::FindNumbered(std::uint32_t number, std::initializer_list<const char*> extensions) const
{
    if (!m_ressources.HasImagesFolder())
        return {};
    const int language = m_ressources.GetLanguageIndex();
    std::vector<QString> candidates;
    for (const char* extension : extensions)
        candidates.push_back(m_ressources.GetImagesFolder(-1) + Numbered(number, extension));
    for (const char* extension : extensions)
        candidates.push_back(m_ressources.GetImagesFolder(language) + Numbered(number, extension));
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

// Candidates in order of preference, not checked for existence; a .png is considered in the
// language's folder only. MakeById and GetBitmapSizeById share this list so that size and picture
// are sought in the same places.
std::vector<QString> CRessourcePictures::NumberedBitmapFiles(std::uint32_t number) const
{
    if (!m_ressources.HasImagesFolder())
        return {};
    const int language = m_ressources.GetLanguageIndex();
    return {m_ressources.GetImagesFolder(-1) + Numbered(number, ".bmp"),
            m_ressources.GetImagesFolder(language) + Numbered(number, ".bmp"),
            m_ressources.GetImagesFolder(language) + Numbered(number, ".png")};
}

k52::platform::PictureHandle CRessourcePictures::MakeById(CGfxPictoMaker& maker, std::uint32_t number) const
{
    for (const QString& candidate : NumberedBitmapFiles(number)) {
        // A candidate that yields no picture, missing or unreadable, just passes the turn to the
        // next, and the built-in resource comes last.
        if (auto picture = maker.MakeBitmapFromFile(candidate, {}, 0, kPictureFlags, kAlignCentre))
            return picture;
    }
    return maker.MakeBitmapFromResource(number, {}, 0, kPictureFlags, kAlignCentre);
}

QSize CRessourcePictures::GetBitmapSizeById(std::uint32_t number) const
{
    for (const QString& candidate : NumberedBitmapFiles(number)) {
        // An empty size means the file gave none, so the search goes on as in MakeById.
        if (const QSize size = CGfxPictoMaker::GetFilePictureSize(candidate); !size.isEmpty())
            return size;
    }
    return CGfxPictoMaker::GetResourcePictureSize(number);
}

k52::platform::PictureHandle CRessourcePictures::MakeByName(CGfxPictoMaker& maker, const QString& fileName) const
{
    // A block's picture name must stay inside the images folder.
    if (!m_ressources.HasImagesFolder() || !k52::platform::IsContainedName(fileName.toStdString()))
        return {};
    // The language's folder comes first here, the reverse of the order for numbers.
    for (const QString& folder : {m_ressources.GetFctImagesFolder(m_ressources.GetLanguageIndex()),
                                  m_ressources.GetFctImagesFolder(-1)}) {
        if (auto picture = maker.MakeBitmapFromFile(folder + fileName, {}, 0, kPictureFlags, kAlignCentre))
            return picture;
    }
    return {};
}

QImage CRessourcePictures::LoadBitmapById(std::uint32_t number) const
{
    return BuildImage([&](CGfxPictoMaker& maker) { return MakeById(maker, number); });
}

k52::platform::PictureHandle CRessourcePictures::LoadBitmapHandleById(std::uint32_t number) const
{
    // The handle stays with the maker that built it, so only the process's maker will do: one
    // local to this call would be gone before the caller used the picture. Without it the result
    // is a null handle.
    return GetPictoMaker() ? MakeById(*GetPictoMaker(), number) : k52::platform::PictureHandle();
}

QImage CRessourcePictures::LoadImageByName(const QString& fileName) const
{
    return BuildImage([&](CGfxPictoMaker& maker) { return MakeByName(maker, fileName); });
}

// Needs the process's maker, for the same reason as LoadBitmapHandleById; LoadImageByName works
// without one because it returns an image of its own.
k52::platform::PictureHandle CRessourcePictures::LoadImageHandleByName(const QString& fileName) const
{
    return GetPictoMaker() ? MakeByName(*GetPictoMaker(), fileName) : k52::platform::PictureHandle();
}

QIcon CRessourcePictures::LoadIconById(std::uint32_t number) const
{
    // A damaged file counts as none: the built-in icon stands in, as for pictures.
    if (const QIcon file = IconFromFile(FindNumbered(number, {".ico"})); !file.isNull())
        return file;
    const QString builtIn = BuiltIn("icons", number, ".png");
    return builtIn.isEmpty() ? QIcon() : QIcon(builtIn);
}

QIcon CRessourcePictures::LoadAppIcon() const
{
    // The icon file beside the program replaces the numbered one; if it is missing or unreadable,
    // number 1060 goes through the usual search.
    const QIcon file = IconFromFile(m_ressources.GetProgramFolder() + QStringLiteral("IconK7.ico"));
    return file.isNull() ? LoadIconById(kAppIcon) : file;
}

QCursor CRessourcePictures::LoadCursorById(std::uint32_t number) const
{
    QString file = FindNumbered(number, {".cur"});
    // The built-in cursor stands in only when no .cur file is found. A file that is found but
    // cannot be read leads to the arrow below.
    if (file.isEmpty())
        file = BuiltIn("cursors", number, ".png");
    const QPixmap picture = file.isEmpty() ? QPixmap() : QPixmap::fromImage(k52::platform::ReadPictureFile(file));
    // With no hot spot given, Qt takes the centre of the picture.
    return picture.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(picture);
}

// Returns a path for the caller to open, either a file or a ":/k52/animations/" resource, and an
// empty string when neither exists.
QString CRessourcePictures::OpenAnimation(std::uint32_t number) const
{
    const QString file = FindNumbered(number, {".gif"});
    return file.isEmpty() ? BuiltIn("animations", number, ".gif") : file;
}

QImage LoadBuiltInPicture(std::uint32_t number)
{
    const QString path = BuiltIn("pictures", number, ".png");
    return path.isEmpty() ? QImage() : k52::platform::ReadPictureFile(path);
}

// Looks up the same path as LoadBuiltInPicture, so both agree on which numbers exist; an unknown
// number gives an invalid size, as it gives a null image there.
QSize GetBuiltInPictureSize(std::uint32_t number)
{
    const QString path = BuiltIn("pictures", number, ".png");
    return path.isEmpty() ? QSize() : k52::platform::ReadPictureFileSize(path);
}

// Has to run before a maker is asked for a numbered resource, as MakeById does once its files
// fail.
void InstallBuiltInPictures()
{
    SetPictoResourceSource(LoadBuiltInPicture, GetBuiltInPictureSize);
}
