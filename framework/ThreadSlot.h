// A TLS slot read and written without touching the thread's last error: TlsGetValue clears it, which code asking
// for memory or a thread-local variable does not expect. Slots below 64 are read from the thread's block directly.
#pragma once
#include <windows.h>
#include <winternl.h>

inline void* ThreadSlotValue(DWORD index)
{
    if (index < 64)
        return reinterpret_cast<TEB*>(NtCurrentTeb())->TlsSlots[index];
    const DWORD error = GetLastError();
    void* value = TlsGetValue(index);
    SetLastError(error);
    return value;
}

inline void SetThreadSlot(DWORD index, void* value)
{
    const DWORD error = GetLastError();
    TlsSetValue(index, value);
    SetLastError(error);
}
