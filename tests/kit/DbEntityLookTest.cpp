// An entity's layer, linetype and colour live in a record shared by the entities that have the same three: those
// of a read share the reader's arena's records, any other entity keeps its own. Every value comes back exactly,
// whatever the entity was made from, copied or moved into and whatever goes before it.
#include "KitTestSupport.h"
#include "alloc/FailingAllocator.h"

#include <memory>
#include <vector>

using namespace kittest;

namespace {

struct Look {
  OdDbObjectId layer, linetype;
  OdCmColor color;
};

// Stubs that stand for records: looks compare ids by identity only.
OdDbStub g_stubs[4];
OdDbObjectId stubId(int i) { return OdDbObjectId(&g_stubs[i]); }

OdCmColor trueColor(uint32_t rgb, int index) {
  OdCmColor c;
  c.setRGB(rgb);
  if (index) c.setColorIndex(index);
  return c;
}

// Defaults, each property alone, all three, and colours that differ only in their index or method.
const Look kLooks[] = {
    {OdDbObjectId(), OdDbObjectId(), OdCmColor()},
    {stubId(0), OdDbObjectId(), OdCmColor()},
    {OdDbObjectId(), stubId(1), OdCmColor()},
    {OdDbObjectId(), OdDbObjectId(), OdCmColor::fromIndex(3)},
    {stubId(0), stubId(1), OdCmColor::fromIndex(0)},
    {stubId(2), stubId(3), trueColor(0x102030, 0)},
    {stubId(2), stubId(3), trueColor(0x102030, 5)},
    {stubId(0), OdDbObjectId(), OdCmColor::fromEncoded(0xC8000000)},
};
constexpr size_t kLookCount = sizeof(kLooks) / sizeof(kLooks[0]);

void give(OdDbEntity& e, const Look& l) {
  e.setLayer(l.layer);
  e.setLinetype(l.linetype);
  e.setColor(l.color);
}

void expectLook(const OdDbEntity& e, const Look& l) {
  EXPECT_EQ(e.layerId(), l.layer);
  EXPECT_EQ(e.linetypeId(), l.linetype);
  EXPECT_TRUE(e.color() == l.color) << int(e.color().colorMethod()) << " " << e.color().colorIndex();
}

}  // namespace

// Many entities of few looks made in an arena take no heap block more than those of one look and little of the
// arena beside the entities; each keeps its own three values, set in any order and set again.
TEST(EntityLook, EntitiesOfAnArenaShareTheirLooksAndKeepEveryValue) {
  const size_t n = 3000;
  struct Made {
    std::vector<OdSmartPtr<OdDbLine>> lines;
    size_t taken = 0;
    long heapBlocks = 0;
  };
  auto make = [&](bool looks) {
    Made m;
    m.lines.reserve(n);
    OdDbObjectArena* arena = OdDbObjectArena::create(1 << 20);
    m.heapBlocks = countAllocations([&] {
      OdDbObjectArena::Scope inArena(arena);
      for (size_t i = 0; i < n; ++i) {
        auto line = odMake<OdDbLine>();
        const Look& l = kLooks[looks ? i % kLookCount : 0];
        if (i % 2) {
          give(*line, kLooks[(i + 3) % kLookCount]);  // another look first, then this one property by property
          line->setColor(l.color);
          line->setLinetype(l.linetype);
          line->setLayer(l.layer);
        } else {
          give(*line, l);
        }
        m.lines.push_back(line);
      }
      m.taken = arena->bytesTaken();
    });
    arena->releaseOwner();
    return m;
  };
  make(false);  // whatever is made once in the process comes first
  const Made plain = make(false), looked = make(true);
  EXPECT_EQ(looked.heapBlocks, plain.heapBlocks);
  const size_t lineBytes = (sizeof(OdDbLine) + 7) / 8 * 8;
  EXPECT_LE(looked.taken, n * lineBytes + 16 * 1024);  // the looks' table and some dozens of looks
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    expectLook(*looked.lines[i], kLooks[i % kLookCount]);
  }
}

