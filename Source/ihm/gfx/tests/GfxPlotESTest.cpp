// Input/output terminals: texts and label, stored form, attachment of block
// graphics and the matching of models.
#include "GfxBlockTestSupport.h"

#include "fct/FctMacroDef.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxPlotES.h"
#include "gfx/GfxSelection.h"
#include "gfx/IhmMasque.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a descriptor for Init or for a matching table. Name and model names are cut to 31
// characters at most, and the models keep the order given, which the prefix matching further down
// depends on.
GfxTerminalDescriptor Descriptor(const char* name, std::initializer_list<const char*> models)
{
    GfxTerminalDescriptor descriptor;
    std::strncpy(descriptor.name, name, sizeof(descriptor.name) - 1);
    // modelCount is both the write index and the final count, so it must start at zero. Nothing
    // checks it against the size of the models array here; callers pass short lists.
    for (const char* model : models)
        std::strncpy(descriptor.models[descriptor.modelCount++], model, 31);
    return descriptor;
}

}  // namespace

TEST(GfxPlotES, NameAndCommentMakeTheTextAndTheLabel)
{
    EnsureGfxTestApp();
    struct Case {
        bool input;
        const char* comment;
        QString label;
    };
    // The label's first line is the part of the name before the dash. Its second line comes from
    // the comment up to the colon, with underscores turned into spaces: "Valve_2:spare" gives
    // "Valve 2". Without a colon the line break stays but nothing follows it.
    const Case cases[] = {
        {true, "Valve_2:spare", QStringLiteral("I1\nValve 2")},
        {true, "Valve_2", QStringLiteral("I1\n")},
        {false, "", QStringLiteral("I1")},
    };
    for (const Case& c : cases) {
        GfxSheet sheet;
        CGfxPlotES terminal;
        terminal.Init(0, 0, {}, c.input);
        terminal.SetRect({100, 100, 155, 143});
        CGfxNote label;
        // Hidden at the start, so that the IsVisible check below proves the terminal shows its
        // label.
        label.SetVisible(false);
        sheet.list.Add(&terminal);
        sheet.list.Add(&label);
        terminal.AddSubscriber(&label);
        terminal.SetName(QStringLiteral("I1-Start"));
        terminal.SetComment(QString::fromLatin1(c.comment));
        terminal.BuildLabel();
        EXPECT_EQ(*terminal.GetText(), QStringLiteral("Start"));
        EXPECT_EQ(label.GetNoteText(), c.label);
        EXPECT_TRUE(label.IsVisible());
        EXPECT_TRUE(label.IsHollow());
        EXPECT_EQ(label.GetFillColour(), WindowColour());
        EXPECT_EQ(label.GetTextColour(), WindowTextColour());
        EXPECT_EQ(label.Rect().top, 100);
        // The label stands 10 away from the terminal on its outer side: an input's label ends at
        // 100 - 10 = 90 and is right-aligned, an output's begins at 155 + 10 = 165.
        if (c.input) {
            EXPECT_EQ(label.Rect().right, 90);
            EXPECT_TRUE(label.GetTextFormat() & k52::platform::kTextRight);
        } else {
            EXPECT_EQ(label.Rect().left, 165);
            EXPECT_FALSE(label.GetTextFormat() & k52::platform::kTextRight);
        }
        // Both objects live on the stack, so the list must let go of them before this round ends.
        sheet.list.Remove(&label);
        sheet.list.Remove(&terminal);
    }
}

