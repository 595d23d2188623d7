/*
 * Hosts the control in a frame, opens one drawing in it through late-bound calls, and reports the
 * control's last error, whether the container still answers and which files remain. Download cache
 * contents are captured before the open and compared afterwards, so that snapshot has to come
 * first. A thread timer shares its delay, start tick and done flag with the open through globals
 * and sends Esc to the wait dialog. Failures while listing files or reading memory sizes do not
 * stop the run; they count as nothing found or as zero.
 */
#include "HostOpen.h"
#include "AxHost.h"

#include <shlobj.h>
// Must stand before psapi.h: it maps GetProcessMemoryInfo to the kernel32 export, so psapi.lib is
// not needed.
#define PSAPI_VERSION 2
#include <psapi.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kTempNames[] = {"zudIrerUd23.dwg", "zudIrerUd23.dwf", "zudIrerUd23.mrk"};

// Globals because a timer callback gets no user pointer. The delay and start tick must be set
// before the timer starts.
int g_cancelAfterMs = 0;
DWORD g_startTick = 0;
bool g_cancelled = false;

BOOL CALLBACK FindWaitDialog(HWND hWnd, LPARAM lParam)
{
    // The download wait dialog: its progress bar and message are items 1003 and 1004.
    if (GetDlgItem(hWnd, 1003) && GetDlgItem(hWnd, 1004))
    {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        // FALSE ends the enumeration at the first match; the caller's handle stays null if no
        // window matches.
        return FALSE;
    }
    return TRUE;
}

// Runs inside the control's modal loops too: a thread timer needs no window.
void CALLBACK CancelTick(HWND, UINT, UINT_PTR, DWORD)
{
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives
    // 0x20, or 32 ms.
    if (g_cancelled || GetTickCount() - g_startTick < static_cast<DWORD>(g_cancelAfterMs))
        return;
    HWND hDialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindWaitDialog, reinterpret_cast<LPARAM>(&hDialog));
    // No dialog yet: the flag stays clear, so a later tick looks again.
    if (!hDialog)
        return;
    g_cancelled = true;
    // Posted rather than sent, so the key passes through the message loop as typed input does.
    PostMessageA(hDialog, WM_KEYDOWN, VK_ESCAPE, 0);
}

// Late-bound method call. Several arguments would have to be passed last first, as IDispatch
// expects; the caller keeps ownership of args and clears the result.
HRESULT Call(IUnknown* pControl, const wchar_t* name, VARIANT* args, UINT nArgs, VARIANT* pResult)
{
    IDispatch* pDisp = nullptr;
    HRESULT hr = pControl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDisp));
    if (FAILED(hr))
        return hr;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    hr = pDisp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr))
    {
        DISPPARAMS params = {args, nullptr, nArgs, 0};
        hr = pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, pResult, nullptr, nullptr);
    }
    pDisp->Release();
    return hr;
}

std::wstring Wide(const char* s)
{
    // A length of -1 counts the terminator too, so "a.dwg" gives 6 and the string ends in an extra
    // null; use it through c_str().
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::wstring w(n > 0 ? n : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, s, -1, &w[0], n);
    return w;
}

std::string LeftFiles()
{
    char folder[MAX_PATH + 1] = "";
    // The path comes back with a trailing backslash, so names are appended directly.
    GetTempPathA(MAX_PATH, folder);
    std::string left;
    for (const char* name : kTempNames)
        if (GetFileAttributesA((std::string(folder) + name).c_str()) != INVALID_FILE_ATTRIBUTES)
            left += (left.empty() ? "" : " ") + std::string(name);
    return left.empty() ? "none" : left;
}

// Files of the system's download cache, with their folders, below folder.
void AddCacheFiles(const std::string& folder, int depth, std::set<std::string>& files)
{
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do
    {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            // The root is depth 0, so files are collected from five folder levels, 0 to 4.
            if (depth < 4)
                AddCacheFiles(folder + "\\" + name, depth + 1, files);
        }
        // The cache's own index and folder settings are no download.
        else if (lstrcmpiA(name.c_str(), "index.dat") != 0 && lstrcmpiA(name.c_str(), "desktop.ini") != 0)
            files.insert(folder + "\\" + name);
    } while (FindNextFileA(hFind, &found));
    FindClose(hFind);
}

