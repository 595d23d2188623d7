// The ENTITIES section read in chunks on several threads gives the database the one-stretch read gives: the same
// slots in the same order, objects, owners, space and sub-entity lists, and the same problems or error, for corpus
// drawings, a generated plan, and copies damaged or changed where the chunks meet.
#include "KitTestSupport.h"
#include "alloc/FailingAllocator.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/dxf/DxfReader.h"
#include "kit/OdError.h"
#include "tools/bench/BenchPlan.h"

#include <cstdio>
#include <dirent.h>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace kittest;

namespace {

// Reads the same DXF bytes once as one chunk and again as several, and demands identical results.
// Each read is boiled down to a text describing the database, the error message and the problems
// collected here in the order they were reported, so comparing two reads is comparing strings. The
// inputs are corpus drawings and a generated plan, edited at the offsets where chunks are expected
// to meet. Further tests make single allocations fail during a chunked read and compare model
// space extents measured in two ways.
struct Problems : OdDbAuditInfo {
  std::vector<std::string> seen;
  void printError(const OdString& name, const OdString& value, const OdString&, const OdString&) override {
    seen.push_back(name.toUtf8() + ": " + value.toUtf8());
  }
  void printInfo(const OdString& info) override { seen.push_back("info: " + info.toUtf8()); }
};

std::string handleOf(OdDbObjectId id) { return id.isNull() ? "0" : id.getHandle().ascii().toUtf8(); }

void ids(std::ostream& o, const char* what, const OdDbObjectIdArray& list) {
  o << ' ' << what;
  for (const OdDbObjectId& id : list) o << ' ' << handleOf(id);
}

// Every slot in creation order with what tells one read from another.
std::string describe(const OdDbDatabase& db) {
  std::ostringstream o;
  // 17 significant digits tell any two different doubles apart, so extents that print alike are
  // equal and not merely close.
  o.precision(17);
  o << "handseed " << db.handseed().ascii().toUtf8() << " model " << handleOf(db.getModelSpaceId()) << " paper "
    << handleOf(db.getPaperSpaceId()) << '\n';
  for (const OdDbStub& s : db.slots()) {
    o << s.handle.ascii().toUtf8();
    // The owner is looked up from the slot's address, so this catches a slot that was joined to
    // the list but still answers for another database.
    if (OdDbSlotPart::databaseOf(&s) != &db) o << " foreign";
    if (!s.object) {
      // A slot without an object is still listed, because its place in the creation order is part
      // of what must agree.
      o << " empty\n";
      continue;
    }
    const OdDbObject& ob = *s.object;
    o << ' ' << ob.dxfName() << " owner " << handleOf(ob.ownerId()) << (ob.isErased() ? " erased" : "");
    // The object's id has to lead back to the very slot that holds it; a mismatch would mean the
    // two were not kept together.
    if (ob.objectId().stub() != &s) o << " misplaced";
    if (ob.hasXData()) o << " xdata " << ob.xData()->items().size();
    o << " extdict " << handleOf(ob.extensionDictionary());
    if (auto* e = dynamic_cast<const OdDbEntity*>(&ob)) {
      o << " layer " << handleOf(e->layerId()) << " ltype " << handleOf(e->linetypeId()) << " color " << e->color().rgb();
      OdGeExtents3d ext;
      if (e->getGeomExtents(ext) == eOk && ext.isValidExtents())
        o << " extents " << ext.minPoint().x << ',' << ext.minPoint().y << ' ' << ext.maxPoint().x << ',' << ext.maxPoint().y;
    }
    if (auto* b = dynamic_cast<const OdDbBlockTableRecord*>(&ob)) ids(o, "entities", b->entityIds);
    if (auto* p = dynamic_cast<const OdDbPolylineBase*>(&ob)) {
      ids(o, "vertices", p->vertexIds);
      o << " seqend " << handleOf(p->seqendId);
    }
    if (auto* r = dynamic_cast<const OdDbBlockReference*>(&ob)) {
      ids(o, "attributes", r->attributeIds);
      o << " seqend " << handleOf(r->seqendId) << " block " << handleOf(r->blockRecord);
    }
    if (auto* t = dynamic_cast<const OdDbText*>(&ob)) o << " text " << t->text.toUtf8();
    o << '\n';
  }
  return o.str();
}

struct Read {
  size_t parts = 0;  // of the database's slots: more than one where chunks were joined
  // At most one of these is filled: a read that throws leaves the database text empty and parts at
  // 0.
  std::string error, database;
  std::vector<std::string> problems;
};

Read readInChunks(const std::string& bytes, bool recover, unsigned chunks) {
  Read r;
  Problems audit;
  OdDbReadOptions options;
  options.recover = recover;
  options.audit = &audit;
  try {
    OdDbDatabasePtr db = odGuardMemory("reading", [&] {
      return odReadDxfInChunks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), options, chunks);
    });
    r.database = describe(*db);
    r.parts = db->slots().parts();
  } catch (const OdError& e) {
    r.error = e.what();
  }
  // Taken outside the try block, so the problems reported before an error are compared too.
  r.problems = audit.seen;
  return r;
}

