// The standard type layers: catalogue texts, pictures, the family word in
// streams, model loading and pins placed on pictures.
#include "FctBlockTestSupport.h"
#include "FctGfxTestSupport.h"
#include "FctStreamTestSupport.h"

#include "fct/FctBase.h"
#include "fct/FctBaseFonction.h"
#include "fct/blocks/FctFbdLogic.h"
#include "fct/blocks/FctFbdSfc.h"

#include "base/BaseUserInteraction.h"

#include <cstring>

namespace {

using k52::platform::PictureHandle;

// Runs blocks from Create through the standard type layers, with fixture objects supplying models,
// pictures, message texts and dialogs. Catalogue texts, the loaded model and the family word are
// kept per type, so several tests write through one block and read through another. Create already
// asks for the model, so the model source must be set up before the first block of a type. Tests
// that install their own source put the shared one back at the end. The pin tests go further: they
// lay out connection points around a picture and check their rectangles.
class FctStandardTest : public FctBlockTest {};

TEST_F(FctStandardTest, CatalogueTextsAreCutIntoNamesTitlesAndChoices)
{
    models.Provide(2, TestModel("AND4").Input("I1L_ENTREE 1").Output("O1R_SORTIE"));
    auto block = Create(2);
    auto other = Create(2);
    auto* gate = dynamic_cast<CFctFbdLogiAND*>(block.get());
    ASSERT_NE(gate, nullptr);

    // Without texts the display name is the model's.
    QString name;
    gate->GetDisplayName(name);
    EXPECT_EQ(name, "AND4");

    // Line breaks separate entries and a semicolon splits each into name and title, with outer
    // blanks trimmed. The first entry is the type's own; the next ones are choices 1 and 2, so " A
    // ; Choix A " gives name "A" and title "Choix A".
    gate->SetCatalogueTexts("Et;Fonction ET\n A ; Choix A \nB;Choix B", "I1L_Entree", "O1R_Sortie");
    EXPECT_EQ(gate->GetName(), "Et");
    EXPECT_EQ(gate->GetChoiceTitle(0), "Fonction ET");
    // Index 255 stands for the type itself: it gives the same title as index 0 and the name "Et".
    // Index 3, past the last entry, gives an empty text.
    EXPECT_EQ(gate->GetChoiceTitle(255), "Fonction ET");
    EXPECT_EQ(gate->GetChoiceTitle(1), "Choix A");
    EXPECT_EQ(gate->GetChoiceTitle(2), "Choix B");
    EXPECT_EQ(gate->GetChoiceTitle(3), "");
    EXPECT_EQ(gate->GetChoiceName(1), "A");
    EXPECT_EQ(gate->GetChoiceName(255), "Et");
    // The preset value proves that index 255 clears the caller's string here, although
    // GetChoiceName returns "Et" for the same index.
    QString text = "stale";
    gate->GetChoiceNameText(255, text);
    EXPECT_EQ(text, "");
    gate->GetDisplayName(name);
    EXPECT_EQ(name, "Et");

    // The texts belong to the type.
    other->GetInputLabels(text);
    EXPECT_EQ(text, "I1L_Entree");
    other->GetOutputLabels(text);
    EXPECT_EQ(text, "O1R_Sortie");
    EXPECT_EQ(other->GetName(), "Et");
}

TEST_F(FctStandardTest, PicturesAreChosenByIndexWithinTheTypeCounts)
{
    const PictureHandle cross = MakePicture(43, 43);
    resources.resources[kBitmapMissingPicture] = cross;
    // Names are the five-digit type, the picture index and the state. Only the highest index of
    // types 35 and 38 is provided, so a lookup that is not clamped ends at the red cross.
    for (const char* file : {"00002_0_0.bmp", "00035_8_1.bmp", "00038_9_0.bmp", "00038_9_1.bmp"})
        resources.files[file] = MakePicture(43, 43);

    struct Case {
        std::uint16_t type;
        bool active;
        int index;
        const char* file;   // null: the red cross
    };
    // Type 35 has indices 0 to 8, so 12 becomes 8; type 38 has 0 to 9, so 12 becomes 9.
    const Case cases[] = {
        {2, false, 5, "00002_0_0.bmp"},   // one picture: variant 0
        {2, true, 5, nullptr},            // no active pictures: state 0 of index 5, missing
        {35, true, 12, "00035_8_1.bmp"},
        {38, true, 12, "00038_9_1.bmp"},
        {38, false, 12, "00038_9_0.bmp"},
        {38, false, -1, "00038_9_0.bmp"},  // taken unsigned: clamped too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.active ? " active " : " ") << c.index);
        auto block = Create(c.type);
        const PictureHandle picture = c.active ? block->GetActivePicture(c.index) : block->GetPicture(c.index);
        EXPECT_EQ(picture, c.file ? resources.files[c.file] : cross);
    }
    // Proves where the cross came from: the active request on type 2 looked for index 5 as given.
    // The inactive request was clamped to 0 first and did not read this name.
    EXPECT_EQ(resources.fileReads["00002_5_0.bmp"], 1);

    // The icon falls back to the first picture.
    EXPECT_EQ(Create(2)->GetIconBitmap(), resources.files["00002_0_0.bmp"]);

    // Index 255 selects the custom picture, which is null until it is set, whatever pictures the
    // type has.
    for (const std::uint16_t type : {2, 35, 38}) {
        auto block = Create(type);
        EXPECT_TRUE(block->GetPicture(255).IsNull());
        EXPECT_TRUE(block->GetActivePicture(255).IsNull());
        EXPECT_FALSE(block->HasActivePicture(255));
        block->SetCustomActivePicture(cross);
        EXPECT_TRUE(block->HasActivePicture(255));
        EXPECT_EQ(block->GetActivePicture(255), cross);
    }
    // Setting a custom picture on an earlier block of type 2 does not make index 0 active. Unlike
    // GetActivePicture, HasActivePicture does not clamp: for type 38, 9 is the last index
    // accepted.
    EXPECT_FALSE(Create(2)->HasActivePicture(0));
    EXPECT_TRUE(Create(38)->HasActivePicture(9));
    EXPECT_FALSE(Create(38)->HasActivePicture(10));

    // Only input and output families offer their variants.
    EXPECT_EQ(Create(35)->GetPictureCount(), 9);
    // The ten variants are indices 0 to 9, the range used for clamping above. Type 2 counts none
    // although it does have a picture.
    EXPECT_EQ(Create(38)->GetPictureCount(), 10);
    EXPECT_EQ(Create(39)->GetPictureCount(), 1);
    EXPECT_EQ(Create(2)->GetPictureCount(), 0);
    EXPECT_EQ(Create(3)->GetPictureCount(), 0);
}

TEST_F(FctStandardTest, PictureIndexIsThatOfTheFirstBlockGraphic)
{
    class PictureGfx : public TestGfx, public IFctGfxPictureIndex {
    public:
        PictureGfx() : TestGfx(kKindGfxFonction) {}
        // Any value but 0 would do, since 0 is also the answer when no graphic can be asked.
        std::uint8_t GetPictureIndexByte() const override { return 7; }
    };
    auto block = Create(38);
    PictureGfx graphic;
    // Subscribed before a document is active, to show that the link alone is not enough: the index
    // stays 0 until ActivateDocument.
    SubscribeAbonne(block.get(), &graphic);
    EXPECT_EQ(block->GetPictureIndex(), 0);   // no document
    ActivateDocument();
    EXPECT_EQ(block->GetPictureIndex(), 7);
    UnsubscribeAbonne(block.get(), &graphic);
    EXPECT_EQ(block->GetPictureIndex(), 0);
}

TEST_F(FctStandardTest, FamilyWordTravelsWithTheBlockRecord)
{
    models.Provide(2, TestModel("AND4").Input("I1L_ENTREE 1").Output("O1R_SORTIE"));
    auto block = Create(2);
    ASSERT_TRUE(block->TryCreateInstance());
    // Gives the block a subscriber to write, so that the memory record is longer than the file
    // record.
    RecordingSubscriber graphic(kKindGfxFonction);
    SubscribeAbonne(block.get(), &graphic);

    for (const Medium medium : {Medium::kFile, Medium::kMemory}) {
        SCOPED_TRACE(medium == Medium::kFile ? "file" : "clipboard");
        // The qualified call bypasses the override and writes the base part alone. Cutting that
        // prefix from the whole record isolates what the derived layers add, without tying the
        // test to the base layout.
        const QByteArray base = WriteStream(medium, [&](CBaseBuffer& s) { block->CFctBase::Serialize(s); });
        const QByteArray whole = WriteStream(medium, [&](CBaseBuffer& s) { block->Serialize(s); });
        ASSERT_TRUE(whole.startsWith(base));
        const QByteArray rest = whole.mid(base.size());
        ASSERT_GE(rest.size(), 4);
        EXPECT_EQ(rest.left(4), Bytes().U32(kFamilyLogic).Get());
        // Only a clipboard or drag-and-drop buffer carries the subscribers.
        EXPECT_EQ(rest.size() > 4, medium == Medium::kMemory);
    }
    UnsubscribeAbonne(block.get(), &graphic);

    struct Case {
        std::uint8_t generation;
        std::uint32_t stored;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {1, kFamilyFunction, kFamilyLogic},    // the oldest files hold no word
        {4, kFamilyFunction, kFamilyFunction},
        {4, 0x4242, kFamilyLogic},             // damaged: the type keeps its word
    };
    // Never read into directly: it shows that a word read through one block reaches the others of
    // its type.
    auto other = Create(2);
    for (const Case& c : cases) {
        // Restores the starting word for each case. Without it, the function family left by the
        // second case would still be there when the third expects the logic family.
        block->SetFamily(kFamilyLogic);
        const QByteArray bytes = Bytes().U32(c.stored).Get();
        ReadStream(bytes, {Medium::kFile, c.generation, 71}, [&](CBaseBuffer& s) {
            block->SerializeFamilyWord(s);
            // Generation 1 must leave the stream untouched even though four bytes are available. A
            // damaged word is still consumed, so whatever follows it stays aligned.
            EXPECT_EQ(s.GetPosition(), c.generation == 1 ? 0u : 4u);
        });
        EXPECT_EQ(other->GetFamily(), c.expected) << int(c.generation) << " " << c.stored;
    }
}

TEST_F(FctStandardTest, ModelIsAskedOncePerTypeAndARefusalLeavesNoPins)
{
    models.Provide(2, TestModel("AND4").Input("I1L_ENTREE 1").Output("O1R_SORTIE"));
    auto first = Create(2);
    auto second = Create(2);
    EXPECT_EQ(models.asked, std::vector<std::uint16_t>{2});
    EXPECT_EQ(second->GetModel(), first->GetModel());
    EXPECT_EQ(first->GetInputCount(), 1);

    // No model was provided for type 21, so this is the refusal: counts fall to zero but the block
    // keeps its type.
    auto refused = Create(21);
    EXPECT_EQ(refused->GetModel(), nullptr);
    EXPECT_EQ(refused->GetInputCount(), 0);
    EXPECT_EQ(refused->GetParamCount(), 0);
    EXPECT_EQ(refused->GetType(), 21);
}

// A record is filled with exactly the bytes the source gave, checked: pages
// of the record that would hold only zeros are skipped, and nothing of an
// earlier type's record shows through what a source leaves unwritten.
class PartialModelSource : public IFctModelSource {
public:
    // Returns 1 when the record was filled and 0 on refusal. Type 40 writes the whole record, type
    // 42 refuses after dirtying it, and other types write only code and name.
    int GetModele(std::uint16_t type, BlockModelRecord* buffer) override
    {
        if (type == 40) {
            std::memcpy(buffer, &full, sizeof full);
            return 1;
        }
        if (type == 42) {
            std::memset(buffer, 0xAB, sizeof *buffer);  // what a refusing library may leave
            return 0;
        }
        buffer->typeCode = type;  // only the type: the rest stays as given
        std::strcpy(buffer->name, "SHORT");
        return 1;
    }
    BlockModelRecord full{};
};

TEST_F(FctStandardTest, FilledModelRecordsHoldTheSourcesBytesAndNothingElse)
{
    auto source = std::make_unique<PartialModelSource>();
    BlockModelRecord& full = source->full;
    std::strcpy(full.name, "SCATTERED");
    full.typeCode = 40;
    full.parameterCount = 3;
    std::strcpy(full.parameters[0].name, "P1");
    std::memset(full.parameters[1000].name, 'x', sizeof full.parameters[1000].name);  // no end inside
    // Together with the first parameter and number 1000, this leaves long zero stretches between
    // data, where a wrongly skipped page would lose a value.
    full.parameters[kBlockModelMaxParameters - 1].defaultValue = 9;
    full.instanceFlag = 1;
    // The expected copy goes through the same sanitizing as the filled record, so the comparison
    // allows for the unterminated name being cut.
    BlockModelRecord expected = full;
    ASSERT_TRUE(SanitizeModelRecord(expected));
    SetFctModelSource(source.get());

    BlockModelRecord* scattered = AllocateModelRecord();
    BlockModelRecord* shortOne = AllocateModelRecord();
    ASSERT_TRUE(scattered && shortOne);
    EXPECT_TRUE(FillModelRecord(40, scattered));
    EXPECT_EQ(std::memcmp(scattered, &expected, sizeof expected), 0);
    EXPECT_EQ(scattered->parameters[1000].name[47], '\0');

    // Must follow type 40: this source writes only code and name, so leftovers of the larger
    // record would show up in the full comparison.
    EXPECT_TRUE(FillModelRecord(41, shortOne));
    BlockModelRecord expectedShort{};
    expectedShort.typeCode = 41;
    std::strcpy(expectedShort.name, "SHORT");
    EXPECT_EQ(std::memcmp(shortOne, &expectedShort, sizeof expectedShort), 0);

    // Nor what a refused type left behind.
    BlockModelRecord* refused = AllocateModelRecord();
    BlockModelRecord* afterRefusal = AllocateModelRecord();
    ASSERT_TRUE(refused && afterRefusal);
    EXPECT_FALSE(FillModelRecord(42, refused));
    // Repeats the check after the refusal, whose 0xAB bytes would otherwise fill everything but
    // the code and name.
    EXPECT_TRUE(FillModelRecord(41, afterRefusal));
    EXPECT_EQ(std::memcmp(afterRefusal, &expectedShort, sizeof expectedShort), 0);
    FreeModelRecord(refused);
    FreeModelRecord(afterRefusal);

    // Freed records come back zeroed for the next type.
    FreeModelRecord(scattered);
    EXPECT_EQ(scattered, nullptr);
    BlockModelRecord* again = AllocateModelRecord();
    ASSERT_NE(again, nullptr);
    static const BlockModelRecord kZero{};
    EXPECT_EQ(std::memcmp(again, &kZero, sizeof kZero), 0);
    FreeModelRecord(again);
    FreeModelRecord(shortOne);
    // The partial source dies with this test, so the shared one is put back before that.
    SetFctModelSource(&models);
}

// Refuses every type and reports it as the model library's bridge does:
// the code's text in format 37108, through the message routine.
class RefusingModelSource : public IFctModelSource {
public:
    int GetModele(std::uint16_t, BlockModelRecord* buffer) override
    {
        ++asked;
        std::memset(buffer, 0xAB, sizeof(BlockModelRecord));  // what a failing library may leave
        MessageBoxText(FormatText(LoadResString(37108), {LoadResString(37100), QStringLiteral("1")}), kBaseMbOk);
        return 0;
    }
    int asked = 0;
};

TEST_F(FctStandardTest, ARefusedModelShowsTheLibraryErrorOnceAndLeavesTheBlockWithoutPins)
{
    RefusingModelSource refusing;
    SetFctModelSource(&refusing);

    auto block = Create(2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(refusing.asked, 1);
    EXPECT_EQ(texts.messages, std::vector<QString>{QStringLiteral("Modèle logique inconnu\n(erreur n° DC41_1)")})
        << "the library's error is the only message";
    EXPECT_EQ(block->GetModel(), nullptr) << "nothing the library left in the buffer is kept";
    EXPECT_EQ(block->GetInputCount(), 0);
    EXPECT_EQ(block->GetOutputCount(), 0);
    EXPECT_EQ(block->GetParamCount(), 0);

    // The type stays without model: the next block asks again.
    auto next = Create(2);
    // A loaded model is asked for once per type, but a refusal is not remembered: the second block
    // causes a second request and a second message.
    EXPECT_EQ(refusing.asked, 2);
    EXPECT_EQ(texts.messages.size(), 2u);
    EXPECT_EQ(next->GetModel(), nullptr);
    SetFctModelSource(&models);
}

TEST_F(FctStandardTest, ValuesDialogOnlyForBlocksWithNumericOutputs)
{
    models.Provide(60, TestModel("INTEGER_IN").Output("O1R_ENTREE VALEUR", kKindWord));
    models.Provide(2, TestModel("AND4").Input("I1L_ENTREE 1").Output("O1R_SORTIE"));
    host.script.answer = 2;

    // The block without numeric outputs goes first, because made pages and runs accumulate and the
    // later check expects exactly one page.
    Create(2)->ShowValuesDialog(0);
    EXPECT_TRUE(pages.made.empty());
    EXPECT_EQ(host.script.runs, 0);

    auto integer = Create(60);
    integer->SetCatalogueTexts("EV;Entrée valeur", "", "");
    integer->ShowValuesDialog(0);
    ASSERT_EQ(pages.made.size(), 1u);
    EXPECT_EQ(pages.made[0].className, "CIhmValeurFbd");
    EXPECT_TRUE(host.script.pagesOnly);
    EXPECT_EQ(host.script.pages.size(), 1u);
    EXPECT_EQ(host.script.title, "Entrée valeur");
}

// A picture-drawn test type whose pins sit where the test says.
class PinTestBlock : public CFctStandardFBD<245> {
public:
    PinTestBlock() { RegisterModelCleanup(&Cleanup); }
    // The first three characters of the pin name decide the place, so names need at least three.
    // Other pins, such as "I2L_C", get the default point, which the layout treats as having no
    // place.
    FctPinPoint GetPinPosition(const char* name) const override
    {
        const std::string prefix(name, 3);
        if (prefix == "I1L")
            return {0, 12};
        if (prefix == "I1U")
            return {24, 0};
        if (prefix == "O1D")
            return {36, 0};
        if (prefix == "O1R")
            return {0, 24};
        return {};
    }

private:
    // Model and family belong to type 245 rather than to one block, so a temporary block is enough
    // to release the model and restore the initial family.
    static void Cleanup()
    {
        PinTestBlock block;
        block.FreeModel();
        block.SetFamily(InitialFamilyOf(245));
    }
};

class FctPinPlacementTest : public FctBlockTest {
protected:
    void SetUp() override
    {
        FctBlockTest::SetUp();
        SetFctGfxFactory(&factory);
        factory.graphicRect = {100, 50, 172, 98};
    }
    // Links are cut while the points and graphics still exist, before the base fixture is torn
    // down.
    void TearDown() override
    {
        for (auto& object : factory.objects)
            UnsubscribeAllAbonnes(object.get());
        FctBlockTest::TearDown();
    }

    // Also requires a link to the given graphic, because several graphics in one factory have
    // points with the same group and index. Returns null if none matches.
    TestConnexion* Point(CBaseAbonne* graphic, int group, int index)
    {
        for (auto& object : factory.objects) {
            auto* point = dynamic_cast<TestConnexion*>(object.get());
            if (point && point->group == group && point->index == index && IsAbonne(graphic, point))
                return point;
        }
        return nullptr;
    }

    TestGfxFactory factory;
};

TEST_F(FctPinPlacementTest, PinsSitOnTheirSideOfThePicture)
{
    models.Provide(245, TestModel("PINS")
                            .Input("I1L_A")
                            .Input("I1U_B", kKindToken)
                            .Input("I2L_C")
                            .Output("O1R_S")
                            .Output("O1D_T", kKindToken));
    PinTestBlock block;
    ASSERT_EQ(block.LoadModel(), 1);
    block.SetFamily(kFamilyPicture);
    auto* graphic = factory.CreateGfxFonction(&block);
    // The pin without a place keeps its point as it was.
    auto* unplaced = new TestConnexion(kPinGroupInput, 2);
    factory.Keep(unplaced);
    unplaced->rect = {1, 2, 9, 6};
    SubscribeAbonne(graphic, unplaced);

    block.LayoutConnexions(graphic);

    struct Expected {
        int group, index;
        k52::platform::SurfaceRect rect;
    };
    // The picture spans x 100 to 172 and y 50 to 98. O1D at x 36 is centred on 136, so it runs
    // from 131 to 142, starting one pixel below the bottom edge at 99.
    const Expected expected[] = {
        {kPinGroupInput, 0, {100 - 7, 50 + 12 - 5, 100 - 1, 50 + 12 + 6}},    // L: 6 x 11
        {kPinGroupInput, 1, {100 + 24 - 5, 50 - 9, 100 + 30, 50 - 1}},        // U: 11 x 8
        {kPinGroupOutput, 0, {172, 50 + 24 - 5, 178, 50 + 30}},               // R
        {kPinGroupOutput, 1, {100 + 36 - 5, 98 + 1, 100 + 42, 98 + 9}},       // D
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << e.group << "/" << e.index);
        TestConnexion* point = Point(graphic, e.group, e.index);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->rect, e.rect);
        // A placed point is linked to both block and graphic; the unplaced one keeps only the
        // graphic link made by the test.
        EXPECT_TRUE(IsAbonne(&block, point));
    }
    EXPECT_EQ(unplaced->rect, (k52::platform::SurfaceRect{1, 2, 9, 6}));
    EXPECT_FALSE(IsAbonne(&block, unplaced));
    // The points belong to the factory and outlive this local block, so their links to it are cut
    // first.
    UnsubscribeAllAbonnes(&block);
}