TEST(GfxPlotES, StoredFormAndItsChecks)
{
    EnsureGfxTestApp();
    CGfxPlotES terminal;
    terminal.Init(7, 3, Descriptor("I7", {"ENTREE_TOR", "ENTREE_ANA"}), false);
    terminal.SetComment(QStringLiteral("c"));
    const std::vector<uint8_t> bytes = StoredBytes(terminal);
    CGfxObjet plain;
    // The terminal's own bytes follow those of its base class, so the length of a plain object's
    // stored form gives the offset where they begin.
    const size_t at = StoredBytes(plain).size();
    // Index 7 comes first, low byte first. The last two bytes are the size of the descriptor that
    // follows: 0x0121 is 289. The descriptor begins with its name, and its model count lies 32
    // bytes further.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 11),
              (std::vector<uint8_t>{7, 0, 3, 0, 0, 1, 0, 0, 0, 0x21, 0x01}));
    EXPECT_EQ(bytes[at + 11], 'I');
    EXPECT_EQ(bytes[at + 11 + 32], 2);

    CGfxPlotES read;
    StoredReader reader(bytes, 71, 8);
    read.Serialize(reader.stream);
    EXPECT_TRUE(read.Matches(7, 3, false));
    EXPECT_TRUE(read.ListsModelName("ENTREE_ANA"));
    EXPECT_EQ(read.GetComment(), QStringLiteral("c"));
    // No rectangle was set on the stored terminal, so 55 by 43 is the size a terminal has by
    // itself.
    EXPECT_EQ(read.Rect().right - read.Rect().left, 55);
    EXPECT_EQ(read.Rect().bottom - read.Rect().top, 43);
    // The descriptor's name "I7" does not become the object's name; that one comes from SetName,
    // which was not called.
    EXPECT_TRUE(read.GetName().isEmpty());

    std::vector<uint8_t> wrongSize = bytes;
    // Changes only the low byte of the size, from 0x0121 to 0x0120. One byte short is enough for
    // reading to throw.
    wrongSize[at + 9] = 0x20;  // 288
    CGfxPlotES refused;
    StoredReader badSize(wrongSize, 71, 8);
    EXPECT_THROW(refused.Serialize(badSize.stream), CFctInvalidArgument);
    std::vector<uint8_t> tooMany = bytes;
    // The size field is right here, so it is the model count of 9 that makes reading throw.
    tooMany[at + 11 + 32] = 9;
    StoredReader badCount(tooMany, 71, 8);
    EXPECT_THROW(refused.Serialize(badCount.stream), CFctInvalidArgument);
}

TEST(GfxPlotES, AlignmentAndMatchingTables)
{
    EnsureGfxTestApp();
    CGfxPlotES terminal;
    terminal.SetRect({0, 100, 55, 143});
    struct AlignCase {
        uint32_t mask;
        BaseRect rect;
        BasePoint delta;
    };
    // The terminal's vertical centre is 121 (243 / 2, rounded down), and each graphic is centred
    // on it: 121 - 221 = -100 in the first row. The two input kinds bring right edge to right edge
    // (55 - 40 = 15), the other two left edge to left edge (0 - 200 = -200).
    const AlignCase aligns[] = {
        {gfxmask::kBoundInput, {200, 200, 243, 243}, {55 - 243, 121 - 221}},
        {gfxmask::kBoundInputOnTerminal, {0, 0, 40, 20}, {15, 111}},
        {gfxmask::kBoundOutput, {200, 200, 243, 243}, {-200, -100}},
        {BaseKind::kGfxFonction, {10, 10, 20, 20}, {-10, 106}},
    };
    for (const AlignCase& c : aligns) {
        // ComputeAlignOffset shifts the rectangle it is given as well as returning the offset, so
        // it works on a copy and the table row stays usable for the graphic below.
        BaseRect rect = c.rect;
        EXPECT_EQ(terminal.ComputeAlignOffset(rect, c.mask), c.delta);
        EXPECT_EQ(rect.left, c.rect.left + c.delta.x);
        TestGraphic graphic(BaseKind::kGfxFonction, c.rect);
        graphic.maskKind = c.mask;
        terminal.AlignBlockGraphic(&graphic);
        EXPECT_EQ(graphic.Rect(), rect);
    }

    terminal.Init(2, 1, Descriptor("Q3", {"SORTIE_TOR", "SORTIE_PWM"}), false);
    struct MatchCase {
        uint16_t index;
        uint32_t owner;
        bool input;
        GfxTerminalDescriptor descriptor;
        bool matches;
    };
    // The terminal's models must be the first ones of the descriptor, in the same order. Extra
    // models at the end are accepted; a shorter or reordered list is not. Owner and direction must
    // agree too, while the descriptor's name does not count: "x" matches "Q3".
    const MatchCase matches[] = {
        {2, 1, false, Descriptor("x", {"SORTIE_TOR", "SORTIE_PWM"}), true},
        {2, 1, false, Descriptor("x", {"SORTIE_TOR", "SORTIE_PWM", "SORTIE_ANA"}), true},
        {2, 1, false, Descriptor("x", {"SORTIE_TOR"}), false},
        {2, 1, false, Descriptor("x", {"SORTIE_PWM", "SORTIE_TOR"}), false},
        {2, 0, false, Descriptor("x", {"SORTIE_TOR", "SORTIE_PWM"}), false},
        {2, 1, true, Descriptor("x", {"SORTIE_TOR", "SORTIE_PWM"}), false},
    };
    for (const MatchCase& c : matches)
        EXPECT_EQ(terminal.MatchesWithNames(c.index, c.owner, c.descriptor, c.input), c.matches);
    EXPECT_EQ(terminal.GetMaskKind(), gfxmask::kOutputTerminal);
    EXPECT_EQ(terminal.GetSideKind(), gfxmask::kBoundOutput);
    // A model is looked up by its whole name; a common beginning of two listed names is not
    // enough.
    EXPECT_FALSE(terminal.ListsModelName("SORTIE"));
}

