// Steps that many journeys share, each made of real gestures only: making a
// new program with the wizard, finding the sheet, answering a window by one
// of its buttons.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace journey {

class Workshop;

// The title block's COMMUNICATION button shows this tooltip (its caption is
// drawn), and the communication sheet this title.
QString CommunicationTitle();

// Clicks the enabled button of `window` that reads `text`; false when none shows.
bool ClickButton(Workshop& workshop, QWidget& window, const QString& text);

// File > New, then the wizard: the first controller, Next, then OK on the
// extension page. True when the program's window shows.
bool NewProgram(Workshop& workshop);

// The sheet: what lies under the middle of the window's document area.
QWidget* Sheet(Workshop& workshop);

// The palette's blocks sit at the right end of the bars: the person widens
// the window until they show.
void Widen(Workshop& workshop);

// The palette's tab of the title `tab`, scrolled into view and clicked;
// true when its blocks show.
bool OpenPaletteTab(Workshop& workshop, const QString& tab, const QString& oneOfItsBlocks);

// A block as the person sees it placed: the part of the sheet its drop
// changed, once it is no longer selected.
struct PlacedBlock {
    QImage before;
    QImage after;
    QRect box;
};

// Drags the palette's block of tooltip `name` onto the sheet at `at`, then
// clicks an empty corner; the block as it shows, none when the drop drew nothing.
std::optional<PlacedBlock> PlaceAndSee(Workshop& workshop, QWidget& sheet, const QString& name, QPoint at);

// Outputs are the marks furthest right of a block, inputs furthest left.
QPoint OutputPin(const PlacedBlock& placed);
QPoint FirstInputPin(const PlacedBlock& placed);

}  // namespace journey
