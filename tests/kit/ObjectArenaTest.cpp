// Objects a reader makes come from the database's arena: few allocations for many objects, and objects that
// stay usable after their database is gone.
#include "KitTestSupport.h"
#include "alloc/FailingAllocator.h"
#include "kit/BlockShrink.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace kittest;

namespace {

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) + "\n21\n1\n";
  return s;
}

}  // namespace

TEST(ObjectArena, ReadingMakesFewerAllocationsThanObjects) {
  const int n = 4000;
  const std::string dxf = dxfWithEntities(lines(n));
  OdDbHostAppServices services;
  OdDbDatabasePtr db;
  const long allocations = countAllocations([&] { db = services.readBuffer(dxf.data(), dxf.size()); });
  ASSERT_TRUE(db);
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  ASSERT_TRUE(ms);
  EXPECT_EQ(ms->entities().size(), size_t(n));
  // One heap block per line would make n at least; the slots, index and lists add a few dozen.
  EXPECT_LT(allocations, n / 4);
}

TEST(ObjectArena, ObjectsOutliveTheDatabaseThatReadThem) {
  OdDbDatabasePtr db = readDxfText(dxfWithEntities(lines(3)));
  ASSERT_TRUE(db);
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  ASSERT_TRUE(ms);
  OdSmartPtr<OdDbLine> kept = ms->entities().back().openAs<OdDbLine>();
  ASSERT_TRUE(kept);
  ms = nullptr;
  db = nullptr;  // the database goes; the line keeps its memory
  EXPECT_EQ(kept->start, OdGePoint3d(2, 0, 0));
  EXPECT_EQ(kept->end, OdGePoint3d(2, 1, 0));
  OdDbEntityPtr copy = kept->cloneEntity();  // made outside any read: from the heap
  kept = nullptr;
  EXPECT_EQ(static_cast<OdDbLine&>(*copy).end, OdGePoint3d(2, 1, 0));
}

// Arenas of large drawings take their chunks otherwise (whole huge pages where the system has them): the
// objects of every chunk keep their values apart, and the chunks go when the last object does.
TEST(ObjectArena, ChunksOfLargeDrawingsHoldTheirObjects) {
  for (size_t chunkBytes : {size_t(64) << 10, size_t(9) << 20}) {
    SCOPED_TRACE(chunkBytes);
    OdDbObjectArena* arena = OdDbObjectArena::create(chunkBytes);
    std::vector<OdSmartPtr<OdDbLine>> lines;
    {
      OdDbObjectArena::Scope inArena(arena);
      // More than two chunks' worth.
      for (size_t i = 0; i * 100 < 3 * chunkBytes; ++i) {
        auto line = odMake<OdDbLine>();
        line->start = OdGePoint3d(double(i), 0, 0);
        line->end = OdGePoint3d(0, double(i), 0);
        lines.push_back(line);
      }
    }
    arena->releaseOwner();  // the lines keep the arena alive
    for (size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i]->start.x, double(i));
      ASSERT_EQ(lines[i]->end.y, double(i));
    }
    lines.clear();  // the last object frees the chunks (the sanitizer build checks how)
  }
}

// Objects carry nothing that names their arena: their address does. Objects of two arenas (one of them with a
// block of its own for a large object) and of the heap, released in every order and on other threads, each go
// back where they came from (the sanitizer build checks that nothing is freed twice or kept).
TEST(ObjectArena, EveryObjectGoesBackToWhereItCameFrom) {
  enum Order { kMade, kReversed, kInterleaved, kOnThreads };
  for (Order order : {kMade, kReversed, kInterleaved, kOnThreads}) {
    SCOPED_TRACE(order);
    OdDbObjectArena* first = OdDbObjectArena::create(64 << 10);
    OdDbObjectArena* second = OdDbObjectArena::create(64 << 10);
    std::vector<OdDbObjectPtr> objects;
    auto make = [&](OdDbObjectArena* arena, int n) {
      std::unique_ptr<OdDbObjectArena::Scope> scope(arena ? new OdDbObjectArena::Scope(arena) : nullptr);
      for (int i = 0; i < n; ++i) {
        auto line = odMake<OdDbLine>();
        line->start = OdGePoint3d(double(objects.size()), 0, 0);
        objects.push_back(line);
      }
      // Larger than an eighth of a chunk: a block of its own.
      auto text = odMake<OdDbMText>();
      text->contents = OdString(std::wstring(20000, L'x'));
      objects.push_back(text);
    };
    make(first, 1500);  // more than one chunk
    make(nullptr, 50);
    make(second, 200);
    make(first, 10);
    first->releaseOwner();
    second->releaseOwner();
    for (size_t i = 0; i < objects.size(); ++i)
      if (auto line = OdSmartPtr<OdDbLine>::cast(objects[i])) ASSERT_EQ(line->start.x, double(i));
    switch (order) {
      case kMade: objects.clear(); break;
      case kReversed: while (!objects.empty()) objects.pop_back(); break;
      case kInterleaved:
        for (size_t step : {7, 3, 1})
          for (size_t i = 0; i < objects.size(); i += step) objects[i] = nullptr;
        break;
      case kOnThreads: {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
          threads.emplace_back([&, t] {
            for (size_t i = size_t(t); i < objects.size(); i += 4) objects[i] = nullptr;
          });
        for (auto& t : threads) t.join();
        break;
      }
    }
  }
}

