// What a person sees of the blocks in the window: each palette button shows
// a picture of its own with the block's name as tooltip, and the sheet draws
// each block family as reviewed, at 50, 100 and 200 %.
#include "FlushedFrame.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "MacroWorkshop.h"
#include "BlockLook.h"
#include "ReferenceImage.h"
#include "app/BaseRessources.h"
#include "app/BlockModelsService.h"
#include "app/QtLibraryHost.h"
#include "app/ShellFctResources.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "controls/IhmK7Button.h"
#include "dev/DevBarre.h"
#include "fct/FctBase.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctPictures.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctWizard.h"
#include "gfx/GfxConnexion.h"
#include "platform/ProgramFolder.h"
#include "platform/gfx/QtDrawSurface.h"
#include "platform/gfx/QtPicture.h"
#include "platform/ui/ControlBar.h"
#include "toolbars/IhmBarFBD.h"
#include "toolbars/IhmBarFct.h"
#include "views/IhmEditView.h"
#include "views/IhmEditViewMacroCreate.h"

namespace {

// The share of pixels that differ between two images; 1 for two sizes.
double DifferentShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int different = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column)
            different += x.pixel(column, row) != y.pixel(column, row);
    return double(different) / (x.width() * x.height());
}

// How many pixels inside the button's edges differ sharply from their left
// neighbour. A button without a picture shows a face shaded from top to
// bottom only; a picture's lines cross its rows.
int SharpSteps(const QImage& image)
{
    constexpr int kEdge = 4;
    constexpr int kSharp = 90;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    int steps = 0;
    for (int row = kEdge; row < pixels.height() - kEdge; ++row)
        for (int column = kEdge + 1; column < pixels.width() - kEdge; ++column) {
            const QColor a = pixels.pixelColor(column - 1, row);
            const QColor b = pixels.pixelColor(column, row);
            steps += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > kSharp;
        }
    return steps;
}
constexpr int kFewestStepsOfAPicture = 20;

// The type whose picture a type shows: a former type is made as a block of
// its successor.
std::uint16_t PictureTypeOf(std::uint16_t type)
{
    const FctBlockTypeRow* row = FindFctBlockType(type);
    return row && row->createdAs != 0 ? row->createdAs : type;
}

struct PaletteLook : CatalogueWorkshop {
    template <typename Bar>
    Bar* BarOf(BarKind kind)
    {
        k52::ui::ControlBar* bar = Frame().Bar(kind);
        return bar ? dynamic_cast<Bar*>(bar->widget()) : nullptr;
    }
    BlockLook look;
};

struct Button {
    QImage picture;
    QString tooltip;
};

}  // namespace

