// Damaged and hostile input: the reader answers with OdError or a recovered database, never a crash,
// a hang or runaway memory.
#include "KitTestSupport.h"
#include "kit/DrawingSummary.h"
#include "kit/dxf/DxfReader.h"

using namespace kittest;

namespace {

// Feeds cut, mutated, oversized and self-referencing input to the reader and checks that it
// answers with OdError or a database that can still be used. One pair of helpers reads raw bytes
// strictly or with recovery, and a third runs both on the same bytes, then summarises the
// recovered database so that damage showing up only on use is caught as well. The other tests
// state exact outcomes; most of them use readDxfText, which they expect to throw without an audit
// and to recover with one.
OdDbDatabasePtr readBytesStrict(const std::vector<uint8_t>& b) {
  OdDbReadOptions o;
  return odReadDxf(b.data(), b.size(), o);
}

OdDbDatabasePtr readBytesRecover(const std::vector<uint8_t>& b, OdDbAuditInfo* audit) {
  OdDbReadOptions o;
  o.recover = true;
  o.audit = audit;
  return odReadDxf(b.data(), b.size(), o);
}

// Reading must end in a database or an OdError; anything else fails the test.
void readBothWays(const std::vector<uint8_t>& b, const std::string& what) {
  // The result is dropped because only the exception type matters here. A crash or a hang cannot
  // be caught by these handlers and ends the test run itself.
  try {
    readBytesStrict(b);
  } catch (const OdError&) {
  } catch (...) {
    ADD_FAILURE() << what << ": strict read threw something other than OdError";
  }
  try {
    OdDbAuditInfo audit;
    OdDbDatabasePtr db = readBytesRecover(b, &audit);
    // The summary and the extents walk what recovery built. They sit inside the same try, so an
    // OdError from them counts as a proper answer too.
    if (db) {
      OdDrawingSummary::of(*db);
      db->updateExtents();
    }
  } catch (const OdError&) {
  } catch (...) {
    ADD_FAILURE() << what << ": recovery threw something other than OdError";
  }
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string sampleDrawing() {
  // The mesh is damaged from the start: it announces three vertices, two follow, and its one face
  // names vertex 9. The last text mixes a \U+ escape with a raw byte above 127.
  return dxfWithEntities(
      "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nLWPOLYLINE\n8\n0\n90\n2\n10\n0\n20\n0\n42\n0.5\n10\n1\n20\n0\n"
      "0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n71\n3\n72\n1\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n70\n192\n0\nVERTEX\n8\n0\n10\n1\n20\n0\n70\n192\n"
      "0\nVERTEX\n8\n0\n10\n0\n20\n0\n70\n128\n71\n1\n72\n2\n73\n-9\n0\nSEQEND\n8\n0\n"
      "0\nHATCH\n100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n2\n72\n2\n10\n0\n20\n0\n40\n1\n50\n0\n51\n360\n73\n1\n72\n1\n10\n0\n20\n0\n11\n1\n21\n1\n97\n0\n75\n0\n76\n1\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n\\U+00e9t\xe9\n");
}

}  // namespace

TEST(DxfHostileInputTest, EveryTruncationOfADrawing) {
  std::vector<uint8_t> full = bytesOf(sampleDrawing());
  // Steps of 7 let the cut fall inside codes, values and line ends in turn. The first prefix is
  // the empty input, and the full length is not among them.
  for (size_t n = 0; n < full.size(); n += 7) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
    readBothWays(cut, "prefix " + std::to_string(n));
  }
  // A cut inside ENTITIES: strict refuses, recovery keeps what came before.
  std::string text = sampleDrawing();
  // The cut falls between two complete records, so what is missing is the hatch and everything
  // after it, including the end of the section.
  std::string head = text.substr(0, text.find("0\nHATCH"));
  EXPECT_THROW(readDxfText(head), OdError);
  RecordingAudit audit;
  auto db = readDxfText(head, &audit);
  EXPECT_EQ(modelEntities<OdDbLine>(*db).size(), 1u);
  EXPECT_EQ(modelEntities<OdDbPolyFaceMesh>(*db).size(), 1u);
  EXPECT_FALSE(audit.errors.empty());
}

TEST(DxfHostileInputTest, MutatedCorpusFilesNeverCrash) {
  const char* files[] = {"/dxf/libredwg/sample_2000.dxf", "/dxf/libredwg/example_2018.dxfb", "/dxf/ezdxf/integration_tests/data/bin_dxf_r12.dxf"};
  int used = 0;
  for (const char* name : files) {
    std::string path = corpusDir() + name;
    if (!fileExists(path)) continue;
    ++used;
    std::vector<uint8_t> base = readBytes(path);
    // The seed restarts for each file, so its mutations do not depend on which other files are
    // present. It runs on from round to round, so repeating round 5 needs rounds 0 to 4 first.
    uint32_t seed = 12345;
    // The low bits of such a generator repeat after short periods, so the shift drops them before
    // the remainders are taken.
    auto rnd = [&]() { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    for (int round = 0; round < 40; ++round) {
      std::vector<uint8_t> b = base;
      int flips = 1 + int(rnd() % 16);
      // Erasing can use up the whole buffer, and the remainder by b.size() would then divide by
      // zero.
      for (int k = 0; k < flips && !b.empty(); ++k) {
        size_t at = rnd() % b.size();
        // A stray newline shifts the pairing of codes and values, a 9 turns codes and counts into
        // other numbers, and the default removes 1 to 64 bytes, clamped at the end.
        switch (rnd() % 4) {
          case 0: b[at] = uint8_t(rnd()); break;
          case 1: b[at] = '\n'; break;
          case 2: b[at] = '9'; break;
          default: b.erase(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + 1 + rnd() % 64))); break;
        }
      }
      readBothWays(b, std::string(name) + " round " + std::to_string(round));
    }
  }
  if (!used) GTEST_SKIP() << "corpus not present";
}

