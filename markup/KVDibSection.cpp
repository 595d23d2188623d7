#include "markup/KVDibSection.h"

CKVDibSection::CKVDibSection(int nWidth, int nHeight)
{
    m_hdc = ::CreateCompatibleDC(nullptr);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = nWidth;
    bi.bmiHeader.biHeight = -nHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_hBitmap = m_hdc ? ::CreateDIBSection(m_hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (m_hBitmap && bits)
    {
        m_hOld = ::SelectObject(m_hdc, m_hBitmap);
        m_pixels = {static_cast<uint32_t*>(bits), nWidth, nHeight};
    }
}

CKVDibSection::~CKVDibSection()
{
    if (m_hOld)
        ::SelectObject(m_hdc, m_hOld);
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    if (m_hdc)
        ::DeleteDC(m_hdc);
}
