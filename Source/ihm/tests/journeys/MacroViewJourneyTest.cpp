// Journeys of the macro view: a macro made from blocks selected on the
// program's sheet shows its content in its own view as the program's view
// showed those blocks, pins on their blocks and links between them, at
// every zoom the view offers, read from what the screen shows.
#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include "Journey.h"
#include "MacroSteps.h"
#include "base/BaseAbonne.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxMacroConnexion.h"
#include "views/IhmMacroView.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "SimulationSteps.h"
#include "TimedProgramSteps.h"

using journey::ClickButton;
using journey::ClickEmptyCorner;
using journey::FieldAfter;
using journey::NewProgram;
using journey::OnScreen;
using journey::PlaceAndSee;
using journey::PlacedBlock;
using journey::Pins;
using journey::Sheet;
using journey::Side;
using journey::TypeOver;
using journey::Widen;
using journey::Workshop;

namespace macro_journey {

const QString kGate = QStringLiteral("Et");
const QString kOrGate = QStringLiteral("Ou");
const QString kMacroName = QStringLiteral("Porte");
const QString kIdentifier = QStringLiteral("PT");
constexpr QPoint kGatePlace(250, 250);
constexpr QPoint kOrPlace(450, 280);

// Ink, not paper: what a drawing leaves whatever the grid's dots under it.
bool Ink(QRgb pixel)
{
    return qGray(pixel) < 110;
}

// The ink of an image, pixel by pixel, row after row; with a reach, a
// pixel counts as ink when ink lies within that many pixels of it.
std::vector<bool> InkOf(const QImage& image, int reach = 0)
{
    const int width = image.width();
    const int height = image.height();
    std::vector<bool> ink(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Ink(image.pixel(x, y)))
                for (int dy = std::max(0, y - reach); dy <= std::min(height - 1, y + reach); ++dy)
                    for (int dx = std::max(0, x - reach); dx <= std::min(width - 1, x + reach); ++dx)
                        ink[std::size_t(dy) * std::size_t(width) + std::size_t(dx)] = true;
    return ink;
}

// How a picture's pattern lies on an image at one offset: the picture's
// ink pixels that fall on paper (misses) and its paper pixels that fall on
// ink (extra), out of its ink pixels.
struct Match {
    QPoint at;
    int ink = 0;
    int misses = 0;
    int extra = 0;
};

// Where the picture's ink shows in the image, as the same pattern: the
// first offset among `window` (every offset where the picture fits when
// null) at which nearly every ink pixel of the picture falls on ink of the
// image (all but one in `missShare`), and most paper pixels on paper (links
// from the macro's own inputs and outputs may reach the pins). The parts of
// the picture in `ignored` (texts that read otherwise in the image) count
// as neither. None when it shows nowhere, or when the picture holds too
// little ink to be told apart; `closest` then tells how near it came. With
// a reach, ink and paper count as such within that many pixels: the same
// drawing at another place rounds its edges to other pixels at a zoom that
// does not divide its positions.
std::optional<QPoint> FindDrawing(const QImage& image, const QImage& picture, const QList<QRect>& ignored = {},
                                  QRect window = {}, int missShare = 50, Match* closest = nullptr, int reach = 0)
{
    QList<QPoint> ink;
    QList<QPoint> paper;
    const std::vector<bool> inkNear = InkOf(picture, reach);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (std::none_of(ignored.begin(), ignored.end(), [&](const QRect& r) { return r.contains(x, y); })) {
                if (Ink(picture.pixel(x, y)))
                    ink.append({x, y});
                else if (!inkNear[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)])
                    paper.append({x, y});
            }
    Match best{{}, int(ink.size()), int(ink.size()) + 1, 0};
    const auto tell = qScopeGuard([&] {
        if (closest)
            *closest = best;
    });
    constexpr int kLeastInk = 8;
    if (ink.size() < kLeastInk)
        return std::nullopt;
    const std::vector<bool> shown = InkOf(image);
    const std::vector<bool> shownNear = reach > 0 ? InkOf(image, reach) : shown;
    const auto at = [&](const std::vector<bool>& ink, int x, int y) {
        return bool(ink[std::size_t(y) * std::size_t(image.width()) + std::size_t(x)]);
    };
    const QRect fits(0, 0, image.width() - picture.width() + 1, image.height() - picture.height() + 1);
    window = window.isNull() ? fits : window.intersected(fits);
    const int allowed = ink.size() / missShare;
    const int allowedExtra = ink.size() / 8;
    for (int top = window.top(); top <= window.bottom(); ++top)
        for (int left = window.left(); left <= window.right(); ++left) {
            int misses = 0;
            for (const QPoint& p : ink)
                if (!at(shownNear, left + p.x(), top + p.y()) && ++misses > allowed && misses >= best.misses)
                    break;
            if (misses > allowed) {
                if (misses < best.misses)
                    best = {QPoint(left, top), best.ink, misses, 0};
                continue;
            }
            int extra = 0;
            for (const QPoint& p : paper)
                if (at(shown, left + p.x(), top + p.y()) && ++extra > allowedExtra)
                    break;
            if (extra <= allowedExtra)
                return QPoint(left, top);
            if (misses < best.misses)
                best = {QPoint(left, top), best.ink, misses, extra};
        }
    return std::nullopt;
}

// A block as the screen shows it, pins included, its number label below
// it left out: inside a macro the label reads otherwise.
QImage BlockDrawing(QWidget& sheet, const PlacedBlock& block)
{
    constexpr int kLabelHeight = 16;
    QRect body = block.box;
    body.setBottom(body.bottom() - kLabelHeight);
    return OnScreen(sheet, body);
}

// The program's sheet with an AND gate linked into an OR gate, both as the
// screen shows them, then the two made a macro by the rubber band and
// Ctrl+M; the macro's view is what lies under the middle of the window.
struct TwoGateMacro {
    QWidget* sheet = nullptr;
    PlacedBlock gate;
    PlacedBlock orGate;
    QWidget* macroSheet = nullptr;
    QString asked;
};

void MakeTwoGateMacro(Workshop& workshop, TwoGateMacro& made)
{
    ASSERT_TRUE(NewProgram(workshop));
    Widen(workshop);
    made.sheet = Sheet(workshop);
    ASSERT_NE(made.sheet, nullptr);
    QWidget& sheet = *made.sheet;
    // The logic tab shows first.
    ASSERT_NE(workshop.WithToolTip(kGate), nullptr);
    const std::optional<PlacedBlock> gate = PlaceAndSee(workshop, sheet, kGate, kGatePlace);
    const std::optional<PlacedBlock> orGate = PlaceAndSee(workshop, sheet, kOrGate, kOrPlace);
    ASSERT_TRUE(gate && orGate);
    made.gate = *gate;
    made.orGate = *orGate;
    const QList<QPoint> from = Pins(*gate, Side::Outputs);
    const QList<QPoint> into = Pins(*orGate, Side::Inputs);
    ASSERT_FALSE(from.isEmpty() || into.isEmpty());
    workshop.Drag(&sheet, from.front(), &sheet, into.front());
    ClickEmptyCorner(workshop, sheet);
}

// The rubber band around what `content` holds, then Ctrl+M answered with
// an identifier and a name, typed in the field after `nameLabel`.
void MakeMacroOf(Workshop& workshop, TwoGateMacro& made, const QRect& content,
                 const QString& nameLabel = QStringLiteral("Nom de la MACRO"), const QString& identifierText = kIdentifier,
                 const QString& nameText = kMacroName)
{
    QWidget& sheet = *made.sheet;
    // Pressed below and right of the content: the links that feed it come
    // from the left and could lie under its top-left corner.
    const QPoint margin(20, 20);
    workshop.Drag(&sheet, content.bottomRight() + margin, &sheet, content.topLeft() - margin);
    workshop.WhenModalShows([&](QWidget& dialog) {
        made.asked = dialog.windowTitle();
        // The identifier is asked for first, then the name.
        if (const QList<QPlainTextEdit*> identifier = workshop.Shown<QPlainTextEdit>(&dialog);
            !identifier.isEmpty()) {
            workshop.Click(identifier.front()->viewport());
            workshop.Type(identifierText);
        }
        if (QLineEdit* name = FieldAfter(workshop, dialog, nameLabel))
            TypeOver(workshop, *name, nameText);
        ClickButton(workshop, dialog, QStringLiteral("OK"));
    });
    workshop.Key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(workshop.ModalsAnswered()) << "Ctrl+M asked nothing";
    ASSERT_TRUE(Workshop::WaitFor([&] { return (made.macroSheet = Sheet(workshop)) && made.macroSheet != &sheet; }))
        << "no macro view showed";
}

void MakeMacroOfBoth(Workshop& workshop, TwoGateMacro& made)
{
    MakeMacroOf(workshop, made, made.gate.box.united(made.orGate.box));
}

// The two gates placed and linked, then made a macro whose view shows.
void MakeTwoGateMacroOfBoth(Workshop& workshop, TwoGateMacro& made)
{
    MakeTwoGateMacro(workshop, made);
    if (!testing::Test::HasFatalFailure())
        MakeMacroOfBoth(workshop, made);
}


// The zoom levels a view offers, smallest first, as the ratio of a length
// on the screen to the same length at 1:1; a new view shows 1:1.
struct Ratio {
    int numerator;
    int denominator;
};
constexpr Ratio kZoomLevels[] = {{1, 10}, {1, 4}, {1, 2}, {2, 3}, {3, 4}, {1, 1}, {5, 4}, {3, 2}, {7, 4}, {2, 1}};
constexpr int kLevelCount = int(std::size(kZoomLevels));
constexpr int kFirstLevel = 5;

int Scaled(int length, Ratio ratio)
{
    return length * ratio.numerator / ratio.denominator;
}

// A box of the sheet seen at 1:1 as the zoom shows it, `slack` pixels
// wider on each side for the rounding of its edges.
QRect Scaled(const QRect& box, Ratio ratio, int slack)
{
    return QRect(QPoint(Scaled(box.left(), ratio) - slack, Scaled(box.top(), ratio) - slack),
                 QPoint(Scaled(box.right() + 1, ratio) + slack, Scaled(box.bottom() + 1, ratio) + slack));
}

