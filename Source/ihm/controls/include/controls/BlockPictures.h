// The pictures of the standard block types, drawn by code from one table of
// shapes, symbols and glyphs (BlockPictureTable.cpp): what a block type shows
// on its palette button, on the sheet, in the function bar and in the block
// lists. A picture file of the images folder with the same name still takes
// precedence; these stand in for every file that is not there.
#pragma once

#include <cstdint>
#include <optional>

#include <QImage>
#include <QString>

#include "platform/Picture.h"

namespace block_pictures {

// What a picture file name of a block type names: "%05u_%d_%d.bmp" (type,
// variant, state 0 normal or 1 active) or "%05u_ico.bmp" (the palette icon,
// variant -1).
struct PictureKey {
    std::uint16_t type = 0;
    int variant = 0;
    int state = 0;
    friend bool operator==(const PictureKey&, const PictureKey&) = default;
};
inline constexpr int kIconVariant = -1;

std::optional<PictureKey> ParsePictureFileName(const QString& fileName);

// Whether the table draws the type.
bool HasPicture(std::uint16_t type);
// The picture's own size: that of a block with up to three pins a side, or
// for the step blocks, whose pins sit on the picture, the size their pin
// places need.
QSize NaturalSize(std::uint16_t type);
// The picture at width x height, transparent around the block's body; null
// for a type the table does not draw or an empty size.
QImage Draw(const PictureKey& key, int width, int height);

// The drawn picture of a picture file name, at its own size and drawn again
// at any other (platform MakeDrawnPicture); null for a name that is neither
// a block picture of a drawn type nor one the program asks for by a name
// of its own (the timer wizard's "Ctrl_Timers.bmp").
k52::platform::PictureHandle MakePicture(const QString& fileName);

}  // namespace block_pictures
