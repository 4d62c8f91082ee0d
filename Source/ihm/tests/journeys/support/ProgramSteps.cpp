#include "ProgramSteps.h"

#include <QMdiArea>

#include <algorithm>
#include <QWidget>

#include "Journey.h"

namespace journey {

QString CommunicationTitle()
{
    return QStringLiteral("Configuration de la communication du contrôleur");
}

bool ClickButton(Workshop& workshop, QWidget& window, const QString& text)
{
    QWidget* button = workshop.WithText(text, &window);
    if (!button || !button->isEnabled())
        return false;
    workshop.Click(button);
    return true;
}

bool NewProgram(Workshop& workshop)
{
    bool finished = false;
    workshop.WhenModalShows([&](QWidget& wizard) {
        if (!ClickButton(workshop, wizard, QStringLiteral("Suivant")))
            return;
        if (!Workshop::WaitFor([&] { return workshop.WithText(QStringLiteral("OK"), &wizard) != nullptr; }))
            return;
        finished = ClickButton(workshop, wizard, QStringLiteral("OK"));
    });
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Nouveau")});
    return finished && workshop.ModalsAnswered() &&
           Workshop::WaitFor([&] { return workshop.WithToolTip(CommunicationTitle()) != nullptr; });
}

void Widen(Workshop& workshop)
{
    workshop.Window().resize(2600, 1000);
    Workshop::WaitFor([&] { return workshop.Window().width() == 2600; });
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

std::optional<PlacedBlock> PlaceAndSee(Workshop& workshop, QWidget& sheet, const QString& name, QPoint at)
{
    QWidget* button = workshop.WithToolTip(name);
    if (!button)
        return std::nullopt;
    PlacedBlock placed;
    placed.before = sheet.grab().toImage();
    workshop.Drag(button, {}, &sheet, at);
    workshop.Click(&sheet, QPoint(sheet.width() - 20, sheet.height() - 20));
    placed.after = sheet.grab().toImage();
    const int width = std::min(placed.before.width(), placed.after.width());
    const int height = std::min(placed.before.height(), placed.after.height());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (placed.before.pixel(x, y) != placed.after.pixel(x, y))
                placed.box |= QRect(x, y, 1, 1);
    if (placed.box.isEmpty())
        return std::nullopt;
    return placed;
}

QPoint OutputPin(const PlacedBlock& placed)
{
    const int x = placed.box.right();
    return {x - 2, FirstChangeInColumn(placed, x)};
}

QPoint FirstInputPin(const PlacedBlock& placed)
{
    const int x = placed.box.left();
    return {x + 2, FirstChangeInColumn(placed, x) + 2};
}

QWidget* Sheet(Workshop& workshop)
{
    QList<QMdiArea*> areas = workshop.Shown<QMdiArea>();
    if (areas.isEmpty())
        return nullptr;
    QMdiArea* area = areas.front();
    return Workshop::WidgetAt(area->mapToGlobal(area->rect().center()));
}

}  // namespace journey