// The number label under a block as the zoom shows it: the label reads
// otherwise inside a macro and may be a little wider than the block.
QRect LabelBand(const PlacedBlock& block, Ratio ratio)
{
    constexpr int kLabelHeight = 16;
    const int wider = block.box.width() / 3;
    const QRect band(QPoint(block.box.left() - wider, block.box.bottom() - kLabelHeight),
                     QPoint(block.box.right() + wider, block.box.bottom()));
    return Scaled(band, ratio, 3);
}

// One zoom step by the keys a person presses; true once the screen shows
// the sheet drawn anew.
bool ZoomStep(Workshop& workshop, QWidget& sheet, int key)
{
    const QImage before = OnScreen(sheet);
    workshop.Key(key, Qt::ControlModifier);
    return Workshop::WaitFor([&] {
        const QImage now = OnScreen(sheet);
        return !now.isNull() && now != before;
    });
}

// The body of a block, pins included, without its number label: inside a
// macro the label reads otherwise.
QRect Body(const PlacedBlock& block)
{
    constexpr int kLabelHeight = 16;
    return block.box.adjusted(0, 0, 0, -kLabelHeight);
}

// What the program's view shows at one zoom: each gate, and the link
// between them with the gates and their labels left out; each piece with
// where it lies from the first gate.
struct Piece {
    QImage picture;
    QList<QRect> ignored;
    QPoint fromGate;
};
struct ContentDrawing {
    Piece gate;
    Piece orGate;
    Piece link;
};

ContentDrawing ContentAt(QWidget& sheet, const TwoGateMacro& made, Ratio ratio)
{
    const QRect gate = Scaled(Body(made.gate), ratio, 1);
    const QRect orGate = Scaled(Body(made.orGate), ratio, 1);
    const QRect content = Scaled(made.gate.box.united(made.orGate.box), ratio, 2);
    ContentDrawing drawing{{OnScreen(sheet, gate), {}, {}},
                           {OnScreen(sheet, orGate), {}, orGate.topLeft() - gate.topLeft()},
                           {OnScreen(sheet, content), {}, content.topLeft() - gate.topLeft()}};
    for (const QRect& left : {gate, orGate})
        drawing.link.ignored.append(left.translated(-content.topLeft()));
    for (const PlacedBlock* block : {&made.gate, &made.orGate})
        drawing.link.ignored.append(LabelBand(*block, ratio).translated(-content.topLeft()));
    return drawing;
}

// The program's view at every zoom, from the smallest up, reached by
// Ctrl+minus and Ctrl+plus; it is left at 1:1.
std::vector<ContentDrawing> ProgramAtEveryZoom(Workshop& workshop, const TwoGateMacro& made)
{
    QWidget& sheet = *made.sheet;
    std::vector<ContentDrawing> drawings;
    for (int level = kFirstLevel; level > 0; --level)
        if (!ZoomStep(workshop, sheet, Qt::Key_Minus))
            return {};
    for (int level = 0; level < kLevelCount; ++level) {
        if (level > 0 && !ZoomStep(workshop, sheet, Qt::Key_Plus))
            return {};
        drawings.push_back(ContentAt(sheet, made, kZoomLevels[level]));
    }
    for (int level = kLevelCount - 1; level > kFirstLevel; --level)
        if (!ZoomStep(workshop, sheet, Qt::Key_Minus))
            return {};
    return drawings;
}

// Where the screen shows the content as the program's view drew it: the
// first gate anywhere, the second gate and the link where they lie from it
// give or take the rounding of a pixel at that zoom. Empty when a piece
// does not show; `why` then says which, and how near it came.
std::optional<QPoint> FindContent(const QImage& shown, const ContentDrawing& content, std::string& why,
                                  std::optional<QPoint> gateNear = std::nullopt)
{
    constexpr int kMissShare = 50;
    constexpr int kRounding = 2;
    Match closest;
    const auto near = [&](QPoint at) {
        return QRect(at - QPoint(kRounding, kRounding), QSize(2 * kRounding + 1, 2 * kRounding + 1));
    };
    const std::optional<QPoint> gate = FindDrawing(shown, content.gate.picture, {}, gateNear ? near(*gateNear) : QRect(),
                                                   kMissShare, &closest, 1);
    const auto tell = [&](const char* piece) {
        why = std::string(piece) + " (at best " + std::to_string(closest.misses) + " of its " +
              std::to_string(closest.ink) + " ink pixels on paper, " +
              std::to_string(closest.extra) + " of its paper pixels on ink)";
    };
    if (!gate) {
        tell("the AND gate");
        return std::nullopt;
    }
    for (const auto& [piece, name] : {std::pair{&content.orGate, "the OR gate"}, std::pair{&content.link, "the link"}})
        if (!FindDrawing(shown, piece->picture, piece->ignored, near(*gate + piece->fromGate), kMissShare, &closest, 1)) {
            tell(name);
            return std::nullopt;
        }
    return gate;
}

// The sheet's paper as the screen shows it: the box of its white.
QRect PaperOf(const QImage& shown)
{
    QRect paper;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                paper |= QRect(x, y, 1, 1);
    return paper;
}

// The macro's own input and output marks stand on the sheet's left and
// right edges, 6 units wide; the label of each is written beside it, 6
// units further out, in at most 110 units.
constexpr int kEdgeMarks = 12;
constexpr int kLabelWidth = 110;

// Ink the screen shows outside the sheet's paper (the white of the sheet),
// further out than the macro's own input and output marks on its edges,
// and than their labels beside the left and right edges: a link or a pin
// drawn off the sheet.
int InkOffTheSheet(const QImage& shown, Ratio ratio)
{
    const QRect paper = PaperOf(shown);
    if (paper.isEmpty())
        return shown.width() * shown.height();
    const int reach = Scaled(kEdgeMarks, ratio) + 4;
    const int beside = Scaled(kEdgeMarks + kLabelWidth, ratio) + 4;
    const QRect allowed = paper.adjusted(-beside, -reach, beside, reach);
    int off = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            off += !allowed.contains(x, y) && Ink(shown.pixel(x, y)) ? 1 : 0;
    return off;
}

// The macro block's picture as the program's sheet shows it around `near`:
// the box of its fill, the colour that covers most of the area that is
// neither paper nor the black of links and pins.
QRect MacroPicture(const QImage& shown, const QRect& near)
{
    std::map<QRgb, int> counts;
    const QRect area = near.intersected(shown.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QRgb pixel = shown.pixel(x, y); qGray(pixel) < 110 && qGray(pixel) > 20)
                ++counts[pixel];
    if (counts.empty())
        return {};
    const QRgb fill =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shown.pixel(x, y) == fill)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The light pixels of the lower half of the picture, where the macro's
// identifier is written.
int IdentifierInk(const QImage& shown, const QRect& picture)
{
    int light = 0;
    for (int y = picture.center().y(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x)
            light += qGray(shown.pixel(x, y)) > 180 ? 1 : 0;
    return light;
}

// The two gates made a macro, then back to the program's view by its
// button.
void MakeMacroOfBothAndGoBack(Workshop& workshop, TwoGateMacro& made)
{
    MakeTwoGateMacroOfBoth(workshop, made);
    if (testing::Test::HasFatalFailure())
        return;
    QWidget* programView = workshop.WithText(QStringLiteral("Vue programme"));
    ASSERT_NE(programView, nullptr);
    workshop.Click(programView);
}

// The program saved as "macro.pk7" in the home folder, closed and opened
// again: its program's window shows.
void SaveCloseAndOpen(Workshop& workshop)
{
    const QString path = workshop.Home() + QStringLiteral("/macro");
    const auto shown = [&] { return workshop.Window().windowTitle().contains(QStringLiteral("macro.pk7")); };
    journey::ChooseFile(workshop, path);
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Enregistrer")});
    ASSERT_TRUE(workshop.ModalsAnswered());
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Fermer")});
    ASSERT_TRUE(Workshop::WaitFor([&] { return !shown(); }));
    journey::ChooseFile(workshop, path + QStringLiteral(".pk7"));
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Ouvrir...")});
    ASSERT_TRUE(workshop.ModalsAnswered());
    ASSERT_TRUE(Workshop::WaitFor(shown)) << workshop.Window().windowTitle().toStdString();
}

// The vertical runs of ink that cross every row of `area`: each run one
// line, however many pixels wide its pen.
int VerticalRuns(const QImage& shown, const QRect& area)
{
    int runs = 0;
    bool inRun = false;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool full = true;
        for (int y = area.top(); y <= area.bottom() && full; ++y)
            full = Ink(shown.pixel(x, y));
        runs += full && !inRun ? 1 : 0;
        inRun = full;
    }
    return runs;
}

}  // namespace macro_journey

namespace mvj = macro_journey;

