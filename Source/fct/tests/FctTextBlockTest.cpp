// The text block: its parameter count and descriptors in both layouts, the
// fixes of older files, the disconnect reset and its screen as details.
#include "FctNumericBlockTestSupport.h"
#include "FctStreamTestSupport.h"

#include "display/DisplayCodes.h"
#include "fct/blocks/FctFbdDisplay.h"
#include "fct/blocks/FctFbdText.h"
#include "platform/gfx/QtDrawSurface.h"

#include <QApplication>
#include <QImage>

namespace {

// The extended layout reaches this count with a full screen: 3 leading parameters, 72 cells, four
// descriptors of 3 and a closing value, 3 + 72 + 12 + 1 = 88. The fixed layout has the same count
// whatever it shows.
constexpr int kTextParams = 88;

class FctTextBlockTest : public FctNumericBlockTest {
protected:
    // Pin numbers in these tests count from zero: the two inputs without a word kind are pins 0
    // and 1, and the values I3L to I6L are pins 2 to 5.
    std::unique_ptr<CFctBase> MakeText()
    {
        return Make(98, WithParams(TestModel("FBD_TEXTE")
                                       .Input("I1L_SET_AFFICHAGE")
                                       .Input("I2L_RESET_AFFICHAGE")
                                       .Input("I3L_ENTREE VALEUR 1", kKindWord)
                                       .Input("I4L_ENTREE VALEUR 2", kKindWord)
                                       .Input("I5L_ENTREE VALEUR 3", kKindWord)
                                       .Input("I6L_ENTREE VALEUR 4", kKindWord),
                                   kTextParams, 0));
    }
    static CFctFbdText& Text(CFctBase& block) { return dynamic_cast<CFctFbdText&>(block); }

    // The extended layout of `text` at row-major cell `offset`, and the four
    // descriptors.
    void SetScreen(CFctBase& block, int offset, const QString& text, std::array<std::array<std::int32_t, 3>, 4> descriptors)
    {
        // Parameter 0 carries the 0x40 that selects the extended layout, 1 the first cell of the
        // text and 2 its length. The descriptors are found from that length, so changing it alone
        // moves them.
        SetParams(block, {0x40, offset, static_cast<std::int32_t>(text.size())});
        int p = 3;
        for (QChar c : text)
            block.SetParamValue(p++, display::CharToDisplayCode(c.unicode(), true));
        // The index expression moves p on by three and yields its old value, so descriptor n
        // starts at 3 + length + 3n. After the loop p is the slot of the closing 0, for "AB" 5 +
        // 12 = 17.
        for (const auto& d : descriptors)
            SetParams(block, {d[0], d[1], d[2]}, (p += 3) - 3);
        block.SetParamValue(p, 0);
        Text(block).UpdateParamCount();
    }
    static std::array<std::int32_t, 3> Descriptor(const CFctBase& block, int start)
    {
        // Flags, then the cell on the screen, then the kind that the pass over older files
        // rewrites.
        return {block.GetParamValue(start), block.GetParamValue(start + 1), block.GetParamValue(start + 2)};
    }

