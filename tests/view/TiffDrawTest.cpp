// The step after an open: model-space images go when a paper layout is visited; attributes become texts.
#include <gtest/gtest.h>

#include <string>

#include "kit/db/DbBlockReference.h"
#include "kit/db/DbCurves.h"
#include "kit/db/DbDatabase.h"
#include "kit/db/DbRaster.h"
#include "view/TiffDraw.h"

namespace {

// A small in-memory drawing that each test builds for itself and hands to the step through db. The
// ids stay as default-made unless the constructor's flags ask for the matching entity, so a test
// may look at imageId or refId only after passing true for it.
struct Drawing
{
    OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
    OdDbObjectId imageId, refId, nestedRefId;

    OdDbBlockTableRecordPtr Space(OdDbObjectId id) const { return id.openAs<OdDbBlockTableRecord>(); }

    // Makes an empty named block ready for inserting. The record goes into the database before its
    // objectId() is used, since both the reference that inserts it and the block table's entry by
    // name work through that id.
    OdDbBlockTableRecordPtr AddBlock(const wchar_t* name)
    {
        OdDbSymbolTablePtr blocks = db->table(db->getBlockTableId());
        auto block = odMake<OdDbBlockTableRecord>();
        block->name = name;
        db->addObject(block);
        block->setOwnerId(blocks->objectId());
        blocks->add(block->objectId(), block->name);
        return block;
    }

    // Places a reference to block in owner, carrying one attribute, and returns the reference's
    // id, not the attribute's. Every attribute property is set to a recognisable value, so a test
    // can tell whether the text made from it took over the attribute's data: the attribute's x is
    // 11 while the reference's is 10.
    OdDbObjectId AddInsert(const OdDbBlockTableRecordPtr& owner, const OdDbBlockTableRecordPtr& block,
                           const wchar_t* value, int attFlags = 0)
    {
        auto ref = odMake<OdDbBlockReference>();
        ref->blockRecord = block->objectId();
        ref->position = OdGePoint3d(10, 20, 0);
        OdDbObjectId id = owner->appendOdDbEntity(ref);
        auto att = odMake<OdDbAttribute>();
        att->tagName = L"TAG";
        att->text = value;
        att->position = OdGePoint3d(11, 21, 0);
        att->height = 2.5;
        att->rotation = 0.5;
        att->attFlags = attFlags;
        att->setColorIndex(3);
        // The attribute is added to the database and listed on the reference, but never appended
        // to the owner's entities. Live() therefore doesn't return it, and a text found in a space
        // after the step must have been made by the step.
        db->addObject(att);
        att->setOwnerId(id);
        ref->attributeIds.push_back(att->objectId());
        return id;
    }

    // Model space: a line, an image, an attributed reference of a block holding a circle.
    Drawing(bool withImage, bool withReference)
    {
        auto model = Space(db->getModelSpaceId());
        auto line = odMake<OdDbLine>();
        line->end = OdGePoint3d(5, 5, 0);
        model->appendOdDbEntity(line);
        if (withImage)
            imageId = model->appendOdDbEntity(odMake<OdDbRasterImage>());
        if (withReference)
        {
            auto block = AddBlock(L"B");
            block->appendOdDbEntity(odMake<OdDbCircle>());
            refId = AddInsert(model, block, L"VALUE");
        }
    }

    // The entities of a space that still count, in the space's order. Ids that don't open as an
    // entity are skipped as well as erased ones.
    std::vector<OdDbEntityPtr> Live(OdDbObjectId spaceId) const
    {
        std::vector<OdDbEntityPtr> out;
        for (const auto& id : Space(spaceId)->entities())
            if (auto e = id.openAs<OdDbEntity>())
                if (!e->isErased())
                    out.push_back(e);
        return out;
    }

    // Live entities whose class is exactly T. The cast alone could let a derived class through, so
    // the class name is compared with that of a default-made T; std::string makes this a
    // comparison of characters, not of pointers. T must be default constructible.
    template <class T>
    std::vector<OdSmartPtr<T>> LiveOf(OdDbObjectId spaceId) const
    {
        std::vector<OdSmartPtr<T>> out;
        for (const auto& e : Live(spaceId))
            if (auto t = odCast<T>(e))
                if (std::string(t->isA()) == T().isA())
                    out.push_back(t);
        return out;
    }
};

// An id that opens nothing counts as erased too, so a true result doesn't prove that the object
// ever existed.
bool IsErased(OdDbObjectId id)
{
    auto o = id.openObject();
    return !o || o->isErased();
}

TEST(TiffDraw, OnAPaperLayoutModelImagesGoAndAttributesBecomeTexts)
{
    Drawing d(true, true);
    // The active layout has to be set before Collect, because it is the condition this test is
    // about.
    d.db->setCurrentLayout(OdString(L"Layout1"));
    CTiffDraw step;
    step.Collect(d.db);

    EXPECT_TRUE(IsErased(d.imageId));
    auto ref = d.refId.openAs<OdDbBlockReference>();
    ASSERT_TRUE(ref);
    // The reference must give up its attribute, or the value would be in the drawing twice, once
    // on the reference and once as the text.
    EXPECT_TRUE(ref->attributes().empty());
    auto texts = d.LiveOf<OdDbText>(d.db->getModelSpaceId());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, OdString(L"VALUE"));
    EXPECT_DOUBLE_EQ(texts[0]->height, 2.5);
    EXPECT_DOUBLE_EQ(texts[0]->rotation, 0.5);
    EXPECT_EQ(texts[0]->position.x, 11);
    EXPECT_EQ(texts[0]->colorIndex(), 3);
    EXPECT_EQ(texts[0]->visibility(), OdDb::kVisible);
    // The reference itself stays.
    EXPECT_FALSE(IsErased(d.refId));
}