// An AND gate linked into an OR gate, both taken by the rubber band and made
// a macro (Ctrl+M): the macro's view draws the two gates, their pins and the
// ends of the link between them as the program's view drew them, as far
// apart; the main window's title names the program and the macro while its
// view shows, and the program again once the program's view is back.
TEST(MacroViewJourney, AMacroMadeFromASelectionShowsItsBlocksPinsAndLinksAsTheProgramDid)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeTwoGateMacro(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        // The two gates as the program's view shows them, with their pins
        // and the ends of the link between them.
        const QImage gateDrawn = mvj::BlockDrawing(*made.sheet, made.gate);
        const QImage orDrawn = mvj::BlockDrawing(*made.sheet, made.orGate);
        ASSERT_FALSE(gateDrawn.isNull() || orDrawn.isNull());
        const QString programTitle = workshop.Window().windowTitle();

        mvj::MakeMacroOfBoth(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(made.asked, QStringLiteral("Configuration de la MACRO"));

        // Each gate drawn as in the program, the two as far apart.
        std::optional<QPoint> gateFound;
        std::optional<QPoint> orFound;
        const QPoint apart = made.orGate.box.topLeft() - made.gate.box.topLeft();
        EXPECT_TRUE(Workshop::WaitFor([&] {
            const QImage shown = OnScreen(*made.macroSheet);
            if (shown.isNull())
                return false;
            gateFound = mvj::FindDrawing(shown, gateDrawn);
            orFound = gateFound ? mvj::FindDrawing(shown, orDrawn) : std::nullopt;
            return gateFound && orFound && *orFound - *gateFound == apart;
        })) << "the macro's view does not draw the gates and their pins as the program did";

        // The title names what shows: the program's file and the macro.
        const QString macroTitle = workshop.Window().windowTitle();
        EXPECT_TRUE(macroTitle.contains(QStringLiteral("MACRO")) && macroTitle.contains(mvj::kMacroName))
            << macroTitle.toStdString();
        const QString program = programTitle.section(QStringLiteral(" - "), -2, -2).section(u'[', -1);
        ASSERT_FALSE(program.isEmpty()) << programTitle.toStdString();
        EXPECT_TRUE(macroTitle.contains(program)) << macroTitle.toStdString() << " / " << program.toStdString();

        QWidget* programView = workshop.WithText(QStringLiteral("Vue programme"));
        ASSERT_NE(programView, nullptr);
        workshop.Click(programView);
        EXPECT_TRUE(Workshop::WaitFor([&] { return workshop.Window().windowTitle() == programTitle; }))
            << workshop.Window().windowTitle().toStdString();
    }));
}



// The same macro's view at every zoom it offers, reached by Ctrl+minus and
// Ctrl+plus as a person zooms: at each one it draws the two gates, their
// pins and the link between them as the program's view drew them at that
// zoom, nothing of them off its sheet, and the title names the program and
// the macro throughout.
TEST(MacroViewJourney, TheMacrosViewDrawsItsContentAsTheProgramDidAtEveryZoom)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeTwoGateMacro(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        const std::vector<mvj::ContentDrawing> program = mvj::ProgramAtEveryZoom(workshop, made);
        ASSERT_EQ(int(program.size()), mvj::kLevelCount) << "the program's view did not zoom through every level";
        const QString programTitle = workshop.Window().windowTitle();
        const QString programName = programTitle.section(QStringLiteral(" - "), -2, -2).section(u'[', -1);
        ASSERT_FALSE(programName.isEmpty()) << programTitle.toStdString();

        mvj::MakeMacroOfBoth(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        QWidget& macroSheet = *made.macroSheet;
        // At 1:1, where it first shows, the content may lie anywhere on
        // the sheet; the zoom then scales its place with it.
        std::string why;
        std::optional<QPoint> atFirstZoom;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            const QImage shown = OnScreen(macroSheet);
            return !shown.isNull() &&
                   (atFirstZoom = mvj::FindContent(shown, program[std::size_t(mvj::kFirstLevel)], why));
        })) << "the macro's view does not draw " << why << " as the program did at 1:1";
        // The gate's picture was taken a pixel beyond its body.
        const QPoint gateBody = *atFirstZoom + QPoint(1, 1);
        for (int level = mvj::kFirstLevel; level > 0; --level)
            ASSERT_TRUE(mvj::ZoomStep(workshop, macroSheet, Qt::Key_Minus)) << "Ctrl+minus at level " << level;
        for (int level = 0; level < mvj::kLevelCount; ++level) {
            const mvj::Ratio ratio = mvj::kZoomLevels[level];
            SCOPED_TRACE(testing::Message() << "zoom " << ratio.numerator << "/" << ratio.denominator);
            if (level > 0) {
                ASSERT_TRUE(mvj::ZoomStep(workshop, macroSheet, Qt::Key_Plus));
            }
            const QPoint gateNear =
                QPoint(mvj::Scaled(gateBody.x(), ratio), mvj::Scaled(gateBody.y(), ratio)) - QPoint(1, 1);
            QImage shown;
            EXPECT_TRUE(Workshop::WaitFor([&] {
                shown = OnScreen(macroSheet);
                return !shown.isNull() && mvj::FindContent(shown, program[std::size_t(level)], why, gateNear);
            })) << "the macro's view does not draw " << why << " as the program did";
            EXPECT_EQ(mvj::InkOffTheSheet(shown, ratio), 0) << "something is drawn off the macro's sheet";
            const QString title = workshop.Window().windowTitle();
            EXPECT_TRUE(title.contains(QStringLiteral("MACRO")) && title.contains(mvj::kMacroName) &&
                        title.contains(programName))
                << title.toStdString();
        }
    }));
}

// The macro's block on the program's sheet shows the macro's identifier on
// its picture once the macro is made, and again once the program is saved
// and opened anew.
TEST(MacroViewJourney, TheMacrosBlockShowsItsIdentifierBeforeAndAfterTheProgramIsSavedAndOpened)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeMacroOfBothAndGoBack(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        const QRect content = made.gate.box.united(made.orGate.box).adjusted(-20, -20, 20, 20);
        // The identifier as the program's sheet shows it, unselected.
        const auto identifierShown = [&](const char* when) {
            QWidget* sheet = Sheet(workshop);
            if (!sheet)
                return false;
            ClickEmptyCorner(workshop, *sheet);
            QImage shown;
            QRect picture;
            const bool drawn = Workshop::WaitFor([&] {
                shown = OnScreen(*sheet);
                picture = shown.isNull() ? QRect() : mvj::MacroPicture(shown, content);
                return picture.width() > 20 && mvj::IdentifierInk(shown, picture) > 0;
            });
            EXPECT_TRUE(drawn) << "the macro's block shows no identifier " << when << " (its picture "
                               << picture.width() << " x " << picture.height() << ")";
            return drawn;
        };
        identifierShown("once made");

        mvj::SaveCloseAndOpen(workshop);
        if (testing::Test::HasFatalFailure())
            return;
        identifierShown("once opened again");
    }));
}

// A macro made of the AND gate alone: the link that fed the OR gate leaves
// the macro, and the macro's view draws it from the gate to the macro's
// output on the sheet's edge, nothing of it off the sheet.
TEST(MacroViewJourney, ALinkLeavingTheMacroEndsOnItsOutputAtTheSheetsEdge)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeTwoGateMacro(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        mvj::MakeMacroOf(workshop, made, made.gate.box);
        if (testing::Test::HasFatalFailure())
            return;
        int off = 0;
        EXPECT_TRUE(Workshop::WaitFor([&] {
            const QImage shown = OnScreen(*made.macroSheet);
            off = shown.isNull() ? -1 : mvj::InkOffTheSheet(shown, {1, 1});
            return off == 0;
        })) << off << " pixels of ink off the macro's sheet";
    }));
}

// Renumbering the blocks of a program opened with a macro leaves the person
// in the program's window: the macro's window, never shown yet, stays
// behind.
TEST(MacroViewJourney, RenumberingAProgramWithAMacroStaysInTheProgramsWindow)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeMacroOfBothAndGoBack(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        mvj::SaveCloseAndOpen(workshop);
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_FALSE(workshop.Window().windowTitle().contains(QStringLiteral("MACRO")));

        workshop.ChooseMenu({QStringLiteral("Outils"), QStringLiteral("Renuméroter les fonctions")});
        // The renumbering is a change: the title marks it.
        ASSERT_TRUE(Workshop::WaitFor([&] { return workshop.Window().windowTitle().endsWith(QStringLiteral("*]")); }))
            << workshop.Window().windowTitle().toStdString();
        const QString title = workshop.Window().windowTitle();
        EXPECT_TRUE(title.contains(QStringLiteral("Edition")) && !title.contains(QStringLiteral("MACRO")))
            << "the renumbering showed " << title.toStdString();
    }));
}

// The timed program's gate and timer made a macro, in the program as drawn
// and in the program saved and opened again: the links from I1 and I2 into
// the macro's two inputs go down side by side, each on its own line, never
// on one line that would show the two inputs joined.
TEST(MacroViewJourney, TheLinksIntoANewMacrosInputsRunOnLinesOfTheirOwn)
{
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "opened again" : "as drawn");
        ASSERT_TRUE(journey::RunWorkshop([reopened](Workshop& workshop) {
            const std::optional<journey::TimedSheet> timed = journey::NewTimedProgram(workshop);
            ASSERT_TRUE(timed);
            mvj::TwoGateMacro made;
            made.sheet = timed->sheet;
            if (reopened) {
                mvj::SaveCloseAndOpen(workshop);
                if (testing::Test::HasFatalFailure())
                    return;
                made.sheet = Sheet(workshop);
                ASSERT_NE(made.sheet, nullptr);
            }
            const journey::TimedProgram& program = timed->program;
            const QRect content = program.gate.box.united(program.timer.box);
            mvj::MakeMacroOf(workshop, made, content);
            if (testing::Test::HasFatalFailure())
                return;
            QWidget* programView = workshop.WithText(QStringLiteral("Vue programme"));
            ASSERT_NE(programView, nullptr);
            workshop.Click(programView);
            ASSERT_TRUE(Workshop::WaitFor([&] { return Sheet(workshop) == made.sheet; }));
            // Below I2 and above the macro, left of its middle: only the two
            // links going down cross the whole band.
            const QRect band(QPoint(program.input2.box.right() + 3, program.input2.box.bottom() + 3),
                             QPoint(content.center().x(), program.gate.box.top() - 3));
            int runs = 0;
            EXPECT_TRUE(Workshop::WaitFor([&] {
                const QImage shown = OnScreen(*made.sheet);
                runs = shown.isNull() ? -1 : mvj::VerticalRuns(shown, band);
                return runs == 2;
            })) << runs << " lines go down into the macro";
        }));
    }
}

