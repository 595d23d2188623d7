// Drawings whose blocks insert themselves, each other or model space, fan out to 10^10 lines or nest arrays of
// arrays: every walk over them (drawing, extents, exploding) ends, bounded by one walk's nesting cap, cycle test
// and budget, and keeps what it reached.
#include "GsTestSupport.h"
#include "kit/db/DbAttributeTexts.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/gs/GiMTextLayout.h"
#include "kit/gs/GiVectorizer.h"

namespace {

// Folder of the drawings of tests/support/make_hostile_drawings.py; "" when Python is missing.
const std::string& hostileDrawings() {
  static const std::string dir = gstest::generateDrawings("tests/support/make_hostile_drawings.py", "fanout.dxf");
  return dir;
}

#define NEED_HOSTILE_DRAWINGS()                                           \
  do {                                                                    \
    if (hostileDrawings().empty()) GTEST_SKIP() << "no python3 to write them"; \
  } while (0)

OdDbDatabasePtr readHostile(const char* name) { return gstest::read(hostileDrawings() + "/" + name); }

OdSmartPtr<OdDbBlockReference> firstReference(const OdDbDatabase& db) {
  auto ms = db.getModelSpaceId().openAs<OdDbBlockTableRecord>();
  for (const auto& id : ms->entities())
    if (auto ref = id.openAs<OdDbBlockReference>()) return ref;
  return OdSmartPtr<OdDbBlockReference>();
}

// Lines reached by exploding everything below the entity within the walk, as the view's after-open step does.
size_t explodeToLines(OdDbBlockWalk& walk, const OdDbEntityPtr& e) {
  if (!walk.visit()) return 0;
  if (odCast<OdDbLine>(e)) return 1;
  auto ref = odCast<OdDbBlockReference>(e);
  if (!ref) return 0;
  size_t lines = 0;
  walk.explodeReference(*ref, [&](const OdDbEntityPtr& piece) {
    lines += explodeToLines(walk, piece);
    return false;
  });
  return lines;
}

size_t explodeModelSpace(const OdDbDatabase& db, OdDbBlockWalk& walk) {
  OdDbBlockWalk::Join join(walk);
  OdDbBlockWalk::Enter in(walk, db.getModelSpaceId());
  size_t lines = 0;
  auto ms = db.getModelSpaceId().openAs<OdDbBlockTableRecord>();
  for (const auto& id : ms->entities())
    if (auto e = id.openAs<OdDbEntity>()) lines += explodeToLines(walk, e);
  return lines;
}

}  // namespace

TEST(BlockWalk, EntersABlockOnceAtATimeWithinTheNestingCap) {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  OdDbBlockWalk walk;
  const OdDbObjectId ms = db->getModelSpaceId(), ps = db->getPaperSpaceId();
  {
    OdDbBlockWalk::Enter outer(walk, ms);
    ASSERT_TRUE(outer);
    EXPECT_TRUE(walk.isEntered(ms));
    EXPECT_EQ(walk.depth(), 1);
    OdDbBlockWalk::Enter again(walk, ms);
    EXPECT_FALSE(again) << "a block being walked is not entered again";
    OdDbBlockWalk::Enter other(walk, ps);
    EXPECT_TRUE(other);
    EXPECT_EQ(walk.depth(), 2);
  }
  EXPECT_EQ(walk.depth(), 0);
  EXPECT_FALSE(walk.isEntered(ms));
  EXPECT_FALSE(OdDbBlockWalk::Enter(walk, OdDbObjectId())) << "a null block";

  // Distinct blocks down to the cap, none past it.
  std::vector<OdDbObjectId> ids;
  OdDbSymbolTablePtr blocks = db->table(db->getBlockTableId());
  for (int i = 0; i <= OdDbBlockWalk::kMaxDepth; ++i) {
    auto b = odMake<OdDbBlockTableRecord>();
    b->name = OdString(std::to_wstring(i));
    db->addObject(b);
    blocks->add(b->objectId(), b->name);
    ids.push_back(b->objectId());
  }
  std::vector<std::unique_ptr<OdDbBlockWalk::Enter>> chain;
  for (int i = 0; i < OdDbBlockWalk::kMaxDepth; ++i) {
    chain.push_back(std::make_unique<OdDbBlockWalk::Enter>(walk, ids[size_t(i)]));
    ASSERT_TRUE(*chain.back()) << i;
  }
  EXPECT_FALSE(OdDbBlockWalk::Enter(walk, ids.back()));
}

