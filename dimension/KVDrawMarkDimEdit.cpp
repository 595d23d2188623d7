// The dimension tool's grip edit and properties: they come with the dimension markups. Until then no markup is a
// dimension, so the view never hands the tool one, and the tool takes no mouse message.
#include "dimension/KVDrawMarkDim.h"

int CKVDrawMarkDim::EditStateOf(const CKVEntity* /*pEntity*/)
{
    return 0;
}

int CKVDrawMarkDim::PickGrip(int /*x*/, int /*y*/)
{
    return -1;
}

int CKVDrawMarkDim::OnLButtonDown(UINT /*nFlags*/, int /*x*/, int /*y*/)
{
    return 0;
}

int CKVDrawMarkDim::OnMouseMove(UINT /*nFlags*/, int /*x*/, int /*y*/)
{
    return 0;
}

int CKVDrawMarkDim::OnLButtonUp(UINT /*nFlags*/, POINT /*pt*/)
{
    return 0;
}

int CKVDrawMarkDim::OnRButtonDown()
{
    return 0;
}

void CKVDrawMarkDim::EditDimensionProperties(CKVEntity* /*pEntity*/)
{
}