// With a macro made, the Window menu lists the program's window and the
// macro's at its end, the one in front checked; choosing the other brings
// it to the front.
TEST(MacroViewJourney, TheWindowMenuListsTheProgramsWindowsAndBringsTheChosenOneToTheFront)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeTwoGateMacroOfBoth(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        const QString window = QStringLiteral("Fenêtre");
        // Chooses the entry of the window whose title holds `wanted`, after
        // reading which entry is checked.
        const auto choose = [&](const QString& wanted, QString& checked) {
            QMenu* menu = workshop.OpenMenu(window);
            ASSERT_NE(menu, nullptr);
            QAction* chosen = nullptr;
            int entries = 0;
            for (QAction* action : menu->actions()) {
                const QString text = journey::PlainText(action->text());
                if (!action->isVisible() || action->isSeparator() || !text.front().isDigit())
                    continue;
                ++entries;
                if (action->isChecked())
                    checked = text;
                if (text.contains(wanted))
                    chosen = action;
            }
            EXPECT_EQ(entries, 2) << "the program's window and the macro's";
            ASSERT_NE(chosen, nullptr) << "no entry for " << wanted.toStdString();
            const QPoint at = menu->actionGeometry(chosen).center();
            workshop.MoveTo(menu, at);
            workshop.Click(menu, at);
        };
        const auto inFront = [&](const QString& title) {
            return Workshop::WaitFor([&] { return workshop.Window().windowTitle().contains(title); });
        };
        QString checked;
        choose(QStringLiteral("Edition"), checked);
        EXPECT_TRUE(checked.contains(QStringLiteral("MACRO"))) << checked.toStdString();
        EXPECT_TRUE(inFront(QStringLiteral("Edition"))) << workshop.Window().windowTitle().toStdString();
        choose(QStringLiteral("MACRO"), checked);
        EXPECT_TRUE(checked.contains(QStringLiteral("Edition"))) << checked.toStdString();
        EXPECT_TRUE(inFront(QStringLiteral("MACRO"))) << workshop.Window().windowTitle().toStdString();
    }));
}

namespace macro_journey {

// The definitions of the macros of the program the window shows.
std::vector<CFctMacroDef*> ShownMacroDefinitions(Workshop& workshop)
{
    CIhmProjetDoc* document = journey::ShownDocument(workshop);
    auto* graph = document ? dynamic_cast<CFctGraphe*>(document->GetBlockList()) : nullptr;
    return graph ? graph->MacroDefs() : std::vector<CFctMacroDef*>{};
}

}  // namespace macro_journey

// A NOT gate dragged from the palette into the macro's view joins the
// macro, numbered under it; it is still inside once the program is saved
// and opened again.
TEST(MacroViewJourney, ABlockDroppedIntoTheMacrosViewJoinsTheMacro)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeTwoGateMacroOfBoth(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        std::vector<CFctMacroDef*> definitions = mvj::ShownMacroDefinitions(workshop);
        ASSERT_EQ(definitions.size(), 1u);
        ASSERT_EQ(definitions.front()->GetCount(), 2);
        const std::uint16_t macroNumber = std::uint16_t(AsBlock(definitions.front()->GetHead())->GetNumber() & 0xFF00);

        ASSERT_TRUE(PlaceAndSee(workshop, *made.macroSheet, QStringLiteral("Non"), QPoint(300, 380)));
        ASSERT_EQ(definitions.front()->GetCount(), 3) << "the dropped gate is not in the macro";
        for (CBaseObjet* element : definitions.front()->Elements())
            EXPECT_EQ(AsBlock(element)->GetNumber() & 0xFF00, macroNumber) << "a block numbered outside the macro";

        mvj::SaveCloseAndOpen(workshop);
        if (testing::Test::HasFatalFailure())
            return;
        definitions = mvj::ShownMacroDefinitions(workshop);
        ASSERT_EQ(definitions.size(), 1u);
        EXPECT_EQ(definitions.front()->GetCount(), 3) << "the dropped gate was lost with the save";
    }));
}

namespace macro_journey {

CFctMacroDef* DefinitionNamed(Workshop& workshop, const QString& identifier)
{
    for (CFctMacroDef* definition : ShownMacroDefinitions(workshop))
        if (definition->GetIdentifier() == identifier)
            return definition;
    return nullptr;
}

std::vector<std::uint16_t> BlockNumbers(CFctMacroDef& definition)
{
    std::vector<std::uint16_t> numbers;
    for (CBaseObjet* element : definition.Elements())
        numbers.push_back(AsBlock(element)->GetNumber());
    return numbers;
}

}  // namespace macro_journey

// The AND gate made macro MA, then, from the program's view, the OR gate
// made macro MB: a NOT gate dragged from the palette into MB's view joins
// MB, numbered under it, and MA keeps its one gate, where the drop went into
// the first macro's definition (labelled M01B02 in M02's sheet) and the
// program reopened with its definitions at odds with the workshop's.
TEST(MacroViewJourney, ABlockDroppedIntoTheSecondMacrosViewJoinsThatMacroAndNotTheFirst)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeTwoGateMacro(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        mvj::MakeMacroOf(workshop, made, made.gate.box, QStringLiteral("Nom de la MACRO"), QStringLiteral("MA"),
                         QStringLiteral("MacroA"));
        if (testing::Test::HasFatalFailure())
            return;
        QWidget* programView = workshop.WithText(QStringLiteral("Vue programme"));
        ASSERT_NE(programView, nullptr);
        workshop.Click(programView);
        ASSERT_TRUE(Workshop::WaitFor([&] { return Sheet(workshop) == made.sheet; })) << "the program's view is not back";
        mvj::MakeMacroOf(workshop, made, made.orGate.box, QStringLiteral("Nom de la MACRO"), QStringLiteral("MB"),
                         QStringLiteral("MacroB"));
        if (testing::Test::HasFatalFailure())
            return;
        CFctMacroDef* first = mvj::DefinitionNamed(workshop, QStringLiteral("MA"));
        CFctMacroDef* second = mvj::DefinitionNamed(workshop, QStringLiteral("MB"));
        ASSERT_TRUE(first && second && first != second);
        const std::vector<std::uint16_t> firstBlocks = mvj::BlockNumbers(*first);
        ASSERT_EQ(firstBlocks.size(), 1u);
        ASSERT_EQ(second->GetCount(), 1);
        const std::uint16_t secondMacro = std::uint16_t(AsBlock(second->GetHead())->GetNumber() & 0xFF00);
        ASSERT_NE(secondMacro, firstBlocks.front() & 0xFF00);
        CIhmProjetDoc* document = journey::ShownDocument(workshop);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetEditedMacroDef(), second) << "the edited macro is not the one the macro view shows";

        ASSERT_TRUE(PlaceAndSee(workshop, *made.macroSheet, QStringLiteral("Non"), QPoint(300, 380)));
        EXPECT_EQ(mvj::BlockNumbers(*first), firstBlocks) << "the drop changed the first macro's definition";
        const std::vector<std::uint16_t> secondBlocks = mvj::BlockNumbers(*second);
        ASSERT_EQ(secondBlocks.size(), 2u) << "the dropped gate is not in the second macro";
        for (std::uint16_t number : secondBlocks)
            EXPECT_EQ(number & 0xFF00, secondMacro) << "block " << std::hex << number << " numbered outside MB";
        EXPECT_NE(secondBlocks.front(), secondBlocks.back()) << "the dropped gate took the number of MB's gate";
    }));
}

namespace macro_journey {

// Where a view shows values on: the box of its red, value tags and links
// (off, they are grey). The macro's output, on, draws its link to the
// sheet's right edge.
QRect OnArea(QWidget& sheet)
{
    const QImage shown = OnScreen(sheet);
    QRect area;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}

// A link from the macro's inputs through its gate to its output spans more.
constexpr int kInputToOutput = 200;

// The macro block's dialog, opened by a double-click, shows the macro's view
// in front: the window's title names the macro, and the screen no longer
// shows the program's `still` part, which the program never redraws.
QWidget* ShowMacroFromItsBlock(Workshop& workshop, QWidget& programSheet, QPoint macroBlock, const QRect& still)
{
    const QImage program = OnScreen(programSheet, still);
    const QPoint stillOnScreen = programSheet.mapToGlobal(still.topLeft());
    workshop.WhenModalShows(
        [&](QWidget& dialog) { ClickButton(workshop, dialog, QStringLiteral("Afficher la MACRO")); });
    workshop.DoubleClick(&programSheet, macroBlock);
    QWidget* macroSheet = nullptr;
    const bool shown = workshop.ModalsAnswered() && Workshop::WaitFor([&] {
        return workshop.Window().windowTitle().contains(QStringLiteral("MACRO")) &&
               (macroSheet = Sheet(workshop)) && macroSheet != &programSheet &&
               OnScreen(*macroSheet, QRect(macroSheet->mapFromGlobal(stillOnScreen), still.size())) != program;
    });
    return shown ? macroSheet : nullptr;
}

}  // namespace macro_journey

// The AND gate of a timed program made a macro, whose view stays the macro
// frame's own once the program's view is back. In simulation, both inputs
// clicked on: the macro's view, shown from the macro block's dialog, shows
// the gate's input and output on, as the program shows them around the
// macro; input 1 clicked off, the macro's view shows them off at its next
// showing. Read from the screen as last painted.
TEST(MacroViewJourney, TheMacrosViewShowsTheRunningValuesOfItsBlocksInSimulation)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        const journey::TimedProgram& program = drawn->program;
        mvj::TwoGateMacro made;
        made.sheet = drawn->sheet;
        mvj::MakeMacroOf(workshop, made, program.gate.box);
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(journey::BackToTheProgram(workshop, *drawn->sheet));

        ASSERT_TRUE(journey::StartSimulation(workshop));
        QWidget* running = drawn->sheet;
        const QPoint macroBlock = program.gate.box.center();
        // The empty terminal below input 2's: the program never redraws it.
        const QRect emptyTerminal =
            program.input2.box.translated(0, program.input2.box.top() - program.input1.box.top());
        workshop.Click(running, program.input1.box.center());
        workshop.Click(running, program.input2.box.center());
        ASSERT_TRUE(Workshop::WaitFor([&] { return mvj::OnArea(*running).width() >= mvj::kInputToOutput; }))
            << "the inputs and the macro's output show on in the program";

        QWidget* macroSheet = mvj::ShowMacroFromItsBlock(workshop, *running, macroBlock, emptyTerminal);
        ASSERT_NE(macroSheet, nullptr) << "the macro's view did not show";
        QRect allOn;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (allOn = mvj::OnArea(*macroSheet)).width() >= mvj::kInputToOutput; }))
            << "the macro's view shows its gate off while the program runs it on";

        ASSERT_TRUE(journey::BackToTheProgram(workshop, *running));
        workshop.Click(running, program.input1.box.center());
        macroSheet = mvj::ShowMacroFromItsBlock(workshop, *running, macroBlock, emptyTerminal);
        ASSERT_NE(macroSheet, nullptr) << "the macro's view did not show again";
        // Input 2 stays on, by the sheet's left edge; the gate's output goes
        // off, and its link to the macro's output with it.
        EXPECT_TRUE(Workshop::WaitFor([&] {
            const QRect on = mvj::OnArea(*macroSheet);
            return on.isEmpty() || on.right() < allOn.right() - mvj::kInputToOutput / 2;
        }))
            << "the macro's view keeps input 1 and its gate's output on after input 1 went off";
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

