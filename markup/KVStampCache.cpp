/*
 * Has GDI draw a shape once on a scratch bitmap and turns the pixels into runs looked up by key. A
 * caller names an owner with BeginOwner, asks with Find, and on null calls Add, which runs
 * BeginScratch, the caller's drawing and Keep. Find counts the owner's asks, and Entry files a new
 * stamp under the same count. A stamp handed out lasts only until Entry empties the table, so it
 * must not be held across a later Add or Put.
 */
#include "markup/KVStampCache.h"

#include <algorithm>

#include "framework/DC.h"
#include "markup/KVGdiCanvas.h"

struct CKVStampCache::ScratchCanvas
{
    // Detaching keeps the CDC destructor from deleting a device context that belongs to the
    // scratch bitmap.
    struct AttachedDC
    {
        explicit AttachedDC(HDC hdc) { dc.Attach(hdc); }
        ~AttachedDC() { dc.Detach(); }
        CDC dc;
    };
    ScratchCanvas(HDC hdc, CKVGdiCache* pGdiCache) : attached(hdc), canvas(&attached.dc, pGdiCache) {}
    // Declared before the canvas, which is built on its DC and has to be destroyed first.
    AttachedDC attached;
    CKVGdiCanvas canvas;
};

namespace {

const uint32_t kBackground = 0xFFFFFF;
const uint32_t kInkPixel = 0x000000;
// This is kFillInk as a bitmap pixel: a COLORREF has red in its low byte, a 32-bit DIB pixel has
// blue there.
const uint32_t kFillInkPixel = 0x0000FF;

} // namespace

CKVStampCache::CKVStampCache() = default;

CKVStampCache::~CKVStampCache()
{
    m_canvas.reset();
}

size_t CKVStampCache::KeyHash::operator()(const std::vector<long>& key) const noexcept
{
    size_t h = 2166136261u;
    for (long v : key)
        h = (h ^ static_cast<size_t>(v)) * 16777619u;
    return h;
}

void CKVStampCache::BeginOwner(const void* pOwner)
{
    m_nAsk = 0;
    m_pRecall = nullptr;
    if (!pOwner)
        return;
    // Owners come and go: the recalls of those gone are dropped now and then.
    if (m_recalls.size() > kMaxOwners)
        m_recalls.clear();
    m_pRecall = &m_recalls[pOwner];
    // The entries point into the table, so those of an earlier generation dangle and are dropped.
    // A new recall has generation 0, which never matches, as the table's count starts at 1.
    if (m_pRecall->nGeneration != m_nGeneration)
    {
        m_pRecall->entries.clear();
        m_pRecall->nGeneration = m_nGeneration;
    }
}

const CKVStampCache::Stamp* CKVStampCache::Find(const std::vector<long>& key)
{
    // Counted on a miss too, so that the Entry call that follows fills this ask's place.
    ++m_nAsk;
    if (m_pRecall && m_nAsk <= m_pRecall->entries.size())
    {
        Table::value_type* pEntry = m_pRecall->entries[m_nAsk - 1];
        // The comparison decides: an owner that now asks for something else falls through to the
        // table.
        if (pEntry && pEntry->first == key)
            return &pEntry->second;
    }
    const auto it = m_stamps.find(key);
    if (it == m_stamps.end())
        return nullptr;
    Remember(*it);
    return &it->second;
}

void CKVStampCache::Remember(Table::value_type& entry)
{
    if (!m_pRecall || m_nAsk == 0)
        return;
    if (m_pRecall->nGeneration != m_nGeneration)
    {
        m_pRecall->entries.clear();
        m_pRecall->nGeneration = m_nGeneration;
    }
    if (m_pRecall->entries.size() < m_nAsk)
        m_pRecall->entries.resize(m_nAsk, nullptr);
    m_pRecall->entries[m_nAsk - 1] = &entry;
}