TEST(TiffDraw, OnTheModelTabModelImagesGoOnceAPaperLayoutIsWalked)
{
    Drawing d(true, true);
    // An image erased before the step and a second live one after the reference.
    auto model = d.Space(d.db->getModelSpaceId());
    // Lies between the reference and the last image, so an entity that is already erased must not
    // keep the walk from reaching the one behind it.
    OdDbObjectId erasedImage = model->appendOdDbEntity(odMake<OdDbRasterImage>());
    erasedImage.openObject()->erase();
    OdDbObjectId lastImage = model->appendOdDbEntity(odMake<OdDbRasterImage>());
    d.db->setCurrentLayout(OdString(L"Model"));
    CTiffDraw step;
    step.Collect(d.db);

    // The model tab's own walk keeps them; the paper layout's walk of model space takes both.
    EXPECT_TRUE(IsErased(d.imageId));
    EXPECT_TRUE(IsErased(lastImage));
    ASSERT_EQ(d.LiveOf<OdDbText>(d.db->getModelSpaceId()).size(), 1u);
    // The line from the constructor survives: images go, other geometry doesn't.
    EXPECT_EQ(d.LiveOf<OdDbLine>(d.db->getModelSpaceId()).size(), 1u);
    EXPECT_FALSE(IsErased(d.refId));
}

TEST(TiffDraw, OnTheModelTabEveryLayoutIsWalkedAndEachAttributeConvertedOnce)
{
    Drawing d(false, true);
    d.db->setCurrentLayout(OdString(L"Model"));
    // A reference in paper space too.
    auto paper = d.Space(d.db->getPaperSpaceId());
    auto block = d.AddBlock(L"P");
    OdDbObjectId paperRef = d.AddInsert(paper, block, L"PAPER");
    CTiffDraw step;
    step.Collect(d.db);

    // A single text although several layouts are walked: a second conversion of the same attribute
    // would make the count 2.
    EXPECT_EQ(d.LiveOf<OdDbText>(d.db->getModelSpaceId()).size(), 1u);
    // The text lands in the space that holds the reference, so the paper value is looked for here
    // and not in model space.
    auto paperTexts = d.LiveOf<OdDbText>(d.db->getPaperSpaceId());
    ASSERT_EQ(paperTexts.size(), 1u);
    EXPECT_EQ(paperTexts[0]->text, OdString(L"PAPER"));
    EXPECT_TRUE(paperRef.openAs<OdDbBlockReference>()->attributes().empty());
}

TEST(TiffDraw, AnInvisibleAttributeBecomesAnInvisibleText)
{
    Drawing d(false, false);
    auto block = d.AddBlock(L"B");
    d.AddInsert(d.Space(d.db->getModelSpaceId()), block, L"HIDDEN", 1);
    CTiffDraw step;
    step.Collect(d.db);
    auto texts = d.LiveOf<OdDbText>(d.db->getModelSpaceId());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->visibility(), OdDb::kInvisible);
}

TEST(TiffDraw, ADrawingWithoutImagesOrReferencesIsLeftAsItIs)
{
    Drawing d(false, false);
    size_t before = d.Live(d.db->getModelSpaceId()).size();
    CTiffDraw step;
    step.Collect(d.db);
    // A null database must be accepted and do nothing; the count below is taken after both calls.
    step.Collect(OdDbDatabasePtr());
    EXPECT_EQ(d.Live(d.db->getModelSpaceId()).size(), before);
}