namespace macro_journey {

// A point of the macro on an edge of its sheet as the screen shows it: the
// rows of its mark, and the box of the ink of its label beside it, outside
// the sheet (empty when it shows none).
struct EdgePoint {
    int top = 0;
    int bottom = 0;
    QRect label;
};

enum class Edge { Left, Right };

// The points on one edge of the sheet, top to bottom, with their labels;
// `straying` counts the ink beside that edge on none of their rows: a
// label written over another's rows, or off its own.
std::vector<EdgePoint> PointsOnEdge(const QImage& shown, Edge edge, Ratio ratio, int& straying)
{
    straying = 0;
    std::vector<EdgePoint> points;
    const QRect paper = PaperOf(shown);
    if (paper.isEmpty())
        return points;
    // Around the sheet the view has one colour, as in its top left corner.
    const QRgb outside = shown.pixel(0, 0);
    const bool left = edge == Edge::Left;
    // The marks' columns, clear of the sheet's edge line, and the labels'
    // from beyond the marks to the end of the view.
    const int mark = Scaled(6, ratio);
    const int markFrom = std::max(0, left ? paper.left() - mark - 1 : paper.right() + 3);
    const int markTo = std::min(shown.width() - 1, left ? paper.left() - 3 : paper.right() + mark + 1);
    const int labelFrom = left ? 0 : paper.right() + Scaled(9, ratio);
    const int labelTo = left ? paper.left() - Scaled(9, ratio) : shown.width() - 1;
    bool inMark = false;
    for (int y = 0; y < shown.height(); ++y) {
        bool marked = false;
        for (int x = markFrom; x <= markTo && !marked; ++x)
            marked = shown.pixel(x, y) != outside;
        if (marked && !inMark)
            points.push_back({y, y, {}});
        if (marked)
            points.back().bottom = y;
        inMark = marked;
    }
    // A label's line is centred a little above its mark's middle.
    const auto rowsOf = [&](const EdgePoint& point) {
        return std::pair{point.top - Scaled(8, ratio) - 2, point.bottom};
    };
    for (int y = 0; y < shown.height(); ++y)
        for (int x = std::max(0, labelFrom); x <= labelTo; ++x) {
            if (!Ink(shown.pixel(x, y)))
                continue;
            const auto owner = std::find_if(points.begin(), points.end(), [&](const EdgePoint& point) {
                const auto [from, to] = rowsOf(point);
                return y >= from && y <= to;
            });
            if (owner == points.end())
                ++straying;
            else
                owner->label |= QRect(x, y, 1, 1);
        }
    return points;
}

// Clicks the track of the view's horizontal scroll bar right of its handle,
// or its right end once the handle reaches there, until the view shows its
// right end: how many clicks it took (none without a scroll bar), or none
// when the end was never reached.
std::optional<int> ScrollToTheRightEnd(Workshop& workshop, QWidget& sheet)
{
    QScrollBar* bar = nullptr;
    for (QScrollBar* shown : workshop.Shown<QScrollBar>(sheet.parentWidget()))
        if (shown->orientation() == Qt::Horizontal)
            bar = shown;
    if (!bar)
        return 0;
    const QPoint track(bar->width() - bar->height() - 4, bar->height() / 2);
    const QPoint end(bar->width() - 2, bar->height() / 2);
    constexpr int kMostClicks = 50;
    int clicks = 0;
    while (clicks < kMostClicks && bar->value() < bar->maximum()) {
        const int before = bar->value();
        workshop.Click(bar, track);
        ++clicks;
        if (bar->value() == before) {
            workshop.Click(bar, end);
            ++clicks;
        }
    }
    return bar->value() == bar->maximum() ? std::optional<int>(clicks) : std::nullopt;
}

const QString kInvitation = QStringLiteral("Connect a link to this connection to create a new ");

}  // namespace macro_journey

// A macro made of an AND gate in the English workshop: its view shows the
// three free points of each edge of its sheet (on/off, 16-bit and 32-bit
// analogue, top to bottom), each with its invitation to link it written
// beside it outside the sheet, in its own rows, filling its 110 units and
// ending in "...". The pointer resting on a label shows the whole
// invitation. Zoomed to 2:1 and scrolled to its right end, the view shows
// the outputs' labels whole as well.
TEST(MacroViewJourney, EachFreePointOfTheMacrosSheetShowsItsInvitationBesideIt)
{
    ASSERT_TRUE(journey::RunWorkshop(
        [](Workshop& workshop) {
            ASSERT_TRUE(journey::NewEnglishProgram(workshop));
            Widen(workshop);
            mvj::TwoGateMacro made;
            made.sheet = Sheet(workshop);
            ASSERT_NE(made.sheet, nullptr);
            const std::optional<PlacedBlock> gate =
                PlaceAndSee(workshop, *made.sheet, QStringLiteral("And"), mvj::kGatePlace);
            ASSERT_TRUE(gate) << "the AND block could not be placed";
            mvj::MakeMacroOf(workshop, made, gate->box, QStringLiteral("MACRO name"));
            if (testing::Test::HasFatalFailure())
                return;
            QWidget& macroSheet = *made.macroSheet;
            constexpr int kNarrowWindow = 1400;

            // Each label a line of its own beside its point, filling most
            // of its area (its text is cut short to it), never beyond it.
            const auto check = [&](const QImage& shown, mvj::Edge edge, mvj::Ratio ratio) {
                int straying = 0;
                const std::vector<mvj::EdgePoint> points = mvj::PointsOnEdge(shown, edge, ratio, straying);
                const QRect paper = mvj::PaperOf(shown);
                EXPECT_EQ(points.size(), 3u) << "free points on the edge";
                EXPECT_EQ(straying, 0) << "pixels of ink beside the edge off the labels' rows";
                for (const mvj::EdgePoint& point : points) {
                    SCOPED_TRACE(testing::Message() << "the point at row " << point.top);
                    ASSERT_FALSE(point.label.isEmpty()) << "no label";
                    EXPECT_GE(point.label.width(), mvj::Scaled(mvj::kLabelWidth * 2 / 3, ratio))
                        << "the label shows a few letters at most";
                    EXPECT_LE(point.label.width(), mvj::Scaled(mvj::kLabelWidth, ratio) + 1) << "the label runs beyond its area";
                    const int gap = edge == mvj::Edge::Left ? paper.left() - point.label.right()
                                                            : point.label.left() - paper.right();
                    EXPECT_LE(gap, mvj::Scaled(mvj::kEdgeMarks + 6, ratio)) << "the label stands away from its point";
                    EXPECT_LT(point.label.right(), shown.width() - 1) << "the label runs off the view";
                }
            };
            const auto labelled = [](const QImage& shown, mvj::Edge edge, mvj::Ratio ratio) {
                int straying = 0;
                const std::vector<mvj::EdgePoint> points = mvj::PointsOnEdge(shown, edge, ratio, straying);
                return points.size() == 3u && std::all_of(points.begin(), points.end(), [](const mvj::EdgePoint& point) {
                           return !point.label.isEmpty();
                       });
            };
            QImage shown;
            EXPECT_TRUE(Workshop::WaitFor([&] {
                shown = OnScreen(macroSheet);
                return !shown.isNull() && labelled(shown, mvj::Edge::Left, {1, 1}) &&
                       labelled(shown, mvj::Edge::Right, {1, 1});
            })) << "the free points of the macro's sheet show no labels";
            ASSERT_FALSE(shown.isNull());
            for (const mvj::Edge edge : {mvj::Edge::Left, mvj::Edge::Right}) {
                SCOPED_TRACE(edge == mvj::Edge::Left ? "left edge" : "right edge");
                check(shown, edge, {1, 1});
            }

            // The pointer resting on a label shows its whole text.
            const struct {
                mvj::Edge edge;
                std::size_t point;
                QString text;
            } tips[] = {{mvj::Edge::Right, 0, mvj::kInvitation + QStringLiteral("on/off output")},
                        {mvj::Edge::Left, 2, mvj::kInvitation + QStringLiteral("32-bit analogue input")}};
            for (const auto& tip : tips) {
                int straying = 0;
                const std::vector<mvj::EdgePoint> points = mvj::PointsOnEdge(shown, tip.edge, {1, 1}, straying);
                ASSERT_GT(points.size(), tip.point);
                const QPoint on = points[tip.point].label.center();
                for (const QPoint step : {QPoint(0, 6), QPoint(0, 3), QPoint(0, 0)})
                    workshop.MoveTo(&macroSheet, on + step);
                QLabel* shownTip = nullptr;
                EXPECT_TRUE(Workshop::WaitFor([&] {
                    shownTip = journey::ShownTooltip();
                    return shownTip && shownTip->text() == tip.text;
                })) << "no tooltip reads \"" << tip.text.toStdString() << "\" ("
                    << (shownTip ? shownTip->text().toStdString() : std::string("none")) << ")";
            }

            // At 2:1, in a window narrower than the sheet then is, the right
            // end of the view.
            workshop.Window().resize(kNarrowWindow, workshop.Window().height());
            ASSERT_TRUE(Workshop::WaitFor([&] { return workshop.Window().width() == kNarrowWindow; }));
            for (int level = mvj::kFirstLevel; level < mvj::kLevelCount - 1; ++level)
                ASSERT_TRUE(mvj::ZoomStep(workshop, macroSheet, Qt::Key_Plus)) << "Ctrl+plus at level " << level;
            const mvj::Ratio ratio = mvj::kZoomLevels[mvj::kLevelCount - 1];
            const QImage zoomed = OnScreen(macroSheet);
            const std::optional<int> scrolled = mvj::ScrollToTheRightEnd(workshop, macroSheet);
            ASSERT_TRUE(scrolled) << "the view's scroll bar did not reach its right end";
            EXPECT_TRUE(Workshop::WaitFor([&] {
                shown = OnScreen(macroSheet);
                return !shown.isNull() && (*scrolled == 0 || shown != zoomed) &&
                       labelled(shown, mvj::Edge::Right, ratio);
            })) << "at 2:1 the outputs' points show no labels at the view's right end";
            SCOPED_TRACE("right edge at 2:1");
            check(shown, mvj::Edge::Right, ratio);
            EXPECT_GE(shown.width() - 1 - mvj::PaperOf(shown).right(),
                      mvj::Scaled(mvj::kEdgeMarks + mvj::kLabelWidth, ratio))
                << "the view ends before the outputs' labels do";
        },
        QStringLiteral("en_GB")));
}

