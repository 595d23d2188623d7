#include "kit/gs/GiDisplayListBuild.h"
#include "kit/db/DbSortentsTable.h"
#include "kit/WorkerThreads.h"
#include "kit/gs/GiVectorizer.h"
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#if defined(__GLIBC__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Hands the whole pages inside a block that is about to be freed back to the system. glibc keeps what a thread frees
// in that thread's arena, resident, so the ranges' vectors would stay beside the list's instead of making room for
// them; the allocator writes only the block's first bytes once it is free (the rest reads as zeros when reused).
void releasePages(void* block, size_t bytes) {
#if defined(__GLIBC__)
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  if (bytes < 16 * page) return;  // a small block's pages are shared with others
  const uintptr_t begin = (uintptr_t(block) + 64 + page - 1) & ~(page - 1), end = (uintptr_t(block) + bytes) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
  (void)block;
  (void)bytes;  // the system heap gives large blocks back as they are freed
#endif
}

// Index ranges [begin, end) left out of one vector of a range's list (the data of block definitions an earlier range
// built already); the elements after a hole move down by its length.
class Holes {
public:
  void add(const std::pair<uint32_t, uint32_t>& r) {
    if (r.second > r.first) m_ranges.push_back(r);
  }
  void seal() {
    std::sort(m_ranges.begin(), m_ranges.end());
    m_removedBefore.assign(1, 0);
    for (const auto& r : m_ranges) m_removedBefore.push_back(m_removedBefore.back() + (r.second - r.first));
  }
  uint32_t removed() const { return m_removedBefore.empty() ? 0 : m_removedBefore.back(); }
  // Where index i of the range's vector lands among the elements kept (an index at a hole's start names what follows
  // the hole, as an empty run there does).
  uint32_t map(uint32_t i) const {
    if (m_ranges.empty()) return i;
    const size_t before = size_t(std::lower_bound(m_ranges.begin(), m_ranges.end(), std::make_pair(i, uint32_t(0))) - m_ranges.begin());
    return i - m_removedBefore[before];
  }
  // Moves the elements kept from `from` to the end of `to`, each adjusted by fix, and frees `from`.
  template <class T, class Fix>
  void moveKept(std::vector<T>& from, std::vector<T>& to, const Fix& fix) const {
    size_t at = 0;
    auto moveUpTo = [&](size_t end) {
      for (; at < end; ++at) {
        to.push_back(std::move(from[at]));
        fix(to.back());
      }
    };
    for (const auto& r : m_ranges) {
      moveUpTo(r.first);
      at = r.second;
    }
    moveUpTo(from.size());
    from.clear();
    releasePages(from.data(), from.capacity() * sizeof(T));
    std::vector<T>().swap(from);
  }
  // Points need no fixing: they name nothing.
  template <class Fix>
  void moveKept(OdGiPointArray& from, OdGiPointArray& to, const Fix&) const {
    size_t at = 0;
    for (const auto& r : m_ranges) {
      to.append(from, at, r.first);
      at = r.second;
    }
    to.append(from, at, from.size());
    from.forEachBlock([](const void* block, size_t bytes) { releasePages(const_cast<void*>(block), bytes); });
    from.clear();
  }

private:
  std::vector<std::pair<uint32_t, uint32_t>> m_ranges;
  std::vector<uint32_t> m_removedBefore;
};

// The characters and the extras of a list's text runs [first, end), which the runs keep in their order.
std::pair<uint32_t, uint32_t> charsOf(const OdGiDisplayList& list, const std::pair<uint32_t, uint32_t>& runs) {
  if (runs.second <= runs.first) return {0, 0};
  const OdGiTextRecord& last = list.texts[runs.second - 1];
  return {list.texts[runs.first].firstChar, last.firstChar + last.numChars};
}
std::pair<uint32_t, uint32_t> extrasOf(const OdGiDisplayList& list, const std::pair<uint32_t, uint32_t>& runs) {
  uint32_t first = OdGiTextRecord::kNone, end = 0;
  for (uint32_t i = runs.first; i < runs.second; ++i) {
    const OdGiTextRecord& r = list.texts[i];
    if (r.extra == OdGiTextRecord::kNone) continue;
    first = std::min(first, r.extra);
    end = std::max(end, r.extra + r.numExtras());
  }
  return first < end ? std::make_pair(first, end) : std::make_pair(uint32_t(0), uint32_t(0));
}

struct NoFix {
  template <class P, class T>
  void operator()(const P&, T&) const {}
};

}  // namespace

