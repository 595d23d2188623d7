// markbench DRAWING [--markups N] [--frames F] [--runs R] [--size WxH] [--kind KIND] [--dump FILE.bmp]
// Paints a drawing in a view window of the given size with no markups and then with N markups spread over it, and
// reports the time of a whole frame (the drawing and the markups drawn again), steady and while the view pans a few
// pixels each frame, and the time of the markups alone on the window and on a memory bitmap (through GDI) and into
// a 32-bit back buffer (the pixels the paint writes); each the best of R runs of F frames.
// Kinds: mixed (rectangle callouts with a line of text and red lines of twelve vertices, half each), rect (the
// callouts), plain (callouts without text), line (red lines), cirrect, ellipse, cloud, textbox (those shapes with
// text). --dump writes the window after the last frame with markups.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "control/QuillonApp.h"
#include "markup/KVMarkerCirRect.h"
#include "markup/KVMarkerCloud.h"
#include "markup/KVMarkerEllipse.h"
#include "markup/KVMarkerText.h"
#include "markup/KVPixelCanvas.h"
#include "markup/KVRectangle.h"
#include "markup/KVRedLine.h"
#include "view/DwgCtrl.h"

namespace {

using Clock = std::chrono::steady_clock;

// The best of nRuns runs of a step repeated nFrames times, in milliseconds per step.
double BestOf(int nRuns, int nFrames, const std::function<void(int)>& step)
{
    double best = 1e300;
    for (int r = 0; r < nRuns; ++r)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < nFrames; ++i)
            step(i);
        ::GdiFlush();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count() / nFrames);
    }
    return best;
}

