// Steps on a program's sheet, made of real gestures only, and what a person
// sees of them: blocks taken from the palette's tabs and dropped, where a
// placed block shows its pins, the ink a drawing leaves, the fields of a
// block's parameter window.
#pragma once

#include <optional>

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSet>
#include <QStringList>
#include <QString>

class QLineEdit;
class QWidget;

namespace journey {

class Workshop;

// The palette's blocks sit at the right end of the bars: the person widens
// the window until they show, and the window has settled at its new size.
void Widen(Workshop& workshop);

// The sheet as the person sees it before a gesture on it, at rest: the
// window done with its last move or resize, the sheet's window active and
// its view holding the keyboard (its empty corner clicked, which clears the
// selection), its drawing settled. Each of those, coming during the gesture,
// would repaint the whole view and show what the gesture changed whether or
// not the program asked for it to be drawn.
QImage SheetAtRest(Workshop& workshop, QWidget& sheet);

// The palette's tab of the title `tab`, scrolled into view and clicked;
// true when its block `oneOfItsBlocks` shows.
bool OpenPaletteTab(Workshop& workshop, const QString& tab, const QString& oneOfItsBlocks);

// Drags the palette's block named `name` onto the sheet at rest at `at`;
// true when the sheet's drawing on the screen changed.
bool PlaceBlock(Workshop& workshop, QWidget& sheet, const QString& name, QPoint at);

// Clicks an empty corner of the sheet, which clears the selection.
void ClickEmptyCorner(Workshop& workshop, QWidget& sheet);

// The smallest rectangle that holds every pixel the two images differ in;
// empty when they are alike.
QRect ChangedBox(const QImage& before, const QImage& after);

// A block as the person sees it placed: the part of the sheet its drop
// changed, once it is no longer selected.
struct PlacedBlock {
    QImage before;
    QImage after;
    QRect box;
};
std::optional<PlacedBlock> PlaceAndSee(Workshop& workshop, QWidget& sheet, const QString& name, QPoint at);

// Outputs are the marks furthest right of a block, inputs furthest left.
QPoint OutputPin(const PlacedBlock& placed);
QPoint FirstInputPin(const PlacedBlock& placed);
// Every pin mark of one side of a block, top to bottom: the tips of the
// marks that stand off the block's body, a point of each a press hits.
enum class Side { Inputs, Outputs };
QList<QPoint> Pins(const PlacedBlock& placed, Side side);

// A line drawn through the point, give or take its pin's few pixels.
bool DarkNear(const QImage& image, QPoint at);

// The colours a gesture drew: those the image after shows far more of than
// the image before, which showed little of them.
QSet<QRgb> DrawnColours(const QImage& before, const QImage& after);
// How many pixels of the image have one of the colours. Counting colours
// rather than comparing pictures keeps the check true when a step scrolls.
int Ink(const QImage& image, const QSet<QRgb>& colours);
// The width on the screen of what carries the colours: how large the sheet
// draws what has them.
int InkWidth(const QImage& image, const QSet<QRgb>& colours);
// A new program's sheet, the window widened, with an AND gate placed at
// `at`: the sheet and the colours the gate is drawn in. Nothing when a
// step failed.
struct SheetWithGate {
    QWidget* sheet = nullptr;
    QSet<QRgb> ink;
};
std::optional<SheetWithGate> NewSheetWithGate(Workshop& workshop, QPoint at);
// The width on the screen of what carries the colours once the sheet no
// longer shows it `former` pixels wide (after a zoom); 0 when it never does.
int InkWidthOnceChanged(QWidget& sheet, const QSet<QRgb>& colours, int former);

// What the context menu a right press on the sheet at `at` opened: its
// items as the person reads them (mnemonics dropped, in order), and whether
// the item asked for was chosen.
struct ContextMenuSeen {
    QStringList items;
    bool chosen = false;
};
// Right-clicks the point as a person does: the button is let go over the
// menu, then the enabled item that reads `choose` is clicked; without such
// an item (or with `choose` empty) the menu is closed with Escape. The menu
// runs its own loop from the press on, so all of it happens inside that
// loop once the menu shows.
ContextMenuSeen OpenContextMenu(Workshop& workshop, QWidget& sheet, QPoint at, const QString& choose = {});

// The field that follows the label reading `label` in the window.
QLineEdit* FieldAfter(Workshop& workshop, QWidget& window, const QString& label);
// Types `text` over what the field holds.
void TypeOver(Workshop& workshop, QLineEdit& field, const QString& text);
// Whether a person can type into the field.
bool Editable(const QLineEdit* field);

// The Edit menu's undo and redo items as the person reads them, "-" for
// one that cannot be chosen.
struct History {
    QString undo;
    QString redo;
};
History ReadHistory(Workshop& workshop);

}  // namespace journey