TEST_F(FctPinPlacementTest, SfcPinsFollowTheirTypeOffsets)
{
    models.Provide(47, TestModel("DIV_AND_2")
                           .Input("I1U_ENTREE 1", kKindToken)
                           .Input("I2U_ENTREE 2", kKindToken)
                           .Output("O1D_SORTIE 1", kKindToken)
                           .Output("O2D_SORTIE 2", kKindToken));
    models.Provide(46, TestModel("CONV_OR_2")
                           .Input("I1U_ENTREE 1", kKindToken)
                           .Input("I2U_ENTREE 2", kKindToken)
                           .Input("I3U_ENTREE 3", kKindToken)
                           .Input("I4U_ENTREE 4", kKindToken)
                           .Output("O1D_SORTIE", kKindToken));
    // The centre of an 11-wide point is 5 units right of its left edge.
    auto centre = [&](CBaseAbonne* graphic, int group, int index) {
        // Offsets are relative to the picture: a left edge of 119 gives 119 + 5 - 100 = 24. A
        // missing point yields -1000, which fails the comparison instead of dereferencing null.
        TestConnexion* point = Point(graphic, group, index);
        return point ? point->rect.left + 5 - factory.graphicRect.left : -1000;
    };

    auto divAnd = Create(47);
    auto* graphic = factory.CreateGfxFonction(divAnd.get());
    divAnd->LayoutConnexions(graphic);
    // The first input and output share one column, but the second ones differ: inputs are 12
    // apart, outputs 36.
    EXPECT_EQ(centre(graphic, kPinGroupInput, 0), 24);
    EXPECT_EQ(centre(graphic, kPinGroupOutput, 0), 24);
    EXPECT_EQ(centre(graphic, kPinGroupInput, 1), 36);
    EXPECT_EQ(centre(graphic, kPinGroupOutput, 1), 60);
    EXPECT_LT(Point(graphic, kPinGroupInput, 0)->rect.bottom, Point(graphic, kPinGroupOutput, 0)->rect.top);

    auto convOr = Create(46);
    auto* other = factory.CreateGfxFonction(convOr.get());
    convOr->LayoutConnexions(other);
    // The single output sits midway between inputs 1 and 2: (24 + 48) / 2 = 36.
    EXPECT_EQ(centre(other, kPinGroupInput, 1), 24);
    EXPECT_EQ(centre(other, kPinGroupOutput, 0), 36);
    EXPECT_EQ(centre(other, kPinGroupInput, 2), 48);
    UnsubscribeAllAbonnes(divAnd.get());
    UnsubscribeAllAbonnes(convOr.get());
}

}  // namespace
