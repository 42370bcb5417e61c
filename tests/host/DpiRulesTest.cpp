#include "ui/DpiRules.h"

#include <gtest/gtest.h>

TEST(DpiRules, FontHeightsFollowTheScaleAsMulDivRounds)
{
    struct Case {
        int points, dpi, height;
    };
    const Case cases[] = {
        {8, 96, -11},    // 10.67: the stock GUI font's height at 100 %
        {8, 120, -13},   // 13.33, 125 %
        {8, 144, -16},   // 150 %
        {8, 168, -19},   // 18.67, 175 %
        {8, 192, -21},   // 21.33, 200 %
        {3, 108, -5},    // 4.5: a half rounds away from zero
        {8, 0, -11},     // no DPI known: the design DPI
        {8, -144, -11},
        {0, 144, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.height, FontHeightForPoints(c.points, c.dpi)) << c.points << " pt at " << c.dpi;
}
