// A PostScript printer that prints to a file, for print tests under Wine: Wine's PostScript driver (wineps.drv)
// with the generic PPD its spooler carries (resource 1 of type "PPDFILE" in winspool.drv), and a port whose name
// is a Unix file path, to which the local port monitor writes each job. And a reader of what such jobs hold.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// Installs the printer (replacing one of that name) and makes it the default; "" on success, else what failed.
inline std::string InstallPsPrinter(const std::string& name, const std::string& unixPath)
{
    HMODULE spool = ::LoadLibraryA("winspool.drv");
    HRSRC res = spool ? ::FindResourceA(spool, MAKEINTRESOURCEA(1), "PPDFILE") : nullptr;
    HGLOBAL data = res ? ::LoadResource(spool, res) : nullptr;
    const void* bytes = data ? ::LockResource(data) : nullptr;
    if (!bytes)
        return "no PPD in winspool.drv";
    char dir[MAX_PATH] = {};
    DWORD n = 0;
    if (!::GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir), sizeof dir, &n))
        return "no printer driver directory";
    std::string ppd = std::string(dir) + "\\quillon_test.ppd";
    HANDLE f = ::CreateFileA(ppd.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "cannot write " + ppd;
    DWORD written = 0;
    ::WriteFile(f, bytes, ::SizeofResource(spool, res), &written, nullptr);
    ::CloseHandle(f);

    DRIVER_INFO_3A driver = {};
    driver.cVersion = 3;
    driver.pName = const_cast<char*>(name.c_str());
    driver.pDriverPath = const_cast<char*>("wineps.drv");
    driver.pDataFile = const_cast<char*>(ppd.c_str());
    driver.pConfigFile = const_cast<char*>("wineps.drv");
    if (!::AddPrinterDriverA(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) &&
        ::GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
        return "AddPrinterDriver failed";

    HANDLE old = nullptr;
    if (::OpenPrinterA(const_cast<char*>(name.c_str()), &old, nullptr) && old)
    {
        ::DeletePrinter(old);
        ::ClosePrinter(old);
    }
    PRINTER_INFO_2A printer = {};
    printer.pPrinterName = const_cast<char*>(name.c_str());
    printer.pPortName = const_cast<char*>(unixPath.c_str());
    printer.pDriverName = const_cast<char*>(name.c_str());
    printer.pPrintProcessor = const_cast<char*>("WinPrint");
    printer.pDatatype = const_cast<char*>("RAW");
    HANDLE h = ::AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
    if (!h)
        return "AddPrinter failed";
    ::ClosePrinter(h);
    if (!::SetDefaultPrinterA(name.c_str()))
        return "SetDefaultPrinter failed";
    return "";
}

inline void RemovePrinter(const std::string& name)
{
    HANDLE h = nullptr;
    if (::OpenPrinterA(const_cast<char*>(name.c_str()), &h, nullptr) && h)
    {
        ::DeletePrinter(h);
        ::ClosePrinter(h);
    }
}

// The Windows name of a Unix path (Wine's drive Z: is the root).
inline std::string WindowsPath(const std::string& unixPath)
{
    std::string out = "Z:" + unixPath;
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

inline std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buf[65536];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, got);
        std::fclose(f);
    }
    return text;
}

// What a job of Wine's PostScript driver holds, read from its operators: pages, colours, the box of the path
// coordinates (device pixels) and the glyphs shown, in order.
struct PostScriptJob
{
    int pages = 0;
    int images = 0;
    std::vector<std::string> colours; // "r g b" of each setrgbcolor
    std::string glyphs;               // one character per glyphshow of a one-letter glyph name
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    size_t bytes = 0;

    bool HasInk() const { return maxX >= minX; }
    double Width() const { return maxX - minX; }
    double Height() const { return maxY - minY; }
    // A setrgbcolor whose three parts differ.
    bool HasColour() const
    {
        for (const std::string& c : colours)
        {
            std::istringstream in(c);
            double r = 0, g = 0, b = 0;
            in >> r >> g >> b;
            if (r != g || g != b)
                return true;
        }
        return false;
    }

    static PostScriptJob Parse(const std::string& text)
    {
        PostScriptJob job;
        job.bytes = text.size();
        std::istringstream lines(text);
        std::string line;
        bool inPage = false, inSetup = false;
        while (std::getline(lines, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("%%Page:", 0) == 0)
            {
                ++job.pages;
                inPage = true;
                continue;
            }
            if (line.rfind("%%BeginPageSetup", 0) == 0)
                inSetup = true;
            if (line.rfind("%%EndPageSetup", 0) == 0)
                inSetup = false;
            if (!inPage || inSetup || line.empty() || line[0] == '%')
                continue;
            std::istringstream in(line);
            std::vector<std::string> words;
            for (std::string w; in >> w;)
                words.push_back(w);
            if (words.empty())
                continue;
            const std::string& op = words.back();
            if (op == "setrgbcolor" && words.size() == 4)
                job.colours.push_back(words[0] + " " + words[1] + " " + words[2]);
            else if ((op == "moveto" || op == "lineto") && words.size() == 3)
            {
                char* end = nullptr;
                double x = std::strtod(words[0].c_str(), &end);
                if (*end)
                    continue;
                double y = std::strtod(words[1].c_str(), &end);
                if (*end)
                    continue;
                job.minX = std::min(job.minX, x);
                job.maxX = std::max(job.maxX, x);
                job.minY = std::min(job.minY, y);
                job.maxY = std::max(job.maxY, y);
            }
            else if (op == "glyphshow" && words.size() == 2 && words[0].size() == 2 && words[0][0] == '/' &&
                     std::isalnum(static_cast<unsigned char>(words[0][1])))
                job.glyphs += words[0][1];
            else if (op == "image" || op == "colorimage")
                ++job.images;
        }
        return job;
    }
};

} // namespace testsupport
