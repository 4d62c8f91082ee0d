/*
 * Gathers what the dialogs share: the caption, checks on number fields, window placement, button
 * rows and column widths. The field checks work through the data exchange, which tells whether the
 * dialog is being filled or read. Placement is computed as plain rectangles first and applied to
 * the window afterwards. The functions hold no dialog state of their own.
 */
#include "dialogs/DialogHelpers.h"

#include <algorithm>

#include <QGuiApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>
#include <QWidget>

#include "app/AppMessages.h"
#include "app/OstraneApp.h"
#include "app/BaseRessources.h"
#include "platform/MessageBox.h"
#include "platform/ui/ControlRegistry.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr int kMaxFieldChars = 31;
constexpr std::uint32_t kTextNonZero = 37072;
constexpr std::uint32_t kTextAppTitle = 57344;  // the title without an application (a test)

void ShowNonZeroMessage()
{
    const unsigned type = k52::platform::kMbOk | k52::platform::kMbIconExclamation;
    // Without an application object the text goes straight to the platform's message box.
    if (COstraneApp* app = GetOstraneApp())
        app->Messages().MessageBoxId(kTextNonZero, type);
    else
        k52::platform::AppMessageBox(LoadShellString(kTextNonZero), type);
}
}  // namespace

QString AppCaption()
{
    if (const COstraneApp* app = GetOstraneApp())
        return app->GetAppTitle();
    return LoadShellString(kTextAppTitle);
}

// Filling writes the number into the field; saving parses it back. An empty field on saving leaves
// value untouched and is not refused.
void DDX_IntFormat(k52::ui::DataExchange& exchange, int id, int& value)
{
    exchange.PrepareControl(id);
    if (!exchange.IsSaving()) {
        k52::ui::SetControlText(exchange.GetDialog(), id, QString::number(value).left(kMaxFieldChars));
        return;
    }
    const QString text = k52::ui::ControlText(exchange.GetDialog(), id).left(kMaxFieldChars);
    if (text.isEmpty())
        return;
    // Accepts an optional sign and digits between blanks or tabs. Digits too large for an int pass
    // the pattern but fail in toInt, which clears ok.
    static const QRegularExpression number(QStringLiteral("^[ \\t]*([+-]?[0-9]+)[ \\t]*$"));
    const QRegularExpressionMatch match = number.match(text);
    bool ok = false;
    // "0" and "007" are accepted, while "-0" and "+0" yield zero without a leading "0" and are
    // refused.
    const int parsed = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    // As the original reader did: a zero result must be written starting with "0".
    if (ok && parsed == 0 && !match.captured(1).startsWith(QLatin1Char('0')))
        ok = false;
    if (!ok)
        exchange.Refuse(k52::ui::GetStandardTexts().badInteger);
    value = parsed;
}

// For ranges that span zero, such as -10 to 10: zero passes the range check, so it needs its own
// message and failure.
void DDV_NonZeroMinMax(k52::ui::DataExchange& exchange, long value, long minimum, long maximum)
{
    k52::ui::DDV_MinMaxInt(exchange, value, minimum, maximum);
    if (value == 0) {
        ShowNonZeroMessage();
        exchange.Fail();
    }
}

// Returns the height the text really took, which can differ from that of the rectangle given.
int DrawTextDC(QPainter& painter, const QString& text, const QRect& rectangle, int flags)
{
    QRect drawn;
    painter.drawText(rectangle, flags, text, &drawn);
    return drawn.height();
}

void CenterWindowOnScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    window.move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

// Keeps the window where it is if it does not touch inSight; otherwise tries below it, then above.
// QRect's right() and bottom() lie one pixel inside the edge, hence the + 1 terms.
QPoint PlaceClearOf(const QRect& window, const QRect& inSight, const QRect& screen)
{
    constexpr int kGap = 8;
    if (!window.intersects(inSight))
        return window.topLeft();
    // The inner max keeps the upper bound from falling under the lower one when the window is
    // wider than the screen, which std::clamp does not allow.
    const int left = std::clamp(window.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - window.width()));
    // With inSight ending at 299, the window starts at 308; 200 pixels high, it ends at 508 and
    // fits a screen 600 high.
    const int below = inSight.bottom() + 1 + kGap;
    if (below + window.height() <= screen.bottom() + 1)
        return {left, below};
    const int above = inSight.top() - kGap - window.height();
    // If there is no room above either, the window sticks to the top of the screen and may cover
    // part of inSight.
    return {left, std::max(screen.top(), above)};
}

void MoveClearOf(QWidget& window, const QRect& inSight)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window.frameGeometry();
    const QPoint place = PlaceClearOf(frame, inSight, screen->availableGeometry());
    if (place != frame.topLeft())
        window.move(window.pos() + (place - frame.topLeft()));
}

void AddDialogButtons(QWidget& dialog, k52::ui::ControlRegistry& controls, QBoxLayout& layout,
                      std::initializer_list<std::pair<int, std::uint32_t>> buttons)
{
    for (auto [id, text] : buttons) {
        auto* button = new QPushButton(LoadShellString(text), &dialog);
        controls.SetControl(id, button);
        layout.addWidget(button);
    }
}

int ColumnTextWidth(const QAbstractItemView& view, const QHeaderView& header, int column)
{
    return std::max(view.sizeHintForColumn(column), header.sectionSizeHint(column));
}

void SetColumnWidthsFittingTexts(QTreeView& list, std::span<const int> widths)
{
    // The given widths are minimums: 65 becomes 90 if the widest text or the header needs 90.
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        list.setColumnWidth(column, std::max(widths[static_cast<std::size_t>(column)],
                                             ColumnTextWidth(list, *list.header(), column)));
}
