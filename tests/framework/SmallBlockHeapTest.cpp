// The programs' operator new and delete: blocks keep their bytes, alignment and sizes; everything given back returns
// the slabs' address space; several threads at once, blocks given back by threads that did not take them, threads
// that end; failure as the standard forms report it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <windows.h>

#include "framework/SmallBlockHeap.h"
#include "kit/BlockShrink.h"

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
            for (size_t size = n; size <= 2100; size += (size < 40 ? 1 : size < 300 ? 13 : 61))
                blocks.push_back(Take(size, ++seed));
    for (size_t n : {size_t(0), size_t(8), size_t(16), size_t(256), size_t(257), size_t(1024), size_t(1025),
                     size_t(2048), size_t(2049), size_t(4096), size_t(200000)})
        for (int i = 0; i < 50; ++i)
            blocks.push_back(Take(n, ++seed));
    for (const Block& b : blocks)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p) % 8, 0u) << b.n;
        // The slabs' blocks of whole 16-byte sizes keep 16 bytes' alignment (the runtime's heap gives 8).
        if (b.n % 16 == 0 && b.n != 0 && b.n <= 2048)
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

// A slab's pages are committed as its blocks are handed out: a thread that used a size for a few blocks leaves a
// slab holding a page or so, not 64 KB, and the memory it holds counts only what it committed.
TEST(SmallBlockHeap, SlabsCommitTheirPagesAsTheirBlocksAreTaken)
{
    constexpr uintptr_t kSlab = 0x10000;
    std::vector<void*> blocks;
    // Past any slab kept from earlier, until a block lands near the start of a slab of its own.
    uintptr_t offset = kSlab;
    while (blocks.size() < 64 || offset >= 0x2000)
    {
        blocks.push_back(::operator new(2048));
        offset = reinterpret_cast<uintptr_t>(blocks.back()) & (kSlab - 1);
    }
    const uintptr_t slab = reinterpret_cast<uintptr_t>(blocks.back()) & ~(kSlab - 1);
    MEMORY_BASIC_INFORMATION taken{}, beyond{};
    ASSERT_NE(VirtualQuery(blocks.back(), &taken, sizeof taken), 0u);
    ASSERT_NE(VirtualQuery(reinterpret_cast<void*>(slab + 0xC000), &beyond, sizeof beyond), 0u);
    EXPECT_EQ(taken.State, DWORD(MEM_COMMIT));
    EXPECT_EQ(beyond.State, DWORD(MEM_RESERVE));
    const size_t held = SmallBlockHeapBytes();
    for (void* p : blocks)
        ::operator delete(p);
    EXPECT_LT(SmallBlockHeapBytes(), held);
}

// Blocks of 64 KB or more, as the transient tables of a read on worker threads, are committed while they live and
// go back to the system as each is freed: none stays resident in a heap beside the drawing.
TEST(SmallBlockHeap, BlocksOf64KbOrMoreGoBackToTheSystemAsTheyAreFreed)
{
    std::vector<Block> blocks;
    blocks.reserve(8);
    const size_t before = OwnPagesBlockBytes();
    unsigned seed = 0;
    for (size_t n : {size_t(65536), size_t(65536 + 1), size_t(65536 * 2 - 16), size_t(300000), size_t(600000),
                     size_t(5u << 20)})
        blocks.push_back(Take(n, ++seed));
    size_t taken = 0;
    for (const Block& b : blocks)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p) % 16, 0u) << b.n;
        MEMORY_BASIC_INFORMATION info{};
        ASSERT_NE(VirtualQuery(b.p + b.n - 1, &info, sizeof info), 0u);
        EXPECT_EQ(info.State, DWORD(MEM_COMMIT)) << b.n;
        taken += b.n;
    }
    EXPECT_GE(OwnPagesBlockBytes(), before + taken);
    for (const Block& b : blocks)
    {
        ASSERT_TRUE(Intact(b)) << b.n;
        ::operator delete(b.p);
        MEMORY_BASIC_INFORMATION info{};
        ASSERT_NE(VirtualQuery(b.p, &info, sizeof info), 0u);
        EXPECT_EQ(info.State, DWORD(MEM_FREE)) << b.n;
    }
    EXPECT_EQ(OwnPagesBlockBytes(), before);
}

