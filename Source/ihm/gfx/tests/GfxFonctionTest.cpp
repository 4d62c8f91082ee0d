// Block graphics: mask kinds, the events of the block and of terminals,
// crossing out, the picture caches, deletion by view and the stored form.
#include "GfxBlockTestSupport.h"

#include "BlockInstance.h"
#include "fct/FctPictures.h"
#include "gfx/GfxComment.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxNumBlock.h"
#include "gfx/GfxPlotES.h"
#include "gfx/GfxSelection.h"
#include "gfx/IhmMasque.h"

#include <gtest/gtest.h>

namespace {

// Counts the pixels with a grey value below 60, so text ink is found without fixing its exact
// colour; the comparison adds 0 or 1.
int CountDark(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 60;
    return n;
}

// An exact match including alpha, so the colour has to be built with qRgb, which sets alpha to
// 255.
int Count(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

}  // namespace

TEST_F(GfxBlockTest, MaskKindsFollowTheConnectionFamilyAndTerminal)
{
    struct Case {
        uint32_t family;
        const char* connection;
        bool onTerminal;
        uint32_t mask;
    };
    // A connection named exactly NON_CONNECTEE, an empty one and the macro family give the plain
    // graphic kind, while NON_CONNECTEE_X still gives a bound mask. Being on a terminal picks the
    // second mask of a pair.
    const Case cases[] = {
        {kFamilyStandard, "TOR", false, gfxmask::kBoundInput},
        {kFamilyStandard, "TOR", true, gfxmask::kBoundInputOnTerminal},
        {kFamilyStandardPictures, "S16", false, gfxmask::kBoundOutput},
        {kFamilyStandardPictures, "S16", true, gfxmask::kBoundOutputOnTerminal},
        {kFamilyStandard, "NON_CONNECTEE", true, BaseKind::kGfxFonction},
        {kFamilyStandard, "NON_CONNECTEE_X", false, gfxmask::kBoundInput},  // exactly the name
        {kFamilyStandard, "", false, BaseKind::kGfxFonction},
        {kFamilyMacro, "TOR", false, BaseKind::kGfxFonction},
    };
    for (const Case& c : cases) {
        auto block = NewBlock(c.family, c.connection);
        CGfxFonction* graphic = GraphicOf(*block);
        ASSERT_NE(graphic, nullptr);
        // Declared after the block and destroyed after the explicit delete below, so the graphic
        // leaves a terminal that still exists.
        CGfxPlotES terminal;
        if (c.onTerminal)
            terminal.AddSubscriber(graphic);
        EXPECT_EQ(graphic->GetMaskKind(), c.mask) << c.connection << " " << c.onTerminal;
        delete graphic;
    }
    // Without a block there is nothing to derive a kind from: the answer is 0, not kGfxFonction.
    CGfxFonction alone;
    EXPECT_EQ(alone.GetMaskKind(), 0u);
}

TEST_F(GfxBlockTest, TheBlockGivesSizePictureNumberLabelAndComment)
{
    auto block = NewBlock();
    CGfxFonction* graphic = GraphicOf(*block);
    ASSERT_NE(graphic, nullptr);
    const k52::platform::SurfaceSize size = block->GetSize();
    EXPECT_EQ(graphic->Rect(), (BaseRect{0, 0, size.cx, size.cy}));
    EXPECT_EQ(graphic->GetPicture(), block->pictures[0]);
    EXPECT_EQ(graphic->GetGraphicBlock(), block.get());
    EXPECT_EQ(CountAbonnes(graphic, BaseKind::kGfxNumBlock), 1);
    EXPECT_EQ(CountAbonnes(graphic, BaseKind::kGfxComment), 1);

    // Event 13 takes the variant and its picture, event 16 the active one.
    block->SetPictureIndex(2);
    EXPECT_EQ(graphic->GetPartIndex(), 2);
    EXPECT_EQ(graphic->GetPicture(), block->pictures[2]);
    const uint8_t on = 1;
    NotifyAbonnes(block.get(), gfx::kEventActive, &on, 1, 1, BaseKind::kGfxFonction);
    EXPECT_EQ(graphic->GetPicture(), block->active);

    // Crossed out, both events leave picture and variant alone.
    QImage cross(8, 8, QImage::Format_RGB32);
    cross.fill(Qt::red);
    // Answers the missing-picture bitmap alone, so the crossed-out picture can be recognised by
    // its handle.
    struct CrossResources : IFctResources {
        k52::platform::PictureHandle picture;
        k52::platform::PictureHandle LoadPictureFile(const QString&) override { return {}; }
        k52::platform::PictureHandle LoadBitmapResource(std::uint32_t n) override
        {
            return n == kBitmapMissingPicture ? picture : k52::platform::PictureHandle{};
        }
    } resources;
    resources.picture = k52::platform::MakeQtPicture(cross);
    SetFctResources(&resources);
    graphic->SetCrossedOut(true);
    EXPECT_EQ(graphic->GetPicture(), resources.picture);
    block->SetPictureIndex(1);
    NotifyAbonnes(block.get(), gfx::kEventActive, &on, 1, 1, BaseKind::kGfxFonction);
    EXPECT_EQ(graphic->GetPartIndex(), 2);
    EXPECT_EQ(graphic->GetPicture(), resources.picture);
    // Written straight to the field, so no event goes out: removing the cross has to read the
    // index from the block itself to arrive at 3.
    block->pictureIndex = 3;
    graphic->SetCrossedOut(false);
    EXPECT_FALSE(graphic->IsCrossedOut());
    EXPECT_EQ(graphic->GetPartIndex(), 3);
    EXPECT_EQ(graphic->GetPicture(), block->pictures[3]);
    // The resources are a local of this test, so the global pointer is cleared before they go out
    // of scope.
    SetFctResources(nullptr);
    delete graphic;
}

TEST_F(GfxBlockTest, TerminalsGiveAndTakeThePhysicalNumber)
{
    GfxSheet sheet;
    auto block = NewBlock();
    CGfxFonction* graphic = GraphicOf(*block);
    CGfxPlotES terminal;
    GfxTerminalDescriptor descriptor;
    terminal.Init(4, 2, descriptor, false);
    sheet.list.Add(&terminal);
    terminal.AddSubscriber(graphic);
    // Init(4, 2) yields 4 + 1 in the low bits and 2 shifted up by five: 5 | 64 = 69.
    EXPECT_EQ(PhysicalNumber(*block), 5 | (2 << 5));
    EXPECT_EQ(graphic->GetTerminal(), &terminal);
    CGfxGestSelection selection;
    CGfxSelection* frame = NewGfxSelection(nullptr, 0);
    frame->AttachTo(graphic);
    selection.Add(frame);
    EXPECT_TRUE(selection.HasBlockOnTerminal());
    // The frames go, not what they frame: the graphic still holds its terminal, as the next two
    // checks show.
    selection.DeleteAll();
    EXPECT_EQ(terminal.GetFillColour(), CGfxPlotES::kAttachedFill);
    EXPECT_TRUE(terminal.IsConnected());

    // An edit view's list keeps the number while a terminal is attached...
    sheet.list.Add(graphic);
    EXPECT_EQ(PhysicalNumber(*block), 5 | (2 << 5));
    sheet.list.Remove(graphic);

    // ...and detaching takes it back.
    terminal.SetName(QStringLiteral("Q5-Lamp"));
    UnsubscribeAbonne(&terminal, graphic);
    EXPECT_EQ(PhysicalNumber(*block), 0);
    EXPECT_EQ(terminal.GetFillColour(), WindowColour());
    EXPECT_FALSE(terminal.IsConnected());
    // One single call is recorded after attaching, listing, unlisting and detaching.
    EXPECT_EQ(blockList.ioKinds, (std::vector<FakeBlockList::IoKindCall>{{1, 2, 4, 15}}));

    // Added to an edit view without terminal: no physical output.
    terminal.AddSubscriber(graphic);
    UnsubscribeAbonne(&terminal, graphic);
    // Planted while no terminal is attached, so the 0 expected below can come only from joining
    // the edit view's list.
    block->SetPhysicalOutputNumber(3, 0);
    sheet.list.Add(graphic);
    EXPECT_EQ(PhysicalNumber(*block), 0);
    sheet.list.Remove(&terminal);
    sheet.view.kind = 0x10001000;  // a clone view: the block survives
    delete graphic;
}

TEST_F(GfxBlockTest, DeletingTheGraphicDeletesTheBlockOnlyInEditAndMacroViews)
{
    struct Case {
        uint32_t viewKind;
        bool blockDeleted;
    };
    for (const Case c : {Case{0x10000001, true}, Case{0x10004000, true}, Case{0x10001000, false},
                         Case{0x10000002, false}}) {
        GfxSheet sheet;
        sheet.view.kind = c.viewKind;
        auto owned = NewBlock();
        bool destroyed = false;
        // The flag outlives the block and is set by its destructor, so the deletion is observed
        // without touching freed memory.
        owned->destroyed = &destroyed;
        // Ownership is what the test is about: in the first two rows the graphic's deletion takes
        // the block along, in the others the block is deleted by hand at the end of the row.
        PictureBlock<kGfxTestType>* block = owned.release();
        CGfxFonction* graphic = GraphicOf(*block);
        CBaseGestObjet followers;
        // With 0 as the kind, followers of different kinds are gathered together. They are put in
        // the list so that the final count shows they went with the graphic.
        CollectAbonnes(graphic, followers, 1, 0);
        ASSERT_EQ(followers.GetCount(), 4);  // two pins, number label and comment
        for (CBaseObjet* follower : followers.Elements())
            sheet.list.Add(follower);
        sheet.list.Add(graphic);
        delete graphic;
        EXPECT_EQ(destroyed, c.blockDeleted) << std::hex << c.viewKind;
        EXPECT_EQ(sheet.list.GetCount(), 0);  // pins, label and comment went too
        // A surviving block must not keep a follower that points to the deleted graphic.
        if (!destroyed) {
            EXPECT_EQ(CountAbonnes(block, 0), 0);
            delete block;
        }
    }
}

TEST_F(GfxBlockTest, RenderedPicturesAreCachedBySizeAndReleased)
{
    GfxSheet sheet;
    auto block = NewBlock();
    CGfxFonction* graphic = GraphicOf(*block);
    sheet.list.Add(graphic);
    // Creating the graphic and adding it to the list render nothing; the first Draw does.
    EXPECT_EQ(maker.GetKeptCount(), 0u);
    {
        GfxCanvas canvas;
        graphic->Draw(canvas.surface, &sheet.view);
        EXPECT_GT(Count(canvas.Finish(), qRgb(200, 0, 0)), 100);
    }
    ASSERT_EQ(maker.GetKeptCount(), 1u);
    {
        GfxCanvas canvas;
        graphic->Draw(canvas.surface, &sheet.view);
    }
    EXPECT_EQ(maker.GetKeptCount(), 1u);  // same zoom: reused
    // Level 7 is the ratio 3/2, so the picture is needed in another size and the kept one no
    // longer fits.
    sheet.view.mapping.Zoom().StepToLevel(7);
    {
        GfxCanvas canvas;
        graphic->Draw(canvas.surface, &sheet.view);
    }
    EXPECT_EQ(maker.GetKeptCount(), 1u);  // rendered again, the old one released
    sheet.list.Remove(graphic);
    sheet.view.kind = 0x10001000;
    delete graphic;
    // Deleting the graphic gives back its last rendering, which leaves the maker empty.
    EXPECT_EQ(maker.GetKeptCount(), 0u);
}

TEST_F(GfxBlockTest, OptionRDrawsTheExecutionOrder)
{
    GfxSheet sheet;
    auto block = NewBlock();
    block->GetInstance()->Rang_gene = 88;
    CGfxFonction* graphic = GraphicOf(*block);
    graphic->SetRect({20, 20, 120, 120});
    int black[2] = {};
    for (const bool show : {false, true}) {
        CGfxFonction::SetShowExecutionOrder(show);
        GfxCanvas canvas;
        graphic->Draw(canvas.surface, &sheet.view);
        // The bool is the array index: 0 without the option, 1 with it. The crop is the top left
        // 40 x 20 of the graphic. Picture 0, qRgb(200, 0, 0), has a grey value of 68, just above
        // CountDark's limit of 60, so the picture itself adds nothing and the dark pixels are the
        // number's.
        black[show] = CountDark(canvas.Finish().copy(20, 20, 40, 20));
    }
    // The switch is static and would otherwise stay on for the tests that follow.
    CGfxFonction::SetShowExecutionOrder(false);
    EXPECT_EQ(black[0], 0);
    EXPECT_GT(black[1], 4);
    sheet.view.kind = 0x10001000;
    delete graphic;
}

TEST_F(GfxBlockTest, StoredFormOnFilesAndOnMemoryStreams)
{
    auto block = NewBlock();
    CGfxFonction* graphic = GraphicOf(*block);
    block->SetPictureIndex(2);
    CGfxObjet plain;
    // The size of a bare CGfxObjet marks where the graphic's own bytes begin, without a fixed
    // offset in the test.
    const size_t base = StoredBytes(plain).size();
    const std::vector<uint8_t> file = StoredBytes(*graphic);
    ASSERT_EQ(file.size(), base + 1);
    EXPECT_EQ(file.back(), 2);

    // Two passes: the counter runs the same Serialize to learn the size, then the real stream
    // writes into a buffer of exactly that size.
    CBaseBufferTaille counter(kBaseMediumTransfer);
    graphic->Serialize(counter);
    std::vector<uint8_t> memory(counter.GetCount());
    CBaseBuffer stream(true, kBaseMediumTransfer);
    stream.Attach(memory.data(), static_cast<uint32_t>(memory.size()));
    graphic->Serialize(stream);
    ASSERT_GT(memory.size(), base + 1 + 8);
    // A 32-bit value, low byte first, right behind the base part and the variant byte. The top
    // byte is cast before its shift because a promoted int shifted by 24 could reach the sign bit.
    const uint32_t nextKind = memory[base + 1] | memory[base + 2] << 8 | memory[base + 3] << 16 |
                              static_cast<uint32_t>(memory[base + 4]) << 24;
    EXPECT_EQ(nextKind, block->GetKind());

    // Reading an old sheet moves the graphic right; a custom-picture variant
    // without custom picture falls back to 0.
    std::vector<uint8_t> custom = file;
    custom.back() = 255;
    // The two versions stand on either side of the limit: 49 moves the left edge by 41, 50 leaves
    // it where it was stored.
    for (const uint8_t version : {uint8_t{49}, uint8_t{50}}) {
        CGfxFonction read;
        StoredReader reader(custom, version, 8);
        read.Serialize(reader.stream);
        EXPECT_EQ(read.Rect().left, graphic->Rect().left + (version == 49 ? 41 : 0));
        EXPECT_EQ(read.GetPartIndex(), 255);
    }
    CGfxFonction read;
    StoredReader reader(custom, 71, 8);
    read.Serialize(reader.stream);
    // Serialize alone kept 255, as checked above. The fallback needs the block, so the graphic is
    // subscribed to it before PostLoad.
    SubscribeAbonne(block.get(), &read);
    // Neither 255 nor 0, so the 0 found afterwards proves that PostLoad wrote the block's index.
    block->pictureIndex = 9;
    read.PostLoad(reader.stream);
    EXPECT_EQ(block->pictureIndex, 0);
    UnsubscribeAbonne(block.get(), &read);
    delete graphic;
}

TEST_F(GfxBlockTest, LockedMacrosAreMaskedInAWrittenSelection)
{
    models.Provide(0xFB01, TestModel("MACRO").Input("I1L_A").Output("O1R_S"));
    PictureBlock<0xFB01> macro;
    macro.SetFamily(kFamilyMacro);
    ASSERT_EQ(macro.LoadModel(), 1);
    ASSERT_TRUE(macro.TryCreateInstance());
    auto plain = NewBlock();
    CGfxFonction* macroGraphic = GraphicOf(macro);
    CGfxFonction* plainGraphic = GraphicOf(*plain);
    macroGraphic->MoveTo(BasePoint{100, 50});

    CGfxGestSelection selection;
    for (CGfxFonction* graphic : {macroGraphic, plainGraphic}) {
        CGfxSelection* frame = NewGfxSelection(nullptr, 0);
        frame->AttachTo(graphic);
        selection.Add(frame);
    }
    // With false the selection keeps the macro in front; with true, below, the macro is replaced.
    selection.MaskLockedMacros(false);
    EXPECT_EQ(selection.GetFirstFollowerKind(), BaseKind::kGfxFonction);
    selection.MaskLockedMacros(true);
    ASSERT_EQ(selection.GetCount(), 2);
    std::vector<CGfxObjet*> followers;
    for (CBaseObjet* element : selection.Elements())
        followers.push_back(static_cast<CGfxSelection*>(element)->GetFollower());
    // The order changes: the macro leaves the front and its placeholder is appended, so the plain
    // block now comes first.
    EXPECT_EQ(followers[0], plainGraphic);
    auto* placeholder = dynamic_cast<CGfxTexte*>(followers[1]);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetNoteText(), QStringLiteral("*SYW*"));
    const k52::platform::SurfaceSize size = macro.GetSize();
    // The placeholder takes the macro graphic's position, (100, 50), and the block's size.
    EXPECT_EQ(placeholder->Rect(), (BaseRect{100, 50, 100 + size.cx, 50 + size.cy}));
    EXPECT_FALSE(selection.HasBlockOnTerminal());
    selection.DeleteAll();
    // The frames are gone, but both graphics are still the test's to delete, the macro's too
    // although its frame was replaced.
    delete macroGraphic;
    delete plainGraphic;
}

