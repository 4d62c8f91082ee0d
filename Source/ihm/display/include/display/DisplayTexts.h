// Texts of the controller's 4 x 18 character screen that the display and
// text blocks and their parameter pages share: the text of a display text
// layout, the date format placeholder, the field clamp of the display
// layouts and the screen of a text block.
#pragma once

#include "BlockInstance.h"

#include <QString>

#include <array>
#include <optional>

namespace display {

inline constexpr int kScreenColumns = 18;
inline constexpr int kScreenRows = 4;
inline constexpr int kScreenCells = kScreenColumns * kScreenRows;

// The characters of a display text layout: P3 characters from P4 on, each
// the display code (byte-swapped) of its parameter. The count is limited to
// the screen's 72 cells.
QString DisplayLineToText(const ParamBlock& block);

// The date placeholder of a date format: 1 "MM.DD.YY", 2 (and no document)
// "YY.MM.DD", any other "DD.MM.YY".
QString GetDateFormatText(std::optional<int> documentDateFormat);

// Moves the start cell P2 back so that a field of that width ends on the
// screen; returns P2.
int ClampDisplayFieldWidth(ParamBlock& block, int fieldWidth);

// What a text block's screen needs of the block and its controller.
struct TextBlockItems {
    // Whether the controller has a hardware clock: the values are then
    // numbered after the date, time and calibration items.
    bool hardClock = false;
    QString dateFormatText = QStringLiteral("DD.MM.YY");
    // For each value slot, the label of the block output feeding its input
    // ("<block number> <output label>"); empty when not connected.
    std::array<QString, 4> valueLabels;
};

// The 72-character screen of a text block, row by row, from its parameters,
// with the placeholder of each variable over its cells. `names`, when given,
// receives the description of each variable in screen order.
QString BuildTextBlockDisplay(const ParamBlock& block, const TextBlockItems& items,
                              std::array<QString, 4>* names = nullptr);

}  // namespace display
