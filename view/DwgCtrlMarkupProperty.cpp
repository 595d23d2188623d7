// The markup property sheet of the current markup: the sheet comes with the text markup's dialogs; until then the
// command changes nothing.
#include "view/DwgCtrl.h"

void CDwgCtrl::EditMarkupProperties()
{
}
