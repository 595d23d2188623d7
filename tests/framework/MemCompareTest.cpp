// The programs' memcmp against a byte-by-byte comparison: the sign of the first differing byte, read unsigned.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

int ByteByByte(const unsigned char* a, const unsigned char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// Called through a pointer so that the compiler cannot answer a comparison of constants itself.
int (*volatile g_compare)(const void*, const void*, size_t) = std::memcmp;

} // namespace

TEST(MemCompare, SignOfTheFirstDifferingByteAtEveryLengthPositionAndAlignment)
{
    std::vector<unsigned char> a(64 + 8), b(64 + 8);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = static_cast<unsigned char>('A' + i % 26);
    EXPECT_EQ(g_compare(a.data(), b.data(), 0), 0);
    // Pairs of differing bytes: low against high bit set, neighbours, zero against anything.
    const unsigned char pairs[][2] = {{0x41, 0x42}, {0x7F, 0x80}, {0x00, 0xFF}, {0x01, 0x00}, {0xFE, 0xFF}};
    for (size_t offA = 0; offA < 4; ++offA)
        for (size_t offB = 0; offB < 4; ++offB)
            for (size_t n = 1; n <= 64; ++n)
            {
                unsigned char* p = a.data() + offA;
                unsigned char* q = b.data() + offB;
                std::memmove(q, p, n);
                EXPECT_EQ(g_compare(p, q, n), 0) << n;
                for (size_t at = 0; at < n; ++at)
                    for (const auto& pair : pairs)
                    {
                        const unsigned char keepP = p[at], keepQ = q[at];
                        p[at] = pair[0];
                        q[at] = pair[1];
                        // A later difference must not decide.
                        if (at + 1 < n)
                            p[n - 1] = static_cast<unsigned char>(q[n - 1] + 1);
                        const int want = ByteByByte(p, q, n);
                        ASSERT_EQ(Sign(g_compare(p, q, n)), want) << "n " << n << " at " << at;
                        ASSERT_EQ(Sign(g_compare(q, p, n)), -want) << "n " << n << " at " << at;
                        p[at] = keepP;
                        q[at] = keepQ;
                        std::memmove(p, q, n);
                    }
            }
}

TEST(MemCompare, BytesPastTheLengthDoNotCount)
{
    const unsigned char a[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const unsigned char b[] = {1, 2, 3, 4, 5, 6, 7, 8, 0};
    for (size_t n = 0; n <= 8; ++n)
        EXPECT_EQ(g_compare(a, b, n), 0) << n;
    EXPECT_GT(g_compare(a, b, 9), 0);
}
