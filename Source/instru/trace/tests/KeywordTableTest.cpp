// The keyword table and the command names are data: spot checks at the edges
// and the counts that readers rely on.
#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Ids outside the table must give an empty string, not null: 0, 430 and -1 lie just beyond its
// edges, and the count below dereferences each result.
TEST(KeywordTable, IdsAndEdges)
{
    const struct {
        int id;
        const char* name;
    } rows[] = {
        {1, "OSTRANE"}, {5, "Log"}, {42, "PwdPar"}, {200, "G_APPLI"}, {305, "PK5_FILE"},
        {307, "DEST_CHARGEUR"}, {344, "MESSAGE"}, {429, "MODBUS_MAP_SERVEURS"},
        {0, ""}, {430, ""}, {-1, ""},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(InstruKeyword(row.id), row.name) << row.id;

    int named = 0;
    // Adds 1 for each id whose name has a first character, so a name lost from the middle of the
    // table shows up too.
    for (int id = 1; id <= kInstruKeywordCount; ++id)
        named += *InstruKeyword(id) != '\0';
    EXPECT_EQ(named, 429);
}

TEST(KeywordTable, CommandNames)
{
    const struct {
        int kind;
        int code;
        const char* name;
    } rows[] = {
        {1, 0, "COMPIL_ID"}, {1, 7, "RUN_GENERATION_BINAIRE_FBD_SANS_REORDONNANCEMENT"}, {1, 8, ""},
        {2, 6, "READ_ECRAN"}, {3, 2, "DECOMPILATION"}, {3, 3, ""},
        {4, 0, "IS46_ID"}, {4, 12, ""}, {4, 68, ""}, {4, 71, "KEEP_ALIVE"}, {4, 72, ""},
        {11, 71, "KEEP_ALIVE"}, {11, 256 + 9, "ECRIRE_PROGRAMME"},
        {5, 19, "CHANGE_DEST"}, {5, 23, ""}, {5, 26, "CLOSE_SESSION_COMM"},
        {6, 0, ""}, {12, 1, ""},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(CInstruAcqUnit::GetCommandName(row.kind, row.code), row.name) << row.kind << "/" << row.code;

    const struct {
        int kind;
        int named;
    } counts[] = {{1, 8}, {2, 7}, {3, 3}, {4, 70}, {5, 25}};
    // Asks the table directly for codes 0 to 255, so a name added or lost between the spot checks
    // is noticed. For kind 4, the 72 codes from 0 to 71 less the gaps at 12 and 68 give 70.
    for (const auto& count : counts) {
        int named = 0;
        for (int code = 0; code < 256; ++code)
            named += *InstruCommandName(count.kind, static_cast<unsigned>(code)) != '\0';
        EXPECT_EQ(named, count.named) << count.kind;
    }
}
