// What a block shows of itself: comments and their events, size, labels,
// block-list columns, pictures and the drawing helpers.
#include "FctDrawTestSupport.h"
#include "FctTestSupport.h"

#include "fct/FctDrawHelpers.h"
#include "fct/FctPictures.h"
#include "platform/gfx/QtPicture.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace fct_texts_test {

// A block whose label lists and first picture are set by the test. The type number is a template
// argument, so blocks of different types are different classes.
template <std::uint16_t N>
class LabelledBlock : public TestBlock<N> {
public:
    void GetInputLabels(QString& text) override { text = inputLabels; }
    void GetOutputLabels(QString& text) override { text = outputLabels; }
    k52::platform::PictureHandle GetPicture(int index) override { return index == 0 ? picture0 : k52::platform::PictureHandle{}; }

    QString inputLabels;
    QString outputLabels;
    k52::platform::PictureHandle picture0;
};

class FctTextsTest : public FctTest {
protected:
    // The model must be provided before LoadModel looks it up, and the instance is created from
    // the loaded model. EXPECT is used because ASSERT returns without a value and would not
    // compile in a function that returns a block.
    template <std::uint16_t N>
    std::unique_ptr<LabelledBlock<N>> MakeBlock(const TestModel& model, std::uint32_t family = kFamilyStandard)
    {
        models.Provide(N, model);
        auto block = std::make_unique<LabelledBlock<N>>();
        block->SetFamily(family);
        EXPECT_EQ(block->LoadModel(), 1);
        EXPECT_TRUE(block->TryCreateInstance());
        return block;
    }

    // Builds a model with the given number of pins on each side. Inputs are numbered on from left
    // to up, and outputs start again at 1: Sides(1, 2, 1, 0) gives I1L_X, I2U_X, I3U_X and O1R_X.
    static TestModel Sides(int left, int up, int right, int down)
    {
        TestModel model("SIDES");
        int number = 1;
        for (int i = 0; i < left; ++i)
            model.Input(Name('I', number++, 'L').c_str());
        for (int i = 0; i < up; ++i)
            model.Input(Name('I', number++, 'U').c_str());
        number = 1;
        for (int i = 0; i < right; ++i)
            model.Output(Name('O', number++, 'R').c_str());
        for (int i = 0; i < down; ++i)
            model.Output(Name('O', number++, 'D').c_str());
        return model;
    }

    static std::string Name(char prefix, int number, char side)
    {
        // The side is the letter after the number, as in "I4U_X".
        return std::string(1, prefix) + std::to_string(number) + side + "_X";
    }
};

}  // namespace
using namespace fct_texts_test;

// --- Size ----------------------------------------------------------------

TEST_F(FctTextsTest, SizeGrowsByElevenUnitsPerPinBeyondThreeOnASide)
{
    // The fuller of two opposite sides counts: five pins on the left make the height 43 + 2 x 11 =
    // 65, and the two on the right add nothing.
    EXPECT_EQ(MakeBlock<220>(Sides(5, 0, 2, 0))->GetSize(), (k52::platform::SurfaceSize{43, 65}));
    // Three pins a side still fit the basic 43 x 43.
    EXPECT_EQ(MakeBlock<221>(Sides(3, 3, 3, 3))->GetSize(), (k52::platform::SurfaceSize{43, 43}));
    EXPECT_EQ(MakeBlock<222>(Sides(1, 4, 0, 0))->GetSize(), (k52::platform::SurfaceSize{54, 43}));
    // Pins above and below widen the block: six below give 43 + 3 x 11 = 76.
    EXPECT_EQ(MakeBlock<223>(Sides(0, 0, 1, 6))->GetSize(), (k52::platform::SurfaceSize{76, 43}));

    // In the picture family the size is that of picture 0, even with five pins on every side.
    auto picture = MakeBlock<224>(Sides(5, 5, 5, 5), kFamilyPicture);
    picture->picture0 = MakePicture(70, 30);
    EXPECT_EQ(picture->GetSize(), (k52::platform::SurfaceSize{70, 30}));

    // No model was loaded, so there are no pins to count and the size is a fixed 4 x 4.
    LabelledBlock<225> noModel;
    EXPECT_EQ(noModel.GetSize(), (k52::platform::SurfaceSize{4, 4}));
}

