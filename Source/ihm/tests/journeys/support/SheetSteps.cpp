/*
 * Acts on a program's sheet through the Workshop's gestures and works out from screen images what
 * they drew. A drop is judged by two images, one taken at rest before it and one once the drawing
 * has settled after it; their difference gives the block's box, the colours it added and, scanned
 * column by column, its pins. Both images must show the same view, since pins are plain sheet
 * coordinates that go straight back into presses and drags. The rest reads or drives what
 * surrounds the sheet: palette tabs, context menu, parameter fields and the Edit menu.
 */
#include "SheetSteps.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include "Journey.h"
#include "ProgramSteps.h"
#include "frame/IhmMainFrame.h"

namespace journey {

namespace {

// The main window done with its last move or resize, whose end redraws
// every view of the program.
bool SizeMoveEnded(Workshop& workshop)
{
    // A window that is not a CIhmMainFrame has no such timer to wait for, so it counts as ended.
    const auto* frame = qobject_cast<const CIhmMainFrame*>(&workshop.Window());
    return !frame || !frame->SizeMoveTimer().isActive();
}

// PlaceBlock, with the sheet as it was before the drop.
bool PlaceBlockFrom(Workshop& workshop, QWidget& sheet, const QString& name, QPoint at, QImage& before)
{
    QWidget* button = workshop.WithToolTip(name);
    if (!button)
        return false;
    // Taken right before the drag: an earlier image could differ from the sheet for other reasons,
    // and the wait below would end before the drop was drawn.
    before = SheetAtRest(workshop, sheet);
    workshop.Drag(button, {}, &sheet, at);
    return Workshop::WaitFor([&] {
        const QImage now = OnScreen(sheet);
        return !now.isNull() && now != before;
    });
}

}  // namespace

void Widen(Workshop& workshop)
{
    workshop.Window().resize(2600, 1000);
    Workshop::WaitFor([&] { return workshop.Window().width() == 2600 && SizeMoveEnded(workshop); });
}

QImage SheetAtRest(Workshop& workshop, QWidget& sheet)
{
    Workshop::WaitFor([&] { return SizeMoveEnded(workshop); });
    ClickEmptyCorner(workshop, sheet);
    return Settled(sheet);
}

bool PlaceBlock(Workshop& workshop, QWidget& sheet, const QString& name, QPoint at)
{
    QImage before;
    return PlaceBlockFrom(workshop, sheet, name, at, before);
}

namespace {

QHash<QRgb, int> Histogram(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return counts;
}

}  // namespace

QSet<QRgb> DrawnColours(const QImage& before, const QImage& after)
{
    constexpr int kSeen = 40;
    const QHash<QRgb, int> old = Histogram(before);
    QSet<QRgb> drawn;
    const QHash<QRgb, int> now = Histogram(after);
    // A colour must gain 40 pixels and end above four times its former count. From 100 to 400 it
    // is left out, since 100 * 4 is not below 400; from 100 to 401 it counts. One absent before
    // reads as 0 and needs just the 40.
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (it.value() - old.value(it.key()) >= kSeen && old.value(it.key()) * 4 < it.value())
            drawn.insert(it.key());
    return drawn;
}

int Ink(const QImage& image, const QSet<QRgb>& colours)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += colours.contains(image.pixel(x, y)) ? 1 : 0;
    return count;
}

