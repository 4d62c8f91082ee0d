// Block numbers, the model record of a type and the instance record's life.
#include "FctTestSupport.h"

#include <cstdlib>
#include <cstring>

namespace {

// Room for the text and its closing zero. The memory comes from calloc, like the hand-made records
// it is hung into, and not from new.
char* CallocText(const char* text)
{
    char* copy = static_cast<char*>(std::calloc(std::strlen(text) + 1, 1));
    std::strcpy(copy, text);
    return copy;
}

template <typename Cell>
Cell* CallocCell()
{
    // The zero fill matters: counts start at 0 and pointers at null, so a test sets only the
    // fields it is about.
    return static_cast<Cell*>(std::calloc(1, sizeof(Cell)));
}

TestModel TwoInputModel()
{
    // The second input's name starts with INV, which marks a reset pin whose name the record
    // keeps. The parameter defaults 10, 20 and 30 follow 10 * (i + 1), and a loop further down
    // relies on that.
    return TestModel("AND2", 204)
        .Input("I1L_ENTREE", kKindBit)
        .Input("INV2L_ENTREE", kKindBit)
        .Output("O1R_SORTIE", kKindBit)
        .Ps("O2R_PRESEL", kKindWord, 7, 1)
        .Param("P1_A", kKindWord, 10)
        .Param("P2_B", kKindWordVar, 20, 2)
        .Param("P3_C", kKindByteVar, 30)
        .Version(3, 4)
        .InstanceFlag(1);
}

using FctNumberTest = FctTest;
using FctModelTest = FctTest;
using FctInstanceTest = FctTest;

}  // namespace

TEST_F(FctNumberTest, LabelsFollowTheMacroAndBlockBytes)
{
    // The high byte is the macro, the low byte the block: 0x0105 gives M01B05. A macro block
    // itself shows only its macro part, so 0x0300 gives M03. Two digits are a minimum and not a
    // limit, as B255 shows.
    struct Case {
        std::uint16_t number;
        bool macroFamily;
        const char* label;
    } cases[] = {{0x0005, false, "B05"}, {0x0105, false, "M01B05"}, {0x0300, true, "M03"}, {0x00FF, false, "B255"}};
    for (const Case& c : cases) {
        TestBlock<201> block;
        block.SetFamily(c.macroFamily ? kFamilyMacro : kFamilyStandard);
        ASSERT_TRUE(block.TryCreateInstance());
        block.SetNumber(c.number);
        EXPECT_EQ(block.FormatNumber(), QString::fromLatin1(c.label)) << c.number;
        EXPECT_EQ(block.IsInMacro(), c.number > 0xFF);
    }
}

TEST_F(FctNumberTest, WithoutRecordTheLabelIsEmptyAndTheNumberZero)
{
    TestBlock<201> block;
    // The number lives in the instance record. Without one it is dropped and not kept for later.
    block.SetNumber(0x0105);
    EXPECT_EQ(block.GetNumber(), 0);
    EXPECT_TRUE(block.FormatNumber().isEmpty());
}

TEST_F(FctNumberTest, SetNumberTellsNumberLabelsOnly)
{
    // Both subscribers listen to the same block and differ only in kind, so the graphic's empty
    // log shows that the event is sent by kind.
    RecordingSubscriber label(kKindGfxNumBlock);
    RecordingSubscriber graphic(kKindGfxFonction);
    TestBlock<201> block;
    ASSERT_TRUE(block.TryCreateInstance());
    SubscribeAbonne(&block, &label);
    SubscribeAbonne(&block, &graphic);

    block.SetNumber(0x0207);

    ASSERT_EQ(label.events.size(), 1u);
    EXPECT_EQ(label.events[0].code, kBlockEventNumber);
    // The payload is the number as 32 bits, low byte first: 0x0207 becomes 07 02 00 00.
    EXPECT_EQ(label.events[0].payload, (std::vector<std::uint8_t>{0x07, 0x02, 0x00, 0x00}));
    EXPECT_TRUE(graphic.events.empty());
    EXPECT_EQ(block.GetNumber(), 0x0207);
}