// Compares each chunk count with a one-chunk read of the same bytes, strict and recovering.
// Failing is allowed as long as both reads fail with the same message and the same problems. Pass
// joined only for input that must really be split.
void expectSameInChunks(const std::string& bytes, const std::string& what, std::initializer_list<unsigned> counts = {2, 3, 4, 7},
                        bool joined = false) {
  for (bool recover : {false, true}) {
    const Read one = readInChunks(bytes, recover, 1);
    for (unsigned chunks : counts) {
      SCOPED_TRACE(what + (recover ? " recovering" : " strict") + " in " + std::to_string(chunks) + " chunks");
      const Read many = readInChunks(bytes, recover, chunks);
      EXPECT_EQ(many.error, one.error);
      EXPECT_EQ(many.problems, one.problems);
      EXPECT_TRUE(many.database == one.database) << "the databases differ";
      // Without this check, a reader that quietly fell back to one stretch would pass every
      // comparison above.
      if (joined) EXPECT_GE(many.parts, chunks) << "chunks were not joined";
    }
  }
}

// Returns an empty string when the temporary file or the plan cannot be made; the callers notice
// through their checks on the size.
std::string planText(double megabytes) {
  char path[] = "/tmp/dxfchunks-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return {};
  // mkstemp is needed only to reserve a unique name; writePlan opens the file by its path.
  close(fd);
  std::string text;
  if (benchplan::writePlan(path, megabytes)) {
    std::vector<uint8_t> bytes = readBytes(path);
    text.assign(bytes.begin(), bytes.end());
  }
  std::remove(path);
  return text;
}

// The offset of the line after the one holding `at`.
size_t nextLine(const std::string& s, size_t at) {
  // A last line without a line feed gives the end of the text, so the result can be used as an
  // offset for erasing or inserting.
  size_t lf = s.find('\n', at);
  return lf == std::string::npos ? s.size() : lf + 1;
}

// Walks the directory tree and adds to out. A directory that cannot be opened adds nothing.
void collectDxf(const std::string& dir, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    if (name.size() > 4 && (name.substr(name.size() - 4) == ".dxf" || name.substr(name.size() - 4) == ".DXF")) out.push_back(path);
    else if (e->d_type == DT_DIR) collectDxf(path, out);
  }
  closedir(d);
}

}  // namespace

TEST(DxfChunks, CorpusDrawingsReadAsInOneStretch) {
  std::vector<std::string> files;
  if (!corpusDir().empty()) collectDxf(corpusDir(), files);
  if (files.empty()) GTEST_SKIP() << "corpus not present";
  // readdir promises no order, so sorting keeps the sequence of files the same from run to run.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    std::vector<uint8_t> bytes = readBytes(f);
    expectSameInChunks(std::string(bytes.begin(), bytes.end()), f, {2, 5});
  }
}

