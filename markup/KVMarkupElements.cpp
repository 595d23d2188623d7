/*
 * Maps element names and tool kinds to factories through one table, so reading a file and creating
 * a shape by tool share the same rows. Both lookups scan the table in order and return null when
 * nothing matches.
 */
#include "markup/KVMarkupElements.h"

#include "markup/KVMarkerCirRect.h"
#include "markup/KVMarkerCloud.h"
#include "markup/KVMarkerEllipse.h"
#include "markup/KVMarkerText.h"
#include "markup/KVRectangle.h"
#include "markup/KVRedLine.h"

// The dimension markups:
#include "dimension/KVMDAngler.h"
#include "dimension/KVMDLinear.h"
#include "dimension/KVMDRadius.h"

namespace {

template <class T>
std::unique_ptr<CKVEntity> Make()
{
    return std::make_unique<T>();
}

// The names are the file format: each must equal the one its class writes, as CKVMarkerText does
// in WriteXml.
const KVMarkupElement kElements[] = {
    {"KVRedLine", Make<CKVRedLine>, kKindRedLine},
    {"KVMarkerRect", Make<CKVMarkerRect>, kKindRect},
    {"KVMarkerCirRect", Make<CKVMarkerCirRect>, kKindCirRect},
    {"KVMarkerEllipse", Make<CKVMarkerEllipse>, kKindEllipse},
    {"KVMarkerCloud", Make<CKVMarkerCloud>, kKindCloud},
    {"CKVMarkerText", Make<CKVMarkerText>, kKindText},

    // The dimension markups:
    {"KVMDLinear", Make<CKVMDLinear>, kKindNoTool},
    {"KVMDAnguar", Make<CKVMDAngler>, kKindNoTool},
    {"KVMDRadius", Make<CKVMDRadius>, kKindNoTool},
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
    // Several rows share kKindNoTool, so without the second test a request for -1 would create a
    // KVMDLinear.
    for (const KVMarkupElement& e : kElements)
        if (e.nKind == nKind && nKind != kKindNoTool)
            return e.pfnCreate();
    return nullptr;
}