TEST_F(FctModelTest, ARefusedTypeHasNoModelAndAnswersNothing)
{
    // No model is provided for type 203, so LoadModel answers 0. The counts, kinds and names must
    // still be safe to ask for and give 0 or null.
    TestBlock<203> block;
    EXPECT_EQ(block.LoadModel(), 0);
    EXPECT_EQ(block.GetModel(), nullptr);
    EXPECT_EQ(block.GetInputCount(), 0);
    EXPECT_EQ(block.GetOutputCount(), 0);
    EXPECT_EQ(block.GetPsCount(), 0);
    EXPECT_EQ(block.GetParamCount(), 0);
    EXPECT_EQ(block.GetInputKind(0), 0);
    EXPECT_EQ(block.GetParamDefault(0), 0);
    EXPECT_EQ(block.GetInputModelName(0), nullptr);
    EXPECT_EQ(block.GetParamModelName(0), nullptr);
    EXPECT_EQ(block.GetModelExtra(), nullptr);
    // The three bytes are unsigned, so their sum is 0 only if the call has cleared every one of
    // them.
    std::uint8_t a = 9, b = 9, c = 9;
    block.GetModelOptions(a, b, c);
    EXPECT_EQ(a + b + c, 0);
    QString name = QStringLiteral("x");
    block.GetDisplayName(name);
    EXPECT_TRUE(name.isEmpty());

    // Without a model the record holds counts of 0 and no cell.
    ASSERT_TRUE(block.TryCreateInstance());
    EXPECT_EQ(block.GetInstance()->Nb_e, 0);
    EXPECT_EQ(block.GetInstance()->E_FCT[0].Cnx, nullptr);
    ASSERT_NE(block.GetInstance()->ObjectId, nullptr);
}

TEST_F(FctModelTest, RecordsWithCountsBeyondTheArraysAreRefused)
{
    TestModel model("HUGE");
    // The record's arrays hold 20 pins and 2048 parameters. Each count here is one above its
    // limit, and such a model must be refused as a whole, since loops up to these counts would
    // leave the arrays.
    model.Record().inputCount = 21;
    models.Provide(205, model);
    TestModel params("HUGEP");
    params.Record().parameterCount = 2049;
    models.Provide(206, params);

    TestBlock<205> inputs;
    TestBlock<206> parameters;
    EXPECT_EQ(inputs.LoadModel(), 0);
    EXPECT_EQ(inputs.GetModel(), nullptr);
    EXPECT_EQ(parameters.LoadModel(), 0);
}

TEST_F(FctModelTest, NamesAreReadWithinTheirFields)
{
    TestModel model("X");
    // Both names fill their 48 bytes with no closing zero. Reading stops after 47 characters, so
    // the text never runs on into the next field.
    std::memset(model.Record().name, 'A', sizeof(model.Record().name));
    model.Input("I1L");
    std::memset(model.Record().inputs[0].name, 'B', 48);
    models.Provide(207, model);

    TestBlock<207> block;
    ASSERT_EQ(block.LoadModel(), 1);
    QString name;
    block.GetDisplayName(name);
    EXPECT_EQ(name, QString(47, u'A'));
    EXPECT_EQ(std::strlen(block.GetInputModelName(0)), 47u);
}

TEST_F(FctModelTest, OptionsDisplayNameAndExtraComeFromTheRecord)
{
    TestModel model("TIMER AC 2");
    // Given as 1, 2, 3 but answered as 1, 3, 2: the second result comes from the last of the three
    // bytes. A caller that passes its variables in record order would swap two options.
    model.Options(1, 2, 3);
    std::strcpy(model.Record().physicalConnection, "TOR");
    models.Provide(208, model);

    TestBlock<208> block;
    ASSERT_EQ(block.LoadModel(), 1);
    std::uint8_t a = 0, b = 0, c = 0;
    block.GetModelOptions(a, b, c);
    EXPECT_EQ(a, 1);  // byte 126935
    EXPECT_EQ(b, 3);  // byte 126937
    EXPECT_EQ(c, 2);  // byte 126936
    QString name;
    block.GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("TIMER AC 2"));
    EXPECT_STREQ(reinterpret_cast<const char*>(block.GetModelExtra()), "TOR");
}