TEST_F(PaletteLook, EveryBlockButtonShowsAPictureOfItsOwnAndTheBlocksNameAsTooltip)
{
    ASSERT_TRUE(BuildPalette());
    // The names are checked against the version of the controller
    // catalogue the program loads at start-up: the fixture's.
    CBlockNameCatalogueService names;
    ASSERT_TRUE(names.Load());
    ASSERT_NE(NewProject(), nullptr);
    auto* function = BarOf<CIhmBarFct>(BarKind::Function);
    auto* palette = BarOf<CIhmBarFBD>(BarKind::Fbd);
    ASSERT_TRUE(function && palette);
    Frame().resize(1600, 1000);
    Frame().show();

    // Every tab of the catalogue, chosen with a click on its button.
    std::map<std::uint16_t, Button> blocks;
    std::map<std::uint16_t, Button> wizards;
    for (unsigned i = 0; i < function->GetItemCount(); ++i) {
        CIhmToolBarItem* tab = function->Item(i);
        if (!tab->window || tab->command < CIhmBarFct::kFirstCommand || tab->command > CIhmBarFct::kLastCommand)
            continue;
        QTest::mouseClick(tab->window, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        for (unsigned j = 0; j < palette->GetItemCount(); ++j) {
            CIhmToolBarItem* item = palette->Item(j);
            if (!item->window)
                continue;
            if (auto* wizard = dynamic_cast<CFctBaseWizard*>(palette->ObjectOf(item->command))) {
                const QString name = wizard->GetTooltip();
                EXPECT_FALSE(name.isEmpty()) << "wizard " << wizard->GetWizardId();
                EXPECT_EQ(item->window->toolTip(), name) << "wizard " << wizard->GetWizardId();
                wizards[wizard->GetWizardId()] = {ShownFrame(*item->window), item->window->toolTip()};
                continue;
            }
            auto* block = dynamic_cast<CFctBase*>(palette->ObjectOf(item->command));
            if (!block || blocks.contains(block->GetType()))
                continue;
            const QString name = block->GetName();
            EXPECT_FALSE(name.isEmpty()) << "type " << block->GetType();
            EXPECT_EQ(item->window->toolTip(), name) << "type " << block->GetType();
            blocks[block->GetType()] = {ShownFrame(*item->window), item->window->toolTip()};
        }
    }
    ASSERT_GT(blocks.size(), 20u) << "the catalogue's tabs offer the standard blocks";
    for (const auto& [a, first] : blocks)
        for (const auto& [b, second] : blocks) {
            if (a >= b)
                continue;
            const double share = DifferentShare(first.picture, second.picture);
            if (PictureTypeOf(a) == PictureTypeOf(b))
                EXPECT_EQ(share, 0.0) << a << " and " << b << " are one type";
            else
                EXPECT_GT(share, 0.01) << "the buttons of " << first.tooltip.toStdString() << " (" << a << ") and "
                                       << second.tooltip.toStdString() << " (" << b << ") look alike";
        }
    // The timer wizard, on the timers tab, shows a picture unlike every
    // block's (and unlike an empty button's) and its name.
    ASSERT_TRUE(wizards.contains(kTimerWizardId)) << "the timers tab offers the timer wizard";
    for (const auto& [id, wizard] : wizards) {
        EXPECT_GT(SharpSteps(wizard.picture), kFewestStepsOfAPicture) << "wizard " << id << " shows no picture";
        for (const auto& [type, block] : blocks)
            EXPECT_GT(DifferentShare(wizard.picture, block.picture), 0.01)
                << "the buttons of " << wizard.tooltip.toStdString() << " and " << block.tooltip.toStdString()
                << " (" << type << ") look alike";
    }
}

namespace {

struct SheetLook : MacroWorkshop {
    // The block names and pin labels, read as at start-up: over the
    // palette's models and the fixture's controller catalogue, whose
    // version the names catalogue must carry.
    bool LoadBlockNames()
    {
        CBlockNameCatalogueService names;
        return BuildPalette() && names.Load();
    }
    BlockLook look;
};

}  // namespace

// One block of each family, with the pin labels of the name catalogue as a
// person sees them, linked as a person would; the sheet drawn at each zoom
// is compared with its reviewed rendering (K52_UPDATE_REFERENCES=1 writes
// them anew, to be looked at before they are kept).
TEST_F(SheetLook, EachBlockFamilyIsDrawnAsReviewedAtFiftyHundredAndTwoHundredPercent)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(LoadBlockNames());
    // Large enough for the region at 200 %, with the bars around the view.
    Frame().resize(1800, 1400);
    Frame().show();
    // The program's window fills the frame, so the view shows the whole
    // region at every zoom.
    for (QMdiSubWindow* window : Frame().MdiArea()->subWindowList())
        window->showMaximized();
    constexpr std::uint16_t kInput = 35, kTimer = 6, kCounter = 5, kOutput = 38, kKey = 55, kStep = 44,
                            kDivergence = 47, kExchange = 100, kAdd = 80, kSchmitt = 27;
    CGfxObjet* input = Place(kInput, 143, 132);
    CGfxObjet* gate = Place(kAnd, 253, 132);
    CGfxObjet* timer = Place(kTimer, 363, 132);
    CGfxObjet* output = Place(kOutput, 517, 132);
    Place(kNot, 143, 231);
    Place(kCounter, 253, 231);
    Place(kKey, 385, 231);
    Place(kExchange, 517, 231);
    Place(kStep, 143, 330);
    Place(kDivergence, 253, 330);
    Place(kAdd, 385, 330);
    Place(kSchmitt, 517, 330);
    ASSERT_TRUE(input && gate && timer && output);
    Link(input, gate);
    Link(gate, timer);
    Link(timer, output);

    const BaseRect region{110, 110, 600, 400};
    const QString references = QStringLiteral(K52_SHEET_TEST_DATA);
    const bool update = qEnvironmentVariableIntValue("K52_UPDATE_REFERENCES") == 1;
    for (const auto& [level, name] : {std::pair{2, "sheet-50"}, std::pair{5, "sheet-100"}, std::pair{9, "sheet-200"}}) {
        view->SetZoomLevel(level);
        QCoreApplication::processEvents();
        const BasePoint topLeft = view->DocToClientPoint({region.left, region.top}, 1);
        const BasePoint bottomRight = view->DocToClientPoint({region.right, region.bottom}, 1);
        const QRect area(QPoint(topLeft.x, topLeft.y), QPoint(bottomRight.x - 1, bottomRight.y - 1));
        ASSERT_TRUE(view->rect().contains(area)) << name << ": the view shows the whole region, " << area.left() << ","
                                                 << area.top() << " " << area.width() << " x " << area.height() << " in "
                                                 << view->width() << " x " << view->height();
        const QImage sheet = ShownFrame(*view, area);
        if (update)
            sheet.save(references + u'/' + QLatin1String(name) + QStringLiteral(".png"));
        // The pin labels cover less than half a percent of the sheet: a
        // tighter share, so that labels lost or moved show up.
        EXPECT_TRUE(MatchesReference(sheet, references, QLatin1String(name), 0.001)) << name;
    }
}

