// Journeys of a bar hidden at start: the drawing bar, chosen in the View menu
// of a new program, floats beside the window with its buttons drawn and
// their captions.
#include <QAbstractButton>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"

using journey::Workshop;

namespace hidden_bars_journey {

QDockWidget* ShownBar(QMainWindow& window, const QString& title)
{
    for (QDockWidget* bar : window.findChildren<QDockWidget*>())
        if (bar->isVisible() && bar->windowTitle() == title)
            return bar;
    return nullptr;
}

// The colours of a picture; one for a blank place.
QSet<QRgb> Colours(const QImage& picture)
{
    QSet<QRgb> colours;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(rgb.pixel(x, y));
    return colours;
}

}  // namespace hidden_bars_journey

namespace hbj = hidden_bars_journey;

// Hidden until chosen, then on the screen: its command buttons with their
// captions, each drawn with a picture of its own (not a blank square).
TEST(HiddenBarsJourney, TheDrawingBarShowsItsButtonsWhenFirstChosen)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const QString title = QStringLiteral("Dessin");
        ASSERT_TRUE(journey::NewProgram(workshop));
        EXPECT_EQ(hbj::ShownBar(workshop.Window(), title), nullptr) << "shown at start";

        workshop.ChooseMenu({QStringLiteral("Affichage"), QStringLiteral("Barre de dessin")});
        QDockWidget* bar = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (bar = hbj::ShownBar(workshop.Window(), title)) != nullptr; }))
            << "the View menu did not show the drawing bar";
        EXPECT_TRUE(bar->isFloating());

        // The command buttons, by their captions (the arrows and colour
        // swatches beside some of them have none).
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* button : bar->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->parentWidget() != bar && !button->toolTip().isEmpty())
                buttons.push_back(button);
        // The floating bar is as wide as its buttons: no empty strip beside them.
        int rightmost = 0;
        for (QAbstractButton* button : buttons)
            rightmost = std::max(rightmost, button->mapTo(bar, QPoint(button->width(), 0)).x());
        EXPECT_LE(bar->width() - rightmost, 8) << "an empty strip " << bar->width() - rightmost << " pixels wide";

        QStringList captions;
        for (QAbstractButton* button : buttons)
            captions.push_back(button->toolTip());
        for (const char* caption : {"Ligne", "Rectangle", "Ellipse", "Zone de texte", "Couleur du trait", "Grouper"})
            EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;

        QSet<QByteArray> pictures;
        for (QAbstractButton* button : buttons) {
            QImage seen;
            EXPECT_TRUE(Workshop::WaitFor([&] {
                seen = journey::OnScreen(*button);
                return !seen.isNull() && hbj::Colours(seen).size() > 2;
            })) << "a blank button: " << button->toolTip().toStdString();
            const QImage rgb = seen.convertToFormat(QImage::Format_RGB32);
            pictures.insert(QByteArray(reinterpret_cast<const char*>(rgb.constBits()), rgb.sizeInBytes()));
        }
        EXPECT_GT(pictures.size(), buttons.size() / 2) << "the buttons do not show pictures of their own";
    }));
}