TEST_F(FctInstanceTest, CreateInstanceFillsEveryFieldFromTheModel)
{
    models.Provide(204, TwoInputModel());
    TestBlock<204> block;
    // The model is loaded before the record is made, because the counts, kinds and default values
    // below are taken from it.
    ASSERT_EQ(block.LoadModel(), 1);
    ASSERT_TRUE(block.TryCreateInstance());
    EXPECT_TRUE(block.IsOwnInstance());

    const BlockInstance& r = *block.GetInstance();
    EXPECT_EQ(r.Id_IHM, 0);
    EXPECT_EQ(r.NumGene, 204);
    EXPECT_EQ(r.Nb_e, 2);
    EXPECT_EQ(r.Nb_s, 1);
    EXPECT_EQ(r.Nb_ps, 1);
    EXPECT_EQ(r.Nb_p, 3);
    EXPECT_EQ(r.Vers, 3);
    EXPECT_EQ(r.Rel, 4);
    EXPECT_EQ(r.TypeDirective, 1u);
    ASSERT_NE(r.ObjectId, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(*r.ObjectId), block.GetId());

    // Inputs: a copy of an "INV" model name, else no name.
    EXPECT_EQ(r.E_FCT[0].Nom, nullptr);
    ASSERT_NE(r.E_FCT[1].Nom, nullptr);
    EXPECT_STREQ(r.E_FCT[1].Nom, "INV2L_ENTREE");
    // The name is equal in text but at another address: the record has a copy of its own, unlike
    // the parameter names further down, which point into the model.
    EXPECT_NE(r.E_FCT[1].Nom, block.GetInputModelName(1));
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(r.E_FCT[i].Cnx, nullptr);
        EXPECT_EQ(r.E_FCT[i].Type, kKindBit);
        EXPECT_EQ(r.E_FCT[i].Cnx->SourceS, nullptr);
    }
    // Nb_e is 2, so the cell after the last input must be null. Cells exist only for the pins of
    // the model.
    EXPECT_EQ(r.E_FCT[2].Cnx, nullptr);

    ASSERT_NE(r.S_FCT[0].Cnx, nullptr);
    EXPECT_EQ(r.S_FCT[0].Nom, nullptr);
    EXPECT_EQ(r.S_FCT[0].Type, kKindBit);
    EXPECT_EQ(r.S_FCT[0].Cnx->Etat, 4);
    EXPECT_EQ(r.S_FCT[0].Cnx->Nb_e, 0);

    ASSERT_NE(r.PS_FCT[0].Cnx, nullptr);
    EXPECT_EQ(r.PS_FCT[0].Nom, nullptr);
    EXPECT_EQ(r.PS_FCT[0].Type, kKindWord);
    EXPECT_EQ(r.PS_FCT[0].Precis, 1);
    EXPECT_EQ(r.PS_FCT[0].Cnx->ValInit, 7);
    EXPECT_EQ(r.PS_FCT[0].Cnx->Etat, 4);

    const std::int32_t kinds[] = {kKindWord, kKindWordVar, kKindByteVar};
    for (int i = 0; i < 3; ++i) {
        const ParamEntry& p = r.P_FCT[i];
        // The same pointer is wanted here, not just the same text. Such a name belongs to the
        // model and must not be freed with the record.
        EXPECT_EQ(p.Nom, block.GetParamModelName(i)) << "parameter names point into the model";
        EXPECT_EQ(p.Type, kinds[i]);
        ASSERT_NE(p.Cnx, nullptr);
        // Defaults land in ValInit (10, 20, 30), while ValCur stays 0.
        EXPECT_EQ(p.Cnx->ValInit, 10 * (i + 1));
        EXPECT_EQ(p.Cnx->ValCur, 0);
        EXPECT_EQ(p.Cnx->Etat, 4);
    }
    EXPECT_EQ(r.P_FCT[1].Precis, 2);
    EXPECT_EQ(r.P_FCT[3].Cnx, nullptr);

    // The model is taken once per type.
    TestBlock<204> second;
    EXPECT_EQ(second.LoadModel(), 1);
    EXPECT_EQ(models.asked, (std::vector<std::uint16_t>{204}));
}

