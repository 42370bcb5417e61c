/*
 * Turns a point size into a font height with integer arithmetic, putting the design DPI in place
 * of an unusable one first.
 */
#include "ui/DpiRules.h"

namespace {

// MulDiv's rounding: half away from zero, in 64 bits.
int MulDivRounded(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    const long long rounded = product >= 0 ? (product + half) / denominator
                                           : (product - half) / denominator;
    return static_cast<int>(rounded);
}

int UsableDpi(int dpi)
{
    return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

int FontHeightForPoints(int points, int dpi)
{
    // 8 points at 96 DPI: 768 / 72 rounds to 11, returned as -11.
    return -MulDivRounded(points, UsableDpi(dpi), 72);
}
