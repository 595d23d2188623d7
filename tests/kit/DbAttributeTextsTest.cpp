// The step after an open turns a drawing's attributes into texts of the same look: an attribute that only the
// drawing holds gives its storage to its text, one held elsewhere too is erased and stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/db/DbAttributeTexts.h"
#include "kit/db/DbBlockReference.h"
#include "kit/db/DbDatabase.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbTexts.h"

namespace {

// One attribute to convert, with the properties that vary between runs; the rest of its look is
// the same for every case and set in the loop of the test.
struct Case {
  const char* what;
  // Decides which of the two outcomes is expected: true leaves a second reference in the test, so
  // the attribute cannot give up its storage.
  bool held;       // the caller keeps a pointer to the attribute
  const wchar_t* value;
  int attFlags;    // 1 invisible
  double linetypeScale;
  uint32_t transparency;
  OdGeVector3d normal;
  double thickness;
};

// Builds one block reference with one attribute per case, converts the whole drawing once, then
// compares the texts with the cases by position. The plain and the long cases come in pairs that
// differ only in who holds the attribute, so both ways must give the same look.
TEST(AttributeTexts, EachAttributeBecomesATextOfItsLookWhetherOnlyTheDrawingHoldsItOrNot) {
  // Declared before the cases, which keep only a pointer into it.
  const std::wstring longValue(300, L'v');
  const Case cases[] = {
      {"plain", false, L"A-1", 0, 1.0, 0, {0, 0, 1}, 0},
      {"plain and held", true, L"A-1", 0, 1.0, 0, {0, 0, 1}, 0},
      {"long, tilted, thick", false, longValue.c_str(), 0, 1.0, 0, {0, 0.6, 0.8}, 2.5},
      {"long, tilted, thick and held", true, longValue.c_str(), 0, 1.0, 0, {0, 0.6, 0.8}, 2.5},
      {"rare properties", false, L"rare", 0, 2.5, 0x02000080u, {0, 0, 1}, 0},
      {"hidden by its flag", false, L"hidden", 1, 1.0, 0, {0, 0, 1}, 0},
  };
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  auto model = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  OdDbSymbolTablePtr blocks = db->table(db->getBlockTableId());
  auto block = odMake<OdDbBlockTableRecord>();
  block->name = L"TAGGED";
  // Added before the table entry and the references below, which all need its object id.
  db->addObject(block);
  block->setOwnerId(blocks->objectId());
  blocks->add(block->objectId(), block->name);
  const OdDbObjectId layer = db->getLayerZeroId();

  std::vector<OdDbObjectId> refs, atts;
  // Addresses noted before the conversion and only compared afterwards, never followed, as the
  // attribute there may be gone by then.
  std::vector<const void*> storage;
  std::vector<OdSmartPtr<OdDbAttribute>> held;
  for (const Case& c : cases) {
    auto ref = odMake<OdDbBlockReference>();
    ref->blockRecord = block->objectId();
    refs.push_back(model->appendOdDbEntity(ref));
    auto att = odMake<OdDbAttribute>();
    att->tagName = L"TAG";
    att->text = c.value;
    // Differs from the alignment point, so that a text taking one for the other would show.
    att->position = OdGePoint3d(11, 21, 0);
    att->alignmentPoint = OdGePoint3d(14, 22, 0);
    att->horzMode = OdDb::kTextCenter;
    att->height = 2.5;
    att->rotation = 0.5;
    att->widthFactor = 0.75;
    att->attFlags = c.attFlags;
    att->normal = c.normal;
    att->setThickness(c.thickness);
    att->setColorIndex(3);
    att->setLayer(layer);
    att->setLineWeight(OdDb::kLnWt050);
    att->setLinetypeScale(c.linetypeScale);
    att->setTransparency(c.transparency);
    // The attribute goes into the database and the reference's list but not into model space, so a
    // text found there later can only come from the conversion.
    atts.push_back(db->addObject(att));
    att->setOwnerId(refs.back());
    ref->attributeIds.push_back(atts.back());
    storage.push_back(att.get());
    // Without this the local pointer ends with the iteration and only the drawing keeps the
    // attribute.
    if (c.held) held.push_back(att);
  }

  ASSERT_TRUE(odDbConvertAttributesToTexts(*db));

  std::vector<OdSmartPtr<OdDbText>> texts;
  for (const auto& id : model->entities())
    if (auto t = id.openAs<OdDbText>())
      if (std::string(t->isA()) == "AcDbText") texts.push_back(t);
  ASSERT_EQ(texts.size(), std::size(cases));
  // Walks the held attributes only: cases 1 and 3 are held[0] and held[1].
  size_t h = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const OdDbText& t = *texts[i];
    EXPECT_EQ(t.text, OdString(c.value)) << c.what;
    EXPECT_EQ(t.position, OdGePoint3d(11, 21, 0)) << c.what;
    EXPECT_EQ(t.alignmentPoint, OdGePoint3d(14, 22, 0)) << c.what;
    EXPECT_EQ(t.horzMode, OdDb::kTextCenter) << c.what;
    EXPECT_EQ(t.height, 2.5) << c.what;
    EXPECT_EQ(t.rotation, 0.5) << c.what;
    EXPECT_EQ(t.widthFactor, 0.75) << c.what;
    EXPECT_EQ(t.normal.get(), c.normal) << c.what;
    EXPECT_EQ(t.thickness(), c.thickness) << c.what;
    EXPECT_EQ(t.colorIndex(), 3) << c.what;
    EXPECT_EQ(t.layerId(), layer) << c.what;
    EXPECT_EQ(t.lineWeight(), OdDb::kLnWt050) << c.what;
    EXPECT_EQ(t.linetypeScale(), c.linetypeScale) << c.what;
    EXPECT_EQ(t.transparency(), c.transparency) << c.what;
    // Bit 1 of the attribute's flags has to arrive as the entity's own visibility.
    EXPECT_EQ(t.visibility(), c.attFlags & 1 ? OdDb::kInvisible : OdDb::kVisible) << c.what;
    EXPECT_FALSE(t.isErased()) << c.what;
    EXPECT_EQ(t.ownerId(), model->objectId()) << c.what;
    EXPECT_EQ(t.objectId().openObject().get(), &t) << c.what;
    EXPECT_NE(t.objectId(), atts[i]) << c.what;
    // The reference has no attribute left either way.
    EXPECT_TRUE(refs[i].openAs<OdDbBlockReference>()->attributes().empty()) << c.what;
    if (c.held) {
      // Erased, still there for whoever holds it.
      EXPECT_TRUE(held[h]->isErased()) << c.what;
      // Asks for erased objects as well, which a plain open would skip.
      EXPECT_EQ(atts[i].openObject(OdDb::kForRead, true).get(), held[h].get()) << c.what;
      EXPECT_EQ(held[h]->text, OdString(c.value)) << c.what;
      ++h;
    } else {
      // Nothing kept beside the text: it lives where the attribute was, whose id names nothing now.
      EXPECT_EQ(static_cast<const void*>(&t), storage[i]) << c.what;
      EXPECT_TRUE(atts[i].openObject(OdDb::kForRead, true).isNull()) << c.what;
    }
  }
  // A second step finds nothing left to change.
  ASSERT_TRUE(odDbConvertAttributesToTexts(*db));
  // Counts all plain texts again: still one per case, so the erased attributes that are held gave
  // no second text.
  size_t after = 0;
  for (const auto& id : model->entities())
    if (auto t = id.openAs<OdDbText>()) after += std::string(t->isA()) == "AcDbText" ? 1 : 0;
  EXPECT_EQ(after, std::size(cases));
}

}  // namespace