TEST_F(FctInstanceTest, InitInstanceKeepsExistingCellsAndAddsTheMissingOnes)
{
    models.Provide(204, TwoInputModel());
    TestBlock<204> block;
    ASSERT_EQ(block.LoadModel(), 1);
    ASSERT_TRUE(block.TryCreateInstance());
    block.SetNumber(0x0105);
    BlockInstance& r = *block.GetInstance();
    S_CNX source{};
    E_CNX destination{};
    // This address is kept to show later that InitInstance leaves the cell in place. Links of
    // other blocks may point at it, so a new cell with equal content would not do.
    E_CNX* firstCell = r.E_FCT[0].Cnx;
    ASSERT_EQ(block.SetInputSourceOutput(&source, 0), firstCell);
    ASSERT_NE(block.AddOutputDestination(&destination, 0), nullptr);
    block.SetParamValue(2, 99);
    std::int32_t* idCell = r.ObjectId;

    // The record now claims one input more than the model has. InitInstance must add the third
    // cell and leave the two wired ones alone.
    block.SetInstanceInputCount(3);
    block.InitInstance();

    EXPECT_EQ(r.Nb_e, 3);
    EXPECT_EQ(r.Id_IHM, 0x0105) << "a record of its own keeps its number";
    EXPECT_EQ(r.E_FCT[0].Cnx, firstCell);
    EXPECT_EQ(r.E_FCT[0].Cnx->SourceS, &source);
    EXPECT_EQ(r.S_FCT[0].Cnx->Nb_e, 1);
    EXPECT_EQ(r.S_FCT[0].Cnx->Dest[0], &destination);
    EXPECT_EQ(block.GetParamValue(2), 99);
    EXPECT_NE(r.E_FCT[2].Cnx, nullptr);
    EXPECT_EQ(r.ObjectId, idCell);

    // Counts beyond the fixed arrays are held at their capacity.
    block.SetInstanceInputCount(200);
    block.InitInstance();
    // 200 fits the 8-bit count but not the array, so the count itself is brought down to the
    // capacity.
    EXPECT_EQ(r.Nb_e, kInstanceMaxInputs);
}