std::set<std::string> CacheFiles()
{
    std::set<std::string> files;
    char folder[MAX_PATH + 1] = "";
    // If the folder cannot be found the set stays empty.
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, folder)) && *folder)
        AddCacheFiles(folder, 0, files);
    return files;
}

// Names of the cache files that are not among before.
std::string NewCacheFiles(const std::set<std::string>& before)
{
    std::string added;
    for (const std::string& path : CacheFiles())
        if (!before.count(path))
            added += (added.empty() ? "" : " ") + path.substr(path.find_last_of('\\') + 1);
    return added.empty() ? "none" : added;
}

PROCESS_MEMORY_COUNTERS MemoryCounters()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        counters.PeakWorkingSetSize = counters.WorkingSetSize = 0;
    return counters;
}

double PeakWorkingSetMegabytes() { return MemoryCounters().PeakWorkingSetSize / 1048576.0; }

} // namespace

int RunOpen(const char* progId, const char* name, int cancelAfterMs, bool bench, int width, int height)
{
    AxHost host;
    std::string error = host.Create(progId, width, height, true);
    if (!error.empty())
    {
        std::printf("error: the control was not created: %s\n", error.c_str());
        return 1;
    }
    AxHost::Pump(200);
    // Taken after the control has started up, so files cached by then are not blamed on the open.
    const std::set<std::string> cachedBefore = CacheFiles();
    g_cancelAfterMs = cancelAfterMs;
    g_startTick = GetTickCount();
    // With no window, the returned id is the only way to stop the timer.
    UINT_PTR timer = cancelAfterMs > 0 ? SetTimer(nullptr, 0, 50, CancelTick) : 0;

    const double peakBefore = PeakWorkingSetMegabytes();
    LARGE_INTEGER frequency, started, painted;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    VARIANT arg;
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(Wide(name).c_str());
    HRESULT hr = Call(host.Control(), L"SetDwgFile", &arg, 1, nullptr);
    VariantClear(&arg);
    if (timer)
        KillTimer(nullptr, timer);
    // Paint what was opened; when measuring, whatever the open left unpainted is painted at once, and the
    // control's own frames are not drawn again.
    if (bench)
        RedrawWindow(host.Frame(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    else
        InvalidateRect(host.Frame(), nullptr, TRUE);
    // In a bench run RDW_UPDATENOW has already painted before returning, so this time includes the
    // picture. Otherwise the area is only marked, and the Pump below paints it.
    QueryPerformanceCounter(&painted);
    // What the open keeps (the drawing, its display list, the back buffer) against what it only passed through.
    if (bench)
    {
        // The peak covers the whole process life and never falls, hence the separate figure from
        // before the open.
        const PROCESS_MEMORY_COUNTERS after = MemoryCounters();
        std::printf("open to first picture %dx%d: %.3f s, peak working set %.1f MB (%.1f MB before the open, %.1f MB "
                    "after it)\n",
                    width, height, double(painted.QuadPart - started.QuadPart) / double(frequency.QuadPart),
                    after.PeakWorkingSetSize / 1048576.0, peakBefore, after.WorkingSetSize / 1048576.0);
    }
    AxHost::Pump(1000);

    VARIANT last;
    VariantInit(&last);
    Call(host.Control(), L"GetLastError", nullptr, 0, &last);
    std::string text = "(none)";
    if (last.vt == VT_BSTR && last.bstrVal && SysStringLen(last.bstrVal) > 0)
    {
        int n = WideCharToMultiByte(CP_ACP, 0, last.bstrVal, -1, nullptr, 0, nullptr, nullptr);
        std::vector<char> narrow(n > 0 ? n : 1);
        WideCharToMultiByte(CP_ACP, 0, last.bstrVal, -1, narrow.data(), n, nullptr, nullptr);
        text = narrow.data();
    }
    VariantClear(&last);
    DWORD_PTR answer = 0;
    // A failed SetDwgFile call also counts as not alive, whatever the frame answers.
    const bool alive = SUCCEEDED(hr) &&
                       SendMessageTimeoutA(host.Frame(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) != 0;
    const std::string left = LeftFiles();
    const std::string cached = NewCacheFiles(cachedBefore);
    std::printf("error: %s\nalive: %s\nleft: %s\ncached: %s\n", text.c_str(), alive ? "yes" : "no", left.c_str(),
                cached.c_str());
    std::fflush(stdout);
    // New cache files fail the run as well; the error text does not affect the result.
    return alive && left == "none" && cached == "none" ? 0 : 1;
}
