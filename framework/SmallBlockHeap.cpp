// Operator new and delete of the Windows programs that link this library (the control module, its tests, render).
// Blocks of up to kLargest bytes come from 64 KB slabs that each hold blocks of one size, carved from 1 MB regions of
// VirtualAlloc; larger blocks go to the C runtime's heap as before. The system heap takes a lock, a free-list search
// and a header per block, and opening a drawing allocates millions of small blocks (display-list records, strings,
// vectors). A slab's blocks carry no header: a block's slab is found from its address, and a table of the address
// space's 64 KB units tells which units are slabs. A slab's pages are committed as its blocks are first handed out
// (a thread keeps a slab of every size it has used, mostly short of full); a slab that holds no live block keeps only
// its header's page committed, and a region goes back to the system as soon as none of its slabs holds one.
// Blocks of 64 KB or more take pages of their own from the system and give them back when freed: the C runtime's
// heap keeps freed blocks below its own threshold (about 512 KB) committed, and the transient tables of a read on
// worker threads would stay resident beside the drawing for its whole life.
//
// Each thread takes blocks of a size from a slab it owns, and gives back blocks of its own slabs, without the lock
// the threads share: workers that read a drawing or build its display list would otherwise wait for each other on
// every block. A block given back by another thread goes onto its slab's list of remote blocks, which the owner
// takes over when its slab runs out; a slab no thread owns is kept under the shared lock. When a thread ends, its
// slabs go back to the shared lists, so memory given back is returned to the system as before.
#include "framework/SmallBlockHeap.h"

#include "kit/BlockShrink.h"

#include <windows.h>
#include "framework/ThreadSlot.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr unsigned kSlabShift = 16;
constexpr uintptr_t kSlabBytes = uintptr_t(1) << kSlabShift;
constexpr unsigned kSlabsPerRegion = 16;
constexpr size_t kRegionBytes = kSlabBytes * kSlabsPerRegion;
// Sizes step by 8 bytes up to 256, then by 64 up to 1 KB and by 128 up to 2 KB: mid-sized blocks (object records,
// short arrays) would otherwise take the system heap's lock, which threads under Wine wait on in turn.
constexpr size_t kLargest = 2048;
constexpr size_t kGrain = 8;
constexpr size_t kFineLargest = 256, kMidLargest = 1024;
constexpr size_t kMidGrain = 64, kCoarseGrain = 128;
constexpr unsigned kFineClasses = kFineLargest / kGrain;
constexpr unsigned kMidClasses = (kMidLargest - kFineLargest) / kMidGrain;
constexpr unsigned kClasses = kFineClasses + kMidClasses + (kLargest - kMidLargest) / kCoarseGrain;

constexpr unsigned ClassOf(size_t n)
{
    return n <= kFineLargest ? unsigned((n + kGrain - 1) / kGrain) - 1
           : n <= kMidLargest
               ? kFineClasses + unsigned((n - kFineLargest + kMidGrain - 1) / kMidGrain) - 1
               : kFineClasses + kMidClasses + unsigned((n - kMidLargest + kCoarseGrain - 1) / kCoarseGrain) - 1;
}

constexpr size_t BlockBytes(unsigned sizeClass)
{
    return sizeClass < kFineClasses ? (sizeClass + 1) * kGrain
           : sizeClass < kFineClasses + kMidClasses
               ? kFineLargest + (sizeClass - kFineClasses + 1) * kMidGrain
               : kMidLargest + (sizeClass - kFineClasses - kMidClasses + 1) * kCoarseGrain;
}
static_assert(BlockBytes(ClassOf(1)) == 8 && BlockBytes(ClassOf(256)) == 256 && BlockBytes(ClassOf(257)) == 320 &&
                  BlockBytes(ClassOf(1024)) == 1024 && BlockBytes(ClassOf(1025)) == 1152 &&
                  ClassOf(kLargest) == kClasses - 1 && BlockBytes(kClasses - 1) == kLargest,
              "size classes");
constexpr unsigned kUnits = unsigned((uint64_t(1) << 32) >> kSlabShift);
constexpr size_t kHeaderPage = 4096;
constexpr uintptr_t kCommitStep = 16384;

