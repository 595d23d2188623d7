// Downloads behind the wait dialog, from a small http server that the test runs on 127.0.0.1.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "control/Callback.h"
#include "control/DownloadWaitDlg.h"
#include "download.h"
#include "support/LoopbackServer.h"

namespace {

using loopback::LoopbackServer;
using loopback::Winsock;

// Every wait of these tests ends: the server's waits, the dialog's (closed by a watchdog) and
// the waits for a worker to finish.
constexpr ULONGLONG kDialogLimitMs = 20000;
// Limits each call of WaitForWorkers, counted from the moment of the call.
constexpr DWORD kWorkerLimitMs = 15000;

// Called by EnumThreadWindows for each top-level window of the thread; lParam carries the address
// of the caller's HWND. A window must have both the text and the progress item to match, so other
// windows of the test thread are passed over.
BOOL CALLBACK MatchWaitDialog(HWND hWnd, LPARAM lParam)
{
    if (::GetDlgItem(hWnd, IDC_DOWNLOAD_TEXT) && ::GetDlgItem(hWnd, IDC_DOWNLOAD_PROGRESS))
    {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        // FALSE ends the enumeration, so the first match stays in the caller's variable.
        return FALSE;
    }
    return TRUE;
}

// The wait dialog of this thread, found by its template's items.
HWND FindWaitDialog()
{
    // Stays null when nothing matches; the tests read null as "the dialog is closed".
    HWND hFound = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &MatchWaitDialog, reinterpret_cast<LPARAM>(&hFound));
    return hFound;
}

// Watches the modal loop from a thread timer: calls onTick with the dialog every 50 ms and, past
// the limit, destroys the dialog so that a stuck download fails the test instead of hanging it.
class DialogWatch
{
public:
    // Receives null while no dialog is up, so a callback has to check the handle before using it.
    // It may stay empty: the time limit works without it.
    std::function<void(HWND)> onTick;
    bool m_bTimedOut = false;

    // Build the watch on the thread that runs the dialog, before DoModal: the timer belongs to
    // this thread and fires through whatever message loop runs on it. The limit counts from here,
    // so several dialogs run under one watch share the same 20 seconds.
    DialogWatch()
    {
        s_pCurrent = this;
        m_start = ::GetTickCount64();
        // With a null window the system ignores the id passed in and returns a new one, which
        // KillTimer needs later.
        m_timer = ::SetTimer(nullptr, 0, 50, &DialogWatch::Tick);
    }
    ~DialogWatch()
    {
        ::KillTimer(nullptr, m_timer);
        // KillTimer does not remove a WM_TIMER that is already queued. Clearing the pointer makes
        // such a late tick return at once instead of using a dead object.
        s_pCurrent = nullptr;
    }

private:
    // A timer procedure gets no user pointer, so the tick finds its object through s_pCurrent.
    // That allows one live watch at a time.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        DialogWatch* pWatch = s_pCurrent;
        // A callback may run a message loop of its own, as a second DoModal does, and that loop
        // delivers further ticks. They are dropped until the outer callback has returned.
        if (!pWatch || pWatch->m_bInTick)
            return;
        pWatch->m_bInTick = true;
        HWND hDlg = FindWaitDialog();
        if (::GetTickCount64() - pWatch->m_start > kDialogLimitMs)
        {
            // Set even if no dialog is found. Once past the limit the callback is not called any
            // more; each tick just destroys the dialog it finds.
            pWatch->m_bTimedOut = true;
            if (hDlg)
                ::DestroyWindow(hDlg);
        }
        else if (pWatch->onTick)
        {
            pWatch->onTick(hDlg);
        }
        pWatch->m_bInTick = false;
    }

    static DialogWatch* s_pCurrent;
    UINT_PTR m_timer = 0;
    ULONGLONG m_start = 0;
    bool m_bInTick = false;
};
DialogWatch* DialogWatch::s_pCurrent = nullptr;

