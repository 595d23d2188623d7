// Test files read whole.
#pragma once
#include <windows.h>

#include <cstdio>
#include <vector>

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers check
// for emptiness.
inline std::vector<BYTE> ReadWholeFile(const char* path)
{
    std::vector<BYTE> bytes;
    if (FILE* f = std::fopen(path, "rb"))
    {
        BYTE buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}