struct ThreadCache;

// While a thread owns a slab, freeBlocks, fresh and used are that thread's alone; otherwise they, like the lists and
// the flags, are kept under the shared lock.
struct Slab
{
    Slab* next;        // in its class's list of slabs with room, or in the list of unused slabs
    Slab* prev;
    void* freeBlocks;  // blocks given back, each holding the next
    char* fresh;       // the first block never handed out
    char* end;         // past the last whole block
    Slab* region;      // the region's first slab, which counts the region's slabs in use
    unsigned used;     // live blocks, those on the remote list among them
    unsigned regionSlabsInUse;
    unsigned sizeClass;
    char* committedEnd;  // the slab's pages are committed from its start up to here
    bool listed;       // in its class's list
    std::atomic<ThreadCache*> owner;  // the thread taking blocks from it; null while shared
    std::atomic<void*> remoteBlocks;  // blocks given back by other threads while owned, each holding the next
};
// Blocks start after the header, at 16 bytes' alignment for sizes that are multiples of 16.
constexpr size_t kHeaderBytes = (sizeof(Slab) + 15) / 16 * 16;

struct List
{
    Slab* head;
};

// Held for a few dozen instructions at a time: a spin on one word, without the system's lock calls (the slim
// reader-writer lock's release wakes waiters through the system every time under Wine).
class SpinLock
{
public:
    void lock()
    {
        while (m_held.exchange(true, std::memory_order_acquire))
        {
            for (int spin = 0; m_held.load(std::memory_order_relaxed); ++spin)
                if (spin < 64)
                    YieldProcessor();
                else
                    SwitchToThread();
        }
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};

// Constant-initialised: operator new runs before any constructor of the program.
SpinLock g_lock;
List g_partial[kClasses];
List g_unused;
std::atomic<uint32_t> g_slabUnits[kUnits / 32];
// The 64 KB units where a block with pages of its own begins.
std::atomic<uint32_t> g_ownPagesUnits[kUnits / 32];
std::atomic<size_t> g_committedBytes{0};
std::atomic<size_t> g_ownPagesBytes{0};

void Push(List& list, Slab* slab)
{
    slab->prev = nullptr;
    slab->next = list.head;
    if (list.head)
        list.head->prev = slab;
    list.head = slab;
}

void Unlink(List& list, Slab* slab)
{
    if (slab->prev)
        slab->prev->next = slab->next;
    else
        list.head = slab->next;
    if (slab->next)
        slab->next->prev = slab->prev;
    slab->next = slab->prev = nullptr;
}

void MarkUnit(std::atomic<uint32_t>* units, unsigned unit, bool ours)
{
    const uint32_t bit = uint32_t(1) << (unit % 32);
    if (ours)
        units[unit / 32].fetch_or(bit, std::memory_order_relaxed);
    else
        units[unit / 32].fetch_and(~bit, std::memory_order_relaxed);
}

unsigned UnitOf(const void* p) { return unsigned(reinterpret_cast<uintptr_t>(p) >> kSlabShift); }

bool IsMarked(const std::atomic<uint32_t>* units, const void* p)
{
    const unsigned unit = UnitOf(p);
    return (units[unit / 32].load(std::memory_order_relaxed) >> (unit % 32)) & 1;
}

void MarkUnits(char* base, bool ours)
{
    for (unsigned unit = UnitOf(base); unit < UnitOf(base) + kSlabsPerRegion; ++unit)
        MarkUnit(g_slabUnits, unit, ours);
}

bool IsSlabBlock(const void* p) { return IsMarked(g_slabUnits, p); }

Slab* SlabOf(void* p)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(p) & ~(kSlabBytes - 1));
}