namespace macro_journey {

// The number labels of the blocks that the macro's view draws.
QStringList ViewLabels(CFctMacroDef& definition)
{
    QStringList labels;
    for (CFctBase* block : BlocksOf(definition))
        labels << block->FormatNumber();
    return labels;
}

// The labels the blocks of the macro numbered `number` carry.
QStringList MacroLabels(CFctMacroDef& definition, std::uint16_t number)
{
    QStringList labels;
    for (CFctMacro* macro : definition.CollectMacroInstances())
        if (macro->GetNumber() == number)
            for (CFctBase* block : BlocksOf(macro->GetInnerList()))
                labels << block->FormatNumber();
    return labels;
}

// Edition > Rechercher...: the find window once it shows.
QWidget* OpenFind(Workshop& workshop)
{
    workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Rechercher...")});
    QWidget* find = nullptr;
    Workshop::WaitFor([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == QStringLiteral("Rechercher"))
                find = window;
        return find != nullptr;
    });
    return find;
}

}  // namespace macro_journey

// Two macros of one definition (the second one pasted), the second shown
// last: the search finds a block of the first by its number. The macro's
// view comes forward showing the first macro, its blocks labelled with that
// macro's numbers, and the screen shows the red frame on the block found.
TEST(MacroViewJourney, FindReachesABlockOfAMacroWhileAnotherOfItsDefinitionWasShownLast)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeMacroOfBothAndGoBack(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        QWidget& sheet = *made.sheet;
        ASSERT_TRUE(Workshop::WaitFor([&] { return Sheet(workshop) == &sheet; }));
        std::vector<CFctMacroDef*> definitions = mvj::ShownMacroDefinitions(workshop);
        ASSERT_EQ(definitions.size(), 1u);
        CFctMacroDef& definition = *definitions.front();

        // The program holds the macro's block alone: copied and pasted by
        // the keys, it makes a second macro of the same definition.
        workshop.Key(Qt::Key_A, Qt::ControlModifier);
        workshop.Key(Qt::Key_C, Qt::ControlModifier);
        workshop.Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(Workshop::WaitFor([&] { return definition.CollectMacroInstances().size() == 2; }))
            << "Ctrl+V made no second macro of the definition";
        const QString wanted = QStringLiteral("M01B01");
        ASSERT_TRUE(mvj::MacroLabels(definition, 0x0100).contains(wanted))
            << mvj::MacroLabels(definition, 0x0100).join(u' ').toStdString();

        // The pasted macro, still selected, shown by the Tools menu.
        workshop.ChooseMenu({QStringLiteral("Outils"), QStringLiteral("Afficher la MACRO")});
        ASSERT_TRUE(Workshop::WaitFor([&] {
            return Sheet(workshop) != &sheet && mvj::ViewLabels(definition).join(u' ').contains(QStringLiteral("M02"));
        })) << "the second macro did not show: " << mvj::ViewLabels(definition).join(u' ').toStdString();
        QWidget* programView = workshop.WithText(QStringLiteral("Vue programme"));
        ASSERT_NE(programView, nullptr);
        workshop.Click(programView);
        ASSERT_TRUE(Workshop::WaitFor([&] { return Sheet(workshop) == &sheet; }));

        QWidget* find = mvj::OpenFind(workshop);
        ASSERT_NE(find, nullptr);
        workshop.Type(wanted);
        ASSERT_TRUE(ClickButton(workshop, *find, QStringLiteral("Suivant")));
        CIhmMacroView* macroView = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            const QList<CIhmMacroView*> shown = workshop.Shown<CIhmMacroView>();
            macroView = shown.isEmpty() ? nullptr : shown.front();
            QWidget* front = Sheet(workshop);
            return macroView && front && (front == macroView || macroView->isAncestorOf(front));
        })) << "the macro's view did not come forward";
        EXPECT_TRUE(mvj::ViewLabels(definition).contains(wanted))
            << "the view shows " << mvj::ViewLabels(definition).join(u' ').toStdString();

        // The red frame, as the screen shows it, on the block found.
        CFctBase* block = nullptr;
        for (CFctBase* each : BlocksOf(definition))
            block = each->FormatNumber() == wanted ? each : block;
        CGfxFonction* graphic = block ? macroView->GraphicInViewOfKind(block) : nullptr;
        ASSERT_NE(graphic, nullptr);
        const BaseRect r = macroView->DocToClientRect(graphic->Rect(), 1);
        const QRect onBlock = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized();
        const auto redOnBlock = [&] {
            const QImage shown = OnScreen(*macroView->Viewport(), onBlock);
            int red = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    red += shown.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
            return red;
        };
        EXPECT_TRUE(Workshop::WaitFor([&] { return redOnBlock() > 0; })) << "no red frame on " << wanted.toStdString();
        workshop.Key(Qt::Key_Escape);
    }));
}

namespace macro_journey {

// A link's route as the view keeps it: its bends, in order.
using Route = std::vector<std::pair<int, int>>;

Route RouteOf(const CGfxLien& link)
{
    Route route;
    for (const CCoude& bend : link.GetBends())
        route.emplace_back(bend.x, bend.y);
    return route;
}

// The routes of every link the view draws, sorted: a view read back may
// list them in another order.
std::vector<Route> RoutesIn(CIhmBaseView& view)
{
    std::vector<Route> routes;
    for (CBaseObjet* element : view.Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxLien)
            routes.push_back(RouteOf(*static_cast<CGfxLien*>(element)));
    std::sort(routes.begin(), routes.end());
    return routes;
}

// Whether a segment of the route passes inside the rectangle.
bool RouteCrosses(const Route& route, const BaseRect& area)
{
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        const auto [ax, ay] = route[i];
        const auto [bx, by] = route[i + 1];
        if (std::min(ax, bx) < area.right && std::max(ax, bx) > area.left && std::min(ay, by) < area.bottom &&
            std::max(ay, by) > area.top)
            return true;
    }
    return false;
}

