// The programs' thread-local variables: every thread starts from each variable's initial value, at the alignment
// asked for, and keeps its own; the last error stays as it was; what an ended thread's variables held goes back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include <windows.h>

namespace {

// More variables than a thread's first table holds, so that it grows while they are read.
template <int N>
thread_local int t_numbered = 1000 + N;
constexpr int kNumbered = 80;

struct alignas(64) Wide
{
    double values[5] = {1.5, 2.5, 3.5, 4.5, 5.5};
};
thread_local Wide t_wide;
thread_local char t_zeros[4096];
thread_local int* t_pointer = nullptr;

template <int... N>
bool NumberedAreInitialThenOwn(int seed, std::integer_sequence<int, N...>)
{
    const bool initial = ((t_numbered<N> == 1000 + N) && ...);
    ((t_numbered<N> = seed * 1000 + N), ...);
    std::this_thread::yield();
    return initial && ((t_numbered<N> == seed * 1000 + N) && ...);
}

bool ThreadSeesItsOwn(int seed)
{
    bool good = NumberedAreInitialThenOwn(seed, std::make_integer_sequence<int, kNumbered>());
    good = good && reinterpret_cast<uintptr_t>(&t_wide) % 64 == 0 && t_wide.values[0] == 1.5 && t_wide.values[4] == 5.5;
    for (char c : t_zeros)
        good = good && c == 0;
    good = good && t_pointer == nullptr;
    t_wide.values[2] = seed;
    t_zeros[seed % 4096] = char(seed);
    t_pointer = &t_numbered<0>;
    std::this_thread::yield();
    return good && t_wide.values[2] == seed && t_zeros[seed % 4096] == char(seed) && t_pointer == &t_numbered<0>;
}

// Bytes in use in the process's heaps (the C runtime's among them).
size_t HeapBytesInUse()
{
    HANDLE heaps[64];
    const DWORD n = GetProcessHeaps(64, heaps);
    size_t bytes = 0;
    for (DWORD i = 0; i < n && i < 64; ++i)
    {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                bytes += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return bytes;
}

} // namespace

TEST(EmulatedTls, EachThreadStartsFromTheInitialValuesAndKeepsItsOwn)
{
    EXPECT_TRUE(ThreadSeesItsOwn(1));
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            bool own = ThreadSeesItsOwn(2 + t);
            // Later reads find the thread's own values while the others write theirs.
            for (int round = 0; round < 50 && own; ++round)
            {
                std::this_thread::yield();
                own = t_numbered<kNumbered - 1> == (2 + t) * 1000 + kNumbered - 1 && t_wide.values[2] == 2 + t;
            }
            good += own;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 8);
    // The main thread's values are as it left them.
    EXPECT_EQ(t_numbered<5>, 1005);
    EXPECT_EQ(t_wide.values[2], 1);
}

TEST(EmulatedTls, FirstReadsKeepTheLastError)
{
    std::thread([] {
        SetLastError(12345);
        t_numbered<kNumbered / 2> += 1;  // the thread's table made and grown, the variable made
        const DWORD afterFirst = GetLastError();
        SetLastError(678);
        t_numbered<kNumbered - 1> += t_wide.values[1] > 0;
        EXPECT_EQ(afterFirst, 12345u);
        EXPECT_EQ(GetLastError(), 678u);
    }).join();
}

TEST(EmulatedTls, EndedThreadsGiveTheirVariablesBack)
{
    // Warm up: the runtime's own per-thread data and the heap's free lists settle.
    for (int i = 0; i < 20; ++i)
        std::thread([] { ThreadSeesItsOwn(3); }).join();
    const size_t before = HeapBytesInUse();
    for (int i = 0; i < 400; ++i)
        std::thread([i] { ThreadSeesItsOwn(4 + i); }).join();
    // Each thread held over 4 KB of variables and their table: kept, 400 of them would be well over a megabyte.
    EXPECT_LT(HeapBytesInUse(), before + (256u << 10));
}