// Pumps this thread's messages until no worker is left, at most kWorkerLimitMs.
bool WaitForWorkers()
{
    const ULONGLONG start = ::GetTickCount64();
    // The state is looked at again after every message or every 20 ms, whichever comes first.
    // Pumping keeps this thread's windows answering messages from other threads during the wait.
    // With no worker running the function returns true at once.
    while (CDwonloadWaitDlg::IsDownloadRunning())
    {
        if (::GetTickCount64() - start > kWorkerLimitMs)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return true;
}

// A failed query for whatever reason counts as "no file".
bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Binary mode keeps line ends as they are, so the result can be compared byte for byte with a
// served body. A file that can't be opened gives an empty string.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Expected texts are built with the shell's size formatter rather than written out as literals.
std::string ByteSize(ULONG n)
{
    char sz[64] = "";
    ::StrFormatByteSizeA(n, sz, sizeof sz);
    return sz;
}

std::string DialogText(HWND hDlg)
{
    char sz[512] = "";
    ::GetDlgItemTextA(hDlg, IDC_DOWNLOAD_TEXT, sz, sizeof sz);
    return sz;
}

// The bar's position is read as a percentage, which holds for a bar range of 0 to 100.
int DialogPercent(HWND hDlg) { return (int)::SendDlgItemMessageA(hDlg, IDC_DOWNLOAD_PROGRESS, PBM_GETPOS, 0, 0); }

// Gives each test its own server and a local path without a leftover file. Tests drive the dialog
// through Run and read its result fields after that.
class Download : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(Winsock::Get().Ready());
        ASSERT_TRUE(m_server.Ready());
        char szTemp[MAX_PATH] = "";
        ASSERT_NE(::GetTempPathA(MAX_PATH, szTemp), 0u);
        // The process id keeps two test processes apart. Tests of one process share the path,
        // which is why the file is deleted both before and after each test.
        m_strLocal = std::string(szTemp) + "quillon-download-" + std::to_string(::GetCurrentProcessId()) + ".bin";
        ::DeleteFileA(m_strLocal.c_str());
    }
    void TearDown() override
    {
        // The order matters: a worker may be waiting for a held-back answer, so the server lets go
        // first, then the worker ends, and then the file it may have been writing is deleted.
        m_server.Release();
        EXPECT_TRUE(WaitForWorkers()) << "a download worker did not end";
        ::DeleteFileA(m_strLocal.c_str());
    }

    // Runs the wait dialog on url with the watch's ticks; the dialog is closed on return.
    void Run(CDwonloadWaitDlg& dlg, const std::string& url, DialogWatch& watch)
    {
        // Address and local file must be set before DoModal, which returns once the dialog has
        // ended, by itself or through the watch.
        dlg.m_strAddress = url.c_str();
        dlg.m_strLocalFile = m_strLocal.c_str();
        dlg.DoModal();
        // A dialog that the watch had to destroy also makes DoModal return, so the flag is what
        // tells a stuck download from one that ended.
        EXPECT_FALSE(watch.m_bTimedOut) << "the dialog did not close by itself: " << url;
        EXPECT_EQ(FindWaitDialog(), nullptr);
    }

    LoopbackServer m_server;
    std::string m_strLocal;
};

struct OutcomeCase
{
    const char* pszName;
    const char* pszPath;  // null: a loopback port where nothing listens
    int nResult;  // 1: the served body arrives whole
};

// gtest finds this overload when it prints a parameter; without it the raw bytes of the struct
// would be shown, pointers included.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.pszName; }

class DownloadOutcome : public Download, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(DownloadOutcome, ResultTellsWhetherTheWholeFileArrived)
{
    const OutcomeCase& c = GetParam();
    // A null path selects a port without a listener, so the connection itself fails and m_server
    // is not involved.
    const std::string url = c.pszPath ? m_server.Url(c.pszPath)
                                      : "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/file";
    DialogWatch watch;
    CDwonloadWaitDlg dlg;
    Run(dlg, url, watch);