// Once a reader knows how much is to come, the arena's next chunk holds about that much instead of a whole usual
// chunk: the last chunk of a read stays small. What does not fit the smaller chunk gets a block of its own.
TEST(ObjectArena, ChunksAfterAnExpectationHoldWhatIsToCome) {
  const size_t chunk = size_t(1) << 20, kb = 1024;
  struct Case {
    size_t announced;   // beyond the current chunk's room
    size_t objects;     // of 1 KB each, beyond that room
    size_t single;      // or one object of this size
    size_t minGrowth, maxGrowth;
  };
  const Case cases[] = {
      {0, 10, 0, 64 * kb, 64 * kb},                      // nothing announced: the smallest chunk
      {300 * kb, 300, 0, 300 * kb, 340 * kb},            // what was announced, with a margin
      {10 * chunk, 300, 0, chunk, chunk},                // more than a chunk: the usual one
      {0, 0, 100 * kb, 100 * kb, 100 * kb + 64},         // larger than the small chunk: a block of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.announced + c.objects + c.single);
    OdDbObjectArena* arena = OdDbObjectArena::create(chunk);
    std::vector<void*> taken;
    {
      OdDbObjectArena::Scope inArena(arena);
      for (int i = 0; i < 512; ++i) taken.push_back(OdDbObjectArena::allocateObject(kb));
      ASSERT_EQ(arena->bytesHeld(), chunk);
      const size_t room = chunk - arena->bytesTaken() - 64;   // at most: a block's link is smaller
      arena->expect(room + c.announced);
      // The room is used up first (what is left of it is smaller than one object), then what was announced.
      while (arena->bytesTaken() + kb <= chunk - 64) taken.push_back(OdDbObjectArena::allocateObject(kb));
      ASSERT_EQ(arena->bytesHeld(), chunk);
      for (size_t i = 0; i < c.objects; ++i) taken.push_back(OdDbObjectArena::allocateObject(kb));
      if (c.single) taken.push_back(OdDbObjectArena::allocateObject(c.single));
      const size_t growth = arena->bytesHeld() - chunk;
      EXPECT_GE(growth, c.minGrowth);
      EXPECT_LE(growth, c.maxGrowth);
    }
    arena->releaseOwner();
    for (void* p : taken) OdDbObjectArena::freeObject(p);
  }
}

// When its owner lets go or its read is done, an arena offers the heap back the room left in the chunk it was
// filling (a read leaves one, a threaded read one a lane): past its last object, never before, and the objects stay
// as they were. A large object's block of its own, taken after the chunk, is not the chunk.
TEST(ObjectArena, TheRoomOfTheLastChunkGoesBackWhenNoMoreObjectsCome) {
  struct Shrunk {
    const char* block = nullptr;
    size_t keep = 0;
    int calls = 0;
  };
  static Shrunk shrunk;
  const auto recordShrinks = [] {
    shrunk = {};
    odmemory::shrinkBlock.store([](void* p, size_t keep) {
      shrunk.block = static_cast<const char*>(p);
      shrunk.keep = keep;
      ++shrunk.calls;
    });
  };
  const size_t chunk = size_t(256) << 10;
  for (bool largeLast : {false, true}) {
    SCOPED_TRACE(largeLast);
    recordShrinks();
    OdDbObjectArena* arena = OdDbObjectArena::create(chunk);
    std::vector<char*> taken;
    {
      OdDbObjectArena::Scope inArena(arena);
      // More than a chunk: the second one is being filled when the owner lets go.
      for (int i = 0; i < 300; ++i) {
        taken.push_back(static_cast<char*>(OdDbObjectArena::allocateObject(1000)));
        std::memset(taken.back(), i & 0xFF, 1000);
      }
      if (largeLast) taken.push_back(static_cast<char*>(OdDbObjectArena::allocateObject(chunk - (8 << 10))));
    }
    arena->releaseOwner();
    odmemory::shrinkBlock.store(nullptr);
    ASSERT_EQ(shrunk.calls, 1);
    const char* lastSmall = taken[299];
    EXPECT_GT(lastSmall, shrunk.block);
    EXPECT_EQ(shrunk.block + shrunk.keep, lastSmall + 1000) << "the room past the last object, all of it";
    EXPECT_LT(shrunk.keep, chunk);
    for (int i = 0; i < 300; ++i)
      ASSERT_TRUE(std::all_of(taken[i], taken[i] + 1000, [i](char c) { return c == char(i & 0xFF); })) << i;
    for (char* p : taken) OdDbObjectArena::freeObject(p);
  }
  // A read done gives the room back while the arena lives on: an object made after takes a chunk of its own.
  recordShrinks();
  OdDbObjectArena* arena = OdDbObjectArena::create(chunk);
  OdDbObjectArena::Scope inArena(arena);
  char* first = static_cast<char*>(OdDbObjectArena::allocateObject(1000));
  arena->giveBackRoom();
  arena->giveBackRoom();  // no room left: nothing more to give
  char* later = static_cast<char*>(OdDbObjectArena::allocateObject(1000));
  odmemory::shrinkBlock.store(nullptr);
  EXPECT_EQ(shrunk.calls, 1);
  EXPECT_EQ(shrunk.block + shrunk.keep, first + 1000);
  EXPECT_FALSE(later >= shrunk.block && later < shrunk.block + chunk) << "placed in the room given back";
  std::memset(later, 1, 1000);
  arena->releaseOwner();
  OdDbObjectArena::freeObject(first);
  OdDbObjectArena::freeObject(later);
}
