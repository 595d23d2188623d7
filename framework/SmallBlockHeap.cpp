// Operator new and delete of the Windows programs that link this library (the control module, its tests, render).
// Blocks of up to kLargest bytes come from 64 KB slabs that each hold blocks of one size, carved from 1 MB regions of
// VirtualAlloc; larger blocks go to the C runtime's heap as before. The system heap takes a lock, a free-list search
// and a header per block, and opening a drawing allocates millions of small blocks (display-list records, strings,
// vectors). A slab's blocks carry no header: a block's slab is found from its address, and a table of the address
// space's 64 KB units tells which units are slabs. A slab that holds no live block keeps only its header's page
// committed, and a region goes back to the system as soon as none of its slabs holds one.
#include "framework/SmallBlockHeap.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr unsigned kSlabShift = 16;
constexpr uintptr_t kSlabBytes = uintptr_t(1) << kSlabShift;
constexpr unsigned kSlabsPerRegion = 16;
constexpr size_t kRegionBytes = kSlabBytes * kSlabsPerRegion;
constexpr size_t kLargest = 256;
constexpr size_t kGrain = 8;
constexpr unsigned kClasses = kLargest / kGrain;
constexpr unsigned kUnits = unsigned((uint64_t(1) << 32) >> kSlabShift);
constexpr size_t kHeaderPage = 4096;

struct Slab
{
    Slab* next;        // in its class's list of slabs with room, or in the list of unused slabs
    Slab* prev;
    void* freeBlocks;  // blocks given back, each holding the next
    char* fresh;       // the first block never handed out
    char* end;         // past the last whole block
    Slab* region;      // the region's first slab, which counts the region's slabs in use
    unsigned used;     // live blocks
    unsigned regionSlabsInUse;
    unsigned sizeClass;
    bool listed;       // in its class's list
    bool committed;    // its pages past the header's are committed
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
size_t g_committedBytes;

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

void MarkUnits(char* base, bool ours)
{
    const unsigned first = unsigned(reinterpret_cast<uintptr_t>(base) >> kSlabShift);
    for (unsigned unit = first; unit < first + kSlabsPerRegion; ++unit)
    {
        const uint32_t bit = uint32_t(1) << (unit % 32);
        if (ours)
            g_slabUnits[unit / 32].fetch_or(bit, std::memory_order_relaxed);
        else
            g_slabUnits[unit / 32].fetch_and(~bit, std::memory_order_relaxed);
    }
}

bool IsSlabBlock(const void* p)
{
    const unsigned unit = unsigned(reinterpret_cast<uintptr_t>(p) >> kSlabShift);
    return (g_slabUnits[unit / 32].load(std::memory_order_relaxed) >> (unit % 32)) & 1;
}

Slab* SlabOf(void* p)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(p) & ~(kSlabBytes - 1));
}