TEST(DxfHostileInputTest, CountsInTheFileAreNotTrusted) {
  // Counts far beyond the data that follows: the reader takes what is there.
  std::string ents =
      "0\nLWPOLYLINE\n8\n0\n90\n2000000000\n10\n0\n20\n0\n10\n1\n20\n1\n"
      "0\nHATCH\n100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n2\nX\n70\n1\n91\n2000000000\n92\n2\n72\n0\n73\n1\n93\n2000000000\n10\n0\n20\n0\n10\n1\n20\n0\n97\n2000000000\n"
      "0\nSPLINE\n8\n0\n72\n2000000000\n73\n2000000000\n40\n0\n40\n1\n10\n0\n20\n0\n30\n0\n"
      "0\nINSERT\n8\n0\n2\nB\n70\n30000\n71\n30000\n44\n1\n45\n1\n";
  std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n";
  std::string text = dxfWithEntities(ents);
  // The definition of B has to stand in its own section before ENTITIES. If the marker were not
  // found, insert would throw std::out_of_range.
  text.insert(text.find("0\nSECTION\n2\nENTITIES"), blocks);
  auto db = readDxfText(text);
  EXPECT_EQ(modelEntities<OdDbPolyline>(*db).at(0)->numVerts(), 2u);
  auto hatch = modelEntities<OdDbHatch>(*db).at(0);
  ASSERT_EQ(hatch->numLoops(), 1);
  EXPECT_EQ(hatch->loops[0].points.size(), 2u);
  EXPECT_EQ(modelEntities<OdDbSpline>(*db).at(0)->knots.size(), 2u);
  // A 30000 x 30000 MINSERT: extents from its corners, explode refused.
  auto m = odCast<OdDbMInsertBlock>(modelEntities<OdDbBlockReference>(*db).at(0));
  ASSERT_TRUE(m);
  OdGeExtents3d ext;
  EXPECT_EQ(m->getGeomExtents(ext), eOk);
  OdRxObjectPtrArray pieces;
  // 30000 x 30000 is 900 million copies, so the refusal has to come before any piece is made, as
  // the empty array confirms.
  EXPECT_NE(m->explode(pieces), eOk);
  EXPECT_TRUE(pieces.empty());
}

TEST(DxfHostileInputTest, CyclicBlocksEndExtentsAndExplode) {
  std::string blocks =
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n8\n0\n2\nA\n70\n0\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nB\n10\n1\n20\n0\n0\nENDBLK\n8\n0\n"
      "0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n1\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n8\n0\n"
      "0\nENDSEC\n";
  std::string text = dxfWithEntities("0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n");
  // A inserts B and B inserts A, so following the references without a limit would never end.
  text.insert(text.find("0\nSECTION\n2\nENTITIES"), blocks);
  auto db = readDxfText(text);
  auto ref = modelEntities<OdDbBlockReference>(*db).at(0);
  OdGeExtents3d ext;
  ref->getGeomExtents(ext);  // terminates; the result is whatever the nesting limit allows
  OdRxObjectPtrArray pieces;
  ref->explode(pieces);
  EXPECT_EQ(pieces.size(), 1u);  // one level: the nested INSERT of B
  EXPECT_TRUE(db->updateExtents());
}

TEST(DxfHostileInputTest, ValuesThatAreNoNumbersOrHandles) {
  struct Case { const char* entities; };
  // Each case spoils one value: text for a number, a real beyond double, a handle that is not
  // hexadecimal, and an integer beyond 64 bits.
  const Case cases[] = {
      {"0\nLINE\n8\n0\n10\nnot-a-number\n20\n0\n11\n1\n21\n1\n"},
      {"0\nLINE\n8\n0\n10\n1e999\n20\n0\n11\n1\n21\n1\n"},
      {"0\nCIRCLE\n5\nZZ\n8\n0\n10\n0\n20\n0\n40\n1\n"},
      {"0\nLINE\n8\n0\n62\n99999999999999999999\n10\n0\n20\n0\n11\n1\n21\n1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entities);
    std::string text = dxfWithEntities(c.entities);
    EXPECT_THROW(readDxfText(text), OdError);
    RecordingAudit audit;
    auto db = readDxfText(text, &audit);
    // One bad value gives one error, and the entity holding it is kept rather than dropped.
    EXPECT_EQ(audit.numErrors(), 1);
    ASSERT_TRUE(db);
    auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
    EXPECT_EQ(ms->entities().size(), 1u);
  }
}

TEST(DxfHostileInputTest, NotADrawingAtAll) {
  struct Case { std::string bytes; };
  // The binary case is the bare 22-byte signature, built with an explicit length because a plain
  // literal would stop at its zero byte.
  const Case cases[] = {{""}, {"hello world\n"}, {"0\n"}, {"0\nEOF\n"}, {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22)},
                        {std::string("\0\0\0\0", 4)}};
  for (const auto& c : cases) {
    OdDbHostAppServices svc;
    EXPECT_THROW(svc.readBuffer(c.bytes.data(), c.bytes.size()), OdError) << c.bytes.size();
    OdDbAuditInfo audit;
    OdStreamBufPtr s(new OdMemoryStream(c.bytes.data(), c.bytes.size()));
    // Recovery also throws when there is nothing to recover, rather than returning an empty
    // database.
    EXPECT_THROW(svc.recoverFile(s, &audit), OdError) << c.bytes.size();
  }
}