CKVStampCache::Table::value_type& CKVStampCache::Entry(const std::vector<long>& key)
{
    // Checked before the insertion, so the entry returned survives the clearing; the last stamp
    // may therefore take the count past kMaxRuns.
    if (m_nRuns > kMaxRuns)
    {
        m_stamps.clear();
        m_nRuns = 0;
        ++m_nGeneration;
    }
    auto& entry = *m_stamps.try_emplace(key).first;
    Remember(entry);
    return entry;
}

CKVCanvas* CKVStampCache::BeginScratch(SIZE extent, CKVGdiCache* pGdiCache)
{
    if (extent.cx < 0 || extent.cy < 0 || extent.cx > kMaxExtent || extent.cy > kMaxExtent)
        return nullptr;
    const int nWidth = extent.cx + 2 * kMargin, nHeight = extent.cy + 2 * kMargin;
    // The scratch is reused while both sides suffice. An extent of 100 by 20 needs 108 by 28 and
    // makes 108 by 64; 30 by 80 then needs a height of 88 and makes 64 by 88.
    if (!m_scratch || m_scratch->Pixels().nWidth < nWidth || m_scratch->Pixels().nHeight < nHeight)
    {
        m_canvas.reset();
        m_scratch.reset();
        m_scratch = std::make_unique<CKVDibSection>(std::max(nWidth, 64), std::max(nHeight, 64));
        if (!m_scratch->IsReady())
        {
            m_scratch.reset();
            return nullptr;
        }
        m_canvas = std::make_unique<ScratchCanvas>(m_scratch->GetSafeHdc(), pGdiCache);
    }
    // GDI batches its calls, so they are flushed before the pixels are touched directly.
    const KVPixels& px = m_scratch->Pixels();
    ::GdiFlush();
    for (int y = 0; y < nHeight; ++y)
        std::fill_n(px.pBits + size_t(y) * size_t(px.nWidth), nWidth, kBackground);
    return &m_canvas->canvas;
}

const CKVStampCache::Stamp& CKVStampCache::Put(const std::vector<long>& key, Stamp stamp)
{
    Stamp& kept = Entry(key).second;
    kept = std::move(stamp);
    if (kept.bUsable)
        m_nRuns += kept.runs.size() + kept.fillRuns.size();
    return kept;
}

const CKVStampCache::Stamp& CKVStampCache::Keep(const std::vector<long>& key, SIZE extent, bool bDrawn)
{
    Stamp& stamp = Entry(key).second;
    stamp = Stamp{};
    // The unusable stamp stays in the table, so Find returns it instead of null. The scratch may
    // not exist here and is not read.
    if (!bDrawn)
        return stamp;
    ::GdiFlush();
    const KVPixels& px = m_scratch->Pixels();
    const int nWidth = extent.cx + 2 * kMargin, nHeight = extent.cy + 2 * kMargin;
    for (int y = 0; y < nHeight; ++y)
    {
        const uint32_t* row = px.pBits + size_t(y) * size_t(px.nWidth);
        for (int x = 0; x < nWidth;)
        {
            const uint32_t p = row[x] & 0xFFFFFF;
            if (p == kBackground)
            {
                ++x;
                continue;
            }
            // Ink on the edge may have been cut by the scratch, and any other colour is not an ink: such a shape
            // stays with GDI.
            if ((p != kInkPixel && p != kFillInkPixel) || x == 0 || y == 0 || y == nHeight - 1)
            {
                stamp = Stamp{};
                return stamp;
            }
            // Ink of one colour at x 5 to 7 on row 6 becomes dy 2, dx 1, n 3, as the margin of 4
            // is taken off; ink outside the bounds can get negative offsets.
            const int start = x;
            while (x < nWidth && (row[x] & 0xFFFFFF) == p)
                ++x;
            if (x == nWidth)
            {
                stamp = Stamp{};
                return stamp;
            }
            (p == kInkPixel ? stamp.runs : stamp.fillRuns)
                .push_back(Run{static_cast<int16_t>(y - kMargin), static_cast<int16_t>(start - kMargin),
                               static_cast<int16_t>(x - start), 1});
        }
    }
    stamp.bUsable = true;
    m_nRuns += stamp.runs.size() + stamp.fillRuns.size();
    return stamp;
}