TEST(DxfChunks, PlanIntactDamagedAndChangedWhereChunksMeet) {
  const std::string plan = planText(1.0);
  ASSERT_GT(plan.size(), 500000u);
  const size_t entities = plan.find("ENTITIES");
  ASSERT_NE(entities, std::string::npos);
  // Near where two, three, four and seven chunks meet (the section is nearly the whole file).
  std::vector<size_t> meets;
  // Gives 1 + 2 + 3 + 6 = 12 offsets. With 1,000,000 bytes from ENTITIES on, four chunks meet at
  // 250,000, 500,000 and 750,000 past it. The middle comes up for both two and four chunks, so a
  // change is applied there twice.
  for (unsigned n : {2u, 3u, 4u, 7u})
    for (unsigned i = 1; i < n; ++i) meets.push_back(entities + (plan.size() - entities) * i / n);
  // The n-th record of a kind after an offset.
  auto recordAfter = [&](const std::string& s, size_t at, const std::string& kind) { return s.find("\n  0\n" + kind + "\n", at) + 1; };
  // The search starts at the line feed before the record and the result is moved one further, so
  // the offset is that of the record's own first line and whole records can be inserted there.
  const size_t firstLine = recordAfter(plan, entities, "LINE");
  size_t handleLine = firstLine;  // "  0", "LINE", "  5", then the handle
  for (int k = 0; k < 3; ++k) handleLine = nextLine(plan, handleLine);
  const std::string firstHandle = plan.substr(handleLine, plan.find('\n', handleLine) - handleLine);
  int added = 0;
  // The counter runs on through all cases and meeting points (FFF100, FFF101 and so on), so no two
  // inserted records share a handle.
  auto newHandle = [&] { return "FFF" + std::to_string(100 + added++); };
  ASSERT_FALSE(firstHandle.empty());

  struct Case {
    const char* what;
    std::function<void(std::string&, size_t)> change;  // applied at each meeting point, last first
  };
  const Case cases[] = {
      {"intact", [](std::string&, size_t) {}},
      {"a line dropped (code and value out of step)",
       [&](std::string& s, size_t at) { size_t l = nextLine(s, at); s.erase(l, nextLine(s, l) - l); }},
      {"a number that is none", [&](std::string& s, size_t at) {
         // The searched text is 5 characters long, so p + 5 is where the value begins; the
         // replacement stops before the line feed and keeps the pairs of code and value in step.
         size_t p = s.find("\n 10\n", at);
         s.replace(p + 5, s.find('\n', p + 5) - (p + 5), "1x.5");
       }},
      {"a layer no table names", [&](std::string& s, size_t at) {
         size_t p = s.find("\n  8\n", at);
         s.replace(p + 5, s.find('\n', p + 5) - (p + 5), "UNLISTED");
       }},
      {"a record that begins there without a handle", [&](std::string& s, size_t at) {
         size_t p = recordAfter(s, at, "CIRCLE");
         s.insert(p, "  0\nPOINT\n330\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n1\n 20\n2\n 30\n0\n");
       }},
      {"a handle the file used before", [&](std::string& s, size_t at) {
         // The handle belongs to the first LINE of the section, so a chunk further on meets a
         // duplicate that it cannot see within its own bytes.
         size_t p = recordAfter(s, at, "ARC");
         s.insert(p, "  0\nPOINT\n  5\n" + firstHandle + "\n330\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n1\n 20\n2\n");
       }},
      {"a reference back to an entity", [&](std::string& s, size_t at) {
         size_t p = recordAfter(s, at, "CIRCLE");
         s.insert(p, "  0\nLEADER\n  5\n" + newHandle() + "\n330\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbLeader\n"
                  " 10\n0\n 20\n0\n 10\n1\n 20\n1\n340\n" + firstHandle + "\n");
       }},
      {"a reference forward to an object made later", [&](std::string& s, size_t at) {
         // Every inserted record names the same handle EEEE, so several chunks refer to one target
         // and must end up with the same slot for it.
         size_t p = recordAfter(s, at, "LINE");
         s.insert(p, "  0\nIMAGE\n  5\n" + newHandle() + "\n330\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbRasterImage\n"
                  " 10\n0\n 20\n0\n 11\n1\n 21\n0\n 12\n0\n 22\n1\n340\nEEEE\n");
       }},
      {"the end of the file", [&](std::string& s, size_t at) { if (at == meets.back()) s.resize(nextLine(s, at) + 3); }},
  };
  for (const Case& c : cases) {
    std::string text = plan;
    std::vector<size_t> at = meets;
    std::sort(at.begin(), at.end());
    // Going from the highest offset down keeps the remaining ones valid, since an edit shifts only
    // the text behind it.
    for (auto it = at.rbegin(); it != at.rend(); ++it) c.change(text, *it);
    // Joining is demanded for the intact plan only; a damaged one may end in an error, with no
    // parts to count.
    expectSameInChunks(text, c.what, {2, 3, 4, 7}, c.what == std::string("intact"));
  }
}