TEST(BlockWalk, ABudgetSpentStopsVisitsAndEntriesForGood) {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  OdDbBlockWalk walk(10);
  EXPECT_TRUE(walk.visit(4));
  EXPECT_TRUE(walk.visit(6));
  EXPECT_FALSE(walk.exhausted());
  EXPECT_FALSE(walk.visit());
  EXPECT_TRUE(walk.exhausted());
  EXPECT_EQ(walk.spent(), 10u);
  EXPECT_FALSE(OdDbBlockWalk::Enter(walk, db->getModelSpaceId()));

  OdDbBlockWalk big(100);
  EXPECT_FALSE(big.visit(101)) << "work larger than what is left";
  EXPECT_FALSE(big.visit(1));
  OdDbBlockWalk stopped;
  stopped.stop();
  EXPECT_FALSE(stopped.visit());
}

TEST(BlockWalk, NestedCallsJoinTheCurrentWalk) {
  EXPECT_EQ(OdDbBlockWalk::current(), nullptr);
  OdDbBlockWalk walk;
  {
    OdDbBlockWalk::Join outer(walk);
    EXPECT_EQ(OdDbBlockWalk::current(), &walk);
    OdDbBlockWalk::Join inner;
    EXPECT_EQ(&inner.walk(), &walk);
  }
  EXPECT_EQ(OdDbBlockWalk::current(), nullptr);
  OdDbBlockWalk::Join own;
  EXPECT_EQ(OdDbBlockWalk::current(), &own.walk());
}

TEST(HostileBlocks, DrawingFollowsEachBlockOncePerPathAndStopsAtTheBudget) {
  NEED_HOSTILE_DRAWINGS();
  struct Case {
    const char* file;
    size_t primitives;  // 0: cut by the budget
  } cases[] = {
      {"self.dxf", 1},     // the block's line; the block is not entered inside itself
      {"mutual.dxf", 3},   // A's line, then B's line under each of A's two references to B
      {"model.dxf", 1},    // the line; model space is not drawn inside itself
      {"fanout.dxf", 0},   // 10^10 lines
      {"minsert.dxf", 0},  // 10^8 lines
  };
  for (const Case& c : cases) {
    OdDbDatabasePtr db = readHostile(c.file);
    ASSERT_TRUE(db) << c.file;
    OdGiDisplayList list;
    OdGiVectorizer(*db, list).vectorizeBlock(db->getModelSpaceId());
    if (c.primitives) {
      EXPECT_EQ(list.primitives.size(), c.primitives) << c.file;
      EXPECT_FALSE(list.truncated) << c.file;
    } else {
      EXPECT_TRUE(list.truncated) << c.file;
      EXPECT_GT(list.primitives.size(), 100000u) << c.file << ": what the budget allowed is kept";
      EXPECT_LE(list.primitives.size(), size_t(OdDbBlockWalk::kDefaultBudget)) << c.file;
    }
    EXPECT_LE(list.points.size(), OdGiVectorizer::kMaxPoints) << c.file;
    EXPECT_EQ(list.failures, 0u) << c.file;
  }
}