// Where the sheet shows a graphic: the middle of its box, in the sheet's
// own coordinates.
QPoint MiddleOf(CIhmBaseView& view, const CGfxObjet& graphic)
{
    const BaseRect r = view.DocToClientRect(graphic.Rect(), 1);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The macro blocks the program's sheet draws, by their numbers.
std::vector<CGfxObjet*> MacroBlocksOf(QWidget& programSheet)
{
    std::vector<CGfxObjet*> found;
    auto* view = dynamic_cast<CIhmBaseView*>(programSheet.parentWidget());
    if (!view)
        return found;
    for (CBaseObjet* element : view->Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction && dynamic_cast<CFctMacro*>(BlockOfGraphic(element)))
            found.push_back(AsGfx(element));
    std::sort(found.begin(), found.end(), [](CGfxObjet* a, CGfxObjet* b) {
        return BlockOfGraphic(a)->GetNumber() < BlockOfGraphic(b)->GetNumber();
    });
    return found;
}

// The macro of that rank on the program's sheet, chosen with a click on
// its block and shown by Outils > Afficher la MACRO: the view that shows
// it, or null when none did.
CIhmMacroView* ShowMacroByMenu(Workshop& workshop, QWidget& programSheet, std::size_t rank)
{
    const std::vector<CGfxObjet*> blocks = MacroBlocksOf(programSheet);
    auto* programView = dynamic_cast<CIhmBaseView*>(programSheet.parentWidget());
    if (rank >= blocks.size() || !programView)
        return nullptr;
    CFctBase* macro = BlockOfGraphic(blocks[rank]);
    workshop.Click(&programSheet, MiddleOf(*programView, *blocks[rank]));
    workshop.ChooseMenu({QStringLiteral("Outils"), QStringLiteral("Afficher la MACRO")});
    CIhmMacroView* shown = nullptr;
    Workshop::WaitFor([&] {
        QWidget* front = Sheet(workshop);
        shown = front && front != &programSheet ? dynamic_cast<CIhmMacroView*>(front->parentWidget()) : nullptr;
        return shown && shown->GetShownMacro() == macro;
    });
    return shown && shown->GetShownMacro() == macro ? shown : nullptr;
}

// A gate feeding the AND gate and one fed by the OR gate: the macro made of
// the two has an input and an output. In its view the person drags the
// vertical segment of the link from the macro's input across, then copies
// the OR gate: the copy lands at the sheet's top-left corner, on that link.
struct RoutedMacro {
    TwoGateMacro made;
    CIhmMacroView* view = nullptr;
    CGfxLien* fromInput = nullptr;
    Route bent;
};

void MakeRoutedMacro(Workshop& workshop, RoutedMacro& routed)
{
    TwoGateMacro& made = routed.made;
    ASSERT_TRUE(NewProgram(workshop));
    Widen(workshop);
    made.sheet = Sheet(workshop);
    ASSERT_NE(made.sheet, nullptr);
    QWidget& sheet = *made.sheet;
    const std::optional<PlacedBlock> feeder = PlaceAndSee(workshop, sheet, kOrGate, {170, 150});
    const std::optional<PlacedBlock> gate = PlaceAndSee(workshop, sheet, kGate, {290, 230});
    const std::optional<PlacedBlock> orGate = PlaceAndSee(workshop, sheet, kOrGate, {430, 360});
    const std::optional<PlacedBlock> fed = PlaceAndSee(workshop, sheet, kGate, {540, 200});
    ASSERT_TRUE(feeder && gate && orGate && fed) << "a gate could not be placed";
    made.gate = *gate;
    made.orGate = *orGate;
    workshop.Drag(&sheet, Pins(*feeder, Side::Outputs).front(), &sheet, Pins(*gate, Side::Inputs).front());
    workshop.Drag(&sheet, Pins(*gate, Side::Outputs).front(), &sheet, Pins(*orGate, Side::Inputs).front());
    workshop.Drag(&sheet, Pins(*orGate, Side::Outputs).front(), &sheet, Pins(*fed, Side::Inputs).front());
    ClickEmptyCorner(workshop, sheet);
    MakeMacroOfBoth(workshop, made);
    if (testing::Test::HasFatalFailure())
        return;
    routed.view = dynamic_cast<CIhmMacroView*>(made.macroSheet->parentWidget());
    ASSERT_NE(routed.view, nullptr);
    CIhmMacroView& view = *routed.view;
    for (CBaseObjet* element : view.Objects().Elements())
        if (CGfxLien* link = element->GetKind() == BaseKind::kGfxLien ? AsLien(element) : nullptr;
            link && link->GetSource() && link->GetSource()->GetKind() == BaseKind::kGfxMacroConnexion)
            routed.fromInput = link;
    ASSERT_NE(routed.fromInput, nullptr) << "no link from the macro's input";

    // The link's vertical segment, marked by a click and dragged left.
    CGfxLien& link = *routed.fromInput;
    const Route drawn = RouteOf(link);
    BasePoint top{};
    BasePoint bottom{};
    int vertical = -1;
    for (int i = 0; i < link.GetSegmentCount() && vertical < 0; ++i)
        if (link.GetSegment(i, top, bottom) && top.x == bottom.x && std::abs(top.y - bottom.y) > 10)
            vertical = i;
    ASSERT_GE(vertical, 0) << ::testing::PrintToString(drawn);
    const BasePoint middle = view.DocToClientPoint({top.x, (top.y + bottom.y) / 2}, 1);
    const QPoint grip(middle.x, middle.y);
    workshop.Click(made.macroSheet, grip);
    workshop.Drag(made.macroSheet, grip, made.macroSheet, grip - QPoint(20, 0));
    routed.bent = RouteOf(link);
    ASSERT_NE(routed.bent, drawn) << "the segment did not move";

    // The OR gate copied and pasted by the keys.
    CGfxFonction* orGraphic = nullptr;
    for (CFctBase* block : BlocksOf(*view.GetMacroDef()))
        if (block != link.GetDestination()->GetBlock())
            orGraphic = view.GraphicInViewOfKind(block);
    ASSERT_NE(orGraphic, nullptr);
    workshop.Click(made.macroSheet, MiddleOf(view, *orGraphic));
    workshop.Key(Qt::Key_C, Qt::ControlModifier);
    workshop.Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(view.GetMacroDef()->GetCount(), 3) << "Ctrl+V added no gate to the macro";
    ASSERT_TRUE(RouteCrosses(routed.bent, view.SelectionArea()))
        << "the copy did not land on the link " << ::testing::PrintToString(routed.bent);
    EXPECT_EQ(RouteOf(link), routed.bent) << "the paste moved the link";
    ClickEmptyCorner(workshop, *made.macroSheet);
}

}  // namespace macro_journey

// A link from the macro's input, bent by the person, with a copy of a gate
// pasted onto it. A second macro of the definition pasted on the program's
// sheet, and each macro shown in turn by the Tools menu: the view draws the
// links on the routes the person left, and so it does after Ctrl+Z and
// Ctrl+Y on the program's sheet and once the program is saved and opened
// again. None of them takes a detour around the copy.
TEST(MacroViewJourney, TheRoutesInAMacrosViewStayWhicheverOfItsMacrosShowsAfterUndoRedoAndReopening)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::RoutedMacro routed;
        mvj::MakeRoutedMacro(workshop, routed);
        if (testing::Test::HasFatalFailure())
            return;
        const std::vector<mvj::Route> routes = mvj::RoutesIn(*routed.view);
        QWidget& sheet = *routed.made.sheet;
        ASSERT_TRUE(journey::BackToTheProgram(workshop, sheet));

        // The macro's block copied and pasted: a second macro of the
        // definition.
        std::vector<CGfxObjet*> blocks = mvj::MacroBlocksOf(sheet);
        ASSERT_EQ(blocks.size(), 1u);
        workshop.Click(&sheet, mvj::MiddleOf(*dynamic_cast<CIhmBaseView*>(sheet.parentWidget()), *blocks.front()));
        workshop.Key(Qt::Key_C, Qt::ControlModifier);
        workshop.Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(Workshop::WaitFor([&] { return mvj::MacroBlocksOf(sheet).size() == 2; }))
            << "Ctrl+V made no second macro";

        const auto expectRoutes = [&](const char* when, QWidget& programSheet) {
            for (std::size_t rank : {1u, 0u}) {
                SCOPED_TRACE(::testing::Message() << when << ", macro " << rank + 1);
                CIhmMacroView* shown = mvj::ShowMacroByMenu(workshop, programSheet, rank);
                ASSERT_NE(shown, nullptr) << "the macro did not show";
                EXPECT_EQ(mvj::RoutesIn(*shown), routes);
                ASSERT_TRUE(journey::BackToTheProgram(workshop, programSheet));
            }
        };
        expectRoutes("both macros", sheet);
        if (testing::Test::HasFatalFailure())
            return;

        // A gate dropped on the program's sheet, undone and done again.
        ASSERT_TRUE(PlaceAndSee(workshop, sheet, mvj::kGate, {250, 450}));
        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(journey::ShownDocument(workshop)->GetRedoName(), QStringLiteral("Déposer"));
        expectRoutes("after Ctrl+Z", sheet);
        if (testing::Test::HasFatalFailure())
            return;
        workshop.Key(Qt::Key_Y, Qt::ControlModifier);
        ASSERT_EQ(journey::ShownDocument(workshop)->GetUndoName(), QStringLiteral("Déposer"));
        expectRoutes("after Ctrl+Y", sheet);
        if (testing::Test::HasFatalFailure())
            return;

        mvj::SaveCloseAndOpen(workshop);
        if (testing::Test::HasFatalFailure())
            return;
        QWidget* opened = Sheet(workshop);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(mvj::MacroBlocksOf(*opened).size(), 2u);
        expectRoutes("opened again", *opened);
    }));
}

// With the copy lying on the bent link from the macro's input, a link drawn
// from the AND gate to the free output point makes a new output of the
// macro; the links already there keep the routes the person left.
TEST(MacroViewJourney, ANewPinOfAMacroLeavesTheRoutesOfTheLinksAlreadyInItsView)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::RoutedMacro routed;
        mvj::MakeRoutedMacro(workshop, routed);
        if (testing::Test::HasFatalFailure())
            return;
        CIhmMacroView& view = *routed.view;
        CFctMacroDef& definition = *view.GetMacroDef();
        const std::vector<mvj::Route> before = mvj::RoutesIn(view);

        CGfxFonction* gate = view.GraphicInViewOfKind(routed.fromInput->GetDestination()->GetBlock());
        ASSERT_NE(gate, nullptr);
        CGfxConnexion* output = nullptr;
        CBaseGestObjet pins;
        CollectAbonnes(gate, pins, 1, BaseKind::kGfxConnexion);
        for (CBaseObjet* element : pins.Elements())
            if (CGfxConnexion* pin = AsConnexion(element); pin && pin->GetGroup() == kPinGroupOutput)
                output = pin;
        ASSERT_NE(output, nullptr) << "no output pin on the AND gate";
        CGfxMacroConnexion* free = nullptr;
        for (CGfxMacroConnexion* point : view.ConnexionPoints())
            if (!point->IsConnected() && point->IsInput() && point->GetPinKind() == output->GetPinKind())
                free = point;
        ASSERT_NE(free, nullptr) << "no free output point of the gate's kind";
        const std::size_t pinsBefore = definition.Pins().size();
        const BasePoint from = view.DocToClientPoint(output->GetAnchorPoint(), 1);
        workshop.Drag(routed.made.macroSheet, QPoint(from.x, from.y), routed.made.macroSheet,
                      mvj::MiddleOf(view, *free));
        ASSERT_EQ(definition.Pins().size(), pinsBefore + 1) << "the link made no output";

        const std::vector<mvj::Route> after = mvj::RoutesIn(view);
        ASSERT_EQ(after.size(), before.size() + 1);
        for (const mvj::Route& route : before)
            EXPECT_TRUE(std::find(after.begin(), after.end(), route) != after.end())
                << "the route " << ::testing::PrintToString(route) << " was laid anew";
        EXPECT_EQ(mvj::RouteOf(*routed.fromInput), routed.bent);
    }));
}

// A new program has no macro password: its macro, taken with the rest by
// Ctrl+A, is cut by Edition > Couper, and the person is told only that the
// last instance of the macro went.
TEST(MacroViewJourney, ANewProgramsMacroIsCutWithTheRestOfTheSelection)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeMacroOfBothAndGoBack(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        QWidget& sheet = *made.sheet;
        ASSERT_TRUE(Workshop::WaitFor([&] { return Sheet(workshop) == &sheet; }));
        ASSERT_EQ(mvj::MacroBlocksOf(sheet).size(), 1u);

        QStringList said;
        workshop.WhenModalShows([&](QWidget& box) {
            QString text;
            for (QLabel* label : workshop.Shown<QLabel>(&box))
                text += label->text();
            said.append(text);
            ClickButton(workshop, box, QStringLiteral("OK"));
        });
        workshop.Key(Qt::Key_A, Qt::ControlModifier);
        workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Couper")});
        EXPECT_TRUE(workshop.ModalsAnswered()) << "the cut told nothing";
        ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        EXPECT_TRUE(said.front().startsWith(QStringLiteral("Vous venez de couper les dernières instances")))
            << said.front().toStdString();
        EXPECT_TRUE(mvj::MacroBlocksOf(sheet).empty()) << "the macro stayed on the sheet";
    }));
}