namespace {

// A surface that keeps each text drawn, with the width of the text in the
// font it was drawn with against the width of the box it was drawn in, and
// the rectangle its ink covers.
class TextRecordingSurface : public k52::platform::QtDrawSurface {
public:
    using QtDrawSurface::QtDrawSurface;
    struct Drawn {
        QString text;
        int textWidth;
        QRect box;
        QRect ink;
        QRect textBox;  // the text's own box: its width and the font's height
    };
    int DrawTextInRect(std::u16string_view text, k52::platform::SurfaceRect& rect, unsigned format) override
    {
        if (format & k52::platform::kTextCalcRect)  // measured, not drawn
            return QtDrawSurface::DrawTextInRect(text, rect, format);
        const QString shown = QString::fromUtf16(text.data(), qsizetype(text.size()));
        const QFontMetrics metrics(Painter().font());
        const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
        // Drawn from the top left corner of the box: the baseline lies the
        // font's ascent below its top.
        const QRect ink = metrics.tightBoundingRect(shown).translated(box.left(), box.top() + metrics.ascent());
        const int width = metrics.horizontalAdvance(shown);
        drawn.push_back({shown, width, box, ink, QRect(box.topLeft(), QSize(width, metrics.height()))});
        return QtDrawSurface::DrawTextInRect(text, rect, format);
    }
    std::vector<Drawn> drawn;
};

// The standard block types a person can place, each once: a former type is
// made as its successor.
std::vector<std::uint16_t> PlaceableTypes()
{
    std::vector<std::uint16_t> types;
    for (const FctBlockTypeRow& row : kFctBlockTypes)
        if (row.createdAs == 0)
            types.push_back(row.type);
    return types;
}

struct PinsOfABlock {
    QRect block;  // in the view's client coordinates
    struct Pin {
        char side;
        QString label;
        QRect stub;
    };
    std::vector<Pin> pins;
    std::vector<TextRecordingSurface::Drawn> labels;
};

constexpr std::pair<int, const char*> kZooms[] = {{2, "50 %"}, {5, "100 %"}, {9, "200 %"}};

// The pins of a placed block drawn at the zoom level, with the labels they
// drew.
PinsOfABlock DrawPins(CIhmEditView& view, CGfxObjet* block, int level)
{
    view.SetZoomLevel(level);
    const auto client = [&view](const BaseRect& rect) {
        const BaseRect r = view.GetZoomMapping().DocToClientRect(rect, 1);
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    };
    PinsOfABlock drawn;
    drawn.block = client(block->Rect());
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    TextRecordingSurface surface(painter);
    CBaseGestObjet pins;
    CollectAbonnes(block, pins, 1, BaseKind::kGfxConnexion);
    for (CBaseObjet* element : pins.Elements()) {
        CGfxConnexion* pin = AsConnexion(element);
        if (!pin)
            continue;
        const QString* label = pin->GetText();
        drawn.pins.push_back({pin->GetSide(), label ? *label : QString(), client(pin->Rect())});
        pin->Draw(surface, &view);
    }
    drawn.labels = surface.drawn;
    return drawn;
}

}  // namespace

