// host: hosts the control in ATL's host window, as a desktop form does, and shows a drawing in it.
//   host [--screenshot FILE.bmp] [--seconds N] [DRAWING]   show DRAWING (DrawingFile); with --screenshot, save and exit
//   host --check [DRAWING]                                 run the container checks and print their results
//   host --open NAME [--cancel-after MS]                   open NAME (SetDwgFile) and report what became of it
//   host --open NAME --bench [--size WxH]                  the same, with the time to the first picture and the
//                                                          peak working set, the control WxH pixels (800x600)
#include "AxHost.h"
#include "HostChecks.h"
#include "HostOpen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static const char kProgId[] = "QUILLON.QuillonCtrl.1";

// The host object is local here, so it is destroyed on every return path, before main calls
// OleUninitialize.
static int RunDemo(const char* drawing, const char* screenshot, int seconds)
{
    AxHost host;
    std::string error = host.Create(kProgId, 900, 640, true);
    if (!error.empty())
    {
        std::fprintf(stderr, "host: %s\n", error.c_str());
        return 1;
    }
    if (drawing && *drawing)
    {
        // A length of -1 makes the count include the terminating null: "a.dwg" gives n = 6.
        // SysAllocString stops at that null, so the BSTR holds 5 characters.
        int n = MultiByteToWideChar(CP_ACP, 0, drawing, -1, nullptr, 0);
        std::wstring wide(n, L'\0');
        MultiByteToWideChar(CP_ACP, 0, drawing, -1, &wide[0], n);
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(wide.c_str());
        HRESULT hr = PutProperty(host.Control(), L"DrawingFile", v);
        // The variant owns the BSTR, so clearing it here frees the string whether or not the
        // property was accepted. A failed set is only reported; the run goes on with the control
        // as it is.
        VariantClear(&v);
        if (FAILED(hr))
            std::fprintf(stderr, "host: setting DrawingFile failed (0x%08lx)\n", static_cast<unsigned long>(hr));
    }
    if (screenshot)
    {
        // The control gets time to load and paint before the picture is taken: --seconds 2 pumps
        // for 2000 ms, no value for 1500 ms.
        AxHost::Pump(seconds > 0 ? seconds * 1000 : 1500);
        if (!host.SaveScreenshot(screenshot))
        {
            std::fprintf(stderr, "host: the screenshot could not be saved\n");
            return 1;
        }
        std::printf("%s\n", screenshot);
        return 0;
    }
    AxHost::Pump(seconds > 0 ? seconds * 1000 : -1);
    return 0;
}

int main(int argc, char** argv)
{
    const char* drawing = nullptr;
    const char* screenshot = nullptr;
    int seconds = 0;
    int cancelAfter = 0;
    bool check = false;
    bool bench = false;
    int width = 800, height = 600;
    const char* open = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--check"))
            check = true;
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
            screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--open") && i + 1 < argc)
            open = argv[++i];
        else if (!std::strcmp(argv[i], "--cancel-after") && i + 1 < argc)
            cancelAfter = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--bench"))
            bench = true;
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 &&
                 width > 0 && height > 0 && width <= 8192 && height <= 8192)
            ++i;
        else if (argv[i][0] == '-')
        {
            std::fprintf(stderr, "usage: host [--screenshot FILE.bmp] [--seconds N] [DRAWING] | host --check [DRAWING] | "
                                 "host --open NAME [--cancel-after MS] [--bench [--size WxH]]\n");
            return 2;
        }
        else
            drawing = argv[i];
    }

    if (FAILED(OleInitialize(nullptr)))
    {
        std::fprintf(stderr, "host: OleInitialize failed\n");
        return 1;
    }
    int rc = open ? RunOpen(kProgId, open, cancelAfter, bench, width, height)
                  : check ? RunHostChecks(kProgId, drawing) : RunDemo(drawing, screenshot, seconds);
    OleUninitialize();
    return rc;
}
