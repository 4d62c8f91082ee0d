// The time switch's variable parameter list and events table, and the cam
// block's positions table.
#include "FctBlockTextsSupport.h"
#include "FctStreamTestSupport.h"

#include "base/BaseException.h"
#include "fct/FctDrawHelpers.h"
#include "fct/blocks/FctFbdCamBloc.h"
#include "fct/blocks/FctFbdTimeSw.h"

#include <array>
#include <vector>

namespace {

using Dated = std::array<std::int32_t, 6>;   // byte, year - 2000, month, day, hour, minute
using Weekly = std::array<std::int32_t, 5>;  // byte, weeks, days, hour, minute

// The date order of a formatted entry comes from the active document, so this one lets a test
// choose it.
class DatedDocument : public FakeDocument {
public:
    int GetDateFormat() const override { return dateFormat; }
    int dateFormat = 0;
};

// Pages that store a changed value into the parameter block on OK.
class StoringPageFactory : public IFctPageFactory {
public:
    // The class name and settings are ignored: whichever page is asked for, it tries to store 99
    // at parameter 3.
    std::unique_ptr<IFctPage> CreatePage(std::string_view, const FctPageSettings&) override
    {
        auto page = std::make_unique<ScriptedPage>();
        page->paramsToStore = {{3, 99}};
        return page;
    }
};

// Programmes are written as plain arrays by Program, then checked through the parameter count, the
// details text or single formatted cells. Document-dependent tests activate the fixture's own
// dated document.
class FctTimeSwCamTest : public FctValueBlockTest {
protected:
    void ActivateDated(int format, int mode = kFctModeEdition)
    {
        dated.dateFormat = format;
        ActivateOther(dated, mode);
    }
    // The cast is unchecked and relies on type 29 being built as a CFctFbdTimeSw. release() hands
    // the block over, so exactly one pointer owns it at the end.
    std::unique_ptr<CFctFbdTimeSw> MakeTimeSwitch()
    {
        auto block = MakeBlock(29, 3);
        return std::unique_ptr<CFctFbdTimeSw>(static_cast<CFctFbdTimeSw*>(block.release()));
    }
    // Writes the layout the block reads: the dated count at index 1, six values for each dated
    // entry, the weekly count, then five values for each weekly entry. Index 0 is left alone. With
    // two dated entries the weekly count lands at 2 + 2 x 6 = 14 and the first weekly entry at 15
    // to 19.
    static void Program(CFctFbdTimeSw& block, const std::vector<Dated>& dates, const std::vector<Weekly>& weeks)
    {
        // The cells must exist before values are set in them, since the block starts with only
        // three parameters.
        block.ResizeParams(static_cast<int>(dates.size()), static_cast<int>(weeks.size()));
        int p = 1;
        block.SetParamValue(p++, static_cast<std::int32_t>(dates.size()));
        for (const Dated& entry : dates)
            for (const std::int32_t value : entry)
                block.SetParamValue(p++, value);
        block.SetParamValue(p++, static_cast<std::int32_t>(weeks.size()));
        for (const Weekly& entry : weeks)
            for (const std::int32_t value : entry)
                block.SetParamValue(p++, value);
    }