TEST(HostileBlocks, ExtentsEndAndCountWhatTheWalkReached) {
  NEED_HOSTILE_DRAWINGS();
  struct Case {
    const char* file;
    bool exact;  // else only that extents came out
    double minX, minY, maxX, maxY;  // of the first reference
  } cases[] = {
      {"self.dxf", true, 0, 0, 1, 0},
      // A's line, and B's lines under A's references to B at (1,1) and (3,1); B's references to A are not followed.
      {"mutual.dxf", true, 0, 0, 3, 2},
      {"fanout.dxf", false, 0, 0, 0, 0},
      {"minsert.dxf", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    OdDbDatabasePtr db = readHostile(c.file);
    ASSERT_TRUE(db) << c.file;
    auto ref = firstReference(*db);
    ASSERT_TRUE(ref) << c.file;
    OdGeExtents3d ext;
    ASSERT_EQ(ref->getGeomExtents(ext), eOk) << c.file;
    if (c.exact) {
      EXPECT_DOUBLE_EQ(ext.minPoint().x, c.minX) << c.file;
      EXPECT_DOUBLE_EQ(ext.minPoint().y, c.minY) << c.file;
      EXPECT_DOUBLE_EQ(ext.maxPoint().x, c.maxX) << c.file;
      EXPECT_DOUBLE_EQ(ext.maxPoint().y, c.maxY) << c.file;
    }
    EXPECT_TRUE(db->updateExtents()) << c.file;
  }
  OdDbDatabasePtr model = readHostile("model.dxf");
  ASSERT_TRUE(model->updateExtents());
  EXPECT_DOUBLE_EQ(model->getEXTMAX().x, 1);
}

TEST(HostileBlocks, ExplodingBelowAReferenceStopsAtCyclesAndTheBudget) {
  NEED_HOSTILE_DRAWINGS();
  struct Case {
    const char* file;
    bool exhausted;
    size_t lines;  // when not exhausted
  } cases[] = {
      {"self.dxf", false, 1},
      {"mutual.dxf", false, 3},
      {"model.dxf", false, 1},
      {"fanout.dxf", true, 0},
      {"attributes.dxf", true, 0},
      {"minsert.dxf", false, 0},  // arrays of more cells than an explode makes are not exploded at all
  };
  for (const Case& c : cases) {
    OdDbDatabasePtr db = readHostile(c.file);
    ASSERT_TRUE(db) << c.file;
    OdDbBlockWalk walk;
    size_t lines = explodeModelSpace(*db, walk);
    EXPECT_EQ(walk.exhausted(), c.exhausted) << c.file;
    if (c.exhausted)
      EXPECT_GT(lines, 1000u) << c.file << ": what the budget allowed is reached";
    else
      EXPECT_EQ(lines, c.lines) << c.file;
    EXPECT_EQ(walk.depth(), 0) << c.file;
  }
}

TEST(HostileBlocks, TheStepAfterAnOpenEndsAndAddsABoundedNumberOfTexts) {
  NEED_HOSTILE_DRAWINGS();
  struct Case {
    const char* file;
    bool whole;  // the walk reached everything, else its budget cut it short
    size_t minTexts, maxTexts;  // texts of model space afterwards
  } cases[] = {
      {"self.dxf", true, 0, 0},
      {"mutual.dxf", true, 0, 0},
      {"model.dxf", true, 0, 0},
      {"fanout.dxf", true, 0, 0},  // blocks of geometry alone hold nothing to change: they are not exploded
      {"minsert.dxf", true, 0, 0},  // arrays of more cells than an explode makes are not exploded
      // 10^10 nested attributes: the top reference's own, and as many nested ones as the budget pays for.
      {"attributes.dxf", false, 1000, OdDbBlockWalk::kDefaultBudget / 50 + 1},
      {"mtext.dxf", true, 0, 0},
  };
  for (const Case& c : cases) {
    OdDbDatabasePtr db = readHostile(c.file);
    ASSERT_TRUE(db) << c.file;
    EXPECT_EQ(odDbConvertAttributesToTexts(*db), c.whole) << c.file;
    size_t texts = 0;
    for (const auto& id : db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->entities())
      if (auto t = id.openAs<OdDbText>()) texts += !t->isErased();
    EXPECT_GE(texts, c.minTexts) << c.file;
    EXPECT_LE(texts, c.maxTexts) << c.file;
    EXPECT_EQ(OdDbBlockWalk::current(), nullptr) << c.file << ": the step left its walk behind";
  }
}

TEST(HostileBlocks, AHostileDrawingRendersWhatTheBudgetReached) {
  NEED_HOSTILE_DRAWINGS();
  auto r = gstest::render(readHostile("fanout.dxf"), 200, 150);
  EXPECT_GT(r.inkPixels(), 0);
}

TEST(HostileBlocks, AnMTextLayoutSharesOneCopyOfALongFontName) {
  std::wstring font(100000, L'F');
  std::wstring contents = L"\\f" + font + L";x";
  for (int i = 0; i < 100000; ++i) contents += L"\\P";
  std::vector<OdGiMTextToken> tokens = odgiParseMText(OdString(contents), OdGiMTextFormat());
  ASSERT_GT(tokens.size(), 50000u);
  const OdString* shared = &tokens.back().fmt.font.name();
  EXPECT_EQ(shared->getLength(), 100000);
  size_t sharing = 0;
  for (const auto& t : tokens) sharing += &t.fmt.font.name() == shared;
  EXPECT_EQ(sharing, tokens.size() - 1) << "every token after the font code shares its name";

  OdGiMTextLayoutParams params;
  params.width = 100;
  OdGiMTextLayout layout = odgiLayoutMText(OdString(contents), params);
  ASSERT_FALSE(layout.runs.empty());
  EXPECT_EQ(layout.runs[0].text, L"x");
  EXPECT_EQ(layout.runs[0].fmt.font.name().getLength(), 100000);

  if (hostileDrawings().empty()) return;
  OdDbDatabasePtr db = readHostile("mtext.dxf");
  ASSERT_TRUE(db);
  OdGiDisplayList list;
  OdGiVectorizer(*db, list).vectorizeBlock(db->getModelSpaceId());
  EXPECT_EQ(list.failures, 0u);
  EXPECT_EQ(list.texts.size(), 1u);
}