// Every block type's pin labels, on all four sides and at every zoom, are
// drawn whole or not at all, never cut down to an ellipsis, and a drawn
// label keeps to the block's width, crosses no pin and no other label.
TEST_F(SheetLook, PinLabelsAreDrawnWholeOrNotAtAll)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(LoadBlockNames());
    int placed = 0;
    for (const std::uint16_t type : PlaceableTypes()) {
        CGfxObjet* block = Place(type, 400, 300);
        if (!block)
            continue;
        ++placed;
        for (const auto& [level, zoom] : kZooms) {
            const PinsOfABlock drawn = DrawPins(*view, block, level);
            for (const auto& label : drawn.labels) {
                const std::string where = "type " + std::to_string(type) + " at " + zoom + ": \"" + label.text.toStdString() + "\"";
                EXPECT_LE(label.textWidth, label.box.width()) << where << " cut";
                EXPECT_GE(label.ink.left(), drawn.block.left()) << where << " left of the block";
                EXPECT_LE(label.ink.right(), drawn.block.right()) << where << " right of the block";
                for (const auto& pin : drawn.pins)
                    EXPECT_FALSE(label.ink.intersects(pin.stub)) << where << " over a pin";
                for (const auto& other : drawn.labels)
                    EXPECT_TRUE(&other == &label || !label.ink.intersects(other.ink))
                        << where << " over \"" << other.text.toStdString() << "\"";
            }
        }
    }
    EXPECT_GT(placed, 100) << "the library's block types";
}

// The labels the name catalogue gives the pins on the left and the right of
// a block are short enough to show, whole, at 100 and 200 %.
TEST_F(SheetLook, EverySidePinLabelOfTheCatalogueShowsAtHundredAndTwoHundredPercent)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(LoadBlockNames());
    int labelled = 0;
    for (const std::uint16_t type : PlaceableTypes()) {
        CGfxObjet* block = Place(type, 400, 300);
        if (!block)
            continue;
        for (const auto& [level, zoom] : {kZooms[1], kZooms[2]}) {
            const PinsOfABlock drawn = DrawPins(*view, block, level);
            for (const auto& pin : drawn.pins) {
                if (pin.label.isEmpty() || (pin.side != 'L' && pin.side != 'R'))
                    continue;
                ++labelled;
                const bool shown = std::any_of(drawn.labels.begin(), drawn.labels.end(),
                                               [&](const auto& label) { return label.text == pin.label; });
                EXPECT_TRUE(shown) << "type " << type << " at " << zoom << ": \"" << pin.label.toStdString()
                                   << "\" left out";
            }
        }
    }
    EXPECT_GT(labelled, 0) << "the catalogue labels pins";
}

