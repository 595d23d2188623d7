// CKVDibSection: a top-down 32-bit bitmap whose pixels are at hand, selected into a memory device context of its
// own, so that GDI and our own loops can draw on the same pixels.
#pragma once

#include <windows.h>

#include <cstdint>

// A 32-bit pixel buffer: top-down rows of 0x00RRGGBB.
struct KVPixels
{
    uint32_t* pBits;
    int nWidth, nHeight;
};

class CKVDibSection
{
public:
    CKVDibSection(int nWidth, int nHeight);
    ~CKVDibSection();
    CKVDibSection(const CKVDibSection&) = delete;
    CKVDibSection& operator=(const CKVDibSection&) = delete;

    // False when GDI could not make the bitmap; its pixels are then null.
    bool IsReady() const noexcept { return m_pixels.pBits != nullptr; }
    HDC GetSafeHdc() const noexcept { return m_hdc; }
    const KVPixels& Pixels() const noexcept { return m_pixels; }

private:
    HDC m_hdc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    KVPixels m_pixels = {nullptr, 0, 0};
};