// A new region's slabs all go to the unused list; false when the system has no memory for one.
bool AddRegion()
{
    // VirtualAlloc's reservations start on 64 KB boundaries, which are the slabs' boundaries.
    char* base = static_cast<char*>(VirtualAlloc(nullptr, kRegionBytes, MEM_RESERVE, PAGE_READWRITE));
    if (!base)
        return false;
    for (unsigned i = 0; i < kSlabsPerRegion; ++i)
        if (!VirtualAlloc(base + i * kSlabBytes, kHeaderPage, MEM_COMMIT, PAGE_READWRITE))
        {
            VirtualFree(base, 0, MEM_RELEASE);
            return false;
        }
    Slab* region = reinterpret_cast<Slab*>(base);
    for (unsigned i = kSlabsPerRegion; i-- > 0;)
    {
        Slab* slab = reinterpret_cast<Slab*>(base + i * kSlabBytes);
        slab->region = region;
        slab->listed = false;
        slab->committedEnd = base + i * kSlabBytes + kHeaderPage;
        Push(g_unused, slab);
    }
    region->regionSlabsInUse = 0;
    MarkUnits(base, true);
    g_committedBytes.fetch_add(kSlabsPerRegion * kHeaderPage, std::memory_order_relaxed);
    return true;
}

Slab* TakeSlab(unsigned sizeClass)
{
    if (!g_unused.head && !AddRegion())
        return nullptr;
    Slab* slab = g_unused.head;
    Unlink(g_unused, slab);
    const size_t blockBytes = BlockBytes(sizeClass);
    char* first = reinterpret_cast<char*>(slab) + kHeaderBytes;
    slab->freeBlocks = nullptr;
    slab->fresh = first;
    slab->end = first + (kSlabBytes - kHeaderBytes) / blockBytes * blockBytes;
    slab->used = 0;
    slab->sizeClass = sizeClass;
    ++slab->region->regionSlabsInUse;
    return slab;
}

// Under the lock: the slab's committed pages from `from` (a page boundary) on go back to the system.
void DecommitFrom(Slab* slab, char* from)
{
    if (from < slab->committedEnd && VirtualFree(from, size_t(slab->committedEnd - from), MEM_DECOMMIT))
    {
        g_committedBytes.fetch_sub(size_t(slab->committedEnd - from), std::memory_order_relaxed);
        slab->committedEnd = from;
    }
}

void GiveBackSlab(Slab* slab)
{
    Slab* region = slab->region;
    Push(g_unused, slab);
    if (--region->regionSlabsInUse != 0)
    {
        // Its blocks' pages go back; the header keeps the slab in the unused list.
        DecommitFrom(slab, reinterpret_cast<char*>(slab) + kHeaderPage);
        return;
    }
    // No slab of the region holds a block: every one of them is in the unused list.
    char* base = reinterpret_cast<char*>(region);
    for (unsigned i = 0; i < kSlabsPerRegion; ++i)
        Unlink(g_unused, reinterpret_cast<Slab*>(base + i * kSlabBytes));
    MarkUnits(base, false);
    size_t committed = 0;
    for (unsigned i = 0; i < kSlabsPerRegion; ++i)
        committed += size_t(reinterpret_cast<Slab*>(base + i * kSlabBytes)->committedEnd - (base + i * kSlabBytes));
    g_committedBytes.fetch_sub(committed, std::memory_order_relaxed);
    VirtualFree(base, 0, MEM_RELEASE);
}

// The remote list of a slab no thread owns: a block given back finds the list closed and takes the lock instead.
void* const kClosed = reinterpret_cast<void*>(uintptr_t(1));

bool HasRoom(const Slab* slab) { return slab->freeBlocks || slab->fresh != slab->end; }

// Commits the slab's pages in steps up to the one holding need; false without memory.
bool CommitThrough(Slab* slab, const char* need)
{
    const uintptr_t slabEnd = reinterpret_cast<uintptr_t>(slab) + kSlabBytes;
    const uintptr_t step = (reinterpret_cast<uintptr_t>(need) + kCommitStep - 1) & ~(kCommitStep - 1);
    char* until = reinterpret_cast<char*>(step < slabEnd ? step : slabEnd);
    const size_t bytes = size_t(until - slab->committedEnd);
    if (!VirtualAlloc(slab->committedEnd, bytes, MEM_COMMIT, PAGE_READWRITE))
        return false;
    g_committedBytes.fetch_add(bytes, std::memory_order_relaxed);
    slab->committedEnd = until;
    return true;
}

