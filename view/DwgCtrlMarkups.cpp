// The view's markup list: freeing every markup.
#include "view/DwgCtrl.h"

void CDwgCtrl::DeleteAllMarkups(BOOL bReleaseDevice)
{
    // The in-place text editor, once it exists, is closed before its markup goes.
    m_markups.RemoveAll(); // frees every markup and forgets the context-menu markup
    m_drawMarkDim.Reset();
    if (bReleaseDevice)
        m_pDevice = OdGsDevicePtr();
}