TEST_F(FctInstanceTest, AttachInstanceAdoptsAForeignRecord)
{
    models.Provide(204, TwoInputModel());
    TestBlock<204> block;
    ASSERT_EQ(block.LoadModel(), 1);

    // A record as another maker would hand it over, with names on its pins and parameters and an
    // id of its own. Names and cells are allocated one by one, as the block takes charge of them
    // when it adopts the record.
    auto* record = CallocCell<BlockInstance>();
    record->Id_IHM = 7;
    record->Nb_e = 2;
    record->Nb_s = 1;
    record->Nb_ps = 1;
    record->Nb_p = 3;
    record->ObjectId = CallocCell<std::int32_t>();
    *record->ObjectId = 999;
    for (int i = 0; i < 2; ++i) {
        record->E_FCT[i].Nom = CallocText("L01");
        record->E_FCT[i].Cnx = CallocCell<E_CNX>();
    }
    record->S_FCT[0].Nom = CallocText("L02");
    record->S_FCT[0].Cnx = CallocCell<S_CNX>();
    record->PS_FCT[0].Nom = CallocText("L03");
    record->PS_FCT[0].Cnx = CallocCell<PS_CNX>();
    const char* names[] = {"P1_A", "P2_B", "P3_C"};
    for (int i = 0; i < 3; ++i) {
        record->P_FCT[i].Nom = CallocText(names[i]);
        record->P_FCT[i].Cnx = CallocCell<P_CNX>();
        // The values 100 to 102 differ from the model's 10, 20 and 30, so reading 101 later proves
        // that adoption keeps the record's values.
        record->P_FCT[i].Cnx->ValInit = 100 + i;
    }

    ASSERT_TRUE(block.AttachInstance(record));
    EXPECT_EQ(block.GetInstance(), record);
    EXPECT_FALSE(block.IsOwnInstance());
    ASSERT_NE(record->ObjectId, nullptr);
    // The id cell now holds this block's id in place of 999.
    EXPECT_EQ(static_cast<std::uint32_t>(*record->ObjectId), block.GetId());
    EXPECT_EQ(record->E_FCT[0].Nom, nullptr);
    ASSERT_NE(record->E_FCT[1].Nom, nullptr) << "a reset pin keeps its model name";
    EXPECT_STREQ(record->E_FCT[1].Nom, "INV2L_ENTREE");
    EXPECT_EQ(record->S_FCT[0].Nom, nullptr);
    EXPECT_EQ(record->PS_FCT[0].Nom, nullptr);
    // The record's own texts give way to pointers into the model, as in a record made by the block
    // itself.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(record->P_FCT[i].Nom, block.GetParamModelName(i));
    EXPECT_EQ(block.GetParamValue(1), 101);
    EXPECT_EQ(block.FindParam("P2_B"), 1);

    // Own-instance flag 0: re-initialising resets the number.
    block.InitInstance();
    // A record the block made itself keeps its number through the same call, so the flag decides:
    // 7 becomes 0 only because the record is foreign.
    EXPECT_EQ(record->Id_IHM, 0);
}

// A decompiled step names none of its pins: its reset pins take copies of
// their model names, as a record made here has them, since the compiler
// finds a chain's reset links by them; the other pins stay unnamed.
TEST_F(FctInstanceTest, AttachInstanceNamesTheResetPinsOfAStep)
{
    // The reset pin is an output on type 42 and an input on type 44, so both pin groups are
    // covered. Here the whole name is INV, with nothing after it.
    models.Provide(42, TestModel("RESETABLE_INITIAL_STEP", 42)
                           .Input("I1L_REINITIALISATION", kKindBit)
                           .Input("I2U_ENTREE 2 D'ETAPE", kKindToken)
                           .Output("O1D_SORTIE TRANSITION D'ETAPE", kKindToken)
                           .Output("INV", kKindBit));
    models.Provide(44, TestModel("STEP", 44)
                           .Input("I1U_ENTREE 1 D'ETAPE", kKindToken)
                           .Input("INV", kKindBit)
                           .Output("O1D_SORTIE TRANSITION D'ETAPE", kKindToken));
    TestBlock<42> initial;
    TestBlock<44> step;
    for (CFctBase* block : {static_cast<CFctBase*>(&initial), static_cast<CFctBase*>(&step)}) {
        SCOPED_TRACE(block->GetType());
        ASSERT_EQ(block->LoadModel(), 1);
        auto* record = CallocCell<BlockInstance>();
        record->Nb_e = 2;
        record->Nb_s = block->GetType() == 42 ? 2 : 1;
        // Only cells are allocated and the names stay null, so a name found after the adoption was
        // put there by AttachInstance.
        for (int i = 0; i < record->Nb_e; ++i)
            record->E_FCT[i].Cnx = CallocCell<E_CNX>();
        for (int i = 0; i < record->Nb_s; ++i)
            record->S_FCT[i].Cnx = CallocCell<S_CNX>();
        ASSERT_TRUE(block->AttachInstance(record));
        for (int i = 0; i < record->Nb_e; ++i) {
            const char* model = block->GetInputModelName(i);
            const bool reset = std::strcmp(model, "INV") == 0;
            // A null name counts as empty text here, so one comparison covers both the named reset
            // pin and the unnamed others.
            EXPECT_EQ(record->E_FCT[i].Nom ? std::string(record->E_FCT[i].Nom) : "", reset ? "INV" : "") << i;
            EXPECT_NE(record->E_FCT[i].Nom, model) << "a copy the record owns";
        }
        for (int i = 0; i < record->Nb_s; ++i) {
            const bool reset = std::strcmp(block->GetOutputModelName(i), "INV") == 0;
            EXPECT_EQ(record->S_FCT[i].Nom ? std::string(record->S_FCT[i].Nom) : "", reset ? "INV" : "") << i;
        }
    }
}

