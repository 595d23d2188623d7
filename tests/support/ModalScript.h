// Driving a modal dialog in a test: steps played from a thread timer, one a tick, while the dialog's loop runs.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline std::string ClassOf(HWND hWnd)
{
    char buf[64] = {};
    ::GetClassNameA(hWnd, buf, int(sizeof buf));
    return buf;
}

inline BOOL CALLBACK FindShownDialog(HWND hWnd, LPARAM lParam)
{
    if (ClassOf(hWnd) == "#32770" && ::IsWindowVisible(hWnd))
    {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The dialog window of this thread that is showing now, if any.
inline HWND ShownDialog()
{
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindShownDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// When the dialog outlives the steps for long, Cancel is posted so a faulty dialog cannot hang the run; the test
// reports that as a failure.
class ModalScript
{
public:
    using Step = std::function<void(HWND hDlg)>;

    explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        s_pCurrent = this;
        m_nTimer = ::SetTimer(nullptr, 0, 10, &ModalScript::Tick);
    }
    ~ModalScript()
    {
        ::KillTimer(nullptr, m_nTimer);
        s_pCurrent = nullptr;
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    bool AllStepsRan() const { return m_nNext == m_steps.size(); }
    bool TimedOut() const { return m_bWatchdog; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalScript* self = s_pCurrent;
        HWND hDlg = ShownDialog();
        if (!self || !hDlg)
            return;
        if (self->m_nNext < self->m_steps.size())
        {
            Step step = self->m_steps[self->m_nNext++];
            step(hDlg);
        }
        else if (++self->m_nIdleTicks == 500 && !self->m_bWatchdog)
        {
            self->m_bWatchdog = true;
            ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
        }
    }

    static inline ModalScript* s_pCurrent = nullptr;
    std::vector<Step> m_steps;
    size_t m_nNext = 0;
    int m_nIdleTicks = 0;
    bool m_bWatchdog = false;
    UINT_PTR m_nTimer = 0;
};

// Steps the user takes.
inline ModalScript::Step Click(int nID)
{
    return [nID](HWND hDlg) { ::PostMessageA(::GetDlgItem(hDlg, nID), BM_CLICK, 0, 0); };
}
inline ModalScript::Step Look(std::function<void(HWND)> check)
{
    return check;
}

} // namespace testsupport
