// Slots know their database from where they lie: through parts moved, adopted and shortened, across blocks, and
// with an allocation failing on the way.
#include "kit/db/DbDatabase.h"
#include "kit/db/DbSlots.h"
#include "alloc/FailingAllocator.h"
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {

// A part for db with n slots (handles 1..n), the addresses of its slots in order.
std::vector<OdDbStub*> fill(OdDbSlotPart& part, size_t n) {
  std::vector<OdDbStub*> at;
  for (size_t i = 0; i < n; ++i) {
    OdDbStub& s = part.emplace_back();
    s.handle = OdDbHandle(uint64_t(i + 1));
    at.push_back(&s);
  }
  return at;
}

TEST(DbSlotsTest, SlotsTellTheirDatabaseWhereverTheirPartGoes) {
  OdDbDatabasePtr a = odMake<OdDbDatabase>(), b = odMake<OdDbDatabase>();
  // Slots of the databases' own, each over several blocks, asked in turns (a thread keeps the block found last).
  std::vector<OdDbObjectId> ids;
  for (uint64_t h = 1; h <= 700; ++h) {
    ids.push_back(a->getOrCreateObjectId(OdDbHandle(h)));
    ids.push_back(b->getOrCreateObjectId(OdDbHandle(h)));
  }
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i].database(), i % 2 ? b.get() : a.get()) << i;
  OdDbStub loose;
  EXPECT_EQ(OdDbSlotPart::databaseOf(&loose), nullptr);
  EXPECT_EQ(OdDbObjectId().database(), nullptr);

  // A reader's part: moved twice, then taken over by its database; its slots stay where they were made.
  OdDbSlotPart made(b.get());
  const std::vector<OdDbStub*> at = fill(made, 600);
  OdDbSlotPart moved(std::move(made));
  EXPECT_TRUE(made.empty());
  OdDbSlotPart assigned(a.get());
  fill(assigned, 3);
  assigned = std::move(moved);
  ASSERT_EQ(assigned.size(), at.size());
  size_t k = 0;
  for (OdDbStub& s : assigned) {
    EXPECT_EQ(&s, at[k]) << k;
    EXPECT_EQ(s.handle.value(), k + 1);
    ++k;
  }
  EXPECT_EQ(k, at.size());

  // Shortened past a block's start: the block goes, and its addresses belong to no database any more.
  OdDbStub* const last = at.back();
  EXPECT_EQ(OdDbSlotPart::databaseOf(last), b.get());
  while (assigned.size() > 510) assigned.pop_back();
  EXPECT_EQ(OdDbSlotPart::databaseOf(last), nullptr);
  EXPECT_EQ(OdDbSlotPart::databaseOf(at[509]), b.get());
  EXPECT_EQ(&assigned[509], at[509]);

  const size_t before = b->slots().parts();
  b->adoptSlots(std::move(assigned));
  EXPECT_EQ(b->slots().parts(), before + 1);
  size_t adopted = 0;
  for (const OdDbStub& s : b->slots())
    if (&s >= at[0] && OdDbSlotPart::databaseOf(&s) == b.get()) adopted += &s == at[adopted];
  EXPECT_EQ(adopted, 510u);
}

TEST(DbSlotsTest, AFailedSlotLeavesThePartAsItWas) {
  OdDbDatabasePtr db = odMake<OdDbDatabase>();
  OdDbSlotPart part(db.get());
  fill(part, 256);  // the first block is full: the next slot needs a block and its listing
  bool failedOnce = false;
  for (long k = 0; k < 8; ++k) {
    kittest::g_allocationsBeforeFailure = k;
    bool failed = false;
    try {
      part.emplace_back().handle = OdDbHandle(uint64_t(1000 + k));
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    kittest::g_allocationsBeforeFailure = -1;
    if (!failed) break;
    failedOnce = true;
    EXPECT_EQ(part.size(), 256u) << k;
  }
  EXPECT_TRUE(failedOnce);
  ASSERT_EQ(part.size(), 257u);
  EXPECT_EQ(OdDbSlotPart::databaseOf(&part[256]), db.get());
  EXPECT_EQ(part[255].handle.value(), 256u);
}

}  // namespace
