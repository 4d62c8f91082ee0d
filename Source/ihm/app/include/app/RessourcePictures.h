// Pictures, icons and animations by number or by name: files of the images
// folder "K7Images/" of the program folder first (all languages, then the
// interface language), else the program's built-in ones.
#pragma once

#include <cstdint>
#include <vector>

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

#include "platform/Picture.h"

class CBaseRessources;
class CGfxPictoMaker;

class CRessourcePictures {
public:
    explicit CRessourcePictures(const CBaseRessources& ressources) : m_ressources(ressources) {}

    // "%04lu.bmp" of the all-languages folder, then ".bmp" and ".png" of the
    // interface language's folder; else the built-in picture; null if none.
    // Built by the pictogram maker at the picture's own size.
    QImage LoadBitmapById(std::uint32_t number) const;
    // The size of that picture, from the headers of the same files in the
    // same order, no picture decoded; (0, 0) when there is none.
    QSize GetBitmapSizeById(std::uint32_t number) const;
    // The same picture kept by the process's pictogram maker, for owners that
    // keep it and give it back with CBaseRessources::DeleteBitmap; null
    // without maker.
    k52::platform::PictureHandle LoadBitmapHandleById(std::uint32_t number) const;
    // A block picture: the interface language's "Fct/" folder, then the
    // all-languages one; null without images folder or file.
    QImage LoadImageByName(const QString& fileName) const;
    k52::platform::PictureHandle LoadImageHandleByName(const QString& fileName) const;
    // "%04lu.ico" of the all-languages folder, then of the language's; else
    // the built-in icon; null if none. A file that holds no picture counts as none.
    QIcon LoadIconById(std::uint32_t number) const;
    // "IconK7.ico" of the program folder, else icon 1060 (our own built in).
    QIcon LoadAppIcon() const;
    // "%04lu.cur" of the all-languages folder, then of the language's; else
    // the built-in cursor; the arrow when there is none.
    QCursor LoadCursorById(std::uint32_t number) const;
    // The "%04lu.gif" animation to open, empty when there is none.
    QString OpenAnimation(std::uint32_t number) const;

private:
    // The files a picture by number is looked for in, in order.
    std::vector<QString> NumberedBitmapFiles(std::uint32_t number) const;
    k52::platform::PictureHandle MakeById(CGfxPictoMaker& maker, std::uint32_t number) const;
    k52::platform::PictureHandle MakeByName(CGfxPictoMaker& maker, const QString& fileName) const;
    // The first "%04lu" file of an extension, all languages first.
    QString FindNumbered(std::uint32_t number, std::initializer_list<const char*> extensions) const;

    const CBaseRessources& m_ressources;
};

// The program's built-in picture of a number; null when there is none.
QImage LoadBuiltInPicture(std::uint32_t number);
// Its size, read from its header; invalid when there is none.
QSize GetBuiltInPictureSize(std::uint32_t number);
// Makes the built-in pictures the pictogram maker's pictures by number.
void InstallBuiltInPictures();