// A thread that ends leaves a slab of every size it used, mostly short of full: the pages past its last block handed
// out go back to the system (the blocks it handed out stay as they were).
TEST(SmallBlockHeap, SlabsOfAnEndedThreadGiveBackThePagesNeverHandedOut)
{
    constexpr uintptr_t kSlab = 0x10000, kPage = 0x1000;
    std::vector<Block> blocks;
    uintptr_t pageAfter = 0;
    DWORD whileAlive = 0;
    std::thread([&] {
        // Past any slab kept from earlier, until a block lands near the start of a slab of its own.
        unsigned seed = 0;
        uintptr_t offset = kSlab;
        while (blocks.size() < 64 || offset >= 0x2000)
        {
            blocks.push_back(Take(2048, ++seed));
            offset = reinterpret_cast<uintptr_t>(blocks.back().p) & (kSlab - 1);
        }
        pageAfter = (reinterpret_cast<uintptr_t>(blocks.back().p) + 2048 + kPage - 1) & ~(kPage - 1);
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(reinterpret_cast<void*>(pageAfter), &info, sizeof info))
            whileAlive = info.State;
    }).join();
    EXPECT_EQ(whileAlive, DWORD(MEM_COMMIT));
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(reinterpret_cast<void*>(pageAfter), &info, sizeof info), 0u);
    EXPECT_EQ(info.State, DWORD(MEM_RESERVE));
    for (const Block& b : blocks)
    {
        ASSERT_TRUE(Intact(b));
        ::operator delete(b.p);
    }
}

// The kit gives back the end of a block it will not use (an arena's last chunk): a block with pages of its own keeps
// the pages holding its first bytes, with their contents, and gives back the rest until it is freed; a small block,
// a block of the runtime's heap and a request to keep all are left as they are.
TEST(SmallBlockHeap, BlocksWithPagesOfTheirOwnGiveBackTheirEnd)
{
    void (*shrink)(void*, size_t) = odmemory::shrinkBlock.load();
    ASSERT_NE(shrink, nullptr);
    struct Case
    {
        size_t size, keep;
        size_t committedAfter;  // of the block's pages, its 16-byte header included
    };
    const Case cases[] = {
        {300000, 0, 4096},
        {300000, 4080, 4096},
        {300000, 4081, 8192},
        {300000, 100000, 102400},
        {300000, 300000, 303104},  // all kept
        {300000, 400000, 303104},  // more than the block
        {65536, 1, 4096},
    };
    unsigned seed = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keep);
        const size_t before = OwnPagesBlockBytes();
        Block b = Take(c.size, ++seed);
        const size_t held = OwnPagesBlockBytes() - before;
        shrink(b.p, c.keep);
        EXPECT_EQ(OwnPagesBlockBytes() - before, c.committedAfter);
        EXPECT_LE(c.committedAfter, held);
        for (size_t i = 0; i < std::min(c.keep, c.size); ++i)
            ASSERT_EQ(b.p[i], b.mark) << i;
        MEMORY_BASIC_INFORMATION info{};
        const unsigned char* beyond = b.p - 16 + c.committedAfter;
        if (c.committedAfter < held)
        {
            ASSERT_NE(VirtualQuery(beyond, &info, sizeof info), 0u);
            EXPECT_EQ(info.State, DWORD(MEM_RESERVE));
        }
        ::operator delete(b.p);
        ASSERT_NE(VirtualQuery(b.p, &info, sizeof info), 0u);
        EXPECT_EQ(info.State, DWORD(MEM_FREE));
        EXPECT_EQ(OwnPagesBlockBytes(), before);
    }
    for (size_t n : {size_t(0), size_t(64), size_t(2048), size_t(20000)})
    {
        Block b = Take(n, ++seed);
        const size_t slabs = SmallBlockHeapBytes(), own = OwnPagesBlockBytes();
        shrink(b.p, 0);
        EXPECT_EQ(SmallBlockHeapBytes(), slabs);
        EXPECT_EQ(OwnPagesBlockBytes(), own);
        EXPECT_TRUE(Intact(b)) << n;
        ::operator delete(b.p);
    }
    shrink(nullptr, 0);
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