TEST_F(FctInstanceTest, AttachInstanceReplacesNamesUpToTheModelCountForTimeSwitches)
{
    TestModel model("HORLOGE");
    for (const char* name : {"P1_A", "P2_B", "P3_C", "P4_D", "P5_E"})
        model.Param(name);
    models.Provide(29, model);
    TestBlock<29> block;
    ASSERT_EQ(block.LoadModel(), 1);

    auto* record = CallocCell<BlockInstance>();
    // The count says 2, but five entries hold a name and a cell. For type 29 the names must be
    // replaced up to the model's five parameters, whatever the record's count says.
    record->Nb_p = 2;
    for (int i = 0; i < 5; ++i) {
        record->P_FCT[i].Nom = CallocText("OLD");
        record->P_FCT[i].Cnx = CallocCell<P_CNX>();
    }
    ASSERT_TRUE(block.AttachInstance(record));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(record->P_FCT[i].Nom, block.GetParamModelName(i)) << i;
}

// A decompiled record names none of its parameters: those of the model take
// the model's names, so that a parameter found by name is found (the
// physical output of an output block); one beyond the model stays unnamed.
TEST_F(FctInstanceTest, AttachInstanceNamesTheUnnamedParametersOfTheModel)
{
    models.Provide(204, TestModel("SORTIE", 204).Param("N0_SORTIE_PHYSIQUE", kKindByteVar).Param("P2_B"));
    TestBlock<204> block;
    ASSERT_EQ(block.LoadModel(), 1);

    auto* record = CallocCell<BlockInstance>();
    record->Nb_p = 3;
    for (int i = 0; i < 3; ++i)
        record->P_FCT[i].Cnx = CallocCell<P_CNX>();
    // HasPhysicalOutput below finds this value through the parameter's name. Without the name
    // taken from the model the 1 would go unnoticed.
    record->P_FCT[0].Cnx->ValInit = 1;
    ASSERT_TRUE(block.AttachInstance(record));

    EXPECT_EQ(record->P_FCT[0].Nom, block.GetParamModelName(0));
    EXPECT_EQ(record->P_FCT[1].Nom, block.GetParamModelName(1));
    // The record has three parameters and the model two, so there is no model name for the third,
    // and reading one would go beyond the model's list.
    EXPECT_EQ(record->P_FCT[2].Nom, nullptr);
    EXPECT_EQ(block.FindParam("P2_B"), 1);
    EXPECT_TRUE(block.HasPhysicalOutput());
}

TEST_F(FctInstanceTest, AttachInstanceRefusesCountsBeyondTheArrays)
{
    models.Provide(204, TwoInputModel());
    TestBlock<204> block;
    ASSERT_EQ(block.LoadModel(), 1);
    struct Case {
        int field;
        int value;
    } cases[] = {{0, 21}, {1, 21}, {2, 21}, {3, 2049}};
    for (const Case& c : cases) {
        // A fresh record for each case keeps the other three counts at 0, so the refusal can only
        // come from the one that is set.
        auto* record = CallocCell<BlockInstance>();
        switch (c.field) {
        case 0: record->Nb_e = static_cast<std::uint8_t>(c.value); break;
        case 1: record->Nb_s = static_cast<std::uint8_t>(c.value); break;
        case 2: record->Nb_ps = static_cast<std::uint8_t>(c.value); break;
        default: record->Nb_p = static_cast<std::uint16_t>(c.value); break;
        }
        EXPECT_FALSE(block.AttachInstance(record)) << c.field;
        EXPECT_EQ(block.GetInstance(), nullptr);
        // A refused record stays with the caller, who has to free it. It has no names or cells, so
        // one call is enough.
        std::free(record);
    }
}