// A macro made of blocks on the sheet shows the standard macro picture with
// its identifier written on it, not the default block's picture.
TEST_F(SheetLook, AMacroShowsTheStandardMacroPictureWithItsIdentifier)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    CGfxObjet* first = Place(kNot, 200, 100);
    CGfxObjet* second = Place(kAnd, 320, 100);
    ASSERT_TRUE(first && second);
    Link(first, second);
    Select({first, second});
    CGfxObjet* made = CreateMacroFromSelection(*view, true, 0);
    ASSERT_NE(made, nullptr);
    auto* macro = dynamic_cast<CFctMacro*>(static_cast<CGfxFonction*>(made)->GetGraphicBlock());
    ASSERT_NE(macro, nullptr);
    CFctMacroDef* definition = macro->GetMacroDef();
    ASSERT_NE(definition, nullptr);
    // The workshop's painter writes the identifier.
    CQtLibraryHost host;
    CFctLibraryHostScope painting(host);
    definition->SetIdentifier(QStringLiteral("AB"));
    definition->BuildPicture();

    const k52::platform::PictureHandle shown = macro->GetIconBitmap();
    ASSERT_FALSE(shown.IsNull());
    EXPECT_EQ(shown, definition->GetPictureBitmap()) << "the standard macro picture, not the default";
    // The identifier is drawn on a copy of the picture: an image of its own.
    const QImage* drawn = k52::platform::GetQtImage(shown);
    ASSERT_NE(drawn, nullptr);
    const QImage picture = drawn->convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(43, 43));
    const QImage byDefault =
        k52::platform::DrawPictureAt(CFctPictureCache::Instance().GetTypeBitmap(kBitmapDefaultBlock, 0), 43, 43)
            .convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(DifferentShare(picture, byDefault), 0.1);
    // The identifier is written in white on the dark body.
    int white = 0;
    for (int y = 20; y < 43; ++y)
        for (int x = 0; x < 43; ++x)
            white += (picture.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 20) << "the identifier shows";
}

namespace {

// The block graphic alone, its picture without its pins and their labels,
// drawn at the zoom level on a ground that no picture has.
QImage DrawPictureOf(CIhmEditView& view, CGfxObjet* block, int level)
{
    view.SetZoomLevel(level);
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    QPainter painter(&image);
    k52::platform::QtDrawSurface surface(painter);
    block->Draw(surface, &view);
    return image;
}

// The darkest and the lightest grey of the pixels of `area`.
std::pair<int, int> GreyRange(const QImage& image, const QRect& area)
{
    int darkest = 255, lightest = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    return {darkest, lightest};
}

// Black text reads on a ground at least this light (grey levels of 255)...
constexpr int kLightGround = 200;
// ... that is one colour: symbol ink or a gradient under a label shows as a
// spread of greys.
constexpr int kPlainSpread = 12;

}  // namespace

// Every block type whose pins show labels, at each zoom where they show: the
// picture beneath each label is plain light ground, no symbol ink and no dark
// body, so the black label reads; and at 100 and 200 % the picture still
// draws its symbol in the room the labels leave.
TEST_F(SheetLook, LabelledBlocksKeepTheirLabelsOnPlainLightGround)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(LoadBlockNames());
    std::set<std::uint16_t> labelled;
    for (const std::uint16_t type : PlaceableTypes()) {
        CGfxObjet* block = Place(type, 400, 300);
        if (!block)
            continue;
        for (const auto& [level, zoom] : kZooms) {
            const PinsOfABlock drawn = DrawPins(*view, block, level);
            if (drawn.labels.empty())
                continue;
            labelled.insert(type);
            const QImage picture = DrawPictureOf(*view, block, level);
            const std::string where = "type " + std::to_string(type) + " at " + zoom;
            for (const auto& label : drawn.labels) {
                const auto [darkest, lightest] = GreyRange(picture, label.textBox);
                EXPECT_GE(darkest, kLightGround) << where << ": dark ground under \"" << label.text.toStdString() << "\"";
                EXPECT_LE(lightest - darkest, kPlainSpread)
                    << where << ": ink under \"" << label.text.toStdString() << "\"";
            }
            // The symbol: dark ink inside the block, away from its frame and
            // outside the labels. At 50 % the labels may leave it no room.
            if (level == kZooms[0].first)
                continue;
            const int frame = drawn.block.width() / 10;
            const QRect inner = drawn.block.adjusted(frame, frame, -frame, -frame);
            int ink = 0;
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x) {
                    const bool underLabel = std::any_of(drawn.labels.begin(), drawn.labels.end(), [&](const auto& label) {
                        return label.textBox.contains(x, y);
                    });
                    ink += !underLabel && qGray(picture.pixel(x, y)) < 150;
                }
            EXPECT_GE(ink, drawn.block.width() / 2) << where << ": no symbol";
        }
    }
    for (const std::uint16_t type : {5, 6, 80})
        EXPECT_TRUE(labelled.contains(type)) << "type " << type << " shows labels";
}