// --- Comments and events -------------------------------------------------

TEST_F(FctTextsTest, CommentTextJoinsTheAutomaticCommentOnlyWhenInserted)
{
    // The caption holds the automatic comment. It comes first and a line break joins it to the
    // user's text only when both are present, so no case starts or ends with an empty line.
    struct Case {
        bool autoInsert;
        const char* caption;
        const char* comment;
        const char* expected;
    } cases[] = {
        {false, "Auto", "User", "User"},
        {true, "Auto", "", "Auto"},
        {true, "Auto", "User", "Auto\nUser"},
        {true, "", "User", "User"},
        {false, "Auto", "", ""},
    };
    LabelledBlock<226> block;
    for (const Case& c : cases) {
        block.SetAutoInsert(c.autoInsert);
        block.SetCaption(QString::fromUtf8(c.caption));
        block.SetComment(QString::fromUtf8(c.comment));
        EXPECT_EQ(block.GetCommentText(), QString::fromUtf8(c.expected)) << c.caption << "|" << c.comment;
        // The emptiness test has to agree with the joined text: in the last case the caption is
        // set but not inserted, and the block counts as having no comment.
        EXPECT_EQ(block.IsCommentTextEmpty(), *c.expected == 0);
    }
}

TEST_F(FctTextsTest, GfxChangeTellsCommentsTextAndFlagAndNumberLabelsTheMaskedStyle)
{
    LabelledBlock<227> block;
    // Each recorder answers for one kind of subscriber, and the block chooses what to send by that
    // kind.
    RecordingSubscriber comment(kKindGfxComment);
    RecordingSubscriber label(kKindGfxNumBlock);
    RecordingSubscriber graphic(kKindGfxFonction);
    SubscribeAbonne(&block, &comment);
    SubscribeAbonne(&block, &label);
    SubscribeAbonne(&block, &graphic);

    block.SetShowComment(true);
    // The style stays stored while block numbers are off; GetStyle just masks it to 0. That is why
    // switching the numbers on again later sends 1 without another SetStyle.
    block.SetStyle(1);
    SetShowBlockNumbers(false);
    EXPECT_EQ(block.GetStyle(), 0);
    block.NotifyGfxChanged();

    // The comment hears twice, in this order: code 10 without payload for the text, then code 11
    // with the show flag as four bytes, lowest first.
    ASSERT_EQ(comment.events.size(), 2u);
    EXPECT_EQ(comment.events[0].code, 10);
    EXPECT_TRUE(comment.events[0].payload.empty());
    EXPECT_EQ(comment.events[1].code, 11);
    EXPECT_EQ(comment.events[1].payload, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    ASSERT_EQ(label.events.size(), 1u);
    EXPECT_EQ(label.events[0].code, 11);
    EXPECT_EQ(label.events[0].payload, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // A graphic subscriber gets nothing from this call; its picture index is sent by
    // SetPictureIndex.
    EXPECT_TRUE(graphic.events.empty());

    SetShowBlockNumbers(true);
    block.NotifyGfxChanged();
    EXPECT_EQ(label.events.back().payload, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    // The block was declared first and so outlives the recorders. Without this call it would still
    // point at them after they are destroyed.
    UnsubscribeAllAbonnes(&block);
}

TEST_F(FctTextsTest, PictureIndexIsSentAsOneByteAndMinusOneSendsNothing)
{
    LabelledBlock<228> block;
    RecordingSubscriber graphic(kKindGfxFonction);
    SubscribeAbonne(&block, &graphic);
    // The qualified name calls the base version directly, whatever the test block may override.
    block.CFctBase::SetPictureIndex(-1);
    EXPECT_TRUE(graphic.events.empty());
    block.CFctBase::SetPictureIndex(3);
    // 255 is the largest index that fits the single byte of the payload.
    block.CFctBase::SetPictureIndex(255);
    ASSERT_EQ(graphic.events.size(), 2u);
    EXPECT_EQ(graphic.events[0].code, 13);
    EXPECT_EQ(graphic.events[0].payload, (std::vector<std::uint8_t>{3}));
    EXPECT_EQ(graphic.events[1].payload, (std::vector<std::uint8_t>{255}));
    UnsubscribeAllAbonnes(&block);
}

// --- Labels and columns --------------------------------------------------

TEST_F(FctTextsTest, LabelsAreCutFromTheTypeListByModelName)
{
    // The third input has no entry in the list below. The PS pin is named O2R, so its label is
    // looked up among the output labels.
    auto block = MakeBlock<229>(TestModel("CPT").Input("I1L_X").Input("I2L_Y").Input("I3L_Z").Output("O1R_Q").Ps(
        "O2R_PS"));
    block->inputLabels = QStringLiteral("I1L_Entree_de_comptage;I2L_Remise_a_zero");
    block->outputLabels = QStringLiteral("O1R_Sortie;O2R_Valeur_courante");
    QString text;
    block->GetInputLabel(0, text);
    // The entry is found by the part before the underscore, "I1L", and ends at the semicolon. The
    // remaining underscores become blanks.
    EXPECT_EQ(text, QStringLiteral("Entree de comptage"));
    block->GetInputLabel(1, text);
    EXPECT_EQ(text, QStringLiteral("Remise a zero"));
    block->GetInputLabel(2, text);
    // I3L is not in the list, so the whole list goes through the same stripping: the text up to
    // the first underscore is dropped, and the later entry stays in the result, semicolon
    // included.
    EXPECT_EQ(text, QStringLiteral("Entree de comptage;I2L Remise a zero"));
    block->GetOutputLabel(0, text);
    EXPECT_EQ(text, QStringLiteral("Sortie"));
    block->GetPsLabel(0, text);
    EXPECT_EQ(text, QStringLiteral("Valeur courante"));

    EXPECT_EQ(CFctBase::StripUpToUnderscore(QStringLiteral("I1L_a_b")), QStringLiteral("a b"));
    // Without an underscore nothing is removed.
    EXPECT_EQ(CFctBase::StripUpToUnderscore(QStringLiteral("plain")), QStringLiteral("plain"));
}

namespace fct_texts_test {

// Lets a test choose the parameter summary that column 3 starts from.
template <std::uint16_t N>
class SummaryBlock : public LabelledBlock<N> {
public:
    QString GetParamSummary() override { return summary; }
    QString summary;
};

}  // namespace

TEST_F(FctTextsTest, ColumnsThreeFourAndSevenFollowTheirRules)
{
    // The block is set up by hand in the same order as in MakeBlock, which can only make a
    // LabelledBlock and has no summary to set.
    models.Provide(5, TestModel("TEMPO").Param("RECUP_COUPURE_SECT", kKindWord, 1).InstanceFlag(1));
    SummaryBlock<5> block;
    block.SetFamily(kFamilyStandard);
    ASSERT_EQ(block.LoadModel(), 1);
    ASSERT_TRUE(block.TryCreateInstance());
    QString text;

    // This summary is a reference to the details, which makes no sense in a list, so column 3
    // replaces it with an invitation to double-click. Any other summary is shown as it is.
    block.summary = QStringLiteral("Voir détails plus loin");
    block.GetColumnText(3, text);
    EXPECT_EQ(text, QStringLiteral("Double-cliquer pour voir les paramètres"));
    block.summary = QStringLiteral("T = 3 s");
    block.GetColumnText(3, text);
    EXPECT_EQ(text, QStringLiteral("T = 3 s"));

    // Column 4 shows the parameter inverted: its value 1 reads "Non" and 0 reads "Oui".
    block.GetColumnText(4, text);
    EXPECT_EQ(text, QStringLiteral("Non"));
    block.SetParamValue(0, 0);
    // The changed value is committed before the column is read again.
    block.CommitParamValues();
    block.GetColumnText(4, text);
    EXPECT_EQ(text, QStringLiteral("Oui"));

    block.GetColumnText(7, text);
    EXPECT_EQ(text, QStringLiteral("Non"));
    // Column 7 follows the instance's TypeDirective, also inverted: 0 reads "Oui".
    block.GetInstance()->TypeDirective = 0;
    block.GetColumnText(7, text);
    EXPECT_EQ(text, QStringLiteral("Oui"));

    // A type without retention and without the parameter.
    auto plain = MakeBlock<230>(TestModel("AND").Input("I1L_A"));
    plain->GetColumnText(4, text);
    EXPECT_EQ(text, QStringLiteral("---"));
    plain->GetColumnText(7, text);
    EXPECT_EQ(text, QStringLiteral("---"));
    plain->GetColumnText(5, text);
    EXPECT_TRUE(text.isEmpty());
    plain->SetAutoInsert(true);
    plain->SetCaption(QStringLiteral("A"));
    plain->SetComment(QStringLiteral("B"));
    // Column 8 is the joined comment text, caption first.
    plain->GetColumnText(8, text);
    EXPECT_EQ(text, QStringLiteral("A\nB"));
}

TEST_F(FctTextsTest, ColumnSixGroupsNumericOutputsByLine)
{
    TestModel model("CALC");
    // Kind 1 is not numeric, so this output takes no place in the column and needs no label. The
    // list starts with output 1, whose stored value is 10.
    model.Output("O1R_B", 1);
    for (int i = 2; i <= 6; ++i)
        model.Output(("O" + std::to_string(i) + "R_V").c_str(), kKindWord);
    auto block = MakeBlock<231>(model);
    block->outputLabels = QStringLiteral("O2R_A;O3R_B;O4R_C;O5R_D;O6R_E");
    for (int i = 0; i < 6; ++i)
        block->StorePinValue(i, kPinGroupOutput, i * 10, false);
    QString text;
    block->GetColumnText(6, text);
    // Five numeric outputs: 5 / 3 + 1 = 2 on a line.
    EXPECT_EQ(text, QStringLiteral("A = 10     B = 20\nC = 30     D = 40\nE = 50"));

    auto few = MakeBlock<232>(TestModel("FEW").Output("O1R_V", kKindWord).Output("O2R_W", kKindWord));
    few->outputLabels = QStringLiteral("O1R_X;O2R_Y");
    few->GetColumnText(6, text);
    // Two numeric outputs give 2 / 3 + 1 = 1 on a line. Every line is full, so the text ends with
    // a break here.
    EXPECT_EQ(text, QStringLiteral("X = 0\nY = 0\n"));
}

// --- Pictures ------------------------------------------------------------

TEST_F(FctTextsTest, PictureCacheReadsEachFileOnceAndRetriesMissingOnes)
{
    TableResources resources;
    SetFctResources(&resources);
    CFctPictureCache& cache = CFctPictureCache::Instance();

    // The name is built from the type in five digits, the picture index, and 1 for active or 0 for
    // normal.
    resources.files[QStringLiteral("00012_2_0.bmp")] = MakePicture(43, 43);
    const auto first = cache.GetBitmap(12, 0, 2, 0);
    const auto second = cache.GetBitmap(12, 0, 2, 0);
    EXPECT_FALSE(first.IsNull());
    // Equal handles and a single file read show that the second call was answered by the cache.
    EXPECT_EQ(first, second);
    EXPECT_EQ(resources.fileReads[QStringLiteral("00012_2_0.bmp")], 1);

    // Active and normal pictures of one index are distinct entries.
    resources.files[QStringLiteral("00012_2_1.bmp")] = MakePicture(43, 43);
    const auto active = cache.GetBitmap(12, 0, 2, 1);
    EXPECT_FALSE(active == first);
    EXPECT_NE(cache.Find(CFctPictureCache::MakeKey(12, 2, 1)), nullptr);
    // The type fills the low 16 bits, the index the next 8 and the active flag bit 31: 0x80000000
    // + 0x00020000 + 0x0C. An index of -1 is kept as 0xFF.
    EXPECT_EQ(CFctPictureCache::MakeKey(12, 2, 1), 0x8002000Cu);
    EXPECT_EQ(CFctPictureCache::MakeKey(12, -1, 0), 0x00FF000Cu);

    // A missing file leaves an empty entry, read again once it appears.
    EXPECT_TRUE(cache.GetBitmap(13, 0, 1, 0).IsNull());
    // Find returns the entry even though its picture is empty, so finding one does not mean that
    // there is a picture.
    ASSERT_NE(cache.Find(CFctPictureCache::MakeKey(13, 1, 0)), nullptr);
    EXPECT_EQ(cache.Find(CFctPictureCache::MakeKey(13, 1, 0))->type, 13);
    resources.files[QStringLiteral("00013_1_0.bmp")] = MakePicture(10, 10);
    EXPECT_FALSE(cache.GetBitmap(13, 0, 1, 0).IsNull());
    // One read failed and one succeeded. An empty entry does not stop the next attempt.
    EXPECT_EQ(resources.fileReads[QStringLiteral("00013_1_0.bmp")], 2);
}

TEST_F(FctTextsTest, IconFallsBackToFirstPictureThenToTheResource)
{
    TableResources resources;
    SetFctResources(&resources);
    CFctPictureCache& cache = CFctPictureCache::Instance();
    // Three different sizes make it plain which source a picture came from.
    const auto ico = MakePicture(1, 1);
    const auto zero = MakePicture(2, 2);
    const auto resource = MakePicture(3, 3);
    resources.files[QStringLiteral("00020_ico.bmp")] = ico;
    resources.files[QStringLiteral("00021_0_0.bmp")] = zero;
    resources.resources[kBitmapDefaultBlock] = resource;

    // Index -1 asks for the icon. The order is the "_ico" file, then picture 0 in its normal
    // state, then the resource: type 20 has the first, 21 the second and 22 neither file.
    EXPECT_EQ(cache.GetBitmap(20, kBitmapDefaultBlock, -1, 0), ico);
    EXPECT_EQ(cache.GetBitmap(21, kBitmapDefaultBlock, -1, 0), zero);
    EXPECT_EQ(cache.GetBitmap(22, kBitmapDefaultBlock, -1, 0), resource);
    // With resource number 0 there is nothing left to fall back on.
    EXPECT_TRUE(cache.GetBitmap(23, 0, -1, 0).IsNull());

    // A macro's resource picture is keyed by its resource number.
    EXPECT_EQ(cache.GetTypeBitmap(kBitmapDefaultBlock, 0xFB01), resource);
    EXPECT_EQ(cache.GetTypeBitmap(kBitmapDefaultBlock, 0xFB02), resource);
    // Both macros share the one entry, which keeps the type of the first that asked.
    EXPECT_EQ(cache.Find(kBitmapDefaultBlock)->type, 0xFB01);

    // Through a block: its own type.
    LabelledBlock<20> block;
    EXPECT_EQ(block.GetBitmap(0, -1, 0), ico);
}

TEST_F(FctTextsTest, CustomPicturesAreRebuiltFromTheirEntries)
{
    // Counts how often the block has its picture made.
    class Entry : public FakePictureEntry {
    public:
        k52::platform::PictureHandle MakeBlockBitmap() override
        {
            ++made;
            return MakePicture(43, 43);
        }
        int made = 0;
    } entry;
    LabelledBlock<233> block;
    // Without an entry the rebuild leaves the picture null.
    block.RebuildCustomActiveBitmap();
    EXPECT_TRUE(block.GetCustomActivePicture().IsNull());
    block.SetPictureEntry(&entry);
    block.RebuildCustomBitmap();
    // Two pictures have been made by now, over setting the entry and the one rebuild.
    EXPECT_EQ(entry.made, 2);
    EXPECT_EQ(block.GetCustomPicture().Width(), 43);
    EXPECT_EQ(block.GetCustomPicture().Height(), 43);
    block.SetPictureEntry(nullptr);
}

// --- Drawing helpers -----------------------------------------------------

TEST_F(FctTextsTest, TextTableMeasuresCellsWithMarginsAndEqualWidths)
{
    RecordingSurface dc;
    // Two columns, two rows: widths 3 x 6 + 2 = 20 and 1 x 6 + 2 = 8 ("x"
    // stands for a cell of one blank).
    const QString table = QStringLiteral("abc\t \nd\tef\n");
    // ef: 14; column 2 max(8, 14) = 14.
    EXPECT_EQ(fct::MeasureTextTable(dc, table, 2, false), (k52::platform::SurfaceSize{2 * 3 + 20 + 14 + 2, 2 * 10 + 2 * 3}));
    // With equal widths the second column takes the 20 of the widest.
    EXPECT_EQ(fct::MeasureTextTable(dc, table, 2, true), (k52::platform::SurfaceSize{2 * 3 + 20 + 20 + 2, 26}));
    // The column count comes from the first row only.
    EXPECT_EQ(fct::MeasureTextTable(dc, QStringLiteral("a\nb\tccccc\n"), 0, false),
              (k52::platform::SurfaceSize{8 + 2, 20}));

    fct::DrawTextTable(dc, table, {0, 0, 60, 40}, 2, false);
    // The blank cell is drawn as well.
    ASSERT_EQ(dc.texts.size(), 4u);
    // Row height (40 - 2 x 3) / 2 = 17.
    EXPECT_EQ(dc.texts[0].x, 2);
    EXPECT_EQ(dc.texts[0].y, 2);
    EXPECT_EQ(dc.texts[1].x, 20 + 2 + 2);
    EXPECT_EQ(dc.texts[2].y, 2 + 17 + 2);
    // A grid of two by two needs three lines in each direction.
    EXPECT_EQ(dc.lines.size(), 3u + 3u);
}

TEST_F(FctTextsTest, IconTextIsWidenedByTheBitmapAndAtLeastItsHeight)
{
    TableResources resources;
    resources.resources[kBitmapUnticked] = MakePicture(13, 13);
    resources.resources[kBitmapTicked] = MakePicture(13, 13);
    SetFctResources(&resources);
    RecordingSurface dc;
    // " %s = %s " filled with the second argument first: " B = A ".
    const auto rect = fct::MeasureIconText(dc, QStringLiteral("%s = %s"), true, {5, 7, 0, 0}, QStringLiteral("A"),
                                           QStringLiteral("B"));
    // Seven characters of 6 and the bitmap's 13 make the width 42 + 13 = 55. The text is 10 high,
    // so the 13 of the bitmap decides the height.
    EXPECT_EQ(rect, (k52::platform::SurfaceRect{5, 7, 5 + 7 * 6 + 13, 7 + 13}));
    EXPECT_EQ(resources.resourceReads[kBitmapTicked], 1);

    fct::DrawIconText(dc, QStringLiteral("%s = %s"), false, rect, QStringLiteral("A"), QStringLiteral("B"));
    ASSERT_EQ(dc.pictures.size(), 1u);
    EXPECT_EQ(dc.pictures[0].x, 5);
    EXPECT_EQ(dc.pictures[0].y, 7);
    ASSERT_EQ(dc.texts.size(), 1u);
    EXPECT_EQ(dc.texts[0].text, QStringLiteral(" B = A "));
    // The text starts right of the bitmap, 5 + 13 = 18.
    EXPECT_EQ(dc.texts[0].x, 18);
}

TEST_F(FctTextsTest, ComparisonLinePlacesTextsAroundTheSymbol)
{
    RecordingSurface dc;
    fct::DrawComparisonLine(dc, 100, 50, QStringLiteral("I1_Consigne"), QStringLiteral("Mesure"), 5);
    ASSERT_EQ(dc.texts.size(), 2u);
    // The prefix up to the underscore is dropped and a blank added, which makes nine characters.
    // The symbol starts 9 x 6 = 54 after x = 100, and its field is 32 wide and high.
    EXPECT_EQ(dc.texts[0].text, QStringLiteral("Consigne "));
    EXPECT_EQ(dc.texts[0].x, 100);
    EXPECT_EQ(dc.texts[0].y, 50 + (32 - 10) / 2);
    EXPECT_EQ(dc.texts[1].text, QStringLiteral("Mesure "));
    EXPECT_EQ(dc.texts[1].x, 100 + 9 * 6 + 32);
    // Less or equal: the angle and a bar, inside the box 10 right of the text.
    ASSERT_EQ(dc.lines.size(), 3u);
    // A line may run either way, so its ends are compared by smaller and larger x.
    for (const auto& line : dc.lines) {
        EXPECT_GE(std::min(line.x1, line.x2), 100 + 54 + 10);
        EXPECT_LE(std::max(line.x1, line.x2), 100 + 54 + 20);
    }
    for (int kind : {1, 2, 3, 4, 6}) {
        RecordingSurface symbol;
        fct::DrawComparisonSymbol(symbol, 0, 0, kind);
        EXPECT_FALSE(symbol.lines.empty()) << kind;
    }
}

TEST_F(FctTextsTest, LowerSecondCharAndBitmapExceptionTexts)
{
    EXPECT_EQ(fct::LowerSecondChar(QStringLiteral("IA1")), QStringLiteral("Ia1"));
    // A text with no second character comes back unchanged.
    EXPECT_EQ(fct::LowerSecondChar(QStringLiteral("I")), QStringLiteral("I"));

    const char* expected[] = {"Impossible de récupérer les informations bitmap", "Impossible d'allouer de la mémoire",
                              "Erreur GetDIB", "Impossible de créer un fichier en écriture",
                              "Impossible d'écrire dans le fichier", "Impossible de fermer le fichier"};
    for (int type = 0; type < 6; ++type) {
        QString buffer;
        EXPECT_EQ(CFctBitmapException(type).GetErrorMessage(buffer, 256), 1);
        EXPECT_EQ(buffer, QString::fromUtf8(expected[type]));
    }
    QString kept = QStringLiteral("kept");
    // An unknown type still reports success but does not touch the buffer, so a caller has to fill
    // it beforehand.
    EXPECT_EQ(CFctBitmapException(6).GetErrorMessage(kept, 256), 1);
    EXPECT_EQ(kept, QStringLiteral("kept"));
    QString cut;
    CFctBitmapException(2).GetErrorMessage(cut, 6);
    // The size includes the closing zero of a C string: 6 leaves room for five characters.
    EXPECT_EQ(cut, QStringLiteral("Erreu"));
}

// --- Pictures from files -----------------------------------------------------

namespace fct_texts_test {

// The shell's resources over one folder: picture files by name, resource
// bitmaps as "%04u.bmp".
class FolderResources : public IFctResources {
public:
    explicit FolderResources(QString folder) : m_folder(std::move(folder)) {}
    k52::platform::PictureHandle LoadPictureFile(const QString& fileName) override
    {
        ++reads;
        return k52::platform::LoadPictureFile(m_folder + u'/' + fileName);
    }
    k52::platform::PictureHandle LoadBitmapResource(std::uint32_t number) override
    {
        // The number is padded to four digits, and these loads are not counted in reads.
        return k52::platform::LoadPictureFile(m_folder + QStringLiteral("/%1.bmp").arg(number, 4, 10, QLatin1Char('0')));
    }
    int reads = 0;

private:
    QString m_folder;
};

// ASSERT works here because the function returns nothing, but it ends just this function: after a
// failed save the calling test runs on.
void WriteBmp(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(image.save(path, "BMP"));
}

}  // namespace

TEST_F(FctTextsTest, PictureFilesOfAFolderAreCachedAndCustomPicturesRenderedAt43)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FolderResources resources(folder.path());
    SetFctResources(&resources);
    CFctPictureCache& cache = CFctPictureCache::Instance();

    // The file does not exist yet. This leaves an empty entry, and the call after writing the file
    // must read again.
    EXPECT_TRUE(cache.GetBitmap(31, 0, 1, 0).IsNull());
    WriteBmp(folder.filePath(QStringLiteral("00031_1_0.bmp")), 43, 43);
    const auto picture = cache.GetBitmap(31, 0, 1, 0);
    EXPECT_EQ(picture.Width(), 43);
    // The count is taken after the successful load, so an unchanged count proves that the repeat
    // did not go to the folder.
    const int reads = resources.reads;
    EXPECT_EQ(cache.GetBitmap(31, 0, 1, 0), picture);
    EXPECT_EQ(resources.reads, reads);

    WriteBmp(folder.filePath(QStringLiteral("4146.bmp")), 43, 43);
    // Type 32 has no files at all, so the request passes the icon and picture 0 and ends at the
    // resource bitmap, stored here under its number.
    EXPECT_EQ(cache.GetBitmap(32, kBitmapDefaultBlock, -1, 0).Height(), 43);

    // A custom picture of any size becomes a 43 x 43 block picture.
    WriteBmp(folder.filePath(QStringLiteral("photo.bmp")), 120, 80);
    // The source is 120 x 80, so both sides are scaled to 43 without keeping the proportions.
    const auto custom = k52::platform::RenderPicture(resources.LoadPictureFile(QStringLiteral("photo.bmp")), 43, 43);
    EXPECT_EQ(custom.Width(), 43);
    EXPECT_EQ(custom.Height(), 43);
}