TEST_F(FctInstanceTest, FreeInstanceReleasesCellsBeyondShrunkCounts)
{
    // Run under the sanitizer build: nothing may stay allocated.
    models.Provide(204, TwoInputModel());
    {
        TestBlock<204> block;
        ASSERT_EQ(block.LoadModel(), 1);
        ASSERT_TRUE(block.TryCreateInstance());
        // Names are set on pins that the shrunk counts no longer cover, so releasing by count
        // would leave both the cells and these texts behind.
        block.SetPinName(0, kPinGroupPs, "L04");
        block.SetPinName(0, kPinGroupOutput, "L05");
        block.SetInstancePsCount(0);
        block.SetInstanceOutputCount(0);
        // The model has three parameters. With a count of 1 the cells of the other two lie beyond
        // it and must still be released.
        block.GetInstance()->Nb_p = 1;
        block.FreeInstance();
        EXPECT_EQ(block.GetInstance(), nullptr);
        ASSERT_TRUE(block.TryCreateInstance());
        // This second record is not freed by hand: the block's destructor, at the end of the inner
        // scope, has to release its three parameter cells with a count of 0.
        block.GetInstance()->Nb_p = 0;
    }
    SUCCEED();
}

namespace {

// A surface with fixed metrics: every character is 6 x 10.
class FixedMetricSurface : public k52::platform::IDrawSurface {
public:
    void SetFont(std::u16string_view, int, int) override {}
    void SetColour(k52::platform::SurfaceColour) override {}
    k52::platform::SurfaceSize MeasureText(std::u16string_view text) override
    {
        // The width counts UTF-16 units, so a text of three letters measures 18 x 10. Tests can
        // work out sizes without a real font.
        return {static_cast<int>(text.size()) * 6, 10};
    }
    void DrawText(int, int, std::u16string_view) override { ++drawn; }
    void DrawLine(int, int, int, int) override { ++drawn; }
    void DrawPicture(int, int, const k52::platform::PictureHandle&) override { ++drawn; }
    // Counts texts, lines and pictures together, so 0 means that nothing at all was drawn.
    int drawn = 0;
};

using FctBlockObjectTest = FctTest;

}  // namespace

TEST_F(FctBlockObjectTest, DeletingABlockTellsItsGraphicsFirst)
{
    RecordingSubscriber graphic(kKindGfxFonction);
    RecordingSubscriber label(kKindGfxNumBlock);
    // Made with new because DeleteAndNotify deletes the block; one on the stack would be destroyed
    // twice.
    auto* block = new TestBlock<201>;
    SubscribeAbonne(block, &graphic);
    SubscribeAbonne(block, &label);
    block->DeleteAndNotify();
    ASSERT_EQ(graphic.events.size(), 1u);
    EXPECT_EQ(graphic.events[0].code, kBlockEventRemoved);
    EXPECT_EQ(graphic.events[0].payload.size(), 1u);
    // Only the block's graphic hears of the removal. The number label gets no event, though its
    // subscription ends as well.
    EXPECT_TRUE(label.events.empty());
    EXPECT_EQ(FindListAbonne(block), nullptr) << "no subscription outlives the block";

    RecordingSubscriber removed(kKindGfxFonction);
    auto* other = new TestBlock<201>;
    SubscribeAbonne(other, &removed);
    // The graphic that asks for the deletion is passed along and not told of it, so it gets no
    // event about a removal it started.
    other->RemoveGfxAndDelete(&removed);
    EXPECT_TRUE(removed.events.empty());
}

