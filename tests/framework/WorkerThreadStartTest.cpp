// The kit's worker threads in the programs that link the runtime: started with a stack reservation of their own
// (not the program's whole reserve, which Wine commits at once), every job done, every thread ended by the time the
// call that started it returns.
#include <gtest/gtest.h>

#include "kit/WorkerThreads.h"

#include <atomic>
#include <memory>
#include <vector>

#include <windows.h>

namespace {

size_t StackReservationHere()
{
    MEMORY_BASIC_INFORMATION mbi = {};
    const char here = 0;
    if (VirtualQuery(&here, &mbi, sizeof mbi) != sizeof mbi)
        return 0;
    return size_t(static_cast<char*>(reinterpret_cast<NT_TIB*>(NtCurrentTeb())->StackBase) -
                  static_cast<char*>(mbi.AllocationBase));
}

size_t ProgramStackReserve()
{
    const auto* image = reinterpret_cast<const char*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew)->OptionalHeader.SizeOfStackReserve;
}

TEST(WorkerThreadStart, WorkersTakeTheirOwnStackAndEndWithTheirCall)
{
    ASSERT_NE(odworkers::platformThreadStart.load(), nullptr);
    const DWORD caller = GetCurrentThreadId();
    constexpr size_t kJobs = 64;
    std::vector<DWORD> threads(kJobs);
    std::vector<size_t> reserved(kJobs);
    std::vector<std::unique_ptr<int>> blocks(kJobs);
    odworkers::runJobs(kJobs, 4, [&](size_t i) {
        threads[i] = GetCurrentThreadId();
        reserved[i] = StackReservationHere();
        blocks[i] = std::make_unique<int>(int(i));  // freed by the caller
        Sleep(1);                                  // so that the workers take their share
    });
    size_t onWorkers = 0;
    for (size_t i = 0; i < kJobs; ++i)
    {
        ASSERT_EQ(*blocks[i], int(i));
        if (threads[i] == caller)
            continue;
        ++onWorkers;
        EXPECT_LE(reserved[i], size_t(1) << 20) << "job " << i;
        EXPECT_LT(reserved[i], ProgramStackReserve()) << "job " << i;
        if (HANDLE h = OpenThread(SYNCHRONIZE, FALSE, threads[i]))
        {
            EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0) << "a worker outlived its call";
            CloseHandle(h);
        }
    }
    EXPECT_GT(onWorkers, 0u);
}

} // namespace