    // 128 is 0x80, in use but not modifiable. Cell 255 lies outside the 72 cells and means
    // unplaced.
    static constexpr std::array<std::int32_t, 3> kFree = {128, 255, 20};
};

TEST_F(FctTextBlockTest, ParameterCountAndDescriptorsOfBothLayouts)
{
    auto block = MakeText();
    EXPECT_EQ(block->GetInstanceParamCount(), kTextParams);

    // Extended layout with 30 characters: descriptors from 33 (pin 2) to 42 (pin 5).
    SetScreen(*block, 0, QString(30, u'x'), {kFree, kFree, kFree, {0x81, 40, 20}});
    EXPECT_EQ(block->GetInstanceParamCount(), 46);
    EXPECT_EQ(Descriptor(*block, 42), (std::array<std::int32_t, 3>{0x81, 40, 20}));
    // Variables are numbered against the pin order: index 0 reads the descriptor of pin 5 at 42,
    // index 3 that of pin 2 at 33. The result is 1 for modifiable, 0 for placed but fixed, -1 for
    // unplaced.
    EXPECT_EQ(Text(*block).IsVariableModifiable(0), 1);
    EXPECT_EQ(Text(*block).IsVariableModifiable(3), -1);   // pin 2: unplaced
    EXPECT_EQ(Text(*block).IsVariableModifiable(4), -1);
    int column = 0;
    int line = 0;
    Text(*block).GetVariablePosition(column, line, 0);
    EXPECT_EQ(column, 5);
    EXPECT_EQ(line, 3);
    Text(*block).GetVariablePosition(column, line, 7);
    // Index 7 is beyond the four variables. Both results still held 5 and 3, so the call must have
    // overwritten them.
    EXPECT_EQ(column + line, 0);

    // Fixed layout: 88 parameters, the descriptor of pin 3 at 3.
    SetParams(*block, {0, 0, 0, 0x80, 19, 2});
    Text(*block).UpdateParamCount();
    EXPECT_EQ(block->GetInstanceParamCount(), kTextParams);
    EXPECT_EQ(Text(*block).IsVariableModifiable(2), 0);
    Text(*block).GetVariablePosition(column, line, 2);
    EXPECT_EQ(column * 10 + line, 22);

    // A damaged length is taken as the screen's 72 cells: pin 5's descriptor at 84.
    SetParams(*block, {0x40, 0, 5000});
    SetParams(*block, {0x81, 255, 20}, 84);
    Text(*block).UpdateParamCount();
    EXPECT_EQ(block->GetInstanceParamCount(), kTextParams);
    // Cell 255 wins over the modifiable bit of 0x81. Once the cell is 3, the same flags give 1.
    EXPECT_EQ(Text(*block).IsVariableModifiable(0), -1);
    block->SetParamValue(85, 3);
    EXPECT_EQ(Text(*block).IsVariableModifiable(0), 1);

    // Values taken back in edition set the count too.
    auto values = std::make_unique<ParamBlock>();
    block->GetParamValues(values.get(), true);
    // Entry 2 is the text length. UpdateParamCount is not called here, so the count 3 + 10 + 12 +
    // 1 = 26 has to come from UpdateParamValues itself.
    values->Entries[2].Val = 10;
    block->UpdateParamValues(values.get());
    EXPECT_EQ(block->GetInstanceParamCount(), 26);
}

TEST_F(FctTextBlockTest, OlderFilesAreFixedAfterLoading)
{
    auto block = MakeText();
    // The helper turns characters into display codes, so it gets an empty text, and the raw 8-bit
    // characters and shifted descriptors are then written over its result.
    SetScreen(*block, 2, QString(), {std::array<std::int32_t, 3>{0x80, 0, 3}, {0x82, 5, 3}, {0x00, 9, 3}, {0x80, 20, 3}});
    SetParams(*block, {2, 0x41, 0x42}, 2);   // two 8-bit characters, descriptors moved on
    SetParams(*block, {0x80, 0, 3, 0x82, 5, 3, 0x00, 9, 3, 0x80, 20, 3}, 5);
    // The last number is the file version PostLoad goes by. The stream itself is empty, as the
    // parameters are already in the block.
    ReadStream({}, {Medium::kMemory, 4, 40}, [&](CBaseBuffer& s) { block->PostLoad(s); });
    // The 8-bit character moves to the high byte and 0x11 fills the low one: 0x41 becomes 0x4111.
    EXPECT_EQ(block->GetParamValue(3), 0x4111);
    EXPECT_EQ(block->GetParamValue(4), 0x4211);
    EXPECT_EQ(Descriptor(*block, 5)[2], 30);
    EXPECT_EQ(Descriptor(*block, 8)[2], 30);
    EXPECT_EQ(Descriptor(*block, 11)[2], 3);   // not in use: the pass ends
    // This one has 0x80 set again, but it stands after the unused descriptor and is not reached.
    EXPECT_EQ(Descriptor(*block, 14)[2], 3);

    // A version 66 file keeps kind 3 and its characters.
    auto recent = MakeText();
    // With a length of 1 the character is at 3 and the first descriptor at 4 to 6, so its kind is
    // read at 6.
    SetParams(*recent, {0x40, 0, 1, 0x41, 0x80, 0, 3});
    ReadStream({}, {Medium::kMemory, 4, 66}, [&](CBaseBuffer& s) { recent->PostLoad(s); });
    EXPECT_EQ(recent->GetParamValue(3), 0x41);
    EXPECT_EQ(recent->GetParamValue(6), 3);

    // The parameter count follows a stored record when it is read.
    SetScreen(*recent, 0, QStringLiteral("ABC"), {kFree, kFree, kFree, kFree});
    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { recent->Serialize(s); });
    auto loaded = MakeText();
    ReadStream(bytes, {Medium::kFile, 4, 71}, [&](CBaseBuffer& s) {
        // The header has to be consumed first, because reading starts with the part after it. A
        // new block counts 88, so the 19 = 3 + 3 + 12 + 1 below comes from the record.
        SkipBlockHeader(s);
        loaded->Serialize(s);
    });
    EXPECT_EQ(loaded->GetInstanceParamCount(), 19);
}