int InkWidth(const QImage& image, const QSet<QRgb>& colours)
{
    // These start values make the first match set both edges, and leave right below left when
    // nothing matches, which gives 0. Matches in columns 10 to 14 give 14 - 10 + 1 = 5.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (colours.contains(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

std::optional<SheetWithGate> NewSheetWithGate(Workshop& workshop, QPoint at)
{
    if (!NewProgram(workshop))
        return std::nullopt;
    Widen(workshop);
    SheetWithGate made{Sheet(workshop), {}};
    const std::optional<PlacedBlock> placed =
        made.sheet ? PlaceAndSee(workshop, *made.sheet, QStringLiteral("Et"), at) : std::nullopt;
    if (!placed)
        return std::nullopt;
    made.ink = DrawnColours(placed->before, placed->after);
    if (made.ink.isEmpty())
        return std::nullopt;
    return made;
}

int InkWidthOnceChanged(QWidget& sheet, const QSet<QRgb>& colours, int former)
{
    int width = 0;
    Workshop::WaitFor([&] {
        const QImage seen = OnScreen(sheet);
        width = seen.isNull() ? 0 : InkWidth(seen, colours);
        return width > 0 && width != former;
    });
    return width;
}

void ClickEmptyCorner(Workshop& workshop, QWidget& sheet)
{
    workshop.Click(&sheet, QPoint(sheet.width() - 20, sheet.height() - 20));
}

QRect ChangedBox(const QImage& before, const QImage& after)
{
    QRect box;
    const int width = std::min(before.width(), after.width());
    const int height = std::min(before.height(), after.height());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

std::optional<PlacedBlock> PlaceAndSee(Workshop& workshop, QWidget& sheet, const QString& name, QPoint at)
{
    PlacedBlock placed;
    if (!PlaceBlockFrom(workshop, sheet, name, at, placed.before))
        return std::nullopt;
    // The image before was taken with the selection cleared, so it is cleared here too; otherwise
    // selection marks could widen the box and be read as pins.
    ClickEmptyCorner(workshop, sheet);
    placed.after = Settled(sheet);
    placed.box = ChangedBox(placed.before, placed.after);
    if (placed.box.isEmpty())
        return std::nullopt;
    return placed;
}

namespace {

// The first changed point down the column: where a pin's mark starts.
int FirstChangeInColumn(const PlacedBlock& placed, int x)
{
    for (int y = placed.box.top(); y <= placed.box.bottom(); ++y)
        if (placed.before.pixel(x, y) != placed.after.pixel(x, y))
            return y;
    return placed.box.center().y();
}

}  // namespace

QPoint OutputPin(const PlacedBlock& placed)
{
    // right() is the last column inside the box: with left 100 and width 60 it is 159, so the
    // point lies at x 157, two pixels further in, at the height of the first changed row of column
    // 159.
    const int x = placed.box.right();
    return {x - 2, FirstChangeInColumn(placed, x)};
}

QPoint FirstInputPin(const PlacedBlock& placed)
{
    const int x = placed.box.left();
    return {x + 2, FirstChangeInColumn(placed, x) + 2};
}

namespace {

bool Changed(const PlacedBlock& placed, int x, int y)
{
    return placed.before.pixel(x, y) != placed.after.pixel(x, y);
}

// A column of the block's body: its changes run longer than any pin mark.
bool BodyColumn(const PlacedBlock& placed, int x)
{
    constexpr int kBodyRun = 20;
    int run = 0;
    for (int y = placed.box.top(); y <= placed.box.bottom(); ++y) {
        run = Changed(placed, x, y) ? run + 1 : 0;
        if (run >= kBodyRun)
            return true;
    }
    return false;
}

}  // namespace

QList<QPoint> Pins(const PlacedBlock& placed, Side side)
{
    // An output's mark points away from the block: its tip is the box's
    // outer column. An input's points into the block: its tip is the first
    // column drawn outside the body; further out a zigzag mark's turns
    // would read as pins of their own.
    int x = placed.box.right();
    if (side == Side::Inputs) {
        // If no column qualifies, body stops one past the right edge and x falls on the box's last
        // column.
        int body = placed.box.left();
        while (body <= placed.box.right() && !BodyColumn(placed, body))
            ++body;
        x = body - 1;
        const auto drawn = [&](int column) {
            for (int y = placed.box.top(); y <= placed.box.bottom(); ++y)
                if (Changed(placed, column, y))
                    return true;
            return false;
        };
        while (x > placed.box.left() && !drawn(x))
            --x;
    }
    QList<QPoint> pins;
    int start = -1;
    // The extra row past the bottom reads as unchanged, so a mark touching the bottom edge is
    // closed too. Rows 10 to 14 changed give start 10 and an end at y 15, hence a pin at (10 + 14)
    // / 2 = 12.
    for (int y = placed.box.top(); y <= placed.box.bottom() + 1; ++y) {
        const bool on = y <= placed.box.bottom() && Changed(placed, x, y);
        if (on && start < 0)
            start = y;
        if (!on && start >= 0) {
            pins.append({x, (start + y - 1) / 2});
            start = -1;
        }
    }
    return pins;
}

bool DarkNear(const QImage& image, QPoint at)
{
    // Looks at seven pixels of one column, from 3 above to 3 below, so it finds a line that
    // crosses that column; rows outside the image are skipped.
    constexpr int kSlack = 3;
    for (int dy = -kSlack; dy <= kSlack; ++dy)
        if (image.valid(at.x(), at.y() + dy) && qGray(image.pixel(at.x(), at.y() + dy)) < 100)
            return true;
    return false;
}

bool OpenPaletteTab(Workshop& workshop, const QString& tab, const QString& oneOfItsBlocks)
{
    constexpr int kMostScrolls = 10;
    for (int i = 0; i < kMostScrolls && !workshop.WithToolTip(tab); ++i) {
        QWidget* right = workshop.WithToolTip(QStringLiteral("Défiler vers la droite"));
        if (!right)
            return false;
        workshop.Click(right);
    }
    QWidget* title = workshop.WithToolTip(tab);
    if (!title)
        return false;
    workshop.Click(title);
    return Workshop::WaitFor([&] { return workshop.WithToolTip(oneOfItsBlocks) != nullptr; });
}

ContextMenuSeen OpenContextMenu(Workshop& workshop, QWidget& sheet, QPoint at, const QString& choose)
{
    ContextMenuSeen seen;
    QTimer watch;
    // A zero interval fires on each pass of the event loop, the menu's own included, which is how
    // the handler runs while Press below has not returned.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the gestures, so that no further tick can enter this handler while they
        // run.
        watch.stop();
        workshop.Release(menu, menu->mapFromGlobal(sheet.mapToGlobal(at)), {}, Qt::RightButton);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            seen.items << PlainText(action->text());
            // The first enabled match is kept, and the loop goes on so that items lists the whole
            // menu.
            if (!chosen && !choose.isEmpty() && action->isEnabled() && seen.items.back() == choose)
                chosen = action;
        }
        if (!chosen) {
            workshop.Key(Qt::Key_Escape);
            return;
        }
        seen.chosen = true;
        workshop.Click(menu, menu->actionGeometry(chosen).center());
    });
    watch.start();
    workshop.Press(&sheet, at, {}, Qt::RightButton);
    watch.stop();
    return seen;
}

