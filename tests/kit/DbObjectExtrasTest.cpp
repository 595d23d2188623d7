// What few objects carry lives out of line: a reactor or an extension dictionary takes one small block, the
// rarely set entity properties and proxy graphics a further one; every value comes back, in copies too.
#include "alloc/FailingAllocator.h"
#include "kit/db/Db.h"

#include <functional>

using namespace kittest;

namespace {

struct Values {
  OdDbObjectId extDict, reactor;
  bool xdata = false;
  std::string proxy;
  double linetypeScale = 1.0;
  uint32_t transparency = 0;
};

Values valuesOf(const OdDbEntity& e) {
  Values v;
  v.extDict = e.extensionDictionary();
  if (!e.reactors().empty()) v.reactor = e.reactors().front();
  v.xdata = e.hasXData();
  v.proxy = e.proxyGraphics();
  v.linetypeScale = e.linetypeScale();
  v.transparency = e.transparency();
  return v;
}

void expectSame(const Values& a, const Values& b) {
  EXPECT_EQ(a.extDict, b.extDict);
  EXPECT_EQ(a.reactor, b.reactor);
  EXPECT_EQ(a.xdata, b.xdata);
  EXPECT_EQ(a.proxy, b.proxy);
  EXPECT_EQ(a.linetypeScale, b.linetypeScale);
  EXPECT_EQ(a.transparency, b.transparency);
}

TEST(ObjectExtras, EachPropertyTakesOnlyTheBlocksItNeedsAndCopiesKeepThemAll) {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  const OdDbObjectId some = db->getNamedObjectsDictionaryId();
  const struct {
    const char* what;
    std::function<void(OdDbEntity&)> set;
    long allocations;
  } cases[] = {
      {"nothing", [](OdDbEntity&) {}, 0},
      {"default scale", [](OdDbEntity& e) { e.setLinetypeScale(1.0); }, 0},
      {"transparency by layer", [](OdDbEntity& e) { e.setTransparency(0); }, 0},
      {"transparency by block (a flag)", [](OdDbEntity& e) { e.setTransparency(0x01000000u); }, 0},
      {"extension dictionary", [&](OdDbEntity& e) { e.setExtensionDictionary(some); }, 1},
      {"reactor", [&](OdDbEntity& e) { e.addReactor(some); }, 2},                   // the block and the list
      {"reactor and dictionary", [&](OdDbEntity& e) { e.addReactor(some); e.setExtensionDictionary(some); }, 2},
      {"linetype scale", [](OdDbEntity& e) { e.setLinetypeScale(0.5); }, 2},
      {"own transparency", [](OdDbEntity& e) { e.setTransparency(0x0200007Fu); }, 2},
      {"scale and reactor", [&](OdDbEntity& e) { e.setLinetypeScale(3); e.addReactor(some); }, 3},
      {"proxy graphics", [](OdDbEntity& e) { e.proxyGraphicsForWrite() = std::string(40, 'g'); }, 3},  // and the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto line = odMake<OdDbLine>();
    EXPECT_EQ(countAllocations([&] { c.set(*line); }), c.allocations);
    const Values set = valuesOf(*line);
    OdDbEntityPtr clone = line->cloneEntity();
    expectSame(valuesOf(*clone), set);
    // Back to the defaults, the values read as defaults again.
    line->setLinetypeScale(1.0);
    line->setTransparency(0);
    EXPECT_EQ(line->linetypeScale(), 1.0);
    EXPECT_EQ(line->transparency(), 0u);
    EXPECT_EQ(line->extensionDictionary(), set.extDict);
    EXPECT_EQ(line->proxyGraphics(), set.proxy);
  }
}

}  // namespace