TEST_F(FctTextBlockTest, DisconnectingAValuePinFreesItsValueVariable)
{
    auto block = MakeText();
    // Two characters put the descriptor of pin 2 at 5 and that of pin 3 at 8.
    SetScreen(*block, 0, QStringLiteral("AB"), {std::array<std::int32_t, 3>{0x82, 0, 2}, {0x81, 40, 20}, kFree, kFree});
    Link(*block, 2);
    Link(*block, 3);
    block->Disconnect(3, kPinGroupInput, nullptr);
    // The modifiable bit and cell 40 are both gone. The slot itself remains, which is why the
    // count is still 18 at the end.
    EXPECT_EQ(Descriptor(*block, 8), kFree);
    EXPECT_FALSE(block->IsInputConnected(3));
    // A time variable in the slot of pin 2 stays.
    block->Disconnect(2, kPinGroupInput, nullptr);
    EXPECT_EQ(Descriptor(*block, 5), (std::array<std::int32_t, 3>{0x82, 0, 2}));
    EXPECT_EQ(block->GetInstanceParamCount(), 18);
}

TEST_F(FctTextBlockTest, ScreenAsDetailsPageAndSummary)
{
    auto block = MakeText();
    SetScreen(*block, 0, QString(), {kFree, kFree, kFree, kFree});
    QString empty;
    // Cells are parted by tabs and rows by line breaks, so a break comes before cells 18, 36 and
    // 54.
    for (int i = 0; i < 72; ++i)
        empty += QString(i == 0 ? "" : i % 18 == 0 ? "\n" : "\t") + u' ';
    EXPECT_EQ(block->GetDetailsText(), empty + u'\n');

    // "AB" on row 1 and the value of pin 3 at cell 40, modifiable.
    SetScreen(*block, 20, QStringLiteral("AB"), {kFree, {0x81, 40, 20}, kFree, kFree});
    Link(*block, 3);
    const QStringList rows = block->GetDetailsText().split(u'\n');
    // Cell 20 = 18 + 2 is column 2 of row 1, both from zero here. Cell 40 is likewise column 4 of
    // row 2, where the star stands; the number 2 is there because pin 3 is the second value.
    EXPECT_EQ(rows[1].split(u'\t')[2], QStringLiteral(" A "));
    EXPECT_EQ(rows[2].split(u'\t')[4], QStringLiteral(" * "));
    EXPECT_EQ(rows[2].split(u'\t')[6], QStringLiteral(" # "));
    EXPECT_EQ(rows[2].split(u'\t')[7], QStringLiteral(" 2 "));

    RecordingSurface dc;
    const k52::platform::SurfaceRect measured = block->MeasureDetails(dc, {5, 5, 5, 5});
    block->DrawDetails(dc, {5, 5, 5, 5});
    ASSERT_FALSE(dc.texts.empty());
    EXPECT_TRUE(dc.texts.back().text.startsWith(QStringLiteral("Modification autorisée pour  #2 ")));
    // The measured rectangle ends two units below the last line drawn, so measuring and drawing
    // must be changed together.
    EXPECT_EQ(measured.bottom, dc.texts.back().y + RecordingSurface::kCharHeight + 2);

    // With a hardware clock the values are numbered after the clock items.
    doc.capabilities.insert(QStringLiteral("HARD_CLOCK"));
    // Three clock items come first: 2 + 3 = 5.
    EXPECT_EQ(block->GetDetailsText().split(u'\n')[2].split(u'\t')[7], QStringLiteral(" 5 "));

    EXPECT_EQ(block->GetParamSummary(), QStringLiteral("Voir détails plus loin"));
    block->SetCatalogueTexts(QStringLiteral("Texte;Bloc texte"), {}, {});
    block->ShowParamDialog(0);
    ASSERT_EQ(pages.made.size(), 1u);
    EXPECT_EQ(pages.made[0].className, "CIhmParamFbdTexte");
    EXPECT_EQ(pages.made[0].given, block.get());

    Activate(kFctModeSimulation);
    auto dispatched = std::make_unique<ParamBlock>();
    block->GetParamValues(dispatched.get(), true);
    // Entry 1 is the first cell of the text. With simulation active and no pages given,
    // dispatching the changed copy leaves the block's own 20.
    dispatched->Entries[1].Val = 0;
    ParamPageSet noPages;
    block->DispatchParamValues(dispatched.get(), noPages);
    EXPECT_EQ(block->GetParamValue(1), 20);
}

