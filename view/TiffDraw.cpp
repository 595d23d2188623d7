// Raster images and attributes after an open.
#include "view/TiffDraw.h"

#include "kit/db/DbAttributeTexts.h"

void CTiffDraw::Collect(const OdDbDatabasePtr& pDb)
{
    if (pDb)
        odDbConvertAttributesToTexts(*pDb);
}
