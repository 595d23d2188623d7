// The step run over a freshly read drawing: model-space raster images go when a paper-space layout is visited,
// and block attributes become plain texts of the same look.
#pragma once

#include "framework/Framework.h"
#include "kit/db/Db.h"

class CTiffDraw
{
public:
    virtual ~CTiffDraw() = default;

    // Changes the database in memory; never fails towards the caller. The kit's bounded step does the work.
    void Collect(const OdDbDatabasePtr& pDb);

    CString m_strPath;  // local path of the drawing read last
};