// The smallest rectangle holding every pixel that is not white.
QRect InkBounds(const QImage& image)
{
    // A default QRect is null, and uniting it with a pixel gives that pixel. An all-white image
    // therefore returns an empty rectangle, which the caller rejects.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Drawing with the fonts of a (headless) application. A widget application:
// the test plug-in's page, in a case of the same process, is a widget.
class FctDetailsImageTest : public FctTextBlockTest {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps referring to argc and argv for its whole life, so they are static
        // like the application itself.
        static int argc = 1;
        static char name[] = "fct_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is kept.
        if (!QCoreApplication::instance())
            static QApplication application(argc, argv);
    }
};

TEST_F(FctDetailsImageTest, DetailsDrawnOnAnImageStayInWhatWasMeasured)
{
    auto text = MakeText();
    SetScreen(*text, 20, QStringLiteral("AB"), {kFree, {0x81, 40, 20}, kFree, kFree});
    Link(*text, 3);
    auto display = Make(7, WithParams(TestModel("DISPLAY").Input("I1L_V").Input("I2L_E", kKindWord), 78, 64));
    SetParams(*display, {0x81, 30, 48, 0x0502});
    for (CFctBase* block : {static_cast<CFctBase*>(text.get()), display.get()}) {
        QImage image(1600, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        k52::platform::QtDrawSurface surface(painter);
        const k52::platform::SurfaceRect origin{10, 10, 10, 10};
        const k52::platform::SurfaceRect measured = block->MeasureDetails(surface, origin);
        block->DrawDetails(surface, origin);
        // Drawing is ended before the image is read back.
        painter.end();
        const QRect ink = InkBounds(image);
        ASSERT_FALSE(ink.isEmpty());
        // One pixel of slack is allowed on each side for the edges of lines and glyphs.
        EXPECT_GE(ink.left(), measured.left - 1);
        EXPECT_GE(ink.top(), measured.top - 1);
        EXPECT_LE(ink.right(), measured.right + 1);
        EXPECT_LE(ink.bottom(), measured.bottom + 1);
    }
}

}  // namespace