// The macro's view zoomed out to 2:3, then in to 2:1 and scrolled, and each
// time a gate of it moved: Ctrl+Z puts the gate back and Ctrl+Y moves it
// again, and the view stays at the zoom and the place the person chose, as
// the program's view does.
TEST(MacroViewJourney, UndoAndRedoInAMacrosViewKeepItsZoomAndScroll)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeTwoGateMacroOfBoth(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        const auto shownView = [&] {
            QWidget* front = Sheet(workshop);
            return front ? dynamic_cast<CIhmMacroView*>(front->parentWidget()) : nullptr;
        };
        struct Case {
            const char* name;
            int key;
            int percent;
            bool scrolls;  // the sheet is larger than the window
        };
        const Case cases[] = {{"2:3", Qt::Key_Minus, 66, false}, {"2:1", Qt::Key_Plus, 200, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CIhmMacroView* view = shownView();
            ASSERT_NE(view, nullptr);
            QWidget& sheet = *view->Viewport();
            for (int step = 0; step < mvj::kLevelCount && view->GetZoomPercent() != c.percent; ++step)
                ASSERT_TRUE(mvj::ZoomStep(workshop, sheet, c.key));
            ASSERT_EQ(view->GetZoomPercent(), c.percent);
            workshop.Wheel(&sheet, sheet.rect().center(), -1);
            const QPoint scrolled = view->GetScrollPosition();
            ASSERT_EQ(scrolled != QPoint(), c.scrolls) << "the wheel scrolled the view otherwise";

            // A gate the window shows, with room to move it. The step
            // reloads the blocks: the gate is known by its number.
            const QPoint move(60, 40);
            const QRect room = sheet.rect().adjusted(0, 0, -move.x(), -move.y());
            CGfxFonction* graphic = nullptr;
            for (CFctBase* block : BlocksOf(*view->GetMacroDef()))
                if (CGfxFonction* shown = view->GraphicInViewOfKind(block);
                    shown && room.contains(mvj::MiddleOf(*view, *shown)))
                    graphic = shown;
            ASSERT_NE(graphic, nullptr) << "no gate shows";
            const auto gateNumber = BlockOfGraphic(graphic)->GetNumber();
            const BaseRect placed = graphic->Rect();
            const QPoint middle = mvj::MiddleOf(*view, *graphic);
            workshop.Drag(&sheet, middle, &sheet, middle + move);
            ASSERT_NE(graphic->Rect().left, placed.left) << "the gate did not move";

            const auto expectKept = [&](const char* when, bool movedBack) {
                SCOPED_TRACE(when);
                CIhmMacroView* after = nullptr;
                ASSERT_TRUE(Workshop::WaitFor([&] { return (after = shownView()) != nullptr; }))
                    << "the macro's view is not in front";
                CGfxFonction* again = nullptr;
                for (CFctBase* block : BlocksOf(*after->GetMacroDef()))
                    if (block->GetNumber() == gateNumber)
                        again = after->GraphicInViewOfKind(block);
                ASSERT_NE(again, nullptr);
                EXPECT_EQ(again->Rect().left == placed.left, movedBack);
                EXPECT_EQ(after->GetZoomPercent(), c.percent);
                EXPECT_EQ(after->GetScrollPosition(), scrolled);
            };
            workshop.Key(Qt::Key_Z, Qt::ControlModifier);
            expectKept("after Ctrl+Z", true);
            workshop.Key(Qt::Key_Y, Qt::ControlModifier);
            expectKept("after Ctrl+Y", false);
            if (testing::Test::HasFailure())
                return;
        }
    }));
}

// The macro's window, shown from its block's context menu in the program's
// maximised window, comes up maximised over the whole working area, as the
// program's window it replaces: for a program as drawn, and for the same
// program saved, closed and opened again, whose file gives the program's
// window its place.
TEST(MacroViewJourney, TheMacrosWindowComesUpMaximisedAlsoInAProgramOpenedAgain)
{
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "opened again" : "as drawn");
        ASSERT_TRUE(journey::RunWorkshop([reopened](Workshop& workshop) {
            mvj::TwoGateMacro made;
            mvj::MakeMacroOfBothAndGoBack(workshop, made);
            if (testing::Test::HasFatalFailure())
                return;
            if (reopened) {
                mvj::SaveCloseAndOpen(workshop);
                if (testing::Test::HasFatalFailure())
                    return;
            }
            QWidget* sheet = Sheet(workshop);
            ASSERT_NE(sheet, nullptr);
            auto* programView = dynamic_cast<CIhmBaseView*>(sheet->parentWidget());
            ASSERT_NE(programView, nullptr);
            auto* programFrame = qobject_cast<QMdiSubWindow*>(programView->GetParentFrame());
            ASSERT_NE(programFrame, nullptr);
            ASSERT_TRUE(Workshop::WaitFor([&] { return programFrame->isMaximized(); }))
                << "the program's window is not maximised";
            const std::vector<CGfxObjet*> blocks = mvj::MacroBlocksOf(*sheet);
            ASSERT_EQ(blocks.size(), 1u);
            const journey::ContextMenuSeen menu = journey::OpenContextMenu(
                workshop, *sheet, mvj::MiddleOf(*programView, *blocks.front()), QStringLiteral("Afficher la MACRO"));
            ASSERT_TRUE(menu.chosen) << menu.items.join(u'|').toStdString();
            QWidget* macroSheet = nullptr;
            ASSERT_TRUE(Workshop::WaitFor([&] {
                macroSheet = Sheet(workshop);
                return macroSheet && macroSheet != sheet;
            })) << "the macro's view did not come to the front";
            auto* macroView = dynamic_cast<CIhmBaseView*>(macroSheet->parentWidget());
            ASSERT_NE(macroView, nullptr);
            auto* macroFrame = qobject_cast<QMdiSubWindow*>(macroView->GetParentFrame());
            ASSERT_NE(macroFrame, nullptr);
            QMdiArea* area = macroFrame->mdiArea();
            ASSERT_NE(area, nullptr);
            EXPECT_TRUE(Workshop::WaitFor([&] {
                return macroFrame->isMaximized() && macroFrame->geometry() == area->viewport()->rect();
            })) << "the macro's window stands at (" << macroFrame->x() << ", " << macroFrame->y() << ") "
                << macroFrame->width() << " x " << macroFrame->height() << " in an area of "
                << area->viewport()->width() << " x " << area->viewport()->height()
                << (macroFrame->isMaximized() ? ", maximised" : ", not maximised");
            // Windows of the workshop are drawn by the workshop: none is a
            // window of the desktop's own inside the working area.
            for (QMdiSubWindow* child : area->subWindowList())
                EXPECT_FALSE(child->testAttribute(Qt::WA_NativeWindow)) << child->windowTitle().toStdString();
            EXPECT_EQ(area->activeSubWindow(), macroFrame);
        }));
    }
}

// "Afficher la MACRO" chosen in the menu of a right-click on the macro's
// block brings the macro's view to the front and nothing else: the click
// that opened the view's menu is not also offered to the windows around the
// view (the frame would open a menu of its own there, or the sub-window its
// system menu, once the view that took the click has gone to the back), and
// the Ctrl+A that follows selects the macro view's blocks.
TEST(MacroViewJourney, AfterShowingTheMacroFromItsBlocksMenuCtrlASelectsTheMacrosBlocks)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        mvj::TwoGateMacro made;
        mvj::MakeMacroOfBothAndGoBack(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        auto* programView = dynamic_cast<CIhmBaseView*>(sheet->parentWidget());
        ASSERT_NE(programView, nullptr);
        const std::vector<CGfxObjet*> blocks = mvj::MacroBlocksOf(*sheet);
        ASSERT_EQ(blocks.size(), 1u);

        // Every window the right-click is offered to as a request for a menu.
        struct MenuRequests : QObject {
            QList<QPointer<QObject>> offeredTo;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::ContextMenu)
                    offeredTo << watched;
                return false;
            }
        } requests;
        qApp->installEventFilter(&requests);
        const journey::ContextMenuSeen menu = journey::OpenContextMenu(
            workshop, *sheet, mvj::MiddleOf(*programView, *blocks.front()), QStringLiteral("Afficher la MACRO"));
        qApp->removeEventFilter(&requests);
        ASSERT_TRUE(menu.chosen) << menu.items.join(u'|').toStdString();
        for (const QPointer<QObject>& window : requests.offeredTo) {
            auto* widget = qobject_cast<QWidget*>(window.data());
            EXPECT_TRUE(widget && (widget == programView || programView->isAncestorOf(widget)))
                << "the right-click on the sheet was offered to "
                << (window ? window->metaObject()->className() : "a window gone since");
        }
        QWidget* macroSheet = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            macroSheet = Sheet(workshop);
            return macroSheet && macroSheet != sheet;
        })) << "the macro's view did not come to the front";
        auto* macroView = dynamic_cast<CIhmBaseView*>(macroSheet->parentWidget());
        ASSERT_NE(macroView, nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu stayed open";

        int blocksInView = 0;
        for (CBaseObjet* element : macroView->Objects().Elements())
            blocksInView += element->GetKind() == BaseKind::kGfxFonction ? 1 : 0;
        ASSERT_EQ(blocksInView, 2);
        workshop.Key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_TRUE(Workshop::WaitFor([&] { return macroView->Selection().GetCount() >= 2; }))
            << "Ctrl+A selected " << macroView->Selection().GetCount() << " objects of the macro's view";
    }));
}
