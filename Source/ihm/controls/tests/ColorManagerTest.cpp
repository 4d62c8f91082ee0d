// The colour scheme: scheme 0's entries through their getters, and a
// selection of a missing scheme.
#include "controls/IhmColorManager.h"

#include <gtest/gtest.h>

using k52::platform::SurfaceRgb;

TEST(ColorManager, SchemeZeroGivesTheTableThroughTheGetters)
{
    const CIhmColorManager colours;
    // Each row ties a getter to the entry it must read, and the loop checks the getter and
    // GetEntry against the same colour. Rows with equal colours, such as 12 and 13, cannot reveal
    // two getters swapped between them.
    struct Row {
        COLORREF (CIhmColorManager::*getter)() const;
        COLORREF expected;
        int entry;
    } rows[] = {
        {&CIhmColorManager::GetGradientTopColor, SurfaceRgb(3, 90, 178), 0},
        {&CIhmColorManager::GetGradientBottomColor, SurfaceRgb(0, 76, 154), 1},
        {&CIhmColorManager::GetGradientTopColorAlt, SurfaceRgb(57, 59, 61), 2},
        {&CIhmColorManager::GetGradientBottomColorAlt, SurfaceRgb(44, 45, 47), 3},
        {&CIhmColorManager::GetFrameColor, SurfaceRgb(4, 109, 182), 4},
        {&CIhmColorManager::GetFrameShadowColor, SurfaceRgb(0, 52, 105), 5},
        {&CIhmColorManager::GetFrameColorAlt, SurfaceRgb(76, 78, 80), 6},
        {&CIhmColorManager::GetFrameShadowColorAlt, SurfaceRgb(0, 0, 0), 7},
        {&CIhmColorManager::GetLinkTextColor, SurfaceRgb(0, 255, 252), 8},
        {&CIhmColorManager::GetPinColorEdition, SurfaceRgb(0, 0, 0), 11},
        {&CIhmColorManager::GetPinColor, SurfaceRgb(156, 158, 159), 12},
        {&CIhmColorManager::GetPinColorLinked, SurfaceRgb(156, 158, 159), 13},
        {&CIhmColorManager::GetMacroPinColor, SurfaceRgb(255, 0, 0), 14},
        {&CIhmColorManager::GetMacroPinColorLinked, SurfaceRgb(255, 0, 0), 15},
        {&CIhmColorManager::GetPinColorKind5, SurfaceRgb(0, 0, 0), 16},
        {&CIhmColorManager::GetPinColorKind6, SurfaceRgb(0, 0, 0), 17},
        {&CIhmColorManager::GetPinColorKind5Linked, SurfaceRgb(0, 0, 0), 18},
        {&CIhmColorManager::GetPinColorKind6Linked, SurfaceRgb(0, 0, 0), 19},
    };
    for (const Row& row : rows) {
        EXPECT_EQ((colours.*row.getter)(), row.expected) << "entry " << row.entry;
        EXPECT_EQ(colours.GetEntry(row.entry), row.expected) << "entry " << row.entry;
    }
    // Entry 10 has no row in the table above, so it is read by number alone.
    EXPECT_EQ(colours.GetEntry(10), SurfaceRgb(226, 0, 26));
    // An entry number beyond the scheme yields 0, which is also the value of black: a caller
    // cannot tell it from entries such as 7 or 11.
    EXPECT_EQ(colours.GetEntry(21), 0u) << "outside the scheme";
    // Pins the byte order the whole table relies on: 3 is 0x03 in the low byte, 90 is 0x5A in the
    // middle and 178 is 0xB2 above it.
    EXPECT_EQ(SurfaceRgb(3, 90, 178), 0x00B25A03u) << "0x00BBGGRR";
}

TEST(ColorManager, SelectingAMissingSchemeKeepsSchemeZero)
{
    CIhmColorManager colours;
    // The result tells success, not the scheme number: 0 means the selection was refused and the
    // current scheme stays, while choosing the existing scheme 0 below returns 1.
    EXPECT_EQ(colours.SelectScheme(5), 0);
    EXPECT_EQ(colours.GetCurrentScheme(), 0);
    EXPECT_EQ(colours.GetGradientTopColor(), SurfaceRgb(3, 90, 178));
    EXPECT_EQ(colours.SelectScheme(0), 1);
}
