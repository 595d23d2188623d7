// The in-place editor's window comes with the text markup; until then a marker opens no editor.
#include "markup/KVInPlaceEdit.h"

#include "markup/KVMarker.h"

CKVInPlaceEdit* CKVMarker::OpenInPlaceEditor(CDwgCtrl* /*pView*/, BOOL /*bFlag*/)
{
    return nullptr;
}

void CKVInPlaceEdit::EndEdit()
{
}