TEST(DxfChunks, AnyFailedAllocationInAChunkIsTheKitsOutOfMemoryError) {
  const std::string plan = planText(0.3);
  ASSERT_GT(plan.size(), 100000u);
  auto read = [&] {
    OdDbReadOptions options;
    odGuardMemory("reading", [&] { return odReadDxfInChunks(reinterpret_cast<const uint8_t*>(plan.data()), plan.size(), options, 3); });
  };
  // A full run comes first to learn how many allocations there are, which bounds the loop below.
  const long total = countAllocations(read);
  ASSERT_GT(total, 1000);
  int failures = 0;
  // The step grows with k: 1 up to k = 40, 2 from there, 11 at k = 400. Early allocations are each
  // tried and later ones sampled, which keeps the number of complete reads small.
  for (long k = 0; k < total; k += 1 + k / 40) failures += failsAsOutOfMemory(k, read);
  // Guards against a loop that passes without having made enough reads fail.
  EXPECT_GT(failures, 20);
}

// The extents of a large model space, measured in parts on worker threads, are those one walk measures (a walk
// current on the thread keeps the measure in it).
TEST(ModelSpaceExtents, InPartsAsInOneWalk) {
  const std::string plan = planText(6.0);
  ASSERT_GT(plan.size(), 5000000u);
  std::string selfInserting = plan;
  // The block of the plan's references holds a reference to itself: its measure then depends on the order.
  const size_t inBlock = selfInserting.find("\n  0\nCIRCLE\n", selfInserting.find("\n  3\nTAGGED\n")) + 1;
  selfInserting.insert(inBlock, "  0\nINSERT\n  5\nFFF00\n330\n22\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n"
                                "  2\nTAGGED\n 10\n5\n 20\n5\n");
  for (const std::string* text : {&plan, static_cast<const std::string*>(&selfInserting)}) {
    SCOPED_TRACE(text == &plan ? "plan" : "block inserting itself");
    OdDbDatabasePtr db = readDxfText(*text);
    ASSERT_TRUE(db);
    ASSERT_GT(modelEntities<OdDbEntity>(*db).size(), 40000u);
    ASSERT_TRUE(db->updateExtents());
    const OdGePoint3d partsMin = db->header().extMin, partsMax = db->header().extMax;
    // Cleared so that the second measure cannot pass by leaving the first one's values in place.
    db->header().extMin = db->header().extMax = OdGePoint3d();
    {
      // Has to be alive while updateExtents runs, hence the scope around both: it is what makes
      // the measure stay in one walk.
      OdDbBlockWalk::Join oneWalk;
      ASSERT_TRUE(db->updateExtents());
    }
    // Compared exactly and without a tolerance: splitting the work must not change even the last
    // bit of rounding.
    EXPECT_EQ(partsMin.x, db->header().extMin.x);
    EXPECT_EQ(partsMin.y, db->header().extMin.y);
    EXPECT_EQ(partsMin.z, db->header().extMin.z);
    EXPECT_EQ(partsMax.x, db->header().extMax.x);
    EXPECT_EQ(partsMax.y, db->header().extMax.y);
    EXPECT_EQ(partsMax.z, db->header().extMax.z);
  }
}
