// Summaries, details and measures of the timers, counters, hour meter and
// totalisers.
#include "FctBlockTextsSupport.h"

#include "fct/FctDrawHelpers.h"
#include "fct/blocks/FctFbdCounter.h"
#include "fct/blocks/FctFbdTimer.h"

namespace {

// One block type with its parameters, its set values (ps) and the expected summary in UTF-8. The
// initializer lists only refer to their values, so copying a case does not copy the numbers, and a
// case must not be kept beyond the call it was written in.
struct SummaryCase {
    std::uint16_t type;
    std::initializer_list<std::int32_t> params;
    std::initializer_list<std::int32_t> ps;
    const char* summary;
};

// Summaries are compared as whole texts, so blanks and final line breaks count. The other tests
// build their blocks the same way and check details and measures, taking the expected sizes from
// the text-measuring helpers rather than from fixed numbers.
class FctTimerCounterTest : public FctValueBlockTest {
protected:
    void ExpectSummaries(std::initializer_list<SummaryCase> cases)
    {
        for (const SummaryCase& c : cases) {
            // The expected summary labels a failure, since the cases share one check and would
            // otherwise be hard to tell apart.
            SCOPED_TRACE(c.summary);
            // Each case gets a new block with four parameters and three set values, so nothing
            // carries over when a case fills in fewer.
            auto block = MakeBlock(c.type, 4, 3);
            SetParams(*block, c.params);
            SetPs(*block, c.ps);
            EXPECT_EQ(block->GetParamSummary(), QString::fromUtf8(c.summary));
        }
    }
};

// The base code decides how a time is written. Codes 2 and 6 print the raw number with its unit,
// while 3 and 0 split seconds: 3725 is 1H 2M 5S. The stored value 65536 - 3661 reads as -3661 in
// 16 bits, and every part then carries the minus sign. Code 0x100 has the low byte 0 and so also
// splits.
TEST_F(FctTimerCounterTest, TimerSummaries)
{
    // Types 91, 93 and 92 print only their unit, with no set values. For type 8, parameter 0 is
    // the mode, 2 the base and 3 chooses Li or L: mode 1 prints the third set value as a number of
    // flashes, mode 2 as a duration, mode 3 ignores it, and modes 0 and 4 print nothing after the
    // dash.
    ExpectSummaries({
        // On/off delay: counted bases carry their unit, no final line break.
        {6, {0, 6}, {5, 7}, "Retard MARCHE : 5 x durée du cycle\nRetard ARRET : 7 x durée du cycle"},
        {6, {0, 2}, {15, 0}, "Retard MARCHE : 15 x 0,1 s\nRetard ARRET : 0 x 0,1 s"},
        // Whole seconds split into hours, minutes and seconds (two blanks).
        {6, {0, 3}, {3725, 0}, "Retard MARCHE :  1H 2M 5S\nRetard ARRET :  0H 0M 0S\n"},
        // Signed 16-bit set values divide toward zero; only the code's low byte counts.
        {6, {0, 0x100}, {65536 - 3661, 2}, "Retard MARCHE :  -1H -1M -1S\nRetard ARRET :  0H 0M 2S\n"},
        {91, {0, 2}, {}, "Unité : x 0,1 s"},
        {91, {0, 3}, {}, "Unité : x 1 s"},
        {24, {1, 0, 2}, {15}, "Temps de marche : 15 x 0,1 s\nFonction H"},
        {24, {0, 0, 1}, {90}, "Temps de marche :  0H 1M 30S\nFonction B"},
        {93, {0, 0, 6}, {}, "Unité : x durée du cycle \nFonction B"},
        {26, {0}, {}, "Impulsion quand l'entrée passe : \n"},
        {26, {0x101}, {}, "Impulsion quand l'entrée passe : \nde ARRET à MARCHE et de MARCHE à ARRET"},
        {26, {2}, {}, "Impulsion quand l'entrée passe : \nde ARRET à MARCHE"},
        {26, {3}, {}, "Impulsion quand l'entrée passe : \nde MARCHE à ARRET"},
        // Flasher: times, start, " - ", then the mode (nothing for unknown modes).
        {8, {0, 0, 2, 1}, {3, 4, 5}, "Temps de marche : 3 x 0,1 s\nTemps d'arrêt : 4 x 0,1 s\nFonction Li - "},
        {8, {4, 0, 2, 0}, {3, 4, 5}, "Temps de marche : 3 x 0,1 s\nTemps d'arrêt : 4 x 0,1 s\nFonction L - "},
        {8, {1, 0, 6, 0}, {3, 4, 5},
         "Temps de marche : 3 x durée du cycle\nTemps d'arrêt : 4 x durée du cycle\n"
         "Fonction L - Nombre de clignotements : 5"},
        {8, {2, 0, 3, 0}, {60, 61, 3600},
         "Temps de marche :  0H 1M 0S\nTemps d'arrêt :  0H 1M 1S\nFonction L - Durée de clignotement :  1H 0M 0S"},
        {8, {2, 0, 2, 0}, {1, 1, 9},
         "Temps de marche : 1 x 0,1 s\nTemps d'arrêt : 1 x 0,1 s\nFonction L - Durée de clignotement : 9 x 0,1 s"},
        {8, {3, 0, 2, 0}, {1, 1, 1}, "Temps de marche : 1 x 0,1 s\nTemps d'arrêt : 1 x 0,1 s\nFonction L - Clignotement continu"},
        {92, {2, 0, 3, 1}, {}, "Unité :  x 1 s\nDurée de clignotement :  x 1 s\nFonction Li"},
        {92, {1, 0, 6, 0}, {}, "Unité :  x durée du cycle\nNombre de clignotements\nFonction L"},
        {92, {0, 0, 2, 0}, {}, "Unité :  x 0,1 s\n\nFonction L"},
        {92, {3, 0, 2, 0}, {}, "Unité :  x 0,1 s\nClignotement continu\nFonction L"},
    });
}

// For type 5, parameter 0 is the pulse duration, 1 the direction and 2 the cycle. A preset of
// 33000 shows as 33000 - 65536 = -32536. The duration line appears only for the repeating cycle.
TEST_F(FctTimerCounterTest, CounterAndTotaliserSummaries)
{
    // Types 90 and 94 name modes 0, 2 and 7 as T, Tt and Ht, and the other codes tried, 1 and 9,
    // as At. Unit 3 splits seconds for type 90, so 90 becomes 0H 1M 30S; codes 0 and 5 leave a
    // bare "x " with no line break.
    ExpectSummaries({
        {5, {5, 0, 0}, {33000}, "Compte vers la présélection : -32536\nCycle Unique"},
        {5, {5, 1, 1}, {10},
         "Décompte à partir de la présélection : 10\nCycle Répétitif\n   Durée de l'impulsion : 5 x 100 ms"},
        // The pulse duration is the whole value, the codes their low byte.
        {5, {300, 0x100, 0x201}, {-1}, "Compte vers la présélection : -1\nCycle Répétitif\n   Durée de l'impulsion : 300 x 100 ms"},
        {10, {0}, {12, 30}, "Présélection\n   Heure : 12\n   Minute : 30"},
        {30, {0}, {}, "Pas de paramètres"},
        {84, {0}, {}, "Voir détails plus loin"},
        // Totaliser: every mode and unit code of the first generation.
        {90, {0, 2}, {100}, "Mode : T\nT : 100 x 0.1 s\n"},
        {90, {2, 3}, {90}, "Mode : Tt\nT : 0H 1M 30S\n"},
        {90, {7, 4}, {100}, "Mode : Ht\nT : 100 x 1 min\n"},
        {90, {1, 6}, {100}, "Mode : At\nT : 100 x x durée du cycle\n"},
        {90, {9, 5}, {-2}, "Mode : At\nT : -2 x "},
        {90, {0, 0}, {7}, "Mode : T\nT : 7 x "},
        // Second generation: seconds, minutes, anything else tenths.
        {94, {0, 3}, {}, "Mode : T\nUnité : x 1 s\n"},
        {94, {2, 4}, {}, "Mode : Tt\nUnité : x 1 min\n"},
        {94, {7, 2}, {}, "Mode : Ht\nUnité : x 0.1 s\n"},
        {94, {1, 6}, {}, "Mode : At\nUnité : x 0.1 s\n"},
    });
}

// The summary of this type only refers to the details, so its texts are checked there. The
// parameters have the same meaning as for type 5: pulse duration, direction, cycle.
TEST_F(FctTimerCounterTest, HighSpeedCounterDetails)
{
    auto block = MakeBlock(84, 5, 1);
    SetParams(*block, {2, 1, 1, 0, 1});
    SetPs(*block, {-5});
    EXPECT_EQ(block->GetDetailsText(),
              QStringLiteral("Comptage\n   Décompte à partir de la présélection\n   Présélection : -5\n"
                             "Cycle Répétitif\n   Durée de l'impulsion : 2 x 100 ms"));
    SetParams(*block, {2, 0, 0});
    EXPECT_EQ(block->GetDetailsText(),
              QStringLiteral("Comptage\n   Compte vers la présélection\n   Présélection : -5\nCycle Unique"));

    RecordingSurface dc;
    const k52::platform::SurfaceRect at{10, 20, 10, 20};
    const k52::platform::SurfaceSize text = fct::MeasureTextLines(dc, block->GetDetailsText());
    // From an empty rectangle at 10, 20 the result reaches 1 further left and right and 2 further
    // up and down than the text.
    EXPECT_EQ(block->MeasureDetails(dc, at), (k52::platform::SurfaceRect{9, 18, 10 + text.cx + 1, 20 + text.cy + 2}));
}

// In simulation the texts come from ValCur, in edition from the stored values, and the choice is
// made anew for each summary.
TEST_F(FctTimerCounterTest, SummariesFollowTheEditedValuesOutsideEdition)
{
    ActivateDocument(kFctModeSimulation);
    auto timer = MakeBlock(6, 2, 2);
    SetParams(*timer, {0, 3});
    SetPs(*timer, {1, 1});
    // Both the base code and the two set values get a different ValCur. A summary mixing the two
    // sources would then match neither expected text.
    timer->GetInstance()->P_FCT[1].Cnx->ValCur = 2;
    timer->GetPsRecord(0)->ValCur = 8;
    timer->GetPsRecord(1)->ValCur = 9;
    EXPECT_EQ(timer->GetParamSummary(), QStringLiteral("Retard MARCHE : 8 x 0,1 s\nRetard ARRET : 9 x 0,1 s"));

    // Only the mode changes, not the block. Base 3 and set values of 1 are read again, giving one
    // second for each delay.
    document.mode = kFctModeEdition;
    EXPECT_EQ(timer->GetParamSummary(),
              QStringLiteral("Retard MARCHE :  0H 0M 1S\nRetard ARRET :  0H 0M 1S\n"));
}

TEST_F(FctTimerCounterTest, PaddedAndBaseSummaryMeasures)
{
    RecordingSurface dc;
    // The rectangle has no width or height, so the measured size comes from the text and its
    // margin alone.
    const k52::platform::SurfaceRect at{100, 50, 100, 50};
    // The padded timers and the hour meter: 2 wider and 4 taller than the text.
    for (const std::uint16_t type : {6, 91, 24, 93, 8, 92, 10}) {
        SCOPED_TRACE(type);
        auto block = MakeBlock(type, 4, 3);
        const k52::platform::SurfaceSize text = fct::MeasureTextLines(dc, block->GetParamSummary());
        const k52::platform::SurfaceRect measured = block->MeasureParamSummary(dc, at);
        // The whole rectangle is compared, not just its size, so the margin has to be spread
        // evenly: 1 on each side, 2 above and 2 below.
        EXPECT_EQ(measured, (k52::platform::SurfaceRect{99, 48, 100 + text.cx + 1, 50 + text.cy + 2}));
    }
    // The edge pulse timer and the counters keep the base measure: 2 and 2.
    for (const std::uint16_t type : {26, 5, 90}) {
        SCOPED_TRACE(type);
        auto block = MakeBlock(type, 4, 3);
        const k52::platform::SurfaceSize text = fct::MeasureTextLines(dc, block->GetParamSummary());
        // For these types only the size is fixed, not where the margin falls. The height grows by
        // 2 here, against 4 for the padded types.
        EXPECT_EQ(block->MeasureParamSummary(dc, at).Width(), text.cx + 2);
        EXPECT_EQ(block->MeasureParamSummary(dc, at).Height(), text.cy + 2);
    }
}

}  // namespace