TEST_F(FctBlockObjectTest, NumbersAreDuplicatedOnlyByAnotherBlock)
{
    TestBlock<201> block;
    TestBlock<201> other;
    ASSERT_TRUE(block.TryCreateInstance());
    ASSERT_TRUE(other.TryCreateInstance());
    block.SetNumber(4);
    other.SetNumber(5);
    EXPECT_FALSE(block.IsNumberDuplicated()) << "no document";
    ActivateDocument();
    // The list contains the block itself, as a real one would. The check has to pass over it, or
    // every number would count as a duplicate.
    blockList.blocks = {&block, &other};
    EXPECT_FALSE(block.IsNumberDuplicated());
    other.SetNumber(4);
    EXPECT_TRUE(block.IsNumberDuplicated());
    // 0x0104 and 0x0004 share the block byte and differ in the macro byte, so the two may stand
    // side by side.
    other.SetNumber(0x0104);
    EXPECT_FALSE(block.IsNumberDuplicated()) << "compared on all 16 bits";
    // During an import the answer is true even though the numbers still differ, so it cannot be
    // read as proof of an equal number.
    document.importing = true;
    EXPECT_TRUE(block.IsNumberDuplicated());
}

TEST_F(FctBlockObjectTest, ModelMessagesNameTheFunction)
{
    // Type 203 is never given a model here, and a message without the function's name to put in it
    // is not sent.
    TestBlock<203> withoutModel;
    withoutModel.ReportModelError(37114, QStringLiteral("P1"));
    EXPECT_TRUE(texts.messages.empty()) << "only with a model";

    models.Provide(208, TestModel("TIMER AC 2"));
    TestBlock<208> block;
    ASSERT_EQ(block.LoadModel(), 1);
    block.ReportModelError(37114, QStringLiteral("P1_DUREE"));
    block.ReportModelMessage(QStringLiteral("texte"));
    ASSERT_EQ(texts.messages.size(), 2u);
    // The model's display name and the type number open both messages. The first then takes its
    // text by number and puts the parameter's name into it, the second uses the caller's text as
    // it is.
    EXPECT_EQ(texts.messages[0], QStringLiteral("Fonction TIMER AC 2 (208) : le paramètre P1_DUREE n'a pas pu être relu"));
    EXPECT_EQ(texts.messages[1], QStringLiteral("Fonction TIMER AC 2 (208) : texte"));
    EXPECT_EQ(block.GetParamSummary(), QStringLiteral("Pas de paramètres"));
}

TEST_F(FctBlockObjectTest, ConstructionStateOwnersAndViews)
{
    TestBlock<201> block;
    EXPECT_EQ(block.GetKind(), kKindBlock);
    EXPECT_EQ(block.GetType(), 201);
    EXPECT_EQ(block.GetStateWord(), 4u);
    EXPECT_EQ(block.GetOffered(), 1u);
    EXPECT_EQ(block.GetRemoved(), 0u);
    EXPECT_FALSE(block.IsForbidden());
    EXPECT_FALSE(block.IsObsolete());
    EXPECT_TRUE(block.GetShowBlockNumber());

    CBaseObjet owner;
    block.AddOwner(&owner);
    // Adding the same owner twice keeps one entry, so a single RemoveOwner is enough to end the
    // link.
    block.AddOwner(&owner);
    EXPECT_EQ(block.GetOwners().size(), 1u);
    EXPECT_TRUE(block.HasOwner(&owner));
    block.RemoveOwner(&owner);
    EXPECT_FALSE(block.HasOwner(&owner));

    block.NotifyViews(2, 1);
    EXPECT_EQ(graphics.notified, (std::vector<std::pair<int, int>>{{2, 1}}));

    FixedMetricSurface surface;
    // The base block answers with an empty rectangle and not with the area offered, so a caller
    // reserves no room for details.
    EXPECT_EQ(block.MeasureDetails(surface, {0, 0, 100, 100}), k52::platform::SurfaceRect{});
    block.DrawDetails(surface, {0, 0, 100, 100});
    EXPECT_EQ(surface.drawn, 0) << "a block without details draws nothing";
}