TEST(GfxGestSelectionFollowers, TheFirstFollowerKindSkipsFramesWithoutFollower)
{
    CGfxGestSelection selection;
    CGfxSelection* empty = NewGfxSelection(nullptr, 0);
    CGfxSelection* framed = NewGfxSelection(nullptr, 0);
    TestGraphic block(BaseKind::kGfxFonction, {0, 0, 10, 10});
    framed->AttachTo(&block);
    // The frame without follower goes in first, so the search has to pass over it to find the
    // block.
    selection.Add(empty);
    selection.Add(framed);
    EXPECT_EQ(selection.GetFirstFollowerKind(), BaseKind::kGfxFonction);
    // Called while the framed block, a local destroyed before the selection, still exists.
    selection.DeleteAll();
}

TEST_F(GfxBlockTest, ValueClicksAndParameterEditing)
{
    struct Case {
        uint32_t family;
        int mode;
        bool applies;
    };
    // Rows two and three differ from the first in one point each: mode 3 or the pictures family is
    // enough to refuse the value.
    for (const Case c : {Case{kFamilyStandard, 2, true}, Case{kFamilyStandard, 3, false},
                         Case{kFamilyStandardPictures, 2, false}}) {
        auto block = NewBlock(c.family);
        CGfxFonction* graphic = GraphicOf(*block);
        EXPECT_EQ(graphic->CanApplyValue(c.mode), c.applies);
        EXPECT_EQ(graphic->IsIoBlock(), true);
        EXPECT_EQ(graphic->EditParameters(0), 1);
        EXPECT_EQ(graphic->GetHighlightRect(),
                  (BaseRect{graphic->Rect().left - 22, graphic->Rect().top - 22, graphic->Rect().right + 22,
                            graphic->Rect().bottom + 22}));
        delete graphic;
    }
    // Without a block these calls answer false, 0 and null instead of reaching for one.
    CGfxFonction alone;
    EXPECT_FALSE(alone.CanApplyValue(2));
    EXPECT_EQ(alone.EditParameters(1), 0);
    EXPECT_EQ(alone.GetText(), nullptr);
}

TEST_F(GfxBlockTest, TerminalsDrawTheirBoxThroughTheMaker)
{
    GfxSheet sheet;
    for (const bool input : {true, false}) {
        CGfxPlotES terminal;
        terminal.Init(0, 0, {}, input);
        terminal.SetRect({20, 20, 75, 63});
        sheet.list.Add(&terminal);
        GfxCanvas canvas;
        terminal.Draw(canvas.surface, &sheet.view);
        const QImage image = canvas.Finish();
        // The area has 55 x 43 = 2365 pixels; fewer than 1182 white ones mean that a box was drawn
        // over the white canvas.
        EXPECT_LT(Count(image.copy(20, 20, 55, 43), qRgb(255, 255, 255)), 55 * 43 / 2) << input;
        EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));
        // The sheet outlives this iteration's terminal, so the terminal is taken out of the list
        // before it dies.
        sheet.list.Remove(&terminal);
    }
}
