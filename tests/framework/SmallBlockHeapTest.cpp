// The programs' operator new and delete: blocks keep their bytes, alignment and sizes; everything given back returns
// the slabs' address space; several threads at once; failure as the standard forms report it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "framework/SmallBlockHeap.h"

namespace {

struct Block
{
    unsigned char* p;
    size_t n;
    unsigned char mark;
};

Block Take(size_t n, unsigned seed)
{
    Block b{static_cast<unsigned char*>(::operator new(n)), n, static_cast<unsigned char>(seed * 131 + 7)};
    std::memset(b.p, b.mark, n);
    return b;
}

bool Intact(const Block& b)
{
    for (size_t i = 0; i < b.n; ++i)
        if (b.p[i] != b.mark)
            return false;
    return true;
}

// A block of every size of the slabs and around their limit, many of each, given back in an order unlike the one
// taken: no block overlaps another, and each is aligned as the C runtime's blocks are.
TEST(SmallBlockHeap, BlocksOfEverySizeKeepTheirBytesAndAlignment)
{
    std::vector<Block> blocks;
    unsigned seed = 0;
    for (int round = 0; round < 40; ++round)
        for (size_t n : {size_t(1), size_t(3)})
            for (size_t size = n; size <= 300; size += (size < 40 ? 1 : 13))
                blocks.push_back(Take(size, ++seed));
    for (size_t n : {size_t(0), size_t(8), size_t(16), size_t(256), size_t(257), size_t(4096), size_t(200000)})
        for (int i = 0; i < 50; ++i)
            blocks.push_back(Take(n, ++seed));
    for (const Block& b : blocks)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p) % 8, 0u) << b.n;
        // The slabs' blocks of whole 16-byte sizes keep 16 bytes' alignment (the runtime's heap gives 8).
        if (b.n % 16 == 0 && b.n != 0 && b.n <= 256)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p) % 16, 0u) << b.n;
    }
    // Every other block first, then the rest from the end: slabs fill again from blocks given back.
    for (size_t i = 0; i < blocks.size(); i += 2)
    {
        ASSERT_TRUE(Intact(blocks[i])) << blocks[i].n;
        ::operator delete(blocks[i].p);
        blocks[i] = Take(blocks[i].n, ++seed);
    }
    for (size_t i = blocks.size(); i-- > 0;)
    {
        ASSERT_TRUE(Intact(blocks[i])) << blocks[i].n;
        ::operator delete(blocks[i].p);
    }
}

// Tens of megabytes of small blocks, as a drawing's display list takes, all given back: the memory goes back to
// the system but for at most one slab kept a size, and a second round holds no more than the first.
TEST(SmallBlockHeap, EverythingGivenBackReturnsTheRegions)
{
    const size_t before = SmallBlockHeapBytes();
    size_t afterFirst = 0;
    for (int round = 0; round < 2; ++round)
    {
        std::vector<void*> blocks;
        blocks.reserve(300000);
        for (size_t i = 0; i < 300000; ++i)
            blocks.push_back(::operator new(8 + (i * 37) % 249));
        EXPECT_GT(SmallBlockHeapBytes(), before + (20u << 20));
        for (size_t i = 0; i < blocks.size(); i += 3)
            ::operator delete(blocks[i]);
        for (size_t i = 0; i < blocks.size(); ++i)
            if (i % 3 != 0)
                ::operator delete(blocks[i], 8 + (i * 37) % 249);
        const size_t after = SmallBlockHeapBytes();
        EXPECT_LE(after, before + (4u << 20));
        if (round == 0)
            afterFirst = after;
        else
            EXPECT_LE(after, afterFirst);
    }
}

// Blocks taken on one thread and given back on another, by four threads at once.
TEST(SmallBlockHeap, ThreadsTakeAndGiveBackAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kBlocks = 20000;
    std::vector<std::vector<Block>> taken(kThreads);
    std::vector<bool> intact(kThreads, true);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kBlocks; ++i)
                {
                    taken[t].push_back(Take(1 + (i * 7 + t) % 300, unsigned(i + t)));
                    // Some given back at once, the rest by a neighbour below.
                    if (i % 4 == 0)
                    {
                        intact[t] = intact[t] && Intact(taken[t].back());
                        ::operator delete(taken[t].back().p);
                        taken[t].pop_back();
                    }
                }
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (const Block& b : taken[(t + 1) % kThreads])
            {
                intact[t] = intact[t] && Intact(b);
                ::operator delete(b.p);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(intact[t]) << t;
}

TEST(SmallBlockHeap, SizesBeyondTheAddressSpaceFailAsTheStandardFormsSay)
{
    const size_t huge = size_t(0x7FFFFFF0);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_THROW(static_cast<void>(::operator new(huge)), std::bad_alloc);
    EXPECT_THROW(std::make_unique<char[]>(huge), std::bad_alloc);
    // Small blocks still come after a failure.
    std::unique_ptr<int> small(new int(5));
    EXPECT_EQ(*small, 5);
}

} // namespace