TEST(TiffDraw, AttributesOfANestedReferenceBecomeTextsOnceWhateverTheLayouts)
{
    // The attributed reference one or two plain references down; beside it, references of a block of geometry alone.
    for (int depth : {1, 2})
        for (const wchar_t* active : {L"Model", L"Layout1"})
        {
            Drawing d(false, false);
            // Model space: a reference of OUTER (through MIDDLE at depth 2), which holds an attributed reference of
            // INNER, and references of PLAIN.
            auto inner = d.AddBlock(L"INNER");
            inner->appendOdDbEntity(odMake<OdDbCircle>());
            auto outer = d.AddBlock(L"OUTER");
            d.AddInsert(outer, inner, L"NESTED");
            auto plain = d.AddBlock(L"PLAIN");
            plain->appendOdDbEntity(odMake<OdDbCircle>());
            auto top = outer;
            if (depth == 2)
            {
                top = d.AddBlock(L"MIDDLE");
                // Built by hand instead of with AddInsert, which would attach an attribute of its
                // own and spoil the expected count of one text.
                auto middleRef = odMake<OdDbBlockReference>();
                middleRef->blockRecord = outer->objectId();
                top->appendOdDbEntity(middleRef);
            }
            auto model = d.Space(d.db->getModelSpaceId());
            for (int i = 0; i < 3; ++i)
            {
                auto plainRef = odMake<OdDbBlockReference>();
                plainRef->blockRecord = plain->objectId();
                model->appendOdDbEntity(plainRef);
            }
            auto ref = odMake<OdDbBlockReference>();
            ref->blockRecord = top->objectId();
            model->appendOdDbEntity(ref);
            d.db->setCurrentLayout(OdString(active));
            CTiffDraw step;
            step.Collect(d.db);
            // The attribute sits on a reference inside OUTER, yet its text is expected in model
            // space, where the outermost reference is. The count stays 1 at either depth and with
            // either layout active.
            auto texts = d.LiveOf<OdDbText>(d.db->getModelSpaceId());
            ASSERT_EQ(texts.size(), 1u) << OdString(active).toUtf8() << " depth " << depth;
            EXPECT_EQ(texts[0]->text, OdString(L"NESTED"));
        }
}

} // namespace

TEST(TiffDraw, BlocksThatInsertThemselvesAreWalkedOnceAlongEachPath)
{
    struct Case
    {
        const char* what;
        int nLoops; // 1: a block inserts itself; 2: two blocks insert each other; 0: model space inserts itself
    } cases[] = {{"a block inserting itself", 1}, {"two blocks inserting each other", 2}, {"model space", 0}};
    for (const Case& c : cases)
    {
        Drawing d(false, false);
        auto model = d.Space(d.db->getModelSpaceId());
        if (c.nLoops == 0)
            d.AddInsert(model, model, L"SELF");
        else
        {
            auto a = d.AddBlock(L"A");
            // With one loop b is a itself, so the two inserts below put two references to A inside
            // A. With two loops A holds two references to B, and B holds one back to A.
            auto b = c.nLoops == 2 ? d.AddBlock(L"B") : a;
            d.AddInsert(a, b, L"IN A");
            // The second reference makes the walk branch: without a stop at a block already on the
            // path, the number of paths would double with each round instead of merely going on.
            d.AddInsert(a, b, L"IN A AGAIN");
            if (b != a)
                d.AddInsert(b, a, L"IN B");
            d.AddInsert(model, a, L"TOP");
        }
        CTiffDraw step;
        step.Collect(d.db);
        // The top reference's own attribute became a text of model space; the walk ended.
        bool bTop = false;
        // Searches for the value instead of counting texts, since the nested references may add
        // texts of their own.
        for (const auto& text : d.LiveOf<OdDbText>(d.db->getModelSpaceId()))
            bTop = bTop || text->textString() == OdString(c.nLoops ? L"TOP" : L"SELF");
        EXPECT_TRUE(bTop) << c.what;
    }
}

TEST(TiffDraw, NestedAttributesOfAFanOutAddABoundedNumberOfTexts)
{
    // Seven levels of ten attributed references: ten million nested attributes from a few dozen entities.
    Drawing d(false, false);
    auto model = d.Space(d.db->getModelSpaceId());
    auto level = d.AddBlock(L"L0");
    level->appendOdDbEntity(odMake<OdDbCircle>());
    // L1 holds ten references to L0, L2 ten to L1, and so on up to L7. Followed along every path
    // from the single reference in model space, that is 10 + 100 + ... + 10,000,000 = 11,111,110
    // nested attributes, from only 70 stored references.
    for (int i = 1; i <= 7; ++i)
    {
        const std::wstring name = L"L" + std::to_wstring(i);
        auto next = d.AddBlock(name.c_str());
        for (int k = 0; k < 10; ++k)
            d.AddInsert(next, level, L"NESTED");
        level = next;
    }
    d.AddInsert(model, level, L"TOP");
    CTiffDraw step;
    step.Collect(d.db);
    const size_t texts = d.LiveOf<OdDbText>(d.db->getModelSpaceId()).size();
    // The two bounds leave the step's exact limit open: it must convert a useful number of nested
    // attributes, but stop far below the full eleven million.
    EXPECT_GE(texts, 1000u) << "nested attributes became texts";
    EXPECT_LE(texts, 100000u) << "the step multiplied the drawing";
}