// Each thread takes blocks from slabs of its own. Blocks outlive the threads that took them and are given back by
// others (the main thread, new threads), some while their owner still takes more: every block keeps its bytes, and
// once all are given back and the threads have ended, the slabs' memory is what it was.
TEST(SmallBlockHeap, BlocksOfEndedThreadsAndOfOtherThreadsAllGoBack)
{
    constexpr int kThreads = 4;
    constexpr int kBlocks = 60000;
    const size_t before = SmallBlockHeapBytes();
    std::vector<std::vector<Block>> taken(kThreads);
    std::vector<char> intact(kThreads, 1);
    auto takeMany = [&](int t) {
        for (int i = 0; i < kBlocks; ++i)
            taken[t].push_back(Take(1 + (i * 11 + t) % 256, unsigned(i * 3 + t)));
    };
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(takeMany, t);
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_GT(SmallBlockHeapBytes(), before + (8u << 20));
    // The main thread gives back every third block of the ended threads.
    for (int t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < taken[t].size(); i += 3)
        {
            intact[t] = intact[t] && Intact(taken[t][i]);
            ::operator delete(taken[t][i].p);
            taken[t][i].p = nullptr;
        }
    // New threads give back the rest of a neighbour's blocks while they take and give back blocks of their own.
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                std::vector<Block> own;
                for (Block& b : taken[(t + 1) % kThreads])
                {
                    if (!b.p)
                        continue;
                    intact[t] = intact[t] && Intact(b);
                    ::operator delete(b.p);
                    own.push_back(Take(b.n, unsigned(own.size())));
                    if (own.size() == 64)
                    {
                        for (const Block& o : own)
                        {
                            intact[t] = intact[t] && Intact(o);
                            ::operator delete(o.p);
                        }
                        own.clear();
                    }
                }
                for (const Block& o : own)
                    ::operator delete(o.p);
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(intact[t]) << t;
    // What stays is at most a slab a size for the main thread and one a size kept empty.
    EXPECT_LE(SmallBlockHeapBytes(), before + (4u << 20));
}

// One thread takes blocks while another gives them back as fast: the taker reuses the blocks given back to its
// slabs, so memory stays at a few slabs however many blocks pass.
TEST(SmallBlockHeap, BlocksGivenBackToALiveThreadsSlabsAreTakenAgain)
{
    const size_t before = SmallBlockHeapBytes();
    std::mutex lock;
    std::deque<Block> passed;
    std::atomic<bool> done{false};
    std::atomic<bool> intact{true};
    size_t most = 0;
    std::thread giver([&] {
        for (;;)
        {
            std::deque<Block> now;
            {
                std::lock_guard<std::mutex> hold(lock);
                now.swap(passed);
            }
            for (const Block& b : now)
            {
                if (!Intact(b))
                    intact = false;
                ::operator delete(b.p);
            }
            if (now.empty())
            {
                if (done)
                    return;
                std::this_thread::yield();
            }
        }
    });
    std::thread taker([&] {
        for (unsigned i = 0; i < 400000; ++i)
        {
            Block b = Take(24 + (i % 3) * 40, i);
            for (;;)
            {
                std::lock_guard<std::mutex> hold(lock);
                if (passed.size() < 2000)
                {
                    passed.push_back(b);
                    break;
                }
            }
            if (i % 1000 == 0)
                most = std::max(most, SmallBlockHeapBytes());
        }
        done = true;
    });
    taker.join();
    giver.join();
    EXPECT_TRUE(intact);
    // 400,000 blocks of up to 104 bytes would take 30 MB; at most 2,000 are alive at once.
    EXPECT_LE(most, before + (2u << 20));
    EXPECT_LE(SmallBlockHeapBytes(), before + (2u << 20));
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