    EXPECT_EQ(dlg.m_nResult, c.nResult);
    if (c.nResult == 1)
    {
        EXPECT_EQ(dlg.GetErrorCode(), S_OK);
        EXPECT_TRUE(dlg.GetErrorText().IsEmpty());
        ASSERT_TRUE(FileExists(m_strLocal));
        // The comparison sits inside EXPECT_TRUE, so a mismatch prints the message and not two
        // whole bodies.
        EXPECT_TRUE(ReadWholeFile(m_strLocal) == m_server.m_body) << "the local file differs from the served body";
    }
    else
    {
        EXPECT_TRUE(FAILED(dlg.GetErrorCode()));
        // rfind with position 0 can match at the start alone, so this is a "starts with" test. The
        // error number after the prefix is left open, and the two blanks belong to the text.
        EXPECT_EQ(std::string(dlg.GetErrorText()).rfind("Download failed.  Error = 0x", 0), 0u)
            << dlg.GetErrorText().GetString();
        EXPECT_FALSE(FileExists(m_strLocal)) << "a failed download left its local file";
    }
    EXPECT_TRUE(WaitForWorkers());
}

// The last argument turns pszName into the test name, so the names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Loopback, DownloadOutcome,
    ::testing::Values(OutcomeCase{"WholeFile", "/file", 1}, OutcomeCase{"NoAnnouncedLength", "/nolength", 1},
                      // The download service itself answers success for these two.
                      OutcomeCase{"NotFound", "/missing", 0}, OutcomeCase{"ClosedBeforeTheAnnouncedLength", "/short", 0},
                      OutcomeCase{"ConnectionRefused", nullptr, 0}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.pszName); });

