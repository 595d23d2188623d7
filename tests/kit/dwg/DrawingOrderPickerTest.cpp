// A block's drawing order from its header's list or its chain of entities: the picker against the plain rule
// (each named entity taken once, in the order named; the rest after it in the order read).
#include "kit/dwg/DrawingOrderPicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

std::vector<size_t> plainOrder(const std::vector<uint64_t>& read, const std::vector<uint64_t>& named) {
    std::vector<size_t> out;
    std::vector<bool> taken(read.size(), false);
    for (uint64_t h : named)
        for (size_t k = 0; k < read.size(); ++k)
            if (h != 0 && read[k] == h && !taken[k]) {
                taken[k] = true;
                out.push_back(k);
                break;
            }
    for (size_t k = 0; k < read.size(); ++k)
        if (!taken[k]) out.push_back(k);
    return out;
}

std::vector<size_t> picked(const std::vector<uint64_t>& read, const std::vector<uint64_t>& named) {
    dwg::DrawingOrderPicker pick(read.size(), [&](size_t k) { return read[k]; });
    std::vector<size_t> out;
    for (uint64_t h : named) {
        const long k = pick.take(h);
        if (k >= 0) out.push_back(size_t(k));
    }
    pick.forEachLeft([&](size_t k) { out.push_back(k); });
    return out;
}

TEST(DrawingOrderPicker, AgreesWithThePlainRule) {
    struct Case {
        const char* what;
        std::vector<uint64_t> read, named;
    };
    const Case cases[] = {
        {"order as read", {10, 11, 12, 13}, {10, 11, 12, 13}},
        {"order names the first few", {10, 11, 12, 13}, {10, 11}},
        {"order reversed", {10, 11, 12, 13}, {13, 12, 11, 10}},
        {"one entity moved to the back", {10, 11, 12, 13}, {10, 12, 13, 11}},
        {"read out of handle order", {13, 10, 12, 11}, {10, 11, 12, 13}},
        {"named twice, unknown, null", {10, 11, 12}, {10, 10, 99, 0, 11, 11, 12}},
        {"taken before the walk resumes", {10, 11, 12, 13}, {12, 10, 11, 12, 13}},
        {"order names nothing read", {10, 11}, {5, 6}},
        {"no entities", {}, {1, 2}},
        {"empty order", {10, 11, 12}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(picked(c.read, c.named), plainOrder(c.read, c.named)) << c.what;
}

// Orders mostly following the entities read, with runs skipped, swapped, repeated or unknown handles.
TEST(DrawingOrderPicker, AgreesWithThePlainRuleOnShuffledOrders) {
    std::mt19937 random(19);
    for (int round = 0; round < 300; ++round) {
        const size_t n = random() % 60;
        std::vector<uint64_t> read(n);
        for (size_t k = 0; k < n; ++k) read[k] = (k ? read[k - 1] : 100) + 1 + random() % 3;   // distinct
        if (random() % 3 == 0) std::shuffle(read.begin(), read.end(), random);
        std::vector<uint64_t> named;
        for (size_t k = 0; k < n; ++k) {
            switch (random() % 8) {
                case 0: break;                                         // left out
                case 1: named.push_back(read[random() % n]); break;     // anywhere, perhaps again
                case 2: named.push_back(random() % 400); break;         // perhaps no entity's
                default: named.push_back(read[k]); break;               // as read
            }
        }
        ASSERT_EQ(picked(read, named), plainOrder(read, named)) << "round " << round;
    }
}

}  // namespace
