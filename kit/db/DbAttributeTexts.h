// The step run over a freshly read drawing before it is shown: model-space raster images go when a paper-space
// layout is visited, and block attributes become plain texts of the same look, nested ones included.
#pragma once
#include "kit/db/DbDatabase.h"

// Changes the database in memory and never throws: what was changed before a failure stays changed. One walk
// bounds the whole step, so nested references are followed within its nesting cap, once per block on the path,
// and within its budget. True when the walk reached everything; false when its budget cut it short.
bool odDbConvertAttributesToTexts(OdDbDatabase& db);