unsigned OdGiDisplayListBuild::threadsFor(size_t entities) {
  return entities < 2 * kMinEntitiesPerWorker ? 1 : odworkers::workerThreads(entities, kMinEntitiesPerWorker);
}

void OdGiDisplayListBuild::build(const OdDbDatabase& db, OdDbObjectId blockId, bool shareBlocks, OdGiDisplayList& out,
                                 unsigned threads) {
  if (threads == 0) {
    auto btr = blockId.openAs<OdDbBlockTableRecord>();
    threads = btr ? threadsFor(btr->entityIds.size()) : 1;
  }
  if (threads > 1) {
    try {
      if (inRanges(db, blockId, shareBlocks, out, threads)) return;
    } catch (...) {
      // Out of memory or threads on the way: the serial road gives the list, or the error, as it always did.
    }
    out.clear();
  }
  serial(db, blockId, shareBlocks, out);
}

void OdGiDisplayListBuild::serial(const OdDbDatabase& db, OdDbObjectId blockId, bool shareBlocks, OdGiDisplayList& out) {
  OdGiVectorizer v(db, out);
  v.shareBlockDefinitions(shareBlocks);
  if (auto btr = blockId.openAs<OdDbBlockTableRecord>()) v.reserveFor(*btr);
  v.vectorizeBlock(blockId);
  // The list lives as long as the drawing is shown: what the vectors grew by in advance goes back.
  out.shrinkToFit();
}