// A block from the slab (the caller owns it or holds the lock); null when it has none at hand or no memory for it.
void* PopBlock(Slab* slab)
{
    void* p;
    if (slab->freeBlocks)
    {
        p = slab->freeBlocks;
        slab->freeBlocks = *static_cast<void**>(p);
    }
    else if (slab->fresh != slab->end)
    {
        char* next = slab->fresh + BlockBytes(slab->sizeClass);
        if (next > slab->committedEnd && !CommitThrough(slab, next))
            return nullptr;
        p = slab->fresh;
        slab->fresh = next;
    }
    else
        return nullptr;
    ++slab->used;
    return p;
}

void PushFree(Slab* slab, void* p)
{
    *static_cast<void**>(p) = slab->freeBlocks;
    slab->freeBlocks = p;
    --slab->used;
}

// Blocks other threads gave back become the slab's own free blocks.
void TakeRemote(Slab* slab, void* blocks)
{
    while (blocks && blocks != kClosed)
    {
        void* next = *static_cast<void**>(blocks);
        PushFree(slab, blocks);
        blocks = next;
    }
}

// A block of a slab another thread owns goes onto the slab's remote list; false when the list is closed (no thread
// owns the slab). Once the block is on the list the slab is not touched again: its owner may give it back.
bool PushRemote(Slab* slab, void* p)
{
    void* head = slab->remoteBlocks.load(std::memory_order_relaxed);
    do
    {
        if (head == kClosed)
            return false;
        *static_cast<void**>(p) = head;
    } while (!slab->remoteBlocks.compare_exchange_weak(head, p, std::memory_order_release, std::memory_order_relaxed));
    return true;
}

// Under the lock, for a slab no thread owns: with room it is in its class's list; empty, it goes back unless it is
// the class's only one, so that one block taken and given back in turn does not take and release a slab each time.
void Settle(Slab* slab)
{
    if (!HasRoom(slab))
        return;
    List& partial = g_partial[slab->sizeClass];
    if (!slab->listed)
    {
        Push(partial, slab);
        slab->listed = true;
    }
    if (slab->used == 0 && (partial.head != slab || slab->next))
    {
        Unlink(partial, slab);
        slab->listed = false;
        GiveBackSlab(slab);
    }
}

// Under the lock: a slab of the class with room, listed (a new one when none has room); null without memory.
Slab* SlabWithRoom(unsigned sizeClass)
{
    Slab* slab = g_partial[sizeClass].head;
    if (!slab)
    {
        slab = TakeSlab(sizeClass);
        if (!slab)
            return nullptr;
        slab->owner.store(nullptr, std::memory_order_relaxed);
        slab->remoteBlocks.store(kClosed, std::memory_order_relaxed);
        Push(g_partial[sizeClass], slab);
        slab->listed = true;
    }
    return slab;
}

// Under the lock: the pages of the slab's blocks never handed out go back to the system. A thread that ends leaves a
// slab of every size it used mostly short of full; the next thread to take one commits its pages again.
void DecommitFresh(Slab* slab)
{
    constexpr uintptr_t kPage = 4096;
    DecommitFrom(slab, reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(slab->fresh) + kPage - 1) & ~(kPage - 1)));
}

// Under the lock: the owner lets its slab go, with the blocks other threads gave back meanwhile.
void Release(Slab* slab)
{
    slab->owner.store(nullptr, std::memory_order_relaxed);
    TakeRemote(slab, slab->remoteBlocks.exchange(kClosed, std::memory_order_acquire));
    DecommitFresh(slab);
    Settle(slab);
}

// A thread's slabs, one a size.
struct ThreadCache
{
    Slab* active[kClasses];
};

// The thread-local slot of the threads' caches, made at the first allocation; TLS_OUT_OF_INDEXES leaves every thread
// on the shared road.
constexpr DWORD kNoIndexYet = 0xFFFFFFFE;
std::atomic<DWORD> g_cacheIndex{kNoIndexYet};
// In the slot of a thread that has ended (the loader's last calls may still free blocks): the shared road.
ThreadCache* const kThreadEnded = reinterpret_cast<ThreadCache*>(uintptr_t(1));