    DatedDocument dated;
};

// Tabs separate the columns and a line feed ends the row, as in the rows that the block adds below
// it.
const QString kHeader = QStringLiteral("Numéro\tPassage à\tHoraire\tJour(s)\tSemaine(s)\n");

// The count is 3 + 6 x dated + 5 x weekly: two dated and one weekly entry give 3 + 12 + 5 = 20,
// and 255 dated ones give 1533. Index 0 and the two counts make up the fixed three.
TEST_F(FctTimeSwCamTest, TimeSwitchParameterLayout)
{
    auto block = MakeTimeSwitch();
    struct Case {
        int dated, weekly, count;
    };
    for (const Case c : {Case{0, 0, 3}, Case{2, 1, 20}, Case{1, 0, 9}, Case{0, 4, 23}, Case{255, 0, 1533}}) {
        SCOPED_TRACE(c.count);
        block->ResizeParams(c.dated, c.weekly);
        EXPECT_EQ(block->GetInstanceParamCount(), c.count);
        // Names count from 1 while indexes count from 0, so with 20 parameters the last cell is at
        // index 19 and is called P20.
        const ParamEntry& last = block->GetInstance()->P_FCT[c.count - 1];
        // With no entries the last parameter is one of the model's own three, which does not carry
        // the generated name and type.
        if (c.count > 3) {
            EXPECT_EQ(std::string(last.Nom), "P" + std::to_string(c.count));
            EXPECT_EQ(last.Type, 7);
            ASSERT_NE(last.Cnx, nullptr);
            EXPECT_EQ(last.Cnx->Etat, kCellStateCreated);
        }
        // Freeing must also clear the first slot past the fixed three, or the record would keep a
        // pointer to a released cell.
        block->FreeProgramParams();
        EXPECT_EQ(block->GetInstanceParamCount(), 3);
        EXPECT_EQ(block->GetInstance()->P_FCT[3].Cnx, nullptr);
    }

    // Growing keeps the cells already there and their values.
    Program(*block, {{0x45, 24, 3, 7, 8, 30}, {0x02, 0, 12, 25, 6, 0}}, {{0x85, 0x1F, 0x7F, 12, 0}});
    // Index 14 is the weekly count after two dated entries, 15 the weekly entry's first byte and
    // 19 its minute.
    EXPECT_EQ(block->GetParamValue(14), 1);
    EXPECT_EQ(block->GetParamValue(15), 0x85);
    EXPECT_EQ(block->GetParamValue(19), 0);
    // One more weekly entry adds five parameters, from 20 to 25, behind the values already stored.
    block->ResizeParams(2, 2);
    EXPECT_EQ(block->GetInstanceParamCount(), 25);
    EXPECT_EQ(block->GetParamValue(15), 0x85);
    EXPECT_STREQ(block->GetInstance()->P_FCT[2].Nom, "P3");   // the model's own name

    // A total beyond the 2048 parameters is refused.
    block->ResizeParams(255, 255);
    // The request would need 3 + 1530 + 1275 = 2808 parameters. The refusal leaves the earlier 25
    // in place rather than cutting the request down.
    EXPECT_EQ(block->GetInstanceParamCount(), 25);
}

// A stored parameter section holding the values in order.
QByteArray StoredParams(const std::vector<std::int32_t>& values)
{
    // The section is the number of values, then a name and a 32-bit value for each, then a closing
    // zero.
    Bytes bytes;
    bytes.U32(static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        bytes.Name(("P" + std::to_string(i + 1)).c_str()).U32(static_cast<std::uint32_t>(values[i]));
    return bytes.U32(0).Get();
}

// The stored programme has one dated and one weekly entry, so 3 + 6 + 5 = 14 values. The block
// starts with three parameters and has to grow while it reads, using the counts found in the
// values.
TEST_F(FctTimeSwCamTest, TimeSwitchLoadsItsProgramme)
{
    const std::vector<std::int32_t> stored = {0, 1, 0x45, 24, 3, 7, 8, 30, 1, 0xC4, 0x03, 0x05, 1, 2};
    auto block = MakeTimeSwitch();
    ReadStream(StoredParams(stored), {}, [&](CBaseBuffer& s) {
        block->SerializeParams(s, false);
        // Reaching the end shows that the closing zero was consumed too, so whatever follows in a
        // real stream would start at the right place.
        EXPECT_TRUE(s.IsEnd());
    });
    EXPECT_TRUE(french.messages.empty());
    ASSERT_EQ(block->GetInstanceParamCount(), 14);
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(block->GetParamValue(static_cast<int>(i)), stored[i]);

    // It writes back the same section.
    const QByteArray written = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { block->SerializeParams(s, false); });
    // The written section is read into a fresh block, so nothing left in the first one can hide a
    // value that was not written.
    auto copy = MakeTimeSwitch();
    ReadStream(written, {}, [&](CBaseBuffer& s) { copy->SerializeParams(s, false); });
    EXPECT_EQ(copy->GetDetailsText(), block->GetDetailsText());

    // Counts that ask for more parameters than a block holds: a damaged file.
    for (const std::vector<std::int32_t>& damaged : {std::vector<std::int32_t>{0, 400, 1, 2, 3},
                                                     std::vector<std::int32_t>{0, 0, 500, 1, 2}}) {
        // 400 dated entries would need 2403 parameters and 500 weekly ones 2503, both above 2048.
        // Loading throws here, whereas ResizeParams called directly just keeps the old size.
        auto refused = MakeTimeSwitch();
        ReadStream(StoredParams(damaged), {}, [&](CBaseBuffer& s) {
            EXPECT_THROW(refused->SerializeParams(s, false), CBaseException);
        });
    }
}

// The low six bits of an entry's first byte are its number and 0x40 means ON: 0x45 is number 5 ON,
// 0x82 is number 2 OFF, 0xC4 is number 4 ON. A dated entry with year 0 repeats each year, and with
// month 0 as well, each month.
TEST_F(FctTimeSwCamTest, TimeSwitchDetailsTable)
{
    ActivateDated(0);
    auto block = MakeTimeSwitch();
    Program(*block,
            {{0x45, 24, 3, 7, 8, 30}, {0x02, 0, 12, 25, 6, 0}, {0x42, 0, 0, 1, 7, 5}, {0x03, 0, 13, 1, 0, 0},
             {0x40 + 51, 24, 1, 1, 0, 0}},
            {{0x82, 0x1F, 0x7F, 12, 0}, {0xC4, 0x03, 0x05, 1, 2}, {0x81, 0, 0, 23, 59}});
    EXPECT_EQ(block->GetParamSummary(), QStringLiteral("Voir détails plus loin"));
    // Ascending numbers, equal numbers in reading order (dated before weekly);
    // number 51 is beyond an FBD program's events; a damaged month shows its number.
    EXPECT_EQ(block->GetDetailsText(), kHeader + QStringLiteral("01\tOFF\t23:59\t\t\n"
                                                                "02\tOFF\t06:00\tChaque année le 25 Décembre\t-\n"
                                                                "02\tON\t07:05\tChaque mois le 1\t-\n"
                                                                "02\tOFF\t12:00\tLUN,MAR,MER,JEU,VEN,SAM,DIM\t1,2,3,4,5\n"
                                                                "03\tOFF\t00:00\tChaque année le 1 13\t-\n"
                                                                "04\tON\t01:02\tLUN,MER\t1,2\n"
                                                                "05\tON\t08:30\t07.03.2024\t-\n"));

    // Measured and drawn as a table with per-column widths, without margin.
    RecordingSurface dc;
    const k52::platform::SurfaceSize table = fct::MeasureTextTable(dc, block->GetDetailsText(), 1, false);
    // The rectangle given is empty, so its top left corner stays and the other corner moves by the
    // table's size.
    EXPECT_EQ(block->MeasureDetails(dc, {5, 6, 5, 6}), (k52::platform::SurfaceRect{5, 6, 5 + table.cx, 6 + table.cy}));
}

// Column 3 holds the date or the week days, and column 4 the weeks, so the same column number is
// formatted differently for dated and weekly entries.
TEST_F(FctTimeSwCamTest, TimeSwitchCells)
{
    TimeProgEntry oneDate;
    oneDate.channel = 5;
    oneDate.year = 24;
    oneDate.month = 3;
    oneDate.day = 7;
    // Subtype 2 is the complete date, with neither the year nor the month left open.
    oneDate.subtype = 2;
    struct DateCase {
        int format;
        const char* text;
    };
    EXPECT_EQ(CFctFbdTimeSw::FormatTimeProgEntry(oneDate, 3), QString());   // no document
    // Format 1 puts the month first. Format 2 puts the year first and does not pad the day, hence
    // 2024.03.7. The unknown format 5 gives the same text as format 0.
    for (const DateCase c : {DateCase{0, "07.03.2024"}, DateCase{1, "03.07.2024"}, DateCase{2, "2024.03.7"},
                             DateCase{5, "07.03.2024"}}) {
        ActivateDated(c.format);
        EXPECT_EQ(CFctFbdTimeSw::FormatTimeProgEntry(oneDate, 3), QString::fromUtf8(c.text));
    }

    TimeProgEntry weekly;
    weekly.kind = 1;
    weekly.subtype = 3;
    struct MaskCase {
        std::uint8_t weeks, days;
        const char* weeksText;
        const char* daysText;
    };
    // Bit 0 is week 1 or LUN, and higher bits follow in order: days 0x05 has bits 0 and 2, so
    // LUN,MER, and weeks 0x11 has bits 0 and 4, so 1,5. Empty masks give empty text with no stray
    // comma.
    for (const MaskCase c : {MaskCase{0x1F, 0x7F, "1,2,3,4,5", "LUN,MAR,MER,JEU,VEN,SAM,DIM"},
                             MaskCase{0x03, 0x05, "1,2", "LUN,MER"}, MaskCase{0x10, 0x40, "5", "DIM"},
                             MaskCase{0x11, 0x41, "1,5", "LUN,DIM"}, MaskCase{0, 0, "", ""}}) {
        weekly.values[0] = c.weeks;
        weekly.values[1] = c.days;
        EXPECT_EQ(CFctFbdTimeSw::FormatTimeProgEntry(weekly, 4), QString::fromUtf8(c.weeksText));
        EXPECT_EQ(CFctFbdTimeSw::FormatTimeProgEntry(weekly, 3), QString::fromUtf8(c.daysText));
    }
}

TEST_F(FctTimeSwCamTest, TimeSwitchDialogStoresOnlyThroughItsPages)
{
    auto block = MakeTimeSwitch();
    Program(*block, {{0x45, 24, 3, 7, 8, 30}}, {});
    block->ShowParamDialog(0);
    ASSERT_EQ(pages.made.size(), 2u);
    EXPECT_EQ(pages.made[0].className, "CIhmParamFbdTimeSwJour");
    // The day page is made without the block; only the second page receives it.
    EXPECT_EQ(pages.made[0].given, nullptr);
    EXPECT_EQ(pages.made[1].className, "CIhmParamFbdTimeSwitch");
    EXPECT_EQ(pages.made[1].given, block.get());
    EXPECT_EQ(pages.made[1].settings.docMode, kFctModeEdition);

    // Accepted in simulation: the pages store into the parameter block, and
    // the block takes nothing back from it.
    ActivateDated(0, kFctModeSimulation);
    StoringPageFactory storing;
    SetFctPageFactory(&storing);
    // The answer 1 makes the host's dialog count as accepted, which is the case where values could
    // be copied back.
    host.script.answer = 1;
    block->ShowParamDialog(0);
    EXPECT_EQ(host.script.pageCount, 2);
    // Index 3 is the year of the only dated entry. It stays 24 and its new value stays 0, although
    // the pages stored 99 for that index in the parameter block.
    EXPECT_EQ(block->GetParamValue(3), 24);
    EXPECT_EQ(block->GetParamNewValue(3), 0);
}

// Parameter 1 is the number of positions and each later parameter is one position's mask, with S1
// in bit 0 and S8 in bit 7. So 0x01 sets only S1, 0x80 only S8 and 0xFF all eight. Rows are
// numbered from 0.
TEST_F(FctTimeSwCamTest, CamPositionsTable)
{
    const QString header = QStringLiteral(" Position \t S1 \t S2 \t S3 \t S4 \t S5 \t S6 \t S7 \t S8 \n");
    auto block = MakeBlock(82, 52);
    SetParams(*block, {0, 3, 0x01, 0x80, 0xFF});
    EXPECT_EQ(block->GetParamSummary(), QStringLiteral("Voir détails plus loin"));
    EXPECT_EQ(block->GetDetailsText(), header + QStringLiteral(" 0\t 1\t 0\t 0\t 0\t 0\t 0\t 0\t 0\n"
                                                               " 1\t 0\t 0\t 0\t 0\t 0\t 0\t 0\t 1\n"
                                                               " 2\t 1\t 1\t 1\t 1\t 1\t 1\t 1\t 1\n"));
    // Only the low byte of the count is used. For 0x100 that byte is 0, so just the header
    // remains.
    block->SetParamValue(1, 0x100);
    EXPECT_EQ(block->GetDetailsText(), header);

    // A damaged count shows the 50 positions there are.
    block->SetParamValue(1, 200);
    // The block has 52 parameters, two of them before the masks. That leaves 50 rows, and the
    // header makes 51 line feeds.
    EXPECT_EQ(block->GetDetailsText().count(u'\n'), 51);
    // Nor beyond the parameters the record holds.
    block->SetParamValue(1, 9);
    // Four parameters hold two masks, at indexes 2 and 3, so two rows and the header remain
    // although the count asks for nine.
    block->GetInstance()->Nb_p = 4;
    EXPECT_EQ(block->GetDetailsText().count(u'\n'), 3);
    // The full count is put back because the measures below need the three positions again.
    block->GetInstance()->Nb_p = 52;

    RecordingSurface dc;
    block->SetParamValue(1, 3);
    const k52::platform::SurfaceSize table = fct::MeasureTextTable(dc, block->GetDetailsText(), 1, false);
    const k52::platform::SurfaceRect measured = block->MeasureDetails(dc, {10, 10, 10, 10});
    // Unlike the time switch table, this one adds a margin: 2 to the width and 4 to the height.
    EXPECT_EQ(measured.Width(), table.cx + 2);
    EXPECT_EQ(measured.Height(), table.cy + 4);

    // Drawn at least as wide as the rectangle given, never narrower than the table.
    auto rightmost = [&](int width) {
        // Earlier lines are dropped first, so the result belongs to this drawing alone. It is the
        // largest x of either line end, relative to the left edge at 10.
        dc.lines.clear();
        block->DrawDetails(dc, {10, 10, 10 + width, 300});
        int right = 0;
        for (const auto& line : dc.lines)
            right = std::max({right, line.x1, line.x2});
        return right - 10;
    };
    EXPECT_EQ(rightmost(table.cx + 100), table.cx + 100 - 3);
    // A width of 20 is less than the table needs, so the table's own width decides where the last
    // line falls.
    EXPECT_EQ(rightmost(20), table.cx - 3);
}

}  // namespace
