// The comparison, arithmetic and conversion blocks: captions, summaries,
// column texts, the drawn comparison and their pages.
#include "FctNumericBlockTestSupport.h"

#include "fct/blocks/FctFbdArith.h"

namespace {

// Each test makes blocks through Make with a hand-built model, sets parameters by position with
// SetParams and compares the texts the block returns. The active document matters as much as the
// block: without one the captions are empty, and its mode decides whether a summary shows current
// or edited values. A test that changes the document or its mode therefore does so last, or puts
// it back before going on.
class FctArithBlockTest : public FctNumericBlockTest {
protected:
    // Builds a comparison with one validation input, two value inputs and three parameters: the
    // operator, the flag that selects the constant, and the constant itself. For type 124 the
    // value inputs and the constant are double words, otherwise words. That width decides how a
    // negative constant is printed.
    std::unique_ptr<CFctBase> MakeCompare(std::uint16_t type)
    {
        const std::int32_t kind = type == 124 ? kKindDword : kKindWord;
        return Make(type, TestModel("COMPARE")
                              .Input("I1L_VALIDATION FONCTION")
                              .Input("I2L_VALEUR 1", kind)
                              .Input("I3L_VALEUR 2", kind)
                              .Output("O1R_SORTIE")
                              .Param("P1", kKindWord, 1)
                              .Param("P2")
                              .Param("P3", kind));
    }
};

TEST_F(FctArithBlockTest, CompareCaptionsAndColumnTexts)
{
    struct Case {
        std::uint16_t type;
        std::int32_t op, useConstant, constant;
        const char* caption;
        const char* columnOperator;
    };
    for (const Case& c : {
             // The constant is printed unsigned in the width of the type: -5 becomes 65536 - 5 =
             // 65531 for type 4 and 4294967296 - 5 = 4294967291 for type 124. Operators 1 to 6
             // have their own symbols, and the 9 rows show that an unknown operator is written as
             // "=". With the constant flag at 0 the caption names V2, whatever the constant holds.
             Case{4, 3, 1, 100, "V1 > 100", " > "},
             Case{4, 1, 1, -5, "V1 = 65531", " = "},
             Case{124, 1, 1, -5, "V1 = 4294967291", " = "},
             Case{124, 2, 0, 7, "V1 < V2", " < "},
             Case{4, 4, 0, 0, "V1 <> V2", " <> "},
             Case{4, 5, 0, 0, "V1 <= V2", " <= "},
             Case{124, 6, 1, 70000, "V1 >= 70000", " >= "},
             Case{4, 9, 0, 0, "V1 = V2", " = "},
             Case{4, 9, 1, 12, "V1 = 12", " = "},
         }) {
        SCOPED_TRACE(c.caption);
        auto block = MakeCompare(c.type);
        block->SetCatalogueTexts(QStringLiteral("Compare;Comparaison"),
                                 QStringLiteral("I1L_VALIDATION;I2L_VALEUR_A;I3L_VALEUR_B"), {});
        SetParams(*block, {c.op, c.useConstant, c.constant});
        EXPECT_EQ(block->GetCaption(), QString::fromLatin1(c.caption));
        QString column;
        block->GetColumnText(3, column);
        QString first;
        QString second;
        // Input 0 is the validation input, so the two compared values are inputs 1 and 2. The
        // column text joins their labels even when the caption shows a constant.
        block->GetInputLabel(1, first);
        block->GetInputLabel(2, second);
        EXPECT_FALSE(first.isEmpty());
        EXPECT_EQ(column, first + QString::fromLatin1(c.columnOperator) + second);
        EXPECT_EQ(block->GetParamSummary(), QStringLiteral("Comparaison"));
        EXPECT_TRUE(block->HasAutoComment());
        EXPECT_EQ(block->Is32BitVariant(), c.type == 124);
    }
    // Without a document the caption is empty.
    auto block = MakeCompare(4);
    SetActiveProjetDoc(nullptr);
    EXPECT_TRUE(block->GetCaption().isEmpty());
    QString symbol;
    // Operator 0 is reported as unknown, yet the symbol is still filled with "=". Callers that
    // ignore the result thus get a usable text.
    EXPECT_FALSE(CFctFbdCompareBase::GetOperatorSymbol(0, symbol));
    EXPECT_EQ(symbol, QStringLiteral("="));
}

TEST_F(FctArithBlockTest, DrawnComparisonNamesBothValueInputsEvenWithAConstant)
{
    auto block = MakeCompare(4);
    SetParams(*block, {3, 1, 100});
    RecordingSurface dc;
    block->DrawParamSummary(dc, {10, 20, 10, 20});
    ASSERT_EQ(dc.texts.size(), 2u);
    // The drawn name is the input's name without its "I2L_" prefix, plus one blank. The constant
    // 100 set above is not drawn.
    EXPECT_EQ(dc.texts[0].text, QStringLiteral("VALEUR 1 "));
    EXPECT_EQ(dc.texts[1].text, QStringLiteral("VALEUR 2 "));
    EXPECT_EQ(dc.texts[0].x, 10);
    // Both names with their blank, the symbol's 32, at least 32 high, inflated by 1 and 2.
    const k52::platform::SurfaceRect rect = block->MeasureParamSummary(dc, {10, 20, 10, 20});
    // The 9 is the length of "VALEUR 1 " with its closing blank, and both names are equally long.
    EXPECT_EQ(rect.Width(), 2 * 9 * RecordingSurface::kCharWidth + 32 + 2);
    EXPECT_EQ(rect.Height(), 32 + 4);
}

TEST_F(FctArithBlockTest, GainZoneAndConstantTexts)
{
    auto gain = Make(9, TestModel("GAIN")
                            .Param("P1", kKindWord, 1)
                            .Param("P2", kKindWord, 1)
                            .Param("P3")
                            .Param("P4", kKindWord, 32767)
                            .Param("P5", kKindWord, -32768));
    // The parameters are, in order, numerator, denominator, offset, upper limit and lower limit,
    // so the summary prints the last two in reverse.
    EXPECT_EQ(gain->GetParamSummary(), QStringLiteral("Gain :  y = (1/1) x + 0\nPlage :  -32768 <= y <= 32767"));
    // Values are read as signed 16-bit numbers.
    SetParams(*gain, {-3, 2, 10, 1000, 0xFC18});
    // 0xFC18 is 64536, and 64536 - 65536 = -1000, which is the lower limit shown.
    EXPECT_EQ(gain->GetParamSummary(), QStringLiteral("Gain :  y = (-3/2) x + 10\nPlage :  -1000 <= y <= 1000"));
    // A language without the blank before its colons gets none.
    numericTexts.overrides[34331] = QStringLiteral("Gain:  y = (%d/%d) x + %d");
    // This text has no colon of its own, so the one in "Range:  -1000" is added by the summary.
    numericTexts.overrides[34068] = QStringLiteral("Range");
    EXPECT_EQ(gain->GetParamSummary(), QStringLiteral("Gain:  y = (-3/2) x + 10\nRange:  -1000 <= y <= 1000"));
    // In simulation the summary follows the edited values.
    Activate(kFctModeSimulation);
    // The edited values are still 0 here. The fraction is only printed and never divided, so a
    // denominator of 0 does no harm to the text.
    EXPECT_EQ(gain->GetParamSummary(), QStringLiteral("Gain:  y = (0/0) x + 0\nRange:  0 <= y <= 0"));
    // Leaves simulation, since the checks below set current values and expect to read them back.
    Activate();

    auto zone = Make(32, TestModel("ZONE CMP").Param("P1", kKindBit, 1));
    EXPECT_EQ(zone->GetParamSummary(), QStringLiteral("MARCHE dans la zone"));
    SetParams(*zone, {0});
    EXPECT_EQ(zone->GetParamSummary(), QStringLiteral("ARRET dans la zone"));
    // 0x101 must read as on just like 1, so a test for exactly 1 would fail here.
    SetParams(*zone, {0x101});
    EXPECT_EQ(zone->GetParamSummary(), QStringLiteral("MARCHE dans la zone"));

    auto constant = Make(123, TestModel("IN_CONST_32").Ps("O1R_CONSTANTE NUMERIQUE", kKindDword));
    // A constant has no parameter: its value is the current value of its first parameter output.
    constant->GetPsRecord(0)->ValInit = 100000;
    EXPECT_EQ(constant->GetParamSummary(), QStringLiteral("Valeur de la constante : 100000"));
    EXPECT_EQ(constant->GetCaption(), QStringLiteral("NUM = 100000"));
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int.
    // Unlike the comparison, the constant prints its value signed.
    constant->GetPsRecord(0)->ValInit = -2147483647 - 1;
    EXPECT_EQ(constant->GetCaption(), QStringLiteral("NUM = -2147483648"));
    EXPECT_TRUE(constant->HasAutoComment());
    EXPECT_TRUE(constant->GetAutoInsert());
    SetActiveProjetDoc(nullptr);
    EXPECT_TRUE(constant->GetCaption().isEmpty());
}

TEST_F(FctArithBlockTest, EachClassOpensItsPages)
{
    struct Case {
        std::uint16_t type;
        const char* page;   // null: the common page only
        bool givenBlock;
    };
    for (const Case& c : {Case{4, "CIhmParamFbdCompare32", true}, Case{124, "CIhmParamFbdCompare32", true},
                          Case{32, "CIhmParamFbdZoneCmp", false}, Case{9, "CIhmParamFbdGain", false},
                          Case{97, "CIhmParamRemanence", false}, Case{133, "CIhmParamFbdUpDownCounter", false},
                          Case{123, "CIhmParamFbdInConst", true}, Case{80, nullptr, false},
                          Case{119, nullptr, false}, Case{81, nullptr, false}, Case{120, nullptr, false},
                          Case{58, nullptr, false}, Case{85, nullptr, false}, Case{86, nullptr, false},
                          Case{121, nullptr, false}, Case{122, nullptr, false}}) {
        SCOPED_TRACE(c.type);
        // The factory keeps its records between blocks, so they are cleared to let the count below
        // speak for one type.
        pages.made.clear();
        auto block = Make(c.type, TestModel("ANY"));
        // The first catalogue line holds the type's name and title, and the next ones its
        // variants. Asking for picture 1 thus titles the dialog "Choix A".
        block->SetCatalogueTexts(QStringLiteral("Name;Title\nA;Choix A"), {}, {});
        host.script.title.clear();
        block->ShowParamDialog(1);
        EXPECT_EQ(host.script.title, QStringLiteral("Choix A"));
        if (!c.page) {
            EXPECT_TRUE(pages.made.empty());
            continue;
        }
        ASSERT_EQ(pages.made.size(), 1u);
        EXPECT_EQ(pages.made[0].className, c.page);
        // A page that needs the block receives it through SetFonction; for the others the pointer
        // must stay null.
        EXPECT_EQ(pages.made[0].given, c.givenBlock ? block.get() : nullptr);
        if (c.type == 123) {
            EXPECT_TRUE(pages.made[0].settings.is32Bit);
            EXPECT_EQ(pages.made[0].settings.largest, 2147483647);
            EXPECT_EQ(pages.made[0].settings.smallest, -2147483647 - 1);
        }
    }
}

}  // namespace
