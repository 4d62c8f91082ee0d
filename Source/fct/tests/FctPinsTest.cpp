// Pin names, sides and numbers; connections, disconnection and links.
#include "FctTestSupport.h"

#include "fct/FctLien.h"

#include <memory>

namespace fct_pins_test {

// SetUp provides the gate model under this number and every TestBlock made by MakeBlock is
// instantiated with it, so the three must agree for LoadModel to find its pins.
constexpr std::uint16_t kPinsType = 210;
constexpr std::uint16_t kMacroType = 0xFB02;

// The tests rely on the order and count of these pins. Indexes run from 0 within each group while
// the digits in the name give the pin number: O3R_PS is index 0 of the parameter outputs but
// number 3. There are two inputs, two outputs and one parameter output, so index 2 or 1
// respectively serves as the first one out of range.
TestModel GateModel()
{
    return TestModel("GATE")
        .Input("I1L_A")
        .Input("I2U_B")
        .Output("O1R_S")
        .Output("O2D_T")
        .Ps("O3R_PS", kKindWord)
        .Param("P1_X");
}

class FctPinsTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        models.Provide(kPinsType, GateModel());
    }

    // The model has to be loaded before the instance is created. The checks are EXPECT and not
    // ASSERT because ASSERT needs a function returning void, so a block comes back even after a
    // failed check.
    std::unique_ptr<TestBlock<kPinsType>> MakeBlock(std::uint16_t number)
    {
        auto block = std::make_unique<TestBlock<kPinsType>>();
        block->SetFamily(kFamilyStandard);
        EXPECT_EQ(block->LoadModel(), 1);
        EXPECT_TRUE(block->TryCreateInstance());
        block->SetNumber(number);
        return block;
    }

    // Connects output `output` of `from` to input `input` of `to`.
    static void Connect(CFctBase& from, int output, CFctBase& to, int input)
    {
        // A connection is held at both ends: the input cell points to the output record, and that
        // record lists the cell among its destinations. BuildLinks and Disconnect are tested on
        // pins joined this way, so setting one end alone would not be a full link.
        E_CNX* cell = to.SetInputSourceOutput(from.GetOutputRecord(output), input);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(from.AddOutputDestination(cell, output), nullptr);
    }
};

}  // namespace fct_pins_test
using namespace fct_pins_test;

TEST(FctPinNames, SidesAndNumbersAreReadFromModelNames)
{
    // The letter after the digits is the side and is returned in the case it was written: "o12r"
    // matches prefix 'O' and gives 'r' and 12. A part that is absent falls back by itself, so "O7"
    // keeps number 7 with the default side 'L', while "X?" gives 'L' and 0.
    struct Case {
        const char* name;
        char prefix;
        char side;
        int number;
    } cases[] = {
        {"I1U", 'I', 'U', 1},     {"I1L_ENTREE", 'I', 'L', 1}, {"O1D", 'O', 'D', 1}, {"o12r", 'O', 'r', 12},
        {"O3R_PRESEL", 'O', 'R', 3}, {"X?", 'O', 'L', 0},        {"I", 'I', 'L', 0},   {"", 'I', 'L', 0},
        {"O7", 'O', 'L', 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadPinSide(c.name, c.prefix), c.side) << c.name;
        EXPECT_EQ(ReadPinNumber(c.name), c.number) << c.name;
    }
    EXPECT_EQ(ReadPinSide(nullptr, 'I'), 'L');
    EXPECT_EQ(ReadPinNumber(nullptr), 0);
}

TEST_F(FctPinsTest, BlockPinsAnswerSidesNumbersAndNames)
{
    auto block = MakeBlock(1);
    EXPECT_EQ(block->GetPinSide(0, kPinGroupInput), 'L');
    EXPECT_EQ(block->GetPinSide(1, kPinGroupInput), 'U');
    EXPECT_EQ(block->GetPinSide(1, kPinGroupOutput), 'D');
    EXPECT_EQ(block->GetPinSide(0, kPinGroupPs), 'R');
    EXPECT_EQ(block->GetPinNumber(1, kPinGroupOutput), 2);
    EXPECT_EQ(block->GetPinNumber(0, kPinGroupPs), 3);
    EXPECT_EQ(block->GetPinNumber(1, kPinGroupInput), 0) << "inputs have no number";

    block->SetPinName(0, kPinGroupInput, "L07");
    block->SetPinName(0, kPinGroupInput, "L08");
    EXPECT_STREQ(block->GetPinName(0, kPinGroupInput), "L07") << "a name is stored only once";
    // The call stores the name as well as returning it, with the number padded to two digits: 3
    // becomes "L03".
    EXPECT_STREQ(block->MakeDefaultPinName(0, kPinGroupOutput, 3), "L03");
    EXPECT_STREQ(block->GetPinName(0, kPinGroupOutput), "L03");
    block->FreePinName(0, kPinGroupInput);
    EXPECT_EQ(block->GetPinName(0, kPinGroupInput), nullptr);
    EXPECT_EQ(block->GetPinName(25, kPinGroupInput), nullptr);
    EXPECT_EQ(block->GetInputCell(2), nullptr) << "beyond the record's count";
    // The parameter output O3R_PS is not counted here.
    EXPECT_EQ(block->CountBitOutputs(), 2);
    EXPECT_FALSE(block->HasInputKind3());
}

