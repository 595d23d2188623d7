// Driving the view's waiting picks in tests: input and closures are posted to the thread's queue before the pick's
// message loop starts, so the loop meets them in order; a view fixture and a control fixture with automation calls.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "SnapDrawing.h"
#include "control/QuillonCtrl.h"

namespace pickfixture {

// Runs closures from the message queue, each in turn with the messages posted around it. A closure whose message a
// loop drops is never run.
class PostedActions
{
public:
    PostedActions()
    {
        static const char kClass[] = "QuillonTestPostedActions";
        WNDCLASSA wc = {};
        if (!::GetClassInfoA(::GetModuleHandleA(nullptr), kClass, &wc))
        {
            wc.lpfnWndProc = &PostedActions::Proc;
            wc.hInstance = ::GetModuleHandleA(nullptr);
            wc.lpszClassName = kClass;
            ::RegisterClassA(&wc);
        }
        m_hWnd = ::CreateWindowA(kClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleA(nullptr),
                                 nullptr);
        ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~PostedActions() { ::DestroyWindow(m_hWnd); }
    PostedActions(const PostedActions&) = delete;
    PostedActions& operator=(const PostedActions&) = delete;

    void Post(std::function<void()> action)
    {
        WPARAM id = ++m_nNext;
        m_actions[id] = std::move(action);
        ::PostMessageA(m_hWnd, WM_APP, id, 0);
    }

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_APP)
        {
            auto* self = reinterpret_cast<PostedActions*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
            if (self)
            {
                auto it = self->m_actions.find(wParam);
                if (it != self->m_actions.end())
                {
                    std::function<void()> action = std::move(it->second);
                    self->m_actions.erase(it);
                    action();
                }
            }
            return 0;
        }
        return ::DefWindowProcA(hWnd, msg, wParam, lParam);
    }

    HWND m_hWnd = nullptr;
    WPARAM m_nNext = 0;
    std::map<WPARAM, std::function<void()>> m_actions;
};

// Dispatches every message already queued (a quit message stays in the queue).
inline void Pump()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
    {
        if (msg.message == WM_QUIT)
            return;
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// The view shows the drawing point at the centre of its client area with the given pixels per drawing unit.
inline void CentreView(CDwgCtrl& view, const OdGePoint3d& centre, double dPixelsPerUnit)
{
    CRect rc;
    view.GetClientRect(&rc);
    OdGsView* pView = view.GetActiveView();
    ASSERT_NE(pView, nullptr);
    pView->setView(OdGePoint3d(centre.x, centre.y, 1), OdGePoint3d(centre.x, centre.y, 0), OdGeVector3d(0, 1, 0),
                   rc.Width() / dPixelsPerUnit, rc.Height() / dPixelsPerUnit);
    view.AfterViewChange();
    view.RedrawNow();
}

// Posts mouse input and closures to a window, then ends every pick so that no loop can wait for ever.
class InputScript
{
public:
    explicit InputScript(HWND hWnd) : m_hWnd(hWnd) {}
    void Mouse(UINT msg, UINT flags, POINT p) { ::PostMessageA(m_hWnd, msg, flags, MAKELPARAM(p.x, p.y)); }
    // The mouse comes to the point and the button goes down.
    void Press(POINT p)
    {
        Mouse(WM_MOUSEMOVE, 0, p);
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p);
    }
    // Press at a, move to b with the button down, release there.
    void Drag(POINT a, POINT b, UINT releaseFlags = 0)
    {
        Press(a);
        Mouse(WM_MOUSEMOVE, MK_LBUTTON | (releaseFlags & MK_SHIFT), b);
        Mouse(WM_LBUTTONUP, releaseFlags, b);
    }
    void Click(POINT p, UINT releaseFlags = 0) { Drag(p, p, releaseFlags); }
    void Key(WPARAM vk) { ::PostMessageA(m_hWnd, WM_KEYDOWN, vk, 0); }
    void Then(std::function<void()> action) { m_actions.Post(std::move(action)); }
    void Wake() { ::PostMessageA(m_hWnd, WM_NULL, 0, 0); }
    // A pick still armed here ends; the wake-ups let every loop that waits return.
    void EndAll(CDwgCtrl& view)
    {
        Then([&view] {
            view.EndBlockAttPick();
            view.EndSelectPick();
        });
        for (int i = 0; i < 3; ++i)
            Wake();
    }

private:
    HWND m_hWnd;
    PostedActions m_actions;
};

