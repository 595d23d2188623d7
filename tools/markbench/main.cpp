// markbench DRAWING [--markups N] [--frames F] [--size WxH] [--kind mixed|rect|plain|line]
// Paints a drawing in a view window of the given size with no markups and then with N markups spread over it
// (rectangle callouts with a line of text and red lines of twelve vertices, half each; or only callouts, callouts
// without text, or red lines), and reports the time of a
// whole frame (the drawing and its overlays) and of the markups alone, drawn on the window and on a memory bitmap.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "control/QuillonApp.h"
#include "markup/KVRectangle.h"
#include "markup/KVRedLine.h"
#include "view/DwgCtrl.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start, int nFrames)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / nFrames;
}

// Milliseconds per frame of a whole repaint of the window.
double PaintFrame(CDwgCtrl& view, int nFrames)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < nFrames; ++i)
    {
        view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        GdiFlush();
    }
    return MsSince(start, nFrames);
}

// Milliseconds per frame of the markups alone on a device context.
double DrawMarkups(CDwgCtrl& view, CDC* pDC, int nFrames)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < nFrames; ++i)
    {
        view.DrawMarkups(pDC, FALSE);
        GdiFlush();
    }
    return MsSince(start, nFrames);
}

void AddMarkups(CDwgCtrl& view, int nCount, int cx, int cy, const char* pszKind)
{
    const bool bLines = !std::strcmp(pszKind, "line"), bMixed = !std::strcmp(pszKind, "mixed");
    const bool bText = std::strcmp(pszKind, "plain") != 0;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, cx - 140), y(0, cy - 100), size(40, 120), step(-12, 12);
    for (int i = 0; i < nCount; ++i)
    {
        const int x0 = x(rng), y0 = y(rng);
        if (bMixed ? i % 2 == 0 : !bLines)
        {
            auto rect = std::make_unique<CKVMarkerRect>();
            rect->m_pView = &view;
            rect->SetBoxFromDevice(x0, y0, x0 + size(rng), y0 + size(rng) / 2 + 20);
            rect->m_strLayout = view.m_strCurLayout;
            rect->m_crLine = RGB(0x66, 0x66, 0x66);
            if (bText)
                rect->m_strContent.Format("Room %d", i);
            rect->m_dTextHeight = view.DeviceLengthToWorld(15);
            view.m_markups.AddTail(std::move(rect));
        }
        else
        {
            auto line = std::make_unique<CKVRedLine>();
            line->m_pView = &view;
            int px = x0, py = y0;
            for (int v = 0; v < 12; ++v)
            {
                line->AddVertex(px, py);
                px += 10;
                py += step(rng);
            }
            line->m_strLayout = view.m_strCurLayout;
            view.m_markups.AddTail(std::move(line));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* drawing = nullptr;
    int nMarkups = 2000, nFrames = 20, cx = 1920, cy = 1080;
    const char* kind = "mixed";
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--markups") && i + 1 < argc)
            nMarkups = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            nFrames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--kind") && i + 1 < argc)
            kind = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &cx, &cy);
        else if (argv[i][0] == '-')
            drawing = nullptr, argc = 0;
        else
            drawing = argv[i];
    }
    if (!drawing)
    {
        std::fprintf(stderr, "usage: markbench DRAWING [--markups N] [--frames F] [--size WxH] [--kind mixed|rect|plain|line]\n");
        return 2;
    }
    theApp.InitInstance();
    int rc = 0;
    {
        HWND hParent = CreateWindowA("STATIC", "markbench", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr,
                                     nullptr, nullptr);
        CWnd parent;
        parent.Attach(hParent);
        CDwgCtrl view;
        char path[MAX_PATH];
        GetFullPathNameA(drawing, MAX_PATH, path, nullptr);
        if (!view.CreateView(&parent, CRect(0, 0, cx, cy), 0) || view.OpenDrawing(path) != 1)
        {
            std::fprintf(stderr, "markbench: %s does not open: %s\n", path, view.m_strLastError.GetString());
            rc = 1;
        }
        else
        {
            view.m_strCurLayout = "Model";
            PaintFrame(view, 2); // warm up the device and the font cache
            const double bare = PaintFrame(view, nFrames);
            AddMarkups(view, nMarkups, cx, cy, kind);
            PaintFrame(view, 2);
            const double marked = PaintFrame(view, nFrames);
            double onWindow = 0, onBitmap = 0;
            {
                CClientDC dc(&view);
                onWindow = DrawMarkups(view, &dc, nFrames);
            }
            {
                CDC mem;
                mem.CreateCompatibleDC(nullptr);
                BITMAPINFO bi = {};
                bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
                bi.bmiHeader.biWidth = cx;
                bi.bmiHeader.biHeight = -cy;
                bi.bmiHeader.biPlanes = 1;
                bi.bmiHeader.biBitCount = 32;
                void* bits = nullptr;
                HBITMAP hBitmap = CreateDIBSection(mem.GetSafeHdc(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
                HGDIOBJ hOld = SelectObject(mem.GetSafeHdc(), hBitmap);
                onBitmap = DrawMarkups(view, &mem, nFrames);
                SelectObject(mem.GetSafeHdc(), hOld);
                DeleteObject(hBitmap);
            }
            std::printf("%s at %dx%d, %d frames\n", path, cx, cy, nFrames);
            std::printf("frame without markups   %8.2f ms\n", bare);
            std::printf("frame with %5d markups %8.2f ms (+%.2f ms)\n", view.m_markups.GetCount(), marked,
                        marked - bare);
            std::printf("markups alone on the window %8.2f ms, on a memory bitmap %8.2f ms\n", onWindow, onBitmap);
        }
        view.DeleteAllMarkups();
        view.DestroyWindow();
        parent.Detach();
        DestroyWindow(hParent);
    }
    theApp.ExitInstance();
    return rc;
}
