// What a person sees of the blocks in the window: each palette button shows
// a picture of its own with the block's name as tooltip, and the sheet draws
// each block family as reviewed, at 50, 100 and 200 %.
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdlib>
#include <map>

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
                wizards[wizard->GetWizardId()] = {item->window->grab().toImage(), item->window->toolTip()};
                continue;
            }
            auto* block = dynamic_cast<CFctBase*>(palette->ObjectOf(item->command));
            if (!block || blocks.contains(block->GetType()))
                continue;
            const QString name = block->GetName();
            EXPECT_FALSE(name.isEmpty()) << "type " << block->GetType();
            EXPECT_EQ(item->window->toolTip(), name) << "type " << block->GetType();
            blocks[block->GetType()] = {item->window->grab().toImage(), item->window->toolTip()};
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
    BlockLook look;
};

}  // namespace

// One block of each family, with the labels a timer and a counter give their
// pins, linked as a person would; the sheet drawn at each zoom is compared
// with its reviewed rendering (K52_UPDATE_REFERENCES=1 writes them anew,
// to be looked at before they are kept).
TEST_F(SheetLook, EachBlockFamilyIsDrawnAsReviewedAtFiftyHundredAndTwoHundredPercent)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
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
        const QImage sheet = view->grab(area).toImage();
        if (update)
            sheet.save(references + u'/' + QLatin1String(name) + QStringLiteral(".png"));
        EXPECT_TRUE(MatchesReference(sheet, references, QLatin1String(name))) << name;
    }
}

namespace {

// A surface that keeps each text drawn with the width of the text in the
// font it was drawn with, against the width of the box it was drawn in.
class TextRecordingSurface : public k52::platform::QtDrawSurface {
public:
    using QtDrawSurface::QtDrawSurface;
    struct Drawn {
        QString text;
        int textWidth;
        int boxWidth;
    };
    int DrawTextInRect(std::u16string_view text, k52::platform::SurfaceRect& rect, unsigned format) override
    {
        if (format & k52::platform::kTextCalcRect)  // measured, not drawn
            return QtDrawSurface::DrawTextInRect(text, rect, format);
        const QString shown = QString::fromUtf16(text.data(), qsizetype(text.size()));
        drawn.push_back({shown, QFontMetrics(Painter().font()).horizontalAdvance(shown), rect.Width()});
        return QtDrawSurface::DrawTextInRect(text, rect, format);
    }
    std::vector<Drawn> drawn;
};

}  // namespace

// The pins of a timer and a counter carry the labels of the block-name
// catalogue. At every zoom a label is drawn whole in its half of the block,
// or not at all: never cut down to an ellipsis.
TEST_F(SheetLook, PinLabelsAreDrawnWholeOrNotAtAll)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    // The names are read as at start-up: over the palette's models and the
    // controller catalogue.
    ASSERT_TRUE(BuildPalette());
    CBlockNameCatalogueService names;
    ASSERT_TRUE(names.Load());
    constexpr std::uint16_t kTimer = 6, kCounter = 5;
    for (const std::uint16_t type : {kTimer, kCounter}) {
        CGfxObjet* block = Place(type, 200, 150);
        ASSERT_NE(block, nullptr) << type;
        CBaseGestObjet pins;
        CollectAbonnes(block, pins, 1, BaseKind::kGfxConnexion);
        int labelled = 0;
        for (const int level : {2, 5, 9}) {
            view->SetZoomLevel(level);
            QImage image(1600, 1200, QImage::Format_RGB32);
            QPainter painter(&image);
            TextRecordingSurface surface(painter);
            for (CBaseObjet* element : pins.Elements()) {
                CGfxConnexion* pin = AsConnexion(element);
                ASSERT_NE(pin, nullptr);
                const QString* label = pin->GetText();
                labelled += label && !label->isEmpty();
                pin->Draw(surface, view);
            }
            for (const auto& text : surface.drawn)
                EXPECT_LE(text.textWidth, text.boxWidth)
                    << "type " << type << " at level " << level << ": \"" << text.text.toStdString() << "\" cut";
        }
        EXPECT_GT(labelled, 0) << "type " << type << " has labelled pins";
    }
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
