#pragma once
// Puts a block's entities, as read, into the drawing order its header or its chain of entities gives: each entity
// is taken at most once; what the order leaves out follows in the order read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dwg {

template <class HandleAt>
class DrawingOrderPicker {
public:
    // handleAt(k): the handle of the k-th of `count` entities read (handles differ; none is 0).
    DrawingOrderPicker(size_t count, HandleAt handleAt) : m_count(count), m_handleAt(std::move(handleAt)) {}

    // The place of the entity of handle h, or -1 where none is left (h is 0, unknown or taken already).
    long take(uint64_t h) {
        if (h == 0) return -1;
        // The order mostly walks the entities as read: the one after the entity taken last is tried first.
        if (m_next < m_count && (m_taken.empty() || !m_taken[m_next]) && m_handleAt(m_next) == h) {
            if (!m_taken.empty()) m_taken[m_next] = true;
            return long(m_next++);
        }
        if (m_taken.empty()) sortByHandle();
        auto it = std::lower_bound(m_byHandle.begin(), m_byHandle.end(), std::make_pair(h, size_t(0)));
        if (it == m_byHandle.end() || it->first != h || m_taken[it->second]) return -1;
        m_taken[it->second] = true;
        m_next = it->second + 1;
        return long(it->second);
    }

    // Every place not taken, in the order read.
    template <class F>
    void forEachLeft(F&& f) const {
        for (size_t k = m_taken.empty() ? m_next : 0; k < m_count; ++k)
            if (m_taken.empty() || !m_taken[k]) f(k);
    }

private:
    // Until a handle is found off the walk, the entities taken are those before m_next; from then on they are
    // marked, and found among the entities sorted by handle (files list them mostly in handle order already).
    void sortByHandle() {
        m_byHandle.reserve(m_count);
        for (size_t k = 0; k < m_count; ++k) m_byHandle.emplace_back(m_handleAt(k), k);
        if (!std::is_sorted(m_byHandle.begin(), m_byHandle.end())) std::sort(m_byHandle.begin(), m_byHandle.end());
        m_taken.assign(m_count, false);
        std::fill_n(m_taken.begin(), m_next, true);
    }

    size_t m_count;
    HandleAt m_handleAt;
    size_t m_next = 0;
    std::vector<std::pair<uint64_t, size_t>> m_byHandle;
    std::vector<bool> m_taken;
};

}  // namespace dwg