void Repaint(CDwgCtrl& view)
{
    view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// A frame after the view moved on by a few pixels, always the same way, so that no frame shows the markups where
// an earlier one did.
void PanFrame(CDwgCtrl& view, int)
{
    view.PanByPixels(3, 2);
    Repaint(view);
}

std::unique_ptr<CKVMarker> MakeBoxed(const char* pszKind)
{
    if (!std::strcmp(pszKind, "cirrect"))
        return std::make_unique<CKVMarkerCirRect>();
    if (!std::strcmp(pszKind, "ellipse"))
        return std::make_unique<CKVMarkerEllipse>();
    if (!std::strcmp(pszKind, "cloud"))
        return std::make_unique<CKVMarkerCloud>();
    if (!std::strcmp(pszKind, "textbox"))
        return std::make_unique<CKVMarkerText>();
    return std::make_unique<CKVMarkerRect>();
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
            std::unique_ptr<CKVMarker> box = MakeBoxed(pszKind);
            box->m_pView = &view;
            box->SetBoxFromDevice(x0, y0, x0 + size(rng), y0 + size(rng) / 2 + 20);
            box->m_strLayout = view.m_strCurLayout;
            box->m_crLine = RGB(0x66, 0x66, 0x66);
            if (bText)
                box->m_strContent.Format("Room %d", i);
            box->m_dTextHeight = view.DeviceLengthToWorld(15);
            view.m_markups.AddTail(std::move(box));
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

// A 32-bit bitmap with its pixels at hand, as a device context too.
class Bitmap
{
public:
    Bitmap(int cx, int cy) : m_dib(cx, cy), m_cx(cx), m_cy(cy), m_pBits(m_dib.Pixels().pBits)
    {
        m_dc.Attach(m_dib.GetSafeHdc());
    }
    ~Bitmap() { m_dc.Detach(); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    CDC* DC() { return &m_dc; }
    KVPixels Pixels() const { return m_dib.Pixels(); }
    // Writes the bitmap as a bottom-up 24-bit BMP file.
    bool Save(const char* path) const
    {
        FILE* f = std::fopen(path, "wb");
        if (!f)
            return false;
        const int stride = (m_cx * 3 + 3) & ~3;
        BITMAPFILEHEADER fh = {};
        BITMAPINFOHEADER ih = {};
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof(fh) + sizeof(ih);
        fh.bfSize = fh.bfOffBits + DWORD(stride) * m_cy;
        ih.biSize = sizeof(ih);
        ih.biWidth = m_cx;
        ih.biHeight = m_cy;
        ih.biPlanes = 1;
        ih.biBitCount = 24;
        std::fwrite(&fh, sizeof(fh), 1, f);
        std::fwrite(&ih, sizeof(ih), 1, f);
        std::vector<unsigned char> row(size_t(stride), 0);
        for (int y = m_cy - 1; y >= 0; --y)
        {
            for (int x = 0; x < m_cx; ++x)
            {
                const uint32_t p = m_pBits[size_t(y) * m_cx + x];
                row[size_t(x) * 3] = p & 0xFF;
                row[size_t(x) * 3 + 1] = (p >> 8) & 0xFF;
                row[size_t(x) * 3 + 2] = (p >> 16) & 0xFF;
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        return std::fclose(f) == 0;
    }

private:
    CKVDibSection m_dib;
    int m_cx, m_cy;
    uint32_t* m_pBits;
    CDC m_dc;
};

} // namespace

int main(int argc, char** argv)
{
    const char* drawing = nullptr;
    const char* dump = nullptr;
    int nMarkups = 2000, nFrames = 20, nRuns = 3, cx = 1920, cy = 1080;
    const char* kind = "mixed";
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--markups") && i + 1 < argc)
            nMarkups = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            nFrames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            nRuns = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--kind") && i + 1 < argc)
            kind = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &cx, &cy);
        else if (!std::strcmp(argv[i], "--dump") && i + 1 < argc)
            dump = argv[++i];
        else if (argv[i][0] == '-')
            drawing = nullptr, argc = 0;
        else
            drawing = argv[i];
    }
    if (!drawing)
    {
        std::fprintf(stderr, "usage: markbench DRAWING [--markups N] [--frames F] [--runs R] [--size WxH] "
                             "[--kind mixed|rect|plain|line|cirrect|ellipse|cloud|textbox] [--dump FILE.bmp]\n");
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
            auto steady = [&](int) { Repaint(view); };
            auto pan = [&](int i) { PanFrame(view, i); };
            BestOf(1, 2, steady); // warm up the device and the font cache
            const double bare = BestOf(nRuns, nFrames, steady);
            const double barePan = BestOf(nRuns, nFrames, pan);
            AddMarkups(view, nMarkups, cx, cy, kind);
            BestOf(1, 2, steady); // the glyphs and the text breaks of the markups
            const double marked = BestOf(nRuns, nFrames, steady);
            const double markedPan = BestOf(nRuns, nFrames, pan);
            if (dump)
            {
                Bitmap shown(cx, cy);
                Repaint(view);
                HDC hdc = ::GetDC(view.m_hWnd);
                BitBlt(shown.DC()->GetSafeHdc(), 0, 0, cx, cy, hdc, 0, 0, SRCCOPY);
                ::ReleaseDC(view.m_hWnd, hdc);
                ::GdiFlush();
                if (!shown.Save(dump))
                    std::fprintf(stderr, "markbench: cannot write %s\n", dump);
            }
            double onWindow = 0;
            {
                CClientDC dc(&view);
                onWindow = BestOf(nRuns, nFrames, [&](int) { view.DrawMarkups(&dc, FALSE); });
            }
            Bitmap bitmap(cx, cy);
            const double onBitmap = BestOf(nRuns, nFrames, [&](int) { view.DrawMarkups(bitmap.DC(), FALSE); });
            const double intoBuffer = BestOf(nRuns, nFrames, [&](int) {
                CKVPixelCanvas canvas(bitmap.Pixels(), bitmap.DC()->GetSafeHdc(), &view.m_gdiCache,
                                      &view.m_glyphCache, &view.m_stampCache);
                view.DrawMarkupsOn(canvas, FALSE);
            });
            std::printf("%s at %dx%d, %d %s markups, best of %d runs of %d frames\n", path, cx, cy,
                        view.m_markups.GetCount(), kind, nRuns, nFrames);
            std::printf("steady frame  %8.2f ms without markups, %8.2f ms with them (+%.2f ms)\n", bare, marked,
                        marked - bare);
            std::printf("panning frame %8.2f ms without markups, %8.2f ms with them (+%.2f ms)\n", barePan,
                        markedPan, markedPan - barePan);
            std::printf("markups alone: %8.2f ms on the window, %8.2f ms on a memory bitmap (GDI), %8.2f ms into "
                        "a back buffer\n",
                        onWindow, onBitmap, intoBuffer);
        }
        view.DeleteAllMarkups();
        view.DestroyWindow();
        parent.Detach();
        DestroyWindow(hParent);
    }
    theApp.ExitInstance();
    return rc;
}