DWORD CacheIndex()
{
    DWORD index = g_cacheIndex.load(std::memory_order_acquire);
    if (index != kNoIndexYet)
        return index;
    const DWORD error = GetLastError();
    DWORD made = TlsAlloc();
    SetLastError(error);
    if (g_cacheIndex.compare_exchange_strong(index, made, std::memory_order_acq_rel))
        return made;
    if (made != TLS_OUT_OF_INDEXES)
        TlsFree(made);
    return index;
}

// The calling thread's cache; null for the shared road (no slot, no memory for a cache, the thread ending, or none
// made yet where create is false).
ThreadCache* CurrentCache(bool create)
{
    const DWORD index = create ? CacheIndex() : g_cacheIndex.load(std::memory_order_acquire);
    if (index == kNoIndexYet || index == TLS_OUT_OF_INDEXES)
        return nullptr;
    ThreadCache* cache = static_cast<ThreadCache*>(ThreadSlotValue(index));
    if (cache == kThreadEnded)
        return nullptr;
    if (!cache && create)
    {
        cache = static_cast<ThreadCache*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ThreadCache)));
        if (cache)
            SetThreadSlot(index, cache);
    }
    return cache;
}

// For threads without a cache: blocks from the shared slabs, under the lock.
void* AllocateShared(unsigned sizeClass)
{
    g_lock.lock();
    Slab* slab = SlabWithRoom(sizeClass);
    void* p = slab ? PopBlock(slab) : nullptr;
    if (slab && !HasRoom(slab))
    {
        Unlink(g_partial[sizeClass], slab);
        slab->listed = false;
    }
    g_lock.unlock();
    return p;
}

// The thread's slab of the class has no block at hand: it goes back to the shared lists and the thread takes one
// with room.
void* Refill(ThreadCache* cache, unsigned sizeClass)
{
    g_lock.lock();
    if (Slab* spent = cache->active[sizeClass])
    {
        cache->active[sizeClass] = nullptr;
        Release(spent);
    }
    Slab* slab = SlabWithRoom(sizeClass);
    if (!slab)
    {
        g_lock.unlock();
        return nullptr;
    }
    Unlink(g_partial[sizeClass], slab);
    slab->listed = false;
    slab->remoteBlocks.store(nullptr, std::memory_order_relaxed);
    slab->owner.store(cache, std::memory_order_relaxed);
    g_lock.unlock();
    cache->active[sizeClass] = slab;
    return PopBlock(slab);
}

void* AllocateSmall(size_t n)
{
    const unsigned sizeClass = ClassOf(n);
    ThreadCache* cache = CurrentCache(true);
    if (!cache)
        return AllocateShared(sizeClass);
    if (Slab* slab = cache->active[sizeClass])
    {
        if (void* p = PopBlock(slab))
            return p;
        if (void* remote = slab->remoteBlocks.exchange(nullptr, std::memory_order_acquire))
        {
            TakeRemote(slab, remote);
            return PopBlock(slab);
        }
    }
    return Refill(cache, sizeClass);
}

void FreeSmall(void* p)
{
    Slab* slab = SlabOf(p);
    ThreadCache* cache = CurrentCache(false);
    if (cache && slab->owner.load(std::memory_order_relaxed) == cache)
    {
        PushFree(slab, p);
        return;
    }
    if (PushRemote(slab, p))
        return;
    g_lock.lock();
    // A thread may have taken the slab meanwhile; it cannot let it go while the lock is held.
    if (!slab->owner.load(std::memory_order_relaxed) || !PushRemote(slab, p))
    {
        PushFree(slab, p);
        Settle(slab);
    }
    g_lock.unlock();
}

// Run by the loader as each thread ends, in the programs and in the module alike: the thread's slabs go back to
// the shared lists (and to the system where they hold no block).
void NTAPI ThreadEnds(PVOID, DWORD reason, PVOID)
{
    if (reason != DLL_THREAD_DETACH)
        return;
    const DWORD index = g_cacheIndex.load(std::memory_order_acquire);
    if (index == kNoIndexYet || index == TLS_OUT_OF_INDEXES)
        return;
    ThreadCache* cache = static_cast<ThreadCache*>(ThreadSlotValue(index));
    if (!cache || cache == kThreadEnded)
        return;
    SetThreadSlot(index, kThreadEnded);
    g_lock.lock();
    for (Slab*& slab : cache->active)
        if (slab)
        {
            Release(slab);
            slab = nullptr;
        }
    g_lock.unlock();
    HeapFree(GetProcessHeap(), 0, cache);
}

extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK g_smallBlockThreadEnds = ThreadEnds;

constexpr size_t kOwnPagesBytes = size_t(64) << 10;
// Before the block, its committed size (from its start, which is its reservation's); keeps the block at 16 bytes'
// alignment.
constexpr size_t kOwnPagesHeader = 16;

// A block with pages of its own; null where the system has none. VirtualAlloc reserves on 64 KB boundaries: the
// block lies in its reservation's first unit, which no other block shares.
void* AllocateOwnPages(size_t n)
{
    constexpr size_t kPage = 4096;
    if (n > ~size_t(0) - kOwnPagesHeader - kPage)
        return nullptr;
    const size_t bytes = (n + kOwnPagesHeader + kPage - 1) & ~(kPage - 1);
    char* base = static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base)
        return nullptr;
    *reinterpret_cast<size_t*>(base) = bytes;
    MarkUnit(g_ownPagesUnits, UnitOf(base), true);
    g_ownPagesBytes.fetch_add(bytes, std::memory_order_relaxed);
    return base + kOwnPagesHeader;
}

// The pages of a block with pages of its own past its first keep bytes go back to the system; other blocks stay.
void ShrinkOwnPages(void* p, size_t keep)
{
    constexpr size_t kPage = 4096;
    if (!p || !IsMarked(g_ownPagesUnits, p) || keep > ~size_t(0) - kOwnPagesHeader - kPage)
        return;
    char* base = static_cast<char*>(p) - kOwnPagesHeader;
    size_t& committed = *reinterpret_cast<size_t*>(base);
    const size_t kept = (keep + kOwnPagesHeader + kPage - 1) & ~(kPage - 1);
    if (kept < committed && VirtualFree(base + kept, committed - kept, MEM_DECOMMIT))
    {
        g_ownPagesBytes.fetch_sub(committed - kept, std::memory_order_relaxed);
        committed = kept;
    }
}

// Set as the program's objects are constructed, before any drawing is read.
const bool g_shrinkBlockSet = [] {
    odmemory::shrinkBlock.store(&ShrinkOwnPages, std::memory_order_release);
    return true;
}();

// The block goes back to the system at once.
void FreeOwnPages(void* p)
{
    char* base = static_cast<char*>(p) - kOwnPagesHeader;
    const size_t bytes = *reinterpret_cast<size_t*>(base);
    MarkUnit(g_ownPagesUnits, UnitOf(base), false);
    g_ownPagesBytes.fetch_sub(bytes, std::memory_order_relaxed);
    VirtualFree(base, 0, MEM_RELEASE);
}

void* Allocate(size_t n, bool nothrow)
{
    if (n == 0)
        n = 1;
    for (;;)
    {
        void* p = n <= kLargest ? AllocateSmall(n) : n >= kOwnPagesBytes ? AllocateOwnPages(n) : nullptr;
        // A block the slabs or the system cannot give comes from the C runtime's heap, like any mid-sized one.
        if (!p)
            p = std::malloc(n);
        if (p)
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
        {
            if (nothrow)
                return nullptr;
            throw std::bad_alloc();
        }
        if (nothrow)
        {
            try
            {
                handler();
            }
            catch (const std::bad_alloc&)
            {
                return nullptr;
            }
        }
        else
            handler();
    }
}

void Free(void* p) noexcept
{
    if (!p)
        return;
    if (IsSlabBlock(p))
        FreeSmall(p);
    else if (IsMarked(g_ownPagesUnits, p))
        FreeOwnPages(p);
    else
        std::free(p);
}

} // namespace

size_t SmallBlockHeapBytes()
{
    return g_committedBytes.load(std::memory_order_relaxed);
}

size_t OwnPagesBlockBytes()
{
    return g_ownPagesBytes.load(std::memory_order_relaxed);
}

void* operator new(size_t n) { return Allocate(n, false); }
void* operator new[](size_t n) { return Allocate(n, false); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n, true); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n, true); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
