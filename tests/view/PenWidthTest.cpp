// The printer's pen widths become the line weights of every entity, inside blocks however they nest.
#include "SnapDrawing.h"

#include <algorithm>
#include <iterator>

#include "view/KVOpenDwg.h"

namespace {

using snapdrawing::AddBlock;
using snapdrawing::AddInsert;
using snapdrawing::ModelSpace;

OdDbObjectId AddColouredLine(const OdDbBlockTableRecordPtr& block, int nColour)
{
    auto line = odMake<OdDbLine>();
    line->end = OdGePoint3d(1, 1, 0);
    line->setColorIndex(nColour);
    line->setLayer(block->database()->getLayerZeroId());
    return block->appendOdDbEntity(line);
}

class PrintPenWidths : public snapdrawing::ViewWindow
{
protected:
    void SetUp() override
    {
        snapdrawing::ViewWindow::SetUp();
        std::copy(std::begin(g_dPenWidths), std::end(g_dPenWidths), m_saved);
        m_bSavedDefault = g_bUseDefaultPenWidth;
    }
    void TearDown() override
    {
        std::copy(std::begin(m_saved), std::end(m_saved), g_dPenWidths);
        g_bUseDefaultPenWidth = m_bSavedDefault;
        snapdrawing::ViewWindow::TearDown();
    }

    double m_saved[256] = {};
    int m_bSavedDefault = 0;
};

TEST_F(PrintPenWidths, EveryEntityTakesTheWidthOfItsColourInsideNestedAndSelfInsertingBlocks)
{
    OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
    OdDbBlockTableRecordPtr inner = AddBlock(db, L"INNER");
    OdDbBlockTableRecordPtr outer = AddBlock(db, L"OUTER");
    const OdDbObjectId innerLine = AddColouredLine(inner, 3);
    const OdDbObjectId outerLine = AddColouredLine(outer, 1);
    AddInsert(outer, inner, OdGePoint3d(0, 0, 0));
    AddInsert(outer, outer, OdGePoint3d(5, 0, 0));  // a block that places itself
    const OdDbObjectId modelLine = AddColouredLine(ModelSpace(db), 5);
    const OdDbObjectId layerLine = AddColouredLine(ModelSpace(db), 256);  // by layer: layer 0 is white (7)
    for (int i = 0; i < 3; ++i)
        AddInsert(ModelSpace(db), outer, OdGePoint3d(10.0 * i, 10, 0));
    ASSERT_EQ(m_view.OpenDatabase(db), 1);

    std::fill(std::begin(g_dPenWidths), std::end(g_dPenWidths), 0.25);
    g_dPenWidths[1] = 0.30;
    g_dPenWidths[3] = 0.35;
    g_dPenWidths[5] = 0.13;
    g_dPenWidths[7] = 0.70;
    g_bUseDefaultPenWidth = 0;
    m_view.ApplyPenWidths();

    struct Case
    {
        const char* what;
        OdDbObjectId id;
        int weight;
    } cases[] = {
        {"a line in model space", modelLine, 13},
        {"a line of the layer's colour", layerLine, 70},
        {"a line of a placed block", outerLine, 30},
        {"a line of a block inside a block", innerLine, 35},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(c.id.openAs<OdDbEntity>()->lineWeight()), c.weight) << c.what;

    // With the default widths nothing changes.
    g_dPenWidths[3] = 0.50;
    g_bUseDefaultPenWidth = 1;
    m_view.ApplyPenWidths();
    EXPECT_EQ(static_cast<int>(innerLine.openAs<OdDbEntity>()->lineWeight()), 35);
}

} // namespace
