// The text zone: variables, texts of rectangles, copy, paste, clear and move.
#include "display/IhmTextZone.h"

#include <gtest/gtest.h>

namespace {

CIhmTextZoneVar Var(int column, int row, const char* text, int key)
{
    CIhmTextZoneVar variable;
    variable.column = column;
    variable.row = row;
    variable.text = QString::fromLatin1(text);
    variable.values = {0, 1, 0x80, 20, key};
    return variable;
}

// An 8 x 2 zone "ABCDEFGH" / "IJKLMNOP" with variables "xx" at (2, 0), key 1,
// and "yyy" at (5, 1), key 2.
CIhmTextZone Sample()
{
    CIhmTextZone zone;
    zone.SetRectAndText({8, 2, 0, 0}, QStringLiteral("ABCDEFGHIJKLMNOP"));
    zone.AddVar(Var(2, 0, "xx", 1));
    zone.AddVar(Var(5, 1, "yyy", 2));
    return zone;
}

TEST(IhmTextZoneTest, VariablesAreFoundByKeyAndByRectangle)
{
    CIhmTextZone zone = Sample();
    EXPECT_EQ(zone.GetRect(), (TextZoneRect{0, 0, 8, 2}));
    EXPECT_EQ(zone.FindVarByKey(2)->column, 5);
    EXPECT_EQ(zone.FindVarByKey(7), nullptr);
    EXPECT_EQ(zone.GetVar(2), nullptr);
    EXPECT_EQ(zone.GetVar(-1), nullptr);
    EXPECT_EQ(zone.FindVarInRect({3, 0, 1, 1})->Key(), 1);
    EXPECT_EQ(zone.FindVarInRect({0, 0, 8, 2}), nullptr);   // meets both
    EXPECT_EQ(zone.FindVarInRect({0, 1, 2, 2}), nullptr);   // meets none
    ASSERT_TRUE(zone.AddVar(Var(0, 1, "a", 3)));
    ASSERT_TRUE(zone.AddVar(Var(1, 1, "b", 4)));
    EXPECT_FALSE(zone.AddVar(Var(7, 0, "c", 5)));
    EXPECT_EQ(zone.GetVarCount(), 4);
    EXPECT_EQ(CIhmTextZone::GetZoneCellIndex(zone.GetRect(), 3, 1), 11);
    EXPECT_EQ(CIhmTextZone::GetZoneCellIndex(zone.GetRect(), 8, 1), -1);
}

TEST(IhmTextZoneTest, TextsOfRectanglesWithAndWithoutVariables)
{
    CIhmTextZone zone = Sample();
    // Rows stop at the zone's right edge; a short text reads as spaces.
    EXPECT_EQ(zone.GetText({6, 0, 10, 2}), QStringLiteral("GHOP"));
    CIhmTextZone shortText;
    shortText.SetRectAndText({0, 0, 3, 2}, QStringLiteral("ab"));
    EXPECT_EQ(shortText.GetText({0, 0, 3, 2}), QStringLiteral("ab    "));

    // A rectangle cutting a variable grows over it; a reversed one stays reversed.
    TextZoneRect cut{0, 0, 3, 1};
    zone.ExtendRectToVars(cut);
    EXPECT_EQ(cut, (TextZoneRect{0, 0, 4, 1}));
    TextZoneRect reversed{3, 1, 0, 0};
    zone.ExtendRectToVars(reversed);
    EXPECT_EQ(reversed, (TextZoneRect{4, 1, 0, 0}));

    TextZoneRect whole = zone.GetRect();
    EXPECT_EQ(zone.GetTextWithVars(whole), QStringLiteral("ABxxEFGHIJKLMyyy"));

    // The variable ending on the zone's last cell is blanked in full.
    zone.BlankVars();
    EXPECT_EQ(zone.GetZoneText(), QStringLiteral("AB  EFGHIJKLM   "));
}

TEST(IhmTextZoneTest, CopyPasteAndClear)
{
    const CIhmTextZone zone = Sample();
    CIhmTextZone part;
    TextZoneRect rect{1, 0, 3, 1};
    TextZoneRect beyond{6, 0, 9, 1};
    EXPECT_FALSE(zone.CopyRect(beyond, part));
    ASSERT_TRUE(zone.CopyRect(rect, part));
    EXPECT_EQ(rect, (TextZoneRect{1, 0, 4, 1}));
    EXPECT_EQ(part.GetZoneText(), QStringLiteral("BCD"));
    ASSERT_EQ(part.GetVarCount(), 1);

    // Pasting replaces the covered cells and the variables they meet.
    CIhmTextZone target = Sample();
    CIhmTextZone piece;
    piece.SetRectAndText({4, 1, 8, 2}, QStringLiteral("wx"));
    piece.AddVar(Var(4, 1, "v", 9));
    ASSERT_TRUE(target.Paste(piece));
    EXPECT_EQ(target.GetZoneText(), QStringLiteral("ABCDEFGHIJKLwx  "));
    EXPECT_EQ(target.GetVarCount(), 2);
    EXPECT_EQ(target.FindVarByKey(2), nullptr);
    EXPECT_NE(target.FindVarByKey(9), nullptr);

    // A fifth variable: false after dropping the overlapped ones and adding the first.
    CIhmTextZone full = Sample();
    full.AddVar(Var(0, 1, "a", 3));
    full.AddVar(Var(1, 1, "b", 4));
    CIhmTextZone many;
    many.SetRectAndText({2, 0, 4, 1}, QString());
    many.AddVar(Var(2, 0, "c", 5));
    many.AddVar(Var(3, 0, "d", 6));
    EXPECT_FALSE(full.Paste(many));
    EXPECT_EQ(full.GetVarCount(), 4);
    EXPECT_NE(full.FindVarByKey(5), nullptr);
    EXPECT_EQ(full.FindVarByKey(6), nullptr);

    CIhmTextZone outside = Sample();
    CIhmTextZone wide;
    wide.SetRectAndText({6, 0, 10, 1}, QString());
    EXPECT_FALSE(outside.Paste(wide));

    CIhmTextZone cleared = Sample();
    cleared.ClearRect({0, 0, 3, 1});
    EXPECT_EQ(cleared.GetZoneText(), QStringLiteral("    EFGHIJKLMNOP"));
    EXPECT_EQ(cleared.FindVarByKey(1), nullptr);
}

TEST(IhmTextZoneTest, MovesStayWithinBoundsAndBeforeTheLimitCell)
{
    const TextZoneRect screen{0, 0, 18, 4};
    struct Case {
        TextZoneRect zone;
        int dx, dy;
        int limitColumn, limitRow;
        int wantDx, wantDy;
    };
    for (const Case& c : {
             Case{{2, 0, 5, 1}, 20, 1, 18, 3, 13, 1},   // limited by the right edge
             Case{{2, 0, 5, 1}, -9, -2, 18, 3, -2, 0},  // and the left and top edges
             Case{{2, 0, 5, 1}, 3, 0, 7, 0, 0, 0},      // last cell onto the limit: no move
             Case{{2, 0, 5, 1}, 2, 0, 7, 0, 2, 0},
             Case{{16, 0, 20, 1}, 1, 1, 18, 3, 1, 1},   // outside the bounds: untouched
         }) {
        CIhmTextZone zone;
        zone.SetRectAndText(c.zone, QString());
        zone.AddVar(Var(c.zone.left, 0, "v", 1));
        int dx = c.dx;
        int dy = c.dy;
        zone.MoveWithin(dx, dy, screen, c.limitColumn, c.limitRow);
        EXPECT_EQ(dx, c.wantDx);
        EXPECT_EQ(dy, c.wantDy);
        const bool moved = screen.Contains(c.zone);
        EXPECT_EQ(zone.GetRect().left, c.zone.left + (moved ? c.wantDx : 0));
        EXPECT_EQ(zone.GetVar(0)->row, moved ? c.wantDy : 0);
    }
}

}  // namespace