QLineEdit* FieldAfter(Workshop& workshop, QWidget& window, const QString& label)
{
    bool seen = false;
    for (QWidget* widget : workshop.ShownWidgets(&window)) {
        if (auto* field = qobject_cast<QLineEdit*>(widget); field && seen)
            return field;
        // Tested after the field check, so only a field later in the list than the label is
        // returned; a label that is not found leaves seen false and the result null.
        if (widget == workshop.WithText(label, &window))
            seen = true;
    }
    return nullptr;
}

void TypeOver(Workshop& workshop, QLineEdit& field, const QString& text)
{
    workshop.Click(&field);
    workshop.Key(Qt::Key_A, Qt::ControlModifier);
    workshop.Type(text);
}

bool Editable(const QLineEdit* field)
{
    return field && field->isEnabled() && !field->isReadOnly();
}

History ReadHistory(Workshop& workshop)
{
    // Each placeholder stays when its item is not found, even if the menu opened.
    History history{QStringLiteral("<no menu>"), QStringLiteral("<no menu>")};
    QMenu* menu = workshop.OpenMenu(QStringLiteral("Edition"));
    if (!menu)
        return history;
    for (QAction* action : menu->actions()) {
        const QString text = journey::PlainText(action->text());
        const QString read = action->isEnabled() ? text : QStringLiteral("-");
        if (text.startsWith(QStringLiteral("Annuler")))
            history.undo = read;
        else if (text.startsWith(QStringLiteral("Rétablir")))
            history.redo = read;
    }
    // Closed and seen gone, so that the next gesture does not land on the menu.
    workshop.Key(Qt::Key_Escape);
    Workshop::WaitFor([menu] { return !menu->isVisible(); });
    return history;
}

}  // namespace journey