TEST_F(FctPinsTest, TheSixtyFifthDestinationIsRefused)
{
    ActivateDocument();
    auto block = MakeBlock(1);
    // One cell more than an output record accepts: indexes 0 to 63 fill it and cell 64 is the one
    // refused.
    E_CNX cells[65] = {};
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block->AddOutputDestination(&cells[i], 0), block->GetOutputRecord(0)) << i;
    // Taken after the accepted additions, so that the comparison below looks at the refused one
    // alone.
    const int marks = document.staleMarks;

    EXPECT_EQ(block->AddOutputDestination(&cells[64], 0), nullptr);
    EXPECT_EQ(block->GetOutputRecord(0)->Nb_e, 64);
    EXPECT_EQ(block->GetOutputRecord(0)->Dest[63], &cells[63]);
    EXPECT_EQ(document.staleMarks, marks);
    EXPECT_EQ(block->AddPsDestination(&cells[0], 1), nullptr) << "no such parameter output";
}

TEST_F(FctPinsTest, SettingASourceMarksTheCompiledImageStale)
{
    ActivateDocument();
    auto block = MakeBlock(1);
    S_CNX output{};
    PS_CNX ps{};
    EXPECT_EQ(block->SetInputSourceOutput(&output, 0), block->GetInputCell(0));
    EXPECT_EQ(block->SetInputSourcePs(&ps, 1), block->GetInputCell(1));
    // One mark for each source set, whether it is an output or a parameter output. The refused
    // input index 2 below must leave the count at 2.
    EXPECT_EQ(document.staleMarks, 2);
    EXPECT_TRUE(block->IsInputConnected(0));
    EXPECT_EQ(block->SetInputSourceOutput(&output, 2), nullptr);
    EXPECT_EQ(document.staleMarks, 2);
}

TEST_F(FctPinsTest, DisconnectingAnInputClearsItsCellAndName)
{
    ActivateDocument();
    auto block = MakeBlock(1);
    S_CNX output{};
    E_CNX* cell = block->SetInputSourceOutput(&output, 0);
    // Non-zero values, 14 in total, so that the sum of 0 after the disconnection proves the fields
    // were reset.
    cell->Gene = 1;
    cell->Verif = 1;
    cell->Dplct = 12;
    block->SetPinName(0, kPinGroupInput, "L01");

    // An input cell has a single source, so the pin index is enough and the key stays null.
    // Outputs need the key to tell their destinations apart.
    EXPECT_EQ(block->Disconnect(0, kPinGroupInput, nullptr), &document);
    EXPECT_EQ(cell->SourceS, nullptr);
    EXPECT_EQ(cell->Gene + cell->Verif + cell->Dplct, 0);
    EXPECT_EQ(block->GetPinName(0, kPinGroupInput), nullptr);
}

TEST_F(FctPinsTest, DisconnectingAnOutputRemovesOnlyTheKeyedDestination)
{
    ActivateDocument();
    auto block = MakeBlock(1);
    E_CNX a{}, b{}, c{}, absent{};
    for (E_CNX* cell : {&a, &b, &c})
        block->AddOutputDestination(cell, 0);
    block->SetPinName(0, kPinGroupOutput, "L01");
    // Read once and reused, so the checks below also rely on the record staying in place while
    // destinations come and go.
    S_CNX* record = block->GetOutputRecord(0);

    block->Disconnect(0, kPinGroupOutput, &absent);
    EXPECT_EQ(record->Nb_e, 3) << "an absent key changes nothing";
    EXPECT_EQ(record->Dest[2], &c);

    // Taking out the middle entry closes the gap and keeps the order: a, b, c becomes a, c, null.
    // The name stays because two destinations are left.
    block->Disconnect(0, kPinGroupOutput, &b);
    EXPECT_EQ(record->Nb_e, 2);
    EXPECT_EQ(record->Dest[0], &a);
    EXPECT_EQ(record->Dest[1], &c);
    EXPECT_EQ(record->Dest[2], nullptr);
    EXPECT_STREQ(block->GetPinName(0, kPinGroupOutput), "L01");

    block->Disconnect(0, kPinGroupOutput, &a);
    block->Disconnect(0, kPinGroupOutput, &c);
    EXPECT_EQ(record->Nb_e, 0);
    EXPECT_EQ(block->GetPinName(0, kPinGroupOutput), nullptr) << "freed at count 0";

    // With the count already at 0, a key that is not found must not free the new name. Freeing
    // belongs to the removal that brings the count to 0, not to the count being 0.
    block->SetPinName(0, kPinGroupOutput, "L02");
    block->Disconnect(0, kPinGroupOutput, &a);
    EXPECT_EQ(record->Nb_e, 0) << "never below 0";
    EXPECT_STREQ(block->GetPinName(0, kPinGroupOutput), "L02");
}