// A new region's slabs all go to the unused list; false when the system has no memory for one.
bool AddRegion()
{
    // VirtualAlloc's reservations start on 64 KB boundaries, which are the slabs' boundaries.
    char* base = static_cast<char*>(VirtualAlloc(nullptr, kRegionBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base)
        return false;
    Slab* region = reinterpret_cast<Slab*>(base);
    for (unsigned i = kSlabsPerRegion; i-- > 0;)
    {
        Slab* slab = reinterpret_cast<Slab*>(base + i * kSlabBytes);
        slab->region = region;
        slab->listed = false;
        slab->committed = true;
        Push(g_unused, slab);
    }
    region->regionSlabsInUse = 0;
    MarkUnits(base, true);
    g_committedBytes += kRegionBytes;
    return true;
}

Slab* TakeSlab(unsigned sizeClass)
{
    if (!g_unused.head && !AddRegion())
        return nullptr;
    Slab* slab = g_unused.head;
    if (!slab->committed)
    {
        if (!VirtualAlloc(reinterpret_cast<char*>(slab) + kHeaderPage, kSlabBytes - kHeaderPage, MEM_COMMIT,
                          PAGE_READWRITE))
            return nullptr;
        slab->committed = true;
        g_committedBytes += kSlabBytes - kHeaderPage;
    }
    Unlink(g_unused, slab);
    const size_t blockBytes = (sizeClass + 1) * kGrain;
    char* first = reinterpret_cast<char*>(slab) + kHeaderBytes;
    slab->freeBlocks = nullptr;
    slab->fresh = first;
    slab->end = first + (kSlabBytes - kHeaderBytes) / blockBytes * blockBytes;
    slab->used = 0;
    slab->sizeClass = sizeClass;
    ++slab->region->regionSlabsInUse;
    return slab;
}

void GiveBackSlab(Slab* slab)
{
    Slab* region = slab->region;
    Push(g_unused, slab);
    if (--region->regionSlabsInUse != 0)
    {
        // Its blocks' pages go back; the header keeps the slab in the unused list.
        if (VirtualFree(reinterpret_cast<char*>(slab) + kHeaderPage, kSlabBytes - kHeaderPage, MEM_DECOMMIT))
        {
            slab->committed = false;
            g_committedBytes -= kSlabBytes - kHeaderPage;
        }
        return;
    }
    // No slab of the region holds a block: every one of them is in the unused list.
    char* base = reinterpret_cast<char*>(region);
    for (unsigned i = 0; i < kSlabsPerRegion; ++i)
        Unlink(g_unused, reinterpret_cast<Slab*>(base + i * kSlabBytes));
    MarkUnits(base, false);
    for (unsigned i = 0; i < kSlabsPerRegion; ++i)
        if (!reinterpret_cast<Slab*>(base + i * kSlabBytes)->committed)
            g_committedBytes += kSlabBytes - kHeaderPage;
    g_committedBytes -= kRegionBytes;
    VirtualFree(base, 0, MEM_RELEASE);
}

void* AllocateSmall(size_t n)
{
    const unsigned sizeClass = unsigned((n + kGrain - 1) / kGrain) - 1;
    g_lock.lock();
    Slab* slab = g_partial[sizeClass].head;
    if (!slab)
    {
        slab = TakeSlab(sizeClass);
        if (!slab)
        {
            g_lock.unlock();
            return nullptr;
        }
        Push(g_partial[sizeClass], slab);
        slab->listed = true;
    }
    void* p;
    if (slab->freeBlocks)
    {
        p = slab->freeBlocks;
        slab->freeBlocks = *static_cast<void**>(p);
    }
    else
    {
        p = slab->fresh;
        slab->fresh += (sizeClass + 1) * kGrain;
    }
    ++slab->used;
    if (!slab->freeBlocks && slab->fresh == slab->end)
    {
        Unlink(g_partial[sizeClass], slab);
        slab->listed = false;
    }
    g_lock.unlock();
    return p;
}

void FreeSmall(void* p)
{
    Slab* slab = SlabOf(p);
    g_lock.lock();
    *static_cast<void**>(p) = slab->freeBlocks;
    slab->freeBlocks = p;
    List& partial = g_partial[slab->sizeClass];
    if (!slab->listed)
    {
        Push(partial, slab);
        slab->listed = true;
    }
    // An empty slab stays for its class while it is the class's only one, so that one block taken and given back
    // in turn does not take and release a slab each time.
    if (--slab->used == 0 && (partial.head != slab || slab->next))
    {
        Unlink(partial, slab);
        slab->listed = false;
        GiveBackSlab(slab);
    }
    g_lock.unlock();
}

void* Allocate(size_t n, bool nothrow)
{
    if (n == 0)
        n = 1;
    for (;;)
    {
        void* p = n <= kLargest ? AllocateSmall(n) : nullptr;
        // A small block the slabs cannot give comes from the C runtime's heap, like any large one.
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
    else
        std::free(p);
}

} // namespace

size_t SmallBlockHeapBytes()
{
    g_lock.lock();
    const size_t bytes = g_committedBytes;
    g_lock.unlock();
    return bytes;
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