// A view window over a drawing made in memory.
class PickView : public snapdrawing::ViewWindow
{
protected:
    void TearDown() override
    {
        m_view.EndBlockAttPick();
        m_view.EndSelectPick();
        Pump();
        snapdrawing::ViewWindow::TearDown();
    }
    POINT Pix(double x, double y) { return Pixel(OdGePoint3d(x, y, 0)); }
};

class WindowedCtrl : public CQuillonCtrl
{
public:
    BOOL CreateIn(HWND hParent, const CRect& rc) { return CreateControlWindow(hParent, rc); }
};

// Owns one reference to the COM object; the last release deletes it.
struct ComHolder
{
    WindowedCtrl* p;
    ComHolder() : p(new WindowedCtrl) { p->GetControllingUnknown()->AddRef(); }
    ~ComHolder() { p->GetControllingUnknown()->Release(); }
    ComHolder(const ComHolder&) = delete;
    ComHolder& operator=(const ComHolder&) = delete;
};

inline VARIANT I2(short v)
{
    VARIANT var;
    ::VariantInit(&var);
    var.vt = VT_I2;
    var.iVal = v;
    return var;
}

// A control in a container window; its automation members are reached through IDispatch by their fixed ids.
class PickControl : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }

    void SetUp() override
    {
        ::OleInitialize(nullptr);
        g_bToolActive = 0;
        g_nToolKind = 6;
        m_ctrl = std::make_unique<ComHolder>();
        m_hParent = ::CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 560,
                                    nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(Ctrl().CreateIn(m_hParent, CRect(0, 0, 660, 500)));
    }
    void TearDown() override
    {
        View().EndBlockAttPick();
        View().EndSelectPick();
        Pump();
        if (m_ctrl && Ctrl().GetSafeHwnd())
            Ctrl().DestroyWindow();
        m_ctrl.reset();
        ::DestroyWindow(m_hParent);
        g_bToolActive = 0;
        g_nToolKind = 6;
        ::OleUninitialize();
    }

    WindowedCtrl& Ctrl() { return *m_ctrl->p; }
    CDwgCtrl& View() { return Ctrl().m_dwgCtrl; }
    POINT Pix(double x, double y)
    {
        POINT p = {-1, -1};
        View().TransXyzPaperToPix(x, y, 0, p);
        return p;
    }
    // The key goes through the control's message pre-translation, as the container's loop hands it over.
    BOOL PressKey(WPARAM vk)
    {
        MSG msg = {};
        msg.hwnd = View().m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        return Ctrl().PreTranslateMessage(&msg);
    }
    // Arguments in the member's order; the result is cleared first.
    HRESULT Invoke(DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* pResult = nullptr)
    {
        IDispatch* pDisp = nullptr;
        HRESULT hr =
            Ctrl().GetControllingUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDisp));
        if (FAILED(hr))
            return hr;
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()),
                             0};
        EXCEPINFO excep = {};
        if (pResult)
            ::VariantInit(pResult);
        hr = pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, pResult, &excep, nullptr);
        ::SysFreeString(excep.bstrSource);
        ::SysFreeString(excep.bstrDescription);
        ::SysFreeString(excep.bstrHelpFile);
        pDisp->Release();
        return hr;
    }
    HRESULT Method(DISPID id, std::vector<VARIANT> args = {}, VARIANT* pResult = nullptr)
    {
        return Invoke(id, DISPATCH_METHOD, std::move(args), pResult);
    }
    // A property's value as a long (I2 and I4 results), or a string (BSTR results).
    long GetLong(DISPID id, std::vector<VARIANT> args = {})
    {
        VARIANT v;
        EXPECT_EQ(Invoke(id, DISPATCH_PROPERTYGET, std::move(args), &v), S_OK) << id;
        long n = v.vt == VT_I2 ? v.iVal : v.vt == VT_I4 ? v.lVal : -12345;
        ::VariantClear(&v);
        return n;
    }
    std::string GetString(DISPID id, std::vector<VARIANT> args = {}, WORD flags = DISPATCH_PROPERTYGET)
    {
        VARIANT v;
        EXPECT_EQ(Invoke(id, flags, std::move(args), &v), S_OK) << id;
        std::string s;
        if (v.vt == VT_BSTR && v.bstrVal)
            s = static_cast<const char*>(CString(v.bstrVal));
        ::VariantClear(&v);
        return s;
    }

    HWND m_hParent = nullptr;
    std::unique_ptr<ComHolder> m_ctrl;
};

} // namespace pickfixture
