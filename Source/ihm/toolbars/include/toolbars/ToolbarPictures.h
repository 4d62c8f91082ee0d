// What the frame's bars share: their picture files, found in the program
// folder by the text that names them, and the scheme's colours as Qt's.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// The picture named by text `number` in the program folder; a path where
// nothing is when the file is missing (the item then has no button).
QString ToolbarPicturePath(std::uint32_t number);
// Entry `index` of the current colour scheme.
QColor SchemeColour(int index);
// A COLORREF (0x00BBGGRR) as a colour.
QColor ColourOf(std::uint32_t colorref);
