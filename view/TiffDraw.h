// The step run over a freshly read drawing: model-space raster images go when a paper-space layout is visited,
// and block attributes become plain texts of the same look.
#pragma once
#include <set>

#include "framework/Framework.h"
#include "kit/db/Db.h"
#include "kit/db/DbBlockWalk.h"

class CTiffDraw
{
public:
    virtual ~CTiffDraw() = default;

    // Changes the database in memory; never fails towards the caller.
    void Collect(const OdDbDatabasePtr& pDb);

    CString m_strPath;  // local path of the drawing read last

private:
    // One walk bounds the whole step: nested references are followed within its nesting cap and budget.
    void CollectLayout(OdDbDatabase& db, const OdString& strLayout, OdDbBlockWalk& walk);
    // bWrite: the walk of model space before a paper-space layout, where raster images are erased.
    void ConvertEntity(const OdDbEntityPtr& pEnt, const OdDbObjectId& blockId, bool bWrite, OdDbBlockWalk& walk);
    void WalkBlock(const OdDbObjectId& blockId, bool bWrite, OdDbBlockWalk& walk);

    // Blocks whose references were converted in this step: a block walked again (model space, before every
    // paper-space layout) only loses its images, so that no nested attribute becomes a text twice.
    std::set<OdDbObjectId> m_converted;
};