bool OdGiDisplayListBuild::inRanges(const OdDbDatabase& db, OdDbObjectId blockId, bool shareBlocks, OdGiDisplayList& out,
                                    unsigned threads) {
  auto btr = blockId.openAs<OdDbBlockTableRecord>();
  if (!btr) return false;
  OdDbObjectIdArray sorted;
  const OdDbObjectIdArray& order = btr->extensionDictionary().isNull() ? btr->entityIds : (sorted = odDbEntitiesInDrawOrder(*btr));

  // More ranges than threads, so that a thread that finishes early takes another; each range builds the block
  // definitions it meets again, which the join leaves out but for the first.
  const size_t count = std::min<size_t>(size_t(threads) * 2, std::max<size_t>(1, order.size()));
  struct Range {
    OdGiDisplayList list;
    std::unique_ptr<OdGiVectorizer> vectorizer;
    size_t begin = 0, end = 0;
  };
  std::vector<std::unique_ptr<Range>> ranges;
  for (size_t i = 0; i < count; ++i) {
    auto r = std::make_unique<Range>();
    r->begin = order.size() * i / count;
    r->end = order.size() * (i + 1) / count;
    r->vectorizer = std::make_unique<OdGiVectorizer>(db, r->list);
    r->vectorizer->shareBlockDefinitions(shareBlocks);
    r->vectorizer->m_inRange = true;
    ranges.push_back(std::move(r));
  }
  odworkers::runJobs(count, threads, [&](size_t i) {
    Range& r = *ranges[i];
    r.vectorizer->reserveFor(order.data() + r.begin, r.end - r.begin);
    r.vectorizer->vectorizeEntities(blockId, *btr, order, r.begin, r.end);
  });

  // One walk over the whole block spends at least what the ranges spent less their repeated definitions: within
  // the block's budget together, it would not have stopped either.
  uint64_t budget = OdDbBlockWalk::kDefaultBudget;
  const uint64_t perEntities = OdGiVectorizer::kWorkPerEntity * uint64_t(btr->entityIds.size());
  budget = perEntities > UINT64_MAX - budget ? UINT64_MAX : budget + perEntities;
  uint64_t spent = 0;
  for (const auto& r : ranges) {
    if (r->list.truncated || r->vectorizer->m_walk.exhausted()) return false;
    spent += r->vectorizer->m_walk.spent();
    if (spent > budget) return false;
  }

  // What each range keeps and where it lands.
  struct Plan {
    Holes points, loops, arcs, axes, texts, chars, extras, images, blockPrimitives;
    std::unordered_map<uint32_t, uint32_t> borrowed;  // first primitive of a repeated definition: the first build's
    std::vector<uint32_t> layers, fonts, styles;      // the range's indices: the list's
    uint32_t pointBase = 0, loopBase = 0, arcBase = 0, axisBase = 0, textBase = 0, charBase = 0, extrasBase = 0, imageBase = 0,
             blockBase = 0,
             primitiveBase = 0, instanceBase = 0, entityBase = 0;
  };
  std::vector<Plan> plans(count);
  std::map<OdGiVectorizer::DefinitionKey, uint32_t> definitions;  // first primitive in the list's blockPrimitives
  std::unordered_map<OdDbStub*, uint32_t> layerIndices;
  std::map<std::tuple<uint32_t, int16_t, uint32_t>, uint32_t> styleIndices;
  std::map<std::tuple<std::wstring, bool, bool>, uint32_t> fontIndices;
  size_t points = 0, loops = 0, arcs = 0, axes = 0, texts = 0, chars = 0, extras = 0, images = 0, blockPrimitives = 0, primitives = 0, instances = 0,
         entities = 0, solids = 0, outers = 0;
  unsigned failures = 0;
  for (size_t k = 0; k < count; ++k) {
    Plan& plan = plans[k];
    OdGiDisplayList& list = ranges[k]->list;
    const OdGiVectorizer& v = *ranges[k]->vectorizer;
    // The points this range asked room for, after those of the ranges before it: within the list's limit, as the
    // serial road's request at the same place was.
    if (points + v.m_pointsAsked > OdGiVectorizer::kMaxPoints) return false;
    std::vector<std::pair<const OdGiVectorizer::DefinitionKey*, uint32_t>> fresh;
    unsigned repeatedFailures = 0;
    for (const auto& [key, d] : v.m_definitions) {
      auto first = definitions.find(key);
      if (first == definitions.end()) {
        fresh.emplace_back(&key, d.firstPrimitive);
        continue;
      }
      repeatedFailures += d.failures;
      if (!d.shared) continue;
      plan.points.add(d.points);
      plan.loops.add(d.loops);
      plan.arcs.add(d.arcs);
      plan.axes.add(d.axes);
      plan.texts.add(d.texts);
      plan.chars.add(charsOf(list, d.texts));
      plan.extras.add(extrasOf(list, d.texts));
      plan.images.add(d.images);
      plan.blockPrimitives.add({d.firstPrimitive, d.firstPrimitive + d.numPrimitives});
      if (d.numPrimitives > 0) plan.borrowed.emplace(d.firstPrimitive, first->second);
    }
    for (Holes* h : {&plan.points, &plan.loops, &plan.arcs, &plan.axes, &plan.texts, &plan.chars, &plan.extras, &plan.images,
                     &plan.blockPrimitives})
      h->seal();
    plan.pointBase = uint32_t(points);
    plan.loopBase = uint32_t(loops);
    plan.arcBase = uint32_t(arcs);
    plan.axisBase = uint32_t(axes);
    plan.textBase = uint32_t(texts);
    plan.charBase = uint32_t(chars);
    plan.extrasBase = uint32_t(extras);
    plan.imageBase = uint32_t(images);
    plan.blockBase = uint32_t(blockPrimitives);
    plan.primitiveBase = uint32_t(primitives);
    plan.instanceBase = uint32_t(instances);
    plan.entityBase = uint32_t(entities);
    for (const auto& [key, localFirst] : fresh) definitions.emplace(*key, plan.blockBase + plan.blockPrimitives.map(localFirst));
    points += list.points.size() - plan.points.removed();
    loops += list.loopSizes.size() - plan.loops.removed();
    arcs += list.arcs.size() - plan.arcs.removed();
    axes += list.arcAxes.size() - plan.axes.removed();
    texts += list.texts.size() - plan.texts.removed();
    chars += list.textChars.size() - plan.chars.removed();
    extras += list.textExtras.size() - plan.extras.removed();
    images += list.images.size() - plan.images.removed();
    blockPrimitives += list.blockPrimitives.size() - plan.blockPrimitives.removed();
    primitives += list.primitives.size();
    instances += list.instances.size();
    entities += list.entities.size();
    solids += list.solidExtents.size();
    outers += list.outerLayers.size();
    failures += list.failures - repeatedFailures;
    // Layers, styles and fonts in the order the serial road meets them first: each range's in its order, after the
    // earlier ranges' (a repeated definition's were met there already).
    for (OdDbStub* layer : list.layers) {
      auto found = layerIndices.emplace(layer, uint32_t(out.layers.size()));
      if (found.second) out.layers.push_back(layer);
      plan.layers.push_back(found.first->second);
    }
    for (OdGiPrimitiveStyle style : list.styles) {
      style.layer = plan.layers[style.layer];
      auto found = styleIndices.emplace(std::make_tuple(style.color.raw(), style.lineWeight, style.layer), uint32_t(out.styles.size()));
      if (found.second) out.styles.push_back(style);
      plan.styles.push_back(found.first->second);
    }
    for (const auto& f : list.fonts) {
      auto found = fontIndices.emplace(std::make_tuple(f.typeface.str(), f.bold, f.italic), uint32_t(out.fonts.size()));
      if (found.second) out.fonts.push_back(f);
      plan.fonts.push_back(found.first->second);
    }
    out.extents.addExt(list.extents);
  }
  if (points > OdGiVectorizer::kMaxPoints) return false;

  // Indices are moved only where the vectoriser sets them: texts and instances hold no points, and a polyline
  // without curved segments names no arcs.
  auto fixPrimitive = [&](const Plan& plan, OdGiPrimitive& p) {
    switch (p.kind) {
      case OdGiPrimitive::kPolyline:
        p.firstPoint = plan.pointBase + plan.points.map(p.firstPoint);
        if (p.numParts > 0) p.firstPart = plan.arcBase + plan.arcs.map(p.firstPart);
        break;
      case OdGiPrimitive::kPolygon:
        p.firstPoint = plan.pointBase + plan.points.map(p.firstPoint);
        p.firstPart = plan.loopBase + plan.loops.map(p.firstPart);
        break;
      case OdGiPrimitive::kText: p.firstPart = plan.textBase + plan.texts.map(p.firstPart); break;
      case OdGiPrimitive::kImage:
        p.firstPoint = plan.pointBase + plan.points.map(p.firstPoint);
        p.firstPart = plan.imageBase + plan.images.map(p.firstPart);
        break;
      case OdGiPrimitive::kInstance: p.firstPart = plan.instanceBase + p.firstPart; break;
    }
    p.style = plan.styles[p.style];
  };
  // Each vector of the list from the ranges' parts (a vector or a few small ones a job), each part moved and freed in
  // turn: the peak is the lists once and a range's part of each vector being joined.
  const Holes none;
  auto join = [&](auto member, size_t total, Holes Plan::*holes, auto fix) {
    auto& to = out.*member;
    to.reserve(total);
    for (size_t k = 0; k < count; ++k) {
      const Plan& plan = plans[k];
      (holes ? plan.*holes : none).moveKept(ranges[k]->list.*member, to, [&](auto& x) { fix(plan, x); });
    }
  };
  using L = OdGiDisplayList;
  const std::function<void()> vectors[] = {
      [&] {
        join(&L::texts, texts, &Plan::texts, [](const Plan& p, OdGiTextRecord& t) {
          t.font = p.fonts[t.font];
          t.firstChar = p.charBase + p.chars.map(t.firstChar);
          if (t.extra != OdGiTextRecord::kNone) t.extra = p.extrasBase + p.extras.map(t.extra);
        });
        join(&L::textChars, chars, &Plan::chars, NoFix());
        join(&L::textExtras, extras, &Plan::extras, NoFix());
      },
      [&] { join(&L::entities, entities, nullptr, [](const Plan& p, OdGiEntityRecord& e) { e.firstPrimitive += p.primitiveBase; }); },
      [&] { join(&L::points, points, &Plan::points, NoFix()); },
      [&] { join(&L::primitives, primitives, nullptr, [&](const Plan& p, OdGiPrimitive& prim) { fixPrimitive(p, prim); }); },
      [&] {
        join(&L::arcs, arcs, &Plan::arcs, [](const Plan& p, OdGiArcRecord& a) {
          if (a.yAxis != OdGiArcRecord::kQuarterTurn) a.yAxis = p.axisBase + p.axes.map(a.yAxis);
        });
        join(&L::arcAxes, axes, &Plan::axes, NoFix());
      },
      [&] {
        join(&L::blockPrimitives, blockPrimitives, &Plan::blockPrimitives,
             [&](const Plan& p, OdGiPrimitive& prim) { fixPrimitive(p, prim); });
        join(&L::instances, instances, nullptr, [](const Plan& p, OdGiBlockInstance& in) {
          auto borrowed = p.borrowed.find(in.firstPrimitive);
          in.firstPrimitive = borrowed != p.borrowed.end() ? borrowed->second : p.blockBase + p.blockPrimitives.map(in.firstPrimitive);
        });
        join(&L::loopSizes, loops, &Plan::loops, NoFix());
        join(&L::images, images, &Plan::images, NoFix());
        join(&L::solidExtents, solids, nullptr, [](const Plan& p, std::pair<uint32_t, OdGeExtents3d>& e) { e.first += p.entityBase; });
        join(&L::outerLayers, outers, nullptr, [](const Plan& p, std::pair<uint32_t, uint32_t>& e) {
          e.first += p.entityBase;
          e.second = p.layers[e.second];
        });
      },
  };
  odworkers::runJobs(std::size(vectors), threads, [&](size_t i) { vectors[i](); });
  out.failures = failures;
  out.truncated = false;
  return true;
}
