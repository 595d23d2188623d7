// CKVStampCache: the pixels GDI draws for the outlines and areas only it knows how to draw (arcs, ellipses, rounded
// corners), kept as runs from the corner of the shape's bounds. GDI draws a shape the same wherever it lies, so the
// same shape again (the next frame, or after the view moved) is copied into the pixels without a GDI call.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "markup/KVDibSection.h"

class CKVCanvas;
class CKVGdiCache;

class CKVStampCache
{
public:
    // A run of pixels on a row, from the corner of the shape's bounds.
    struct Run
    {
        int16_t dy, dx, n;
    };
    struct Stamp
    {
        bool bUsable = false;
        std::vector<Run> runs;     // the outline's pixels
        std::vector<Run> fillRuns; // the inside's, of a filled shape
    };
    // What the shape is outlined and filled with on the scratch, told apart from its background (white) and from
    // each other in its pixels.
    static const COLORREF kInk = RGB(0, 0, 0);
    static const COLORREF kFillInk = RGB(0, 0, 0xFF);
    // Bounds wider or taller than this go to GDI each time.
    static const int kMaxExtent = 1024;
    // Runs kept before the cache starts again (6 bytes each).
    static const size_t kMaxRuns = 1u << 19;

    CKVStampCache();
    ~CKVStampCache();
    CKVStampCache(const CKVStampCache&) = delete;
    CKVStampCache& operator=(const CKVStampCache&) = delete;

    // The stamp of the shape keyed by key (its kind and its coordinates from the corner of its bounds); null when
    // it is not known yet.
    const Stamp* Find(const std::vector<long>& key) const;
    // Draws the shape on a scratch bitmap and keeps what GDI drew as its stamp. draw draws it with the inks on the
    // canvas given, its bounds' corner at (kMargin, kMargin); extent is the size of its bounds.
    template <class Draw>
    const Stamp& Add(const std::vector<long>& key, SIZE extent, CKVGdiCache* pGdiCache, Draw draw)
    {
        CKVCanvas* pScratch = BeginScratch(extent, pGdiCache);
        if (pScratch)
            draw(*pScratch);
        return Keep(key, extent, pScratch != nullptr);
    }

    // Keeps the stamp given for the key.
    const Stamp& Put(const std::vector<long>& key, Stamp stamp);

    static const int kMargin = 4;

private:
    struct KeyHash
    {
        size_t operator()(const std::vector<long>& key) const noexcept;
    };
    CKVCanvas* BeginScratch(SIZE extent, CKVGdiCache* pGdiCache);
    const Stamp& Keep(const std::vector<long>& key, SIZE extent, bool bDrawn);

    std::unordered_map<std::vector<long>, Stamp, KeyHash> m_stamps;
    size_t m_nRuns = 0;
    std::unique_ptr<CKVDibSection> m_scratch;
    struct ScratchCanvas;
    std::unique_ptr<ScratchCanvas> m_canvas;
};
