/*
 * Runs KVTruncToInt over a table of doubles: fractions are dropped towards zero, values beyond the
 * int range stop at INT_MAX or INT_MIN, and infinities and NaN give 0.
 */
#include "markup/MarkupNumbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST(MarkupNumbers, TruncationToPixelsTowardsZeroClampedAndZeroForWhatIsNotFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The pairs around each limit matter most: 2147483647.9 still truncates to INT_MAX, while
    // 2147483648.0 is one too many and is clamped.
    const struct
    {
        double v;
        int expected;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.999, 2},
        {-2.999, -2},
        {0.5, 0},
        {-0.5, 0},
        {2147483647.0, INT_MAX},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {1e300, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {-1e300, INT_MIN},
        {std::numeric_limits<double>::max(), INT_MAX},
        {inf, 0},
        {-inf, 0},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KVTruncToInt(c.v), c.expected) << c.v;
}