TEST_F(Download, EntryPointReturnsTheResultFlag)
{
    // No callback is set: the watch serves as a time limit for the calls below, which share its 20
    // seconds.
    DialogWatch watch;
    EXPECT_EQ(DownloadToFile(nullptr, CRect(10, 20, 410, 220), m_server.Url("/file").c_str(), m_strLocal.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(m_strLocal), m_server.m_body);
    // Runs after a success, so a result left over from the first call would show up as 1.
    EXPECT_EQ(DownloadToFile(nullptr, CRect(10, 20, 410, 220), m_server.Url("/missing").c_str(), m_strLocal.c_str()),
              0);
    EXPECT_FALSE(watch.m_bTimedOut);
    EXPECT_EQ(FindWaitDialog(), nullptr);
    EXPECT_EQ(DownloadToFile(nullptr, CRect(), "", m_strLocal.c_str()), 0);
}

// What the dialog shows half-way through a download that the server holds back.
struct ProgressCase
{
    const char* pszName;
    const char* pszPath;
    // The bytes the server sends before it holds back the rest.
    ULONG ulShown;
    ULONG ulTotal;  // 0: the server announces no length
    // Without a total there is nothing to divide by, and the bar is expected to stay at 0.
    int nPercent;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.pszName; }

class DownloadProgress : public Download, public ::testing::WithParamInterface<ProgressCase>
{
};

// The callback works in steps over several ticks: wait until the server has sent its first part,
// poll until the dialog shows it, press Enter, check on a later tick that the dialog is still
// there, then release the server so that the download completes.
TEST_P(DownloadProgress, ShowsTheBytesSoFarOverTheView)
{
    const ProgressCase& c = GetParam();
    const std::string expected = c.ulTotal ? "Downloaded " + ByteSize(c.ulShown) + " of " + ByteSize(c.ulTotal)
                                           : "Downloaded " + ByteSize(c.ulShown) + " (total size unknown)";
    const CRect rcView(40, 60, 540, 460);
    std::string shownText;
    int nShownPercent = -1;
    CRect rcShown;
    bool bSeen = false;
    bool bSurvivedEnter = false;
    int nTicksSincePartial = 0;
    std::string title, status;
    LONG lStyle = 0;

    DialogWatch watch;
    watch.onTick = [&](HWND hDlg) {
        // Once bSurvivedEnter is set the captured values stay frozen; later ticks would overwrite
        // them with the progress of the released remainder.
        if (!hDlg || !m_server.PartialSent() || bSurvivedEnter)
            return;
        // Counts the ticks spent waiting for the text: 120 ticks of 50 ms are about 6 seconds.
        ++nTicksSincePartial;
        // Everything is copied while the dialog lives, because its window is gone when the
        // expectations run.
        shownText = DialogText(hDlg);
        nShownPercent = DialogPercent(hDlg);
        ::GetWindowRect(hDlg, &rcShown);
        char sz[128] = "";
        ::GetDlgItemTextA(hDlg, IDC_DOWNLOAD_TITLE, sz, sizeof sz);
        title = sz;
        ::GetDlgItemTextA(hDlg, IDC_DOWNLOAD_STATUS, sz, sizeof sz);
        status = sz;
        lStyle = ::GetWindowLongA(hDlg, GWL_STYLE);
        // Give the report of the held-back part a moment to arrive.
        if (shownText != expected && nTicksSincePartial < 120)
            return;
        // Reached with the expected text or at the 120th tick. In the second case the test goes on
        // with the wrong text, so the comparison at the end reports it long before the watch's 20
        // seconds are over.
        if (!bSeen)
        {
            // Enter does not end the download; the key goes through the modal loop before the next tick.
            bSeen = true;
            ::SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
            ::PostMessageA(hDlg, WM_KEYDOWN, VK_RETURN, 0);
            // Leaving the callback lets the modal loop fetch the posted key, which comes ahead of
            // the next WM_TIMER.
            return;
        }
        // If Enter had closed the dialog, the following ticks would get null and return early, and
        // the flag would stay false.
        bSurvivedEnter = ::IsWindow(hDlg) && ::IsWindowVisible(hDlg);
        m_server.Release();
    };
    CDwonloadWaitDlg dlg;
    // The placement is in screen coordinates: the window rectangle is later compared with it edge
    // for edge.
    dlg.m_rcPlacement = rcView;
    Run(dlg, m_server.Url(c.pszPath), watch);

    EXPECT_EQ(shownText, expected);
    EXPECT_EQ(nShownPercent, c.nPercent);
    EXPECT_TRUE(::EqualRect(&rcShown, &rcView)) << rcShown.left << "," << rcShown.top << "," << rcShown.right << ","
                                                 << rcShown.bottom;
    EXPECT_EQ(title, "Download the file ... Please waiting");
    EXPECT_EQ(status, "Status:");
    EXPECT_TRUE(lStyle & WS_POPUP);
    // WS_CAPTION already contains WS_BORDER and WS_DLGFRAME, so a single frame bit is enough to
    // fail this.
    EXPECT_FALSE(lStyle & (WS_CAPTION | WS_BORDER | WS_THICKFRAME)) << std::hex << lStyle;
    EXPECT_TRUE(bSurvivedEnter) << "Enter ended the download";
    EXPECT_EQ(dlg.m_nResult, 1);
    // A case with a total uses "/stall" and its body, the other one "/stallopen" with the body
    // sent without a length.
    EXPECT_EQ(ReadWholeFile(m_strLocal), c.ulTotal ? m_server.m_stallBody : m_server.m_openBody);
}

// 1024 of 2048 bytes gives 50 percent; 700 bytes of an unknown total give 0.
INSTANTIATE_TEST_SUITE_P(Loopback, DownloadProgress,
                         ::testing::Values(ProgressCase{"AnnouncedLength", "/stall", 1024, 2048, 50},
                                           ProgressCase{"UnknownLength", "/stallopen", 700, 0, 0}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) {
                             return std::string(info.param.pszName);
                         });

// The requests are posted, not sent, so they pass through the modal loop after the tick has
// returned. The two keys depend on this, since the loop is where a dialog's keys are translated.
TEST_F(Download, CancelAndCloseRequestsEndTheDownloadAtOnce)
{
    struct Case
    {
        const char* what;
        std::function<void(HWND)> request;
    } cases[] = {
        {"Esc", [](HWND h) { ::PostMessageA(h, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"the cancel command", [](HWND h) { ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0); }},
        {"a close request", [](HWND h) { ::PostMessageA(h, WM_CLOSE, 0, 0); }},
        {"the system close", [](HWND h) { ::PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Case& c : cases)
    {
        // Both the time of the request and the mark that it was made: while it is 0 the next tick
        // may still ask.
        ULONGLONG tAsked = 0;
        DialogWatch watch;
        watch.onTick = [&](HWND hDlg) {
            if (hDlg && m_server.PartialSent() && !tAsked)
            {
                tAsked = ::GetTickCount64();
                c.request(hDlg);
            }
        };
        CDwonloadWaitDlg dlg;
        Run(dlg, m_server.Url("/stall"), watch);
        // Taken before the server is released, so a short time proves that the dialog did not wait
        // for the rest of the body.
        const ULONGLONG msTaken = ::GetTickCount64() - tAsked;
        EXPECT_NE(tAsked, 0u) << c.what;
        EXPECT_LT(msTaken, 1500u) << c.what << ": the download went on after the request";
        EXPECT_EQ(dlg.m_nResult, 0) << c.what;
        EXPECT_EQ(dlg.GetErrorCode(), E_ABORT) << c.what;
        EXPECT_STREQ(dlg.GetReasonText(), "the download was cancelled") << c.what;
        // Release lets a worker that still waits for data finish; the file is checked after that,
        // since the worker may outlive the dialog. Rearm follows when no worker is left, because
        // the next pass again needs a server that holds back.
        m_server.Release();
        ASSERT_TRUE(WaitForWorkers()) << c.what;
        EXPECT_FALSE(FileExists(m_strLocal)) << c.what << ": the cancelled download left its local file";
        m_server.Rearm();
    }
}

// The limits of a download: time without data, size, redirections; each failure leaves no local file.
TEST_F(Download, LimitsEndTheDownloadWithTheirReason)
{
    // The expected reasons quote these numbers: 64 * 1024 bytes appear as "64.0 KB", 1000 ms as "1
    // seconds", and ten redirections as "more than 10".
    CDownloadLimits limits;
    limits.ullMaxBytes = 64 * 1024;
    limits.dwIdleMs = 1000;
    limits.nMaxRedirects = 10;
    SetDownloadLimitsForTest(&limits);
    struct Case
    {
        const char* what;
        const char* pszPath;
        int nResult;
        const char* pszReason;  // the start of it
    } cases[] = {
        {"a server that stops sending", "/stall", 0, "no data arrived for 1 seconds"},
        {"a redirection to itself", "/loop", 0, "more than 10 redirections"},
        {"one redirection", "/redirect", 1, ""},
        {"a file within the limits", "/file", 1, ""},
        // The server goes on sending these until it notices that nobody reads: they come last.
        {"a body that never ends", "/endless", 0, "the file is larger than the download limit of 64.0 KB"},
        {"an announced size above the limit", "/huge", 0, "the file is larger than the download limit"},
    };
    for (const Case& c : cases)
    {
        DialogWatch watch;
        CDwonloadWaitDlg dlg;
        const ULONGLONG tStart = ::GetTickCount64();
        Run(dlg, m_server.Url(c.pszPath), watch);
        // Well below the watch's 20 seconds, so a limit that works too slowly fails here even if
        // the dialog closes by itself.
        EXPECT_LT(::GetTickCount64() - tStart, 8000u) << c.what;
        EXPECT_EQ(dlg.m_nResult, c.nResult) << c.what;
        EXPECT_EQ(std::string(dlg.GetReasonText()).rfind(c.pszReason, 0), 0u) << c.what << ": " << dlg.GetReasonText();
        if (c.nResult)
            EXPECT_EQ(ReadWholeFile(m_strLocal), m_server.m_body) << c.what;
        else
        {
            EXPECT_FALSE(dlg.GetReasonText().IsEmpty()) << c.what;
            // The reason must not contain the path of the local file; Find returns -1 when the
            // text does not occur.
            EXPECT_EQ(dlg.GetReasonText().Find(m_strLocal.c_str()), -1) << c.what;
            // This wait comes before the server is released, so the worker has to end through the
            // limit itself and not because the server gives way.
            ASSERT_TRUE(WaitForWorkers()) << c.what;
            EXPECT_FALSE(FileExists(m_strLocal)) << c.what << ": the failed download left its local file";
        }
        m_server.Release();
        ASSERT_TRUE(WaitForWorkers()) << c.what;
        m_server.Rearm();
    }
    SetDownloadLimitsForTest(nullptr);
}

TEST_F(Download, DialogEndedFromOutsideLeavesTheWorkerHarmless)
{
    // The watch also serves the second download below. With the flag left set, its ticks no longer
    // destroy anything.
    bool bDestroyed = false;
    DialogWatch watch;
    watch.onTick = [&](HWND hDlg) {
        if (hDlg && m_server.PartialSent() && !bDestroyed)
        {
            bDestroyed = true;
            ::DestroyWindow(hDlg);  // as when the dialog's owner goes away mid-download
        }
    };
    {
        CDwonloadWaitDlg dlg;
        Run(dlg, m_server.Url("/stall"), watch);
        EXPECT_EQ(dlg.m_nResult, 0);
    }  // the dialog object is gone, its worker may still wait for the server
    // The worker gets its data after the dialog object has been destroyed. It must finish without
    // that object and still remove its file.
    m_server.Release();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_FALSE(FileExists(m_strLocal)) << "the abandoned download left its local file";

    // A new download to the same path shows that the abandoned one left nothing behind that blocks
    // it.
    CDwonloadWaitDlg next;
    Run(next, m_server.Url("/file"), watch);
    EXPECT_EQ(next.m_nResult, 1);
    EXPECT_EQ(ReadWholeFile(m_strLocal), m_server.m_body);
}

TEST_F(Download, ASecondDownloadWhileOneRunsEndsAtOnce)
{
    // The container's calls reach the control inside the modal loop: a second download then
    // would share the running one's local file.
    int nSecondResult = -1;
    HRESULT hrSecond = S_OK;
    DialogWatch watch;
    watch.onTick = [&](HWND hDlg) {
        // -1 means "not tried yet". The second dialog runs inside this callback and sets the
        // result to another value, so one attempt is made.
        if (!hDlg || !m_server.PartialSent() || nSecondResult != -1)
            return;
        CDwonloadWaitDlg second;
        second.m_strAddress = m_server.Url("/file").c_str();
        second.m_strLocalFile = m_strLocal.c_str();
        second.DoModal();
        nSecondResult = second.m_nResult;
        hrSecond = second.GetErrorCode();
        // Released after the second attempt has ended, so the first download is certainly still
        // running throughout it.
        m_server.Release();
    };
    CDwonloadWaitDlg first;
    Run(first, m_server.Url("/stall"), watch);

    EXPECT_EQ(nSecondResult, 0);
    EXPECT_EQ(hrSecond, HRESULT_FROM_WIN32(ERROR_BUSY));
    // One request in total: the second download was refused before it reached the server.
    EXPECT_EQ(m_server.Requests(), 1);
    EXPECT_EQ(first.m_nResult, 1);
    EXPECT_EQ(ReadWholeFile(m_strLocal), m_server.m_stallBody);
}

TEST_F(Download, CancelFlagStopsTheRunningDownload)
{
    bool bCancelled = false;
    DialogWatch watch;
    watch.onTick = [&](HWND hDlg) {
        if (hDlg && m_server.PartialSent() && !bCancelled)
        {
            bCancelled = true;
            // Set before the release: the flag is looked at when progress is reported, and the
            // data let go next is what brings further reports.
            g_bDownloadCancel = TRUE;
            m_server.Release();
        }
    };
    CDwonloadWaitDlg dlg;
    Run(dlg, m_server.Url("/stall"), watch);
    EXPECT_EQ(dlg.m_nResult, 0);
    EXPECT_FALSE(FileExists(m_strLocal));

    // The next download clears the flag.
    CDwonloadWaitDlg next;
    Run(next, m_server.Url("/file"), watch);
    EXPECT_EQ(next.m_nResult, 1);
    // Without this reset a single cancel would stop the downloads that follow as well.
    EXPECT_FALSE(g_bDownloadCancel);
}

// The progress message and percentage of a report.
TEST(DownloadCallback, FormatsTheProgressOfAReport)
{
    // Percentages are cut, not rounded: 2 of 3 is 66.67 and gives 66. 4000000000 of 4294967295
    // gives 93, although the product with 100 does not fit into 32 bits. 5000 of 2000 would be 250
    // and is capped at 100, and a total of 0 gives 0.
    struct Case
    {
        ULONG ulDone, ulTotal;
        int nPercent;
    } cases[] = {
        {512, 1024, 50},        {1, 3, 33},           {2, 3, 66},         {0, 1024, 0},
        {1024, 1024, 100},      {0, 0, 0},            {70000, 0, 0},      {0xFFFFFFFFu, 0xFFFFFFFFu, 100},
        {4000000000u, 0xFFFFFFFFu, 93}, {5000, 2000, 100},  // a server sending more than it announced
    };
    for (const Case& c : cases)
    {
        CString strMessage;
        EXPECT_EQ(CCallback::FormatProgress(c.ulDone, c.ulTotal, strMessage), c.nPercent)
            << c.ulDone << " of " << c.ulTotal;
        // The cap applies to the percentage alone: the text for 5000 of 2000 still names both
        // sizes as reported.
        const std::string expected = c.ulTotal
                                         ? "Downloaded " + ByteSize(c.ulDone) + " of " + ByteSize(c.ulTotal)
                                         : "Downloaded " + ByteSize(c.ulDone) + " (total size unknown)";
        EXPECT_EQ(std::string(strMessage), expected);
    }
}

TEST(DownloadCallback, AnswersItsInterfacesAndStopsOnCancel)
{
    // No download starts here: the callback's methods are called directly and their effect is read
    // from the job. The job is declared first and so outlives the callback that points to it.
    CDownloadJob job("http://127.0.0.1:1/x", "unused");
    CCallback callback(&job);
    IBindStatusCallback* pCallback = &callback;

    void* pv = nullptr;
    EXPECT_EQ(pCallback->QueryInterface(IID_IUnknown, &pv), S_OK);
    EXPECT_EQ(pv, static_cast<void*>(pCallback));
    EXPECT_EQ(pCallback->QueryInterface(IID_IBindStatusCallback, &pv), S_OK);
    EXPECT_EQ(pCallback->QueryInterface(IID_IHttpNegotiate, &pv), S_OK);
    // The two interfaces are separate bases with different addresses, so the expected pointer
    // needs the cast to IHttpNegotiate before it becomes a void pointer.
    EXPECT_EQ(pv, static_cast<void*>(static_cast<IHttpNegotiate*>(&callback)));
    EXPECT_EQ(pCallback->QueryInterface(IID_IStream, &pv), E_NOINTERFACE);
    // pv still held the previous interface, so null shows that a refused query clears it.
    EXPECT_EQ(pv, nullptr);
    // Both calls return 0 because references are not counted: the object lives on the stack, and a
    // Release must not delete it.
    EXPECT_EQ(pCallback->AddRef(), 0u);
    EXPECT_EQ(pCallback->Release(), 0u);

    // No dialog window: the report is kept and nothing is sent.
    EXPECT_EQ(pCallback->OnProgress(10, 40, BINDSTATUS_DOWNLOADINGDATA, L"status"), S_OK);
    EXPECT_EQ(job.m_ulProgress, 10u);
    EXPECT_EQ(job.m_ulProgressMax, 40u);
    EXPECT_TRUE(job.m_bDataSeen);
    EXPECT_EQ(pCallback->OnProgress(0, 0, BINDSTATUS_CONNECTING, nullptr), S_OK);
    EXPECT_EQ(job.m_ulProgress, 10u) << "a report that carries no body changed the byte counts";

    IHttpNegotiate* pNegotiate = &callback;
    // A non-null marker that is not dereferenced; it makes visible that OnResponse sets the
    // pointer to null.
    LPWSTR pszMore = reinterpret_cast<LPWSTR>(1);
    // A 404 is still answered with S_OK; the status is just recorded in the job, where the outcome
    // can be judged from it.
    EXPECT_EQ(pNegotiate->OnResponse(404, L"HTTP/1.1 404 Not Found\r\n", nullptr, &pszMore), S_OK);
    EXPECT_EQ(job.m_dwHttpStatus, 404u);
    EXPECT_EQ(pszMore, nullptr);

    g_bDownloadCancel = TRUE;
    EXPECT_EQ(pCallback->OnProgress(20, 40, BINDSTATUS_DOWNLOADINGDATA, nullptr), E_ABORT);
    // Reset before the job's own flag is tried, or the global one would hide whether m_bCancel
    // works alone. It is also shared with the other tests of the process.
    g_bDownloadCancel = FALSE;
    job.m_bCancel = true;
    EXPECT_EQ(pCallback->OnProgress(20, 40, BINDSTATUS_DOWNLOADINGDATA, nullptr), E_ABORT);
    // The two aborted reports carried 20, so 10 shows that a cancelled report is not stored.
    EXPECT_EQ(job.m_ulProgress, 10u);
}

}  // namespace
