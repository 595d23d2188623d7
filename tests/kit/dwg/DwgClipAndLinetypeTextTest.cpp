// A 2013 drawing with a viewport clipped by an entity and a linetype with text elements: the
// database gets the clip boundary, its status flag and the frozen layers, and each text element
// its string.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/HostAppServices.h"
#include "kit/db/Db.h"
#include "kit/dwg/DwgReader.h"

namespace {

// QUILLON_CORPUS_DIR has to be defined by the build as a string.
const std::string kDrawing = std::string(QUILLON_CORPUS_DIR) + "/dwg/2013/gh44-error.dwg";

class Drawing2013 : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream f(kDrawing, std::ios::binary);
        // Skipping here returns from SetUp, and the test body is then not run, so the tests can
        // rely on db being set.
        if (!f) GTEST_SKIP() << "corpus drawing absent";
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        // Done before the read below, which goes through the general odReadDrawing and not through
        // a DWG class.
        odRegisterDwgReader();
        OdDbReadOptions o;
        o.recover = true;
        db = odReadDrawing(bytes.data(), bytes.size(), o);
        ASSERT_TRUE(db);
    }
    std::vector<uint8_t> bytes;
    OdDbDatabasePtr db;
};

TEST_F(Drawing2013, ClippedViewportNamesItsBoundaryAndFrozenLayers) {
    auto vp = db->getObjectId(OdDbHandle(0xBAC1)).openAs<OdDbViewport>();
    ASSERT_TRUE(vp);
    // Bit 0x10000 marks a viewport clipped by an entity. The loop further down uses the same bit
    // to pick out the viewports that must have no boundary.
    EXPECT_TRUE(vp->statusFlags & 0x10000);
    EXPECT_EQ(vp->clipBoundary.getHandle(), OdDbHandle(0xBAE7));
    auto clip = vp->clipBoundary.openAs<OdDbEntity>();
    ASSERT_TRUE(clip) << "the clip boundary is an entity of the drawing";
    ASSERT_EQ(vp->frozenLayers.size(), 7u);
    for (const auto& l : vp->frozenLayers) EXPECT_TRUE(l.openAs<OdDbLayerTableRecord>()) << l.getHandle().asciiNarrow();

    // Viewports without a clip entity name none.
    size_t unclipped = 0;
    for (const auto& bid : db->table(db->getBlockTableId())->ids()) {
        auto btr = bid.openAs<OdDbBlockTableRecord>();
        if (!btr) continue;
        for (const auto& id : btr->entities()) {
            // openAs yields null for an entity of another class, so this both filters and casts.
            auto other = id.openAs<OdDbViewport>();
            if (!other || other->statusFlags & 0x10000) continue;
            EXPECT_TRUE(other->clipBoundary.isNull()) << id.getHandle().asciiNarrow();
            ++unclipped;
        }
    }
    // Without this, a drawing in which the loop met no such viewport would pass with nothing
    // checked.
    EXPECT_GT(unclipped, 0u);
}

TEST_F(Drawing2013, LinetypeTextElementsGetTheirStrings) {
    auto lt = db->table(db->getLinetypeTableId())->getAt(L"SPRLINETYPE").openAs<OdDbLinetypeTableRecord>();
    ASSERT_TRUE(lt);
    size_t texts = 0;
    for (const auto& dash : lt->dashes) {
        // Bit 2 of complexType marks a text element. Such a dash has a string and a style but
        // shape number 0, and the other dashes must have no string.
        if (dash.complexType & 2) {
            EXPECT_EQ(dash.text, OdString(L"SPR"));
            EXPECT_EQ(dash.shapeNumber, 0);
            EXPECT_FALSE(dash.style.isNull()) << "a text element names its text style";
            ++texts;
        } else {
            EXPECT_TRUE(dash.text.isEmpty());
        }
    }
    // Makes sure that the text branch really ran, once for each of the two text elements.
    EXPECT_EQ(texts, 2u);
}

}  // namespace
