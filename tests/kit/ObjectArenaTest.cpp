// Objects a reader makes come from the database's arena: few allocations for many objects, and objects that
// stay usable after their database is gone.
#include "KitTestSupport.h"
#include "alloc/FailingAllocator.h"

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
