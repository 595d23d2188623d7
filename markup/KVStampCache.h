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
    // A run of pixels on a row, from the corner of the shape's bounds, repeated on the rows below it.
    struct Run
    {
        int16_t dy, dx, n;
        int16_t nRows;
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
    // Owners whose asks are kept before they are dropped.
    static const size_t kMaxOwners = 1u << 14;

    CKVStampCache();
    ~CKVStampCache();
    CKVStampCache(const CKVStampCache&) = delete;
    CKVStampCache& operator=(const CKVStampCache&) = delete;

    // The stamp of the shape keyed by key (its kind and its coordinates from the corner of its bounds); null when
    // it is not known yet.
    const Stamp* Find(const std::vector<long>& key);
    // The owner of the shapes whose stamps are asked for next (null: none). An owner's drawing asks for the same
    // stamps in the same order each time it has not changed: each is found again by its place in that order and
    // one comparison of keys, not through the table.
    void BeginOwner(const void* pOwner);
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
    using Table = std::unordered_map<std::vector<long>, Stamp, KeyHash>;
    CKVCanvas* BeginScratch(SIZE extent, CKVGdiCache* pGdiCache);
    const Stamp& Keep(const std::vector<long>& key, SIZE extent, bool bDrawn);
    // The table's entry for the key, new and empty when it was not there; the table starts again when full.
    Table::value_type& Entry(const std::vector<long>& key);
    // The owner's asks by their order; valid while the table has not started again since.
    struct Recall
    {
        size_t nGeneration = 0;
        std::vector<Table::value_type*> entries;
    };
    void Remember(Table::value_type& entry);

    Table m_stamps;
    size_t m_nRuns = 0;
    size_t m_nGeneration = 1;
    std::unordered_map<const void*, Recall> m_recalls;
    Recall* m_pRecall = nullptr;
    size_t m_nAsk = 0; // the owner's asks so far
    std::unique_ptr<CKVDibSection> m_scratch;
    struct ScratchCanvas;
    std::unique_ptr<ScratchCanvas> m_canvas;
};