// A look outlives everything but its entity: copies made on the heap, entities moved out of the arena, entities
// of one arena given a look while another is current, and entities changed after the read; in every release order
// (the sanitizer build checks that nothing is read after it is freed or freed twice).
TEST(EntityLook, EveryEntityKeepsItsLookAliveWhateverGoesFirst) {
  enum Order { kEntitiesLast, kCopiesFirst, kArenaObjectsFirst };
  for (Order order : {kEntitiesLast, kCopiesFirst, kArenaObjectsFirst}) {
    SCOPED_TRACE(order);
    OdDbObjectArena* first = OdDbObjectArena::create(64 << 10);
    OdDbObjectArena* second = OdDbObjectArena::create(64 << 10);
    std::vector<OdSmartPtr<OdDbLine>> made, copies;
    std::vector<std::unique_ptr<OdDbLine>> moved;
    std::vector<size_t> lookOf;  // of made, then copies, then moved
    {
      OdDbObjectArena::Scope inFirst(first);
      for (size_t i = 0; i < kLookCount; ++i) {
        auto line = odMake<OdDbLine>();
        give(*line, kLooks[i]);
        made.push_back(line);
      }
    }
    {
      // The first arena's entities take looks of the second.
      OdDbObjectArena::Scope inSecond(second);
      for (size_t i = 0; i < kLookCount; i += 2) give(*made[i], kLooks[(i + 1) % kLookCount]);
    }
    for (size_t i = 0; i < kLookCount; ++i) lookOf.push_back(i % 2 ? i : (i + 1) % kLookCount);
    // Outside any arena: changed, copied and moved.
    give(*made[1], kLooks[5]);
    lookOf[1] = 5;
    for (size_t i = 0; i < kLookCount; ++i) {
      copies.push_back(OdSmartPtr<OdDbLine>::cast(made[i]->cloneEntity()));
      lookOf.push_back(lookOf[i]);
    }
    auto check = [&](const OdDbLine& e, size_t index) {
      SCOPED_TRACE(index);
      expectLook(e, kLooks[lookOf[index]]);
    };
    // A move takes the look along (the entity moved from is ended after, as the attribute step does).
    for (size_t i = 0; i < kLookCount; ++i) {
      check(*made[i], i);
      moved.emplace_back(new OdDbLine(std::move(*made[i])));
      lookOf.push_back(lookOf[i]);
    }
    first->releaseOwner();
    second->releaseOwner();
    switch (order) {
      case kEntitiesLast: break;
      case kCopiesFirst: copies.clear(); break;
      case kArenaObjectsFirst: made.clear(); break;  // the arenas live on through the others' looks
    }
    for (size_t i = 0; i < copies.size(); ++i) check(*copies[i], kLookCount + i);
    for (size_t i = 0; i < moved.size(); ++i) check(*moved[i], 2 * kLookCount + i);
    made.clear();
    copies.clear();
    for (size_t i = 0; i < moved.size(); ++i) check(*moved[i], 2 * kLookCount + i);
  }
}

// One call gives an entity another's three values, from wherever each lives; a look that cannot be made leaves the
// entity as it was.
TEST(EntityLook, LookOfAnotherComesWholeAndAFailedChangeKeepsTheOldOne) {
  OdDbObjectArena* arena = OdDbObjectArena::create(64 << 10);
  OdSmartPtr<OdDbLine> inArena;
  {
    OdDbObjectArena::Scope scope(arena);
    inArena = odMake<OdDbLine>();
    give(*inArena, kLooks[6]);
  }
  arena->releaseOwner();
  auto onHeap = odMake<OdDbText>();
  give(*onHeap, kLooks[4]);
  for (size_t i = 0; i < kLookCount; ++i) {
    SCOPED_TRACE(i);
    auto other = odMake<OdDbCircle>();
    give(*other, kLooks[i]);
    onHeap->setLookOf(*other);
    expectLook(*onHeap, kLooks[i]);
    onHeap->setLookOf(*inArena);
    expectLook(*onHeap, kLooks[6]);
  }
  inArena = nullptr;  // the text keeps the arena's look
  expectLook(*onHeap, kLooks[6]);

  auto plain = odMake<OdDbArc>();
  bool failed = false;
  for (long k = 0; !failed && k < 4; ++k) {
    g_allocationsBeforeFailure = k;
    try {
      give(*plain, kLooks[5]);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    g_allocationsBeforeFailure = -1;
  }
  ASSERT_TRUE(failed);
  expectLook(*plain, kLooks[0]);
}
