// Lists of several kinds sharing one scratch: every element keeps its value and its type's alignment however the
// lists grow, and a request larger than a scratch block is served whole.
#include "kit/ScratchAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace {

struct Mark {
  const char* value;
  size_t line;
  uint32_t counts[5];
};
struct alignas(16) Wide {
  double x, y;
};

template <class T>
using ScratchDeque = std::deque<T, OdScratchAllocator<T>>;

TEST(ScratchAllocator, ListsSharingAScratchKeepTheirElementsAndAlignment) {
  OdScratchBlocks scratch;
  ScratchDeque<char> bytes{OdScratchAllocator<char>(scratch)};
  ScratchDeque<Mark> marks{OdScratchAllocator<Mark>(scratch)};
  ScratchDeque<Wide> wides{OdScratchAllocator<Wide>(scratch)};
  std::vector<double, OdScratchAllocator<double>> large{OdScratchAllocator<double>(scratch)};
  large.reserve(100000);  // 800 KB: more than a block
  for (size_t i = 0; i < 100000; ++i) {
    bytes.push_back(char(i * 7));
    marks.push_back({nullptr, i, {uint32_t(i), 1, 2, 3, uint32_t(i * 3)}});
    wides.push_back({double(i), -double(i)});
    large.push_back(double(i) / 4);
  }
  for (size_t i = 0; i < 100000; ++i) {
    ASSERT_EQ(bytes[i], char(i * 7)) << i;
    ASSERT_EQ(marks[i].line, i) << i;
    ASSERT_EQ(marks[i].counts[4], uint32_t(i * 3)) << i;
    ASSERT_EQ(reinterpret_cast<uintptr_t>(&marks[i]) % alignof(Mark), 0u) << i;
    ASSERT_EQ(wides[i].y, -double(i)) << i;
    ASSERT_EQ(reinterpret_cast<uintptr_t>(&wides[i]) % 16, 0u) << i;
    ASSERT_EQ(large[i], double(i) / 4) << i;
  }
  // Elements given back one by one leave the others as they were.
  while (marks.size() > 10) marks.pop_back();
  EXPECT_EQ(marks.back().line, 9u);
  EXPECT_EQ(wides.back().x, 99999.0);
}

}  // namespace