TEST_F(FctPinsTest, ANameStaysWhileTheTwinInsideTheMacroShowsLinks)
{
    ActivateDocument();
    TestBlock<kMacroType> macro;
    macro.SetFamily(kFamilyMacro);
    ASSERT_TRUE(macro.TryCreateInstance());
    macro.SetNumber(0x0200);
    FakeBlockList inner;
    macro.innerList = &inner;
    auto twin = MakeBlock(0x0203);
    // The twin has the same number, 0x0203, as the block under test but sits in the macro's inner
    // list, and the macro's number 0x0200 shares its high byte.
    inner.blocks = {twin.get()};
    blockList.blocks = {&macro};

    auto block = MakeBlock(0x0203);
    E_CNX a{};
    block->AddOutputDestination(&a, 0);
    block->AddPsDestination(&a, 0);
    block->SetPinName(0, kPinGroupOutput, "L01");
    block->SetPinName(0, kPinGroupPs, "L02");
    // Only the twin's output pin 0 is reported as linked. Both disconnections below bring their
    // count to 0, yet the output keeps "L01" while the parameter output, with no link shown, loses
    // "L02".
    graphics.linkedPins.insert({twin.get(), kPinGroupOutput, 0});

    block->Disconnect(0, kPinGroupOutput, &a);
    block->Disconnect(0, kPinGroupPs, &a);
    EXPECT_STREQ(block->GetPinName(0, kPinGroupOutput), "L01");
    EXPECT_EQ(block->GetPinName(0, kPinGroupPs), nullptr);
}

namespace {

using LinkFields = std::tuple<int, int, int, int, int>;

// Keeps the order of the list, so the comparisons check the order of the links as well as their
// content. In the expected values group 0 is an output and group 2 a parameter output.
std::vector<LinkFields> Fields(const CBaseGestObjet& links)
{
    std::vector<LinkFields> fields;
    for (CBaseObjet* object : links.Elements()) {
        auto* link = static_cast<CFctLien*>(object);
        EXPECT_EQ(link->GetKind(), kKindLien);
        fields.emplace_back(link->m_sourceNumber, link->m_sourcePin, link->m_sourceGroup, link->m_destinationNumber,
                            link->m_destinationPin);
    }
    return fields;
}

}  // namespace

TEST_F(FctPinsTest, BuildLinksNamesEveryConnection)
{
    auto source = MakeBlock(3);
    auto target = MakeBlock(7);
    auto other = MakeBlock(9);
    auto loop = MakeBlock(11);
    Connect(*source, 1, *target, 0);
    Connect(*source, 0, *other, 1);
    E_CNX* psCell = target->SetInputSourcePs(source->GetPsRecord(0), 1);
    ASSERT_NE(source->AddPsDestination(psCell, 0), nullptr);
    Connect(*loop, 0, *loop, 0);
    blockList.blocks = {source.get(), target.get(), other.get(), loop.get()};

    CBaseGestObjet links(true);
    // The result follows the source's pins and not the order of connection: output 0 to block 9
    // comes first although it was connected second, then output 1, then the parameter output.
    // Without a key the return value is 0 even though links were found.
    EXPECT_EQ(source->BuildLinks(links, &blockList, nullptr, false), 0);
    EXPECT_EQ(Fields(links), (std::vector<LinkFields>{{3, 0, 0, 9, 1}, {3, 1, 0, 7, 0}, {3, 0, 2, 7, 1}}));

    // With the inputs flag, the sources of other blocks feeding this one.
    CBaseGestObjet inputs(true);
    EXPECT_EQ(target->BuildLinks(inputs, &blockList, nullptr, true), 0);
    EXPECT_EQ(Fields(inputs), (std::vector<LinkFields>{{3, 1, 0, 7, 0}, {3, 0, 2, 7, 1}}));

    // A block feeding itself gives its output link, never an input link.
    CBaseGestObjet own(true);
    loop->BuildLinks(own, &blockList, nullptr, true);
    EXPECT_EQ(Fields(own), (std::vector<LinkFields>{{11, 0, 0, 11, 0}}));
}

TEST_F(FctPinsTest, BuildLinksWithAKeyStopsAtIt)
{
    auto source = MakeBlock(3);
    auto first = MakeBlock(4);
    auto second = MakeBlock(5);
    Connect(*source, 0, *first, 0);
    Connect(*source, 0, *second, 0);
    blockList.blocks = {source.get(), first.get(), second.get()};

    CBaseGestObjet links(true);
    // The key is the input cell of block 5. The link to block 4 comes earlier in the same record
    // but is not kept, and the return value 1 says that the key was found.
    EXPECT_EQ(source->BuildLinks(links, &blockList, second->GetInputCell(0), true), 1);
    ASSERT_EQ(links.GetCount(), 1);
    EXPECT_EQ(static_cast<CFctLien*>(links.GetHead())->m_destinationNumber, 5);

    E_CNX unknown{};
    CBaseGestObjet none(true);
    EXPECT_EQ(source->BuildLinks(none, &blockList, &unknown, false), 0);
    EXPECT_EQ(none.GetCount(), 0);
}
