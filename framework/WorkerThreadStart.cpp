// How the Windows programs that link this library start the kit's worker threads: with a stack reservation of what
// the workers' jobs need, not the program's (2 MB in ours, more in some containers). Wine commits a thread's whole
// stack when it starts it and frees an ended thread's stack only when the next thread ends, so after a threaded read
// the stack of its last worker stays committed beside the drawing.
#include "kit/WorkerThreads.h"

#include <windows.h>

namespace {

// The worker jobs measured use a few kilobytes of stack (5.3 KB at most, a display-list range of a large plan; a DWG
// read's decoding 3.3 KB); nested blocks (at most 32 deep) and an exception's unwinding add tens of kilobytes. Wine
// gives no thread less than 1 MB, so a smaller reservation saves nothing there; on Windows only the pages a thread
// touches are committed.
constexpr SIZE_T kWorkerStackBytes = SIZE_T(1) << 20;

DWORD WINAPI WorkerMain(void* body)
{
    auto& work = *static_cast<odworkers::ThreadBody*>(body);
    work.run(work);
    return 0;
}

void* StartWorker(odworkers::ThreadBody& body)
{
    return CreateThread(nullptr, kWorkerStackBytes, WorkerMain, &body, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
}

void JoinWorker(void* thread)
{
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

const odworkers::ThreadStart kWorkerStart{StartWorker, JoinWorker};

} // namespace

// Linked in by name (see CMakeLists.txt): set before any drawing is read, as the program's objects are constructed.
extern "C" const bool g_workerThreadStartSet = [] {
    odworkers::platformThreadStart.store(&kWorkerStart, std::memory_order_release);
    return true;
}();