class GfxPlotESBlockTest : public GfxBlockTest {};

TEST_F(GfxPlotESBlockTest, AcceptsIoBlocksOfListedModelsAndFreesInputsOnDetach)
{
    CGfxPlotES terminal;
    terminal.Init(0, 0, Descriptor("I1", {"BLK"}), true);
    struct Case {
        uint32_t family;
        bool accepted;
    };
    for (const Case c : {Case{kFamilyStandard, true}, Case{kFamilyStandardPictures, true},
                         Case{kFamilyPlugin, false}}) {
        auto block = NewBlock(c.family);
        EXPECT_EQ(terminal.AcceptsBlock(block.get()), c.accepted);
    }
    EXPECT_FALSE(terminal.AcceptsBlock(nullptr));

    // The catalogue's terminals list connection kinds: a block whose model
    // connects as "TOR" attaches to a "TOR" input, not to a "S16" one.
    CGfxPlotES digital;
    digital.Init(1, 0, Descriptor("I2", {"TOR", "S16"}), true);
    CGfxPlotES analog;
    analog.Init(2, 0, Descriptor("I3", {"S16"}), true);
    auto connected = NewBlock(kFamilyStandard, "TOR");
    EXPECT_TRUE(digital.AcceptsBlock(connected.get()));
    EXPECT_FALSE(analog.AcceptsBlock(connected.get()));

    // Detaching an input block frees the input in the program: kind 15 and
    // input mode 0.
    auto block = NewBlock();
    CGfxFonction* graphic = GraphicOf(*block);
    terminal.Init(3, 1, Descriptor("I4", {"BLK"}), true);
    terminal.SetName(QStringLiteral("I4-Door"));
    terminal.AddSubscriber(graphic);
    UnsubscribeAbonne(&terminal, graphic);
    // In both records the second and third numbers are the owner and index given to Init, here 1
    // and 3.
    EXPECT_EQ(blockList.ioKinds, (std::vector<FakeBlockList::IoKindCall>{{0, 1, 3, 15}}));
    EXPECT_EQ(blockList.inputModes, (std::vector<FakeBlockList::IoKindCall>{{2, 1, 3, 0}}));

    // The terminal remembers the frame it follows.
    CGfxSelection frame;
    frame.AddSubscriber(&terminal);
    EXPECT_EQ(terminal.GetFrame(), &frame);
    UnsubscribeAbonne(&frame, &terminal);
    EXPECT_EQ(terminal.GetFrame(), nullptr);
    delete graphic;
}

TEST_F(GfxPlotESBlockTest, AfterLoadingTheBlockGraphicSitsOnItsTerminal)
{
    GfxSheet sheet;
    auto block = NewBlock(kFamilyStandard);
    CGfxFonction* graphic = GraphicOf(*block);
    graphic->SetRect({300, 300, 343, 343});
    CGfxPlotES terminal;
    terminal.Init(1, 0, Descriptor("I2", {"BLK"}), true);
    terminal.SetRect({0, 100, 55, 143});
    terminal.AddSubscriber(graphic);
    CBaseBuffer stream(false, kBaseMediumFile);
    // PostLoad aligns the graphic already attached. Its 43 by 43 size is kept: left is 55 - 43 =
    // 12, and the centre moves to the terminal's 121.
    terminal.PostLoad(stream);
    // An input block's right edge on the terminal's, centred on it.
    EXPECT_EQ(graphic->Rect(), (BaseRect{12, 100, 55, 143}));
    EXPECT_TRUE(blockList.ioKinds.empty());  // connected: nothing freed
    UnsubscribeAbonne(&terminal, graphic);
    // Drops what the detaching just recorded, so that the next check sees only the call made by
    // RefreshIo. With no block attached, RefreshIo frees the input as detaching does.
    blockList.ioKinds.clear();
    terminal.SetName(QStringLiteral("I2-Level"));
    terminal.RefreshIo();
    EXPECT_EQ(blockList.ioKinds, (std::vector<FakeBlockList::IoKindCall>{{0, 0, 1, 15}}));
    delete graphic;
}
