/*
 * Keeps run-time class records and creates objects by class name. AFX_CLASSINIT objects add their
 * class to one shared registry during static initialisation; FromName searches it in order of
 * registration and CreateObject runs the factory of the class it finds. IsKindOf starts from the
 * object's actual class and follows the m_pBaseClass links up to the root.
 */
#include "framework/Object.h"

#include <cstring>
#include <vector>

namespace {
std::vector<CRuntimeClass*>& Registry()
{
    // A function-local static is built on first use, so AFX_CLASSINIT objects in other source
    // files can register before this file's own statics are initialised.
    static std::vector<CRuntimeClass*> classes;
    return classes;
}
}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const noexcept
{
    // The walk begins with this class itself, so a class counts as derived from itself; a null
    // pBaseClass matches nothing and gives FALSE.
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == pBaseClass) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) noexcept
{
    if (!lpszClassName) return nullptr;
    for (CRuntimeClass* p : Registry())
        if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) noexcept
{
    try {
        Registry().push_back(pNewClass);
    } catch (...) {
        // Out of memory at static initialisation: the class stays unnamed.
    }
}