namespace {

// The reset and the initial step draw a second frame inside the first.
bool DoubleFramed(std::uint16_t type)
{
    return type == 42 || type == 43;
}

// The box of the symbol's ink in a block's picture drawn by DrawPictureOf:
// the pixels of its white ground that it darkens, even faintly, inside the
// block and clear of its frame (4 units deep at its rounded corners, 5
// when double), relative to the block's top left corner; empty when the
// picture shows no symbol.
QRect SymbolInk(const QImage& picture, const QRect& block, double ratio, bool doubleFrame)
{
    const int frame = static_cast<int>(std::ceil((doubleFrame ? 5 : 4) * ratio)) + 1;
    const QRect inner = block.adjusted(frame, frame, -frame, -frame);
    QRect ink;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 240)
                ink |= QRect(x - block.left(), y - block.top(), 1, 1);
    return ink;
}

// A pixel of rounding of the block's corners and one of antialiasing.
constexpr double kPlaceTolerance = 2.0;

}  // namespace

// A block whose pins write labels over it shows its symbol at one place in
// the block at every zoom: the place it has at 100 %, where the picture is at
// its own size, scaled. The labels, whose font steps and whose margins stay
// pixels, never move it. From 100 % up it always shows; below, where the
// labels take more of the block, it shows there whole or not at all.
TEST_F(SheetLook, ALabelledBlocksSymbolKeepsItsPlaceInTheBlockAtEveryZoom)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(LoadBlockNames());
    int labelled = 0;
    for (const std::uint16_t type : PlaceableTypes()) {
        CGfxObjet* block = Place(type, 400, 300);
        if (!block)
            continue;
        const PinsOfABlock atOwnSize = DrawPins(*view, block, CIhmZoom::kUnitLevel);
        if (atOwnSize.labels.empty())
            continue;
        ++labelled;
        const QRect own =
            SymbolInk(DrawPictureOf(*view, block, CIhmZoom::kUnitLevel), atOwnSize.block, 1.0, DoubleFramed(type));
        ASSERT_FALSE(own.isEmpty()) << "type " << type << " at 100 %: no symbol";
        for (int level = CIhmZoom::kMinLevel; level <= CIhmZoom::kMaxLevel; ++level) {
            const QRect client = DrawPins(*view, block, level).block;
            const CIhmZoom& zoom = view->GetZoomMapping().Zoom();
            const double ratio = double(zoom.GetNumerator()) / zoom.GetDenominator();
            const QRect ink = SymbolInk(DrawPictureOf(*view, block, level), client, ratio, DoubleFramed(type));
            const std::string where = "type " + std::to_string(type) + " at " + std::to_string(zoom.GetPercent()) + " %";
            if (ink.isEmpty()) {
                EXPECT_LT(level, CIhmZoom::kUnitLevel) << where << ": no symbol";
                continue;
            }
            EXPECT_NEAR(ink.left(), own.left() * ratio, kPlaceTolerance) << where << ": left edge";
            EXPECT_NEAR(ink.top(), own.top() * ratio, kPlaceTolerance) << where << ": top edge";
            EXPECT_NEAR(ink.right() + 1, (own.right() + 1) * ratio, kPlaceTolerance) << where << ": right edge";
            EXPECT_NEAR(ink.bottom() + 1, (own.bottom() + 1) * ratio, kPlaceTolerance) << where << ": bottom edge";
        }
    }
    EXPECT_GT(labelled, 10) << "the library's labelled block types";
}
