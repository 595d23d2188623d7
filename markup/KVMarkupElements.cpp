#include "markup/KVMarkupElements.h"

#include "markup/KVRectangle.h"
#include "markup/KVRedLine.h"
// The other boxed shapes:

// The dimension markups:

namespace {

template <class T>
std::unique_ptr<CKVEntity> Make()
{
    return std::make_unique<T>();
}

const KVMarkupElement kElements[] = {
    {"KVRedLine", Make<CKVRedLine>, kKindRedLine},
    {"KVMarkerRect", Make<CKVMarkerRect>, kKindRect},
    // The other boxed shapes:

    // The dimension markups:

};

} // namespace

const KVMarkupElement* KVFindMarkupElement(const char* pszName)
{
    const CString name(pszName);
    for (const KVMarkupElement& e : kElements)
        if (name.CompareNoCase(e.pszName) == 0)
            return &e;
    return nullptr;
}

std::unique_ptr<CKVEntity> KVCreateMarkupOfKind(int nKind)
{
    for (const KVMarkupElement& e : kElements)
        if (e.nKind == nKind && nKind != kKindNoTool)
            return e.pfnCreate();
    return nullptr;
}
