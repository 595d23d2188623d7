// Thread-local variables of the Windows programs that link this library. The toolchain emulates them: every access
// calls __emutls_get_address, whose own road asks the threads library for the thread's table of variables (the last
// error saved and restored around a system call, a spin lock taken and given back): tens of nanoseconds a read, and
// the kit reads one for every object a drawing read makes and every entity its display list walks. Here the table
// hangs in a TLS slot of the thread's own block, read directly; the variables themselves are made as before (each
// from its initial image on the thread's first access, aligned as asked) and go with their thread.
#include <windows.h>
#include "framework/ThreadSlot.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// What the compiler emits for each thread-local variable.
struct EmulatedVariable
{
    unsigned size;
    unsigned align;
    union
    {
        uintptr_t offset;  // 1 + the variable's place in every thread's table, 0 until its first access
        void* ptr;
    } loc;
    const void* initial;  // its initial image, null for zeros
};

// A thread's variables by their places; a place not yet used holds null.
struct Table
{
    uintptr_t size;
    void* data[1];
};

constexpr DWORD kNoIndexYet = 0xFFFFFFFE;
std::atomic<DWORD> g_index{kNoIndexYet};
SRWLOCK g_placesLock = SRWLOCK_INIT;
uintptr_t g_places = 0;

DWORD TableIndex()
{
    DWORD index = g_index.load(std::memory_order_acquire);
    if (index != kNoIndexYet)
        return index;
    const DWORD error = GetLastError();
    const DWORD made = TlsAlloc();
    SetLastError(error);
    if (made == TLS_OUT_OF_INDEXES)
        std::abort();  // as the toolchain's own road does when it gets no key
    if (g_index.compare_exchange_strong(index, made, std::memory_order_acq_rel))
        return made;
    TlsFree(made);
    return index;
}

Table* ThreadTable(DWORD index)
{
    return static_cast<Table*>(ThreadSlotValue(index));
}

uintptr_t PlaceOf(EmulatedVariable* variable)
{
    AcquireSRWLockExclusive(&g_placesLock);
    uintptr_t offset = variable->loc.offset;
    if (offset == 0)
    {
        offset = ++g_places;
        __atomic_store_n(&variable->loc.offset, offset, __ATOMIC_RELEASE);
    }
    ReleaseSRWLockExclusive(&g_placesLock);
    return offset;
}

// The thread's table grown to hold place offset (with room for some more), zeros in the new places.
Table* Grow(DWORD index, Table* table, uintptr_t offset)
{
    const uintptr_t oldSize = table ? table->size : 0;
    uintptr_t size = offset + 32;
    if (size < 2 * oldSize)
        size = 2 * oldSize;
    Table* grown = static_cast<Table*>(std::realloc(table, sizeof(Table) + (size - 1) * sizeof(void*)));
    if (!grown)
        std::abort();  // as the toolchain's own road does without memory
    std::memset(grown->data + oldSize, 0, (size - oldSize) * sizeof(void*));
    grown->size = size;
    SetThreadSlot(index, grown);
    return grown;
}

// The variable's storage for this thread; the block it came from is kept just before it.
void* Make(const EmulatedVariable* variable)
{
    const size_t align = variable->align > sizeof(void*) ? variable->align : sizeof(void*);
    void* block = std::malloc(variable->size + sizeof(void*) + align - 1);
    if (!block)
        std::abort();
    const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + sizeof(void*) + align - 1) & ~uintptr_t(align - 1);
    void* storage = reinterpret_cast<void*>(at);
    static_cast<void**>(storage)[-1] = block;
    if (variable->initial)
        std::memcpy(storage, variable->initial, variable->size);
    else
        std::memset(storage, 0, variable->size);
    return storage;
}

// Run by the loader as each thread ends: the thread's variables and their table go.
void NTAPI ThreadEnds(PVOID, DWORD reason, PVOID)
{
    if (reason != DLL_THREAD_DETACH)
        return;
    const DWORD index = g_index.load(std::memory_order_acquire);
    if (index == kNoIndexYet)
        return;
    Table* table = ThreadTable(index);
    if (!table)
        return;
    SetThreadSlot(index, nullptr);
    for (uintptr_t i = 0; i < table->size; ++i)
        if (table->data[i])
            std::free(static_cast<void**>(table->data[i])[-1]);
    std::free(table);
}

} // namespace

extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK g_emulatedTlsThreadEnds = ThreadEnds;

extern "C" void* __emutls_get_address(void* object)
{
    EmulatedVariable* variable = static_cast<EmulatedVariable*>(object);
    uintptr_t offset = __atomic_load_n(&variable->loc.offset, __ATOMIC_ACQUIRE);
    if (__builtin_expect(offset == 0, 0))
        offset = PlaceOf(variable);
    const DWORD index = TableIndex();
    Table* table = ThreadTable(index);
    if (__builtin_expect(!table || offset > table->size, 0))
        table = Grow(index, table, offset);
    void*& storage = table->data[offset - 1];
    if (__builtin_expect(!storage, 0))
        storage = Make(variable);
    return storage;
}

// A variable of common linkage: its largest size, alignment and image among the objects that declare it.
extern "C" void __emutls_register_common(void* object, unsigned size, unsigned align, void* initial)
{
    EmulatedVariable* variable = static_cast<EmulatedVariable*>(object);
    if (variable->size < size)
    {
        variable->size = size;
        variable->initial = nullptr;
    }
    if (variable->align < align)
        variable->align = align;
    if (initial && size == variable->size)
        variable->initial = initial;
}
