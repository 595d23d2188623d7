/*
 * Adds and removes component category entries through the COM categories manager. Each
 * registration function creates its own CatRegister, which obtains the manager and releases it on
 * return, so COM must already be initialised on the calling thread. Result has to be checked
 * before the arrow operator is used, because a failed creation leaves the pointer null.
 */
#include "control/ComponentCategories.h"

#include <comcat.h>
#include <cwchar>

namespace {

// ICatRegister through the standard component categories manager; released on scope exit.
class CatRegister
{
public:
    CatRegister()
    {
        m_hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                reinterpret_cast<void**>(&m_p));
    }
    ~CatRegister()
    {
        if (m_p)
            m_p->Release();
    }
    // A copy would release the same interface pointer a second time.
    CatRegister(const CatRegister&) = delete;
    CatRegister& operator=(const CatRegister&) = delete;

    HRESULT Result() const { return m_hr; }
    ICatRegister* operator->() const { return m_p; }

private:
    ICatRegister* m_p = nullptr;
    HRESULT m_hr;
};

} // namespace

void CategoryDescription(const wchar_t* description, wchar_t (&out)[128])
{
    size_t len = std::wcslen(description);
    // The 128th place is kept for the terminator: a text of 200 characters keeps its first 127,
    // with the null at index 127.
    if (len > 127)
        len = 127;
    std::wmemcpy(out, description, len);
    out[len] = L'\0';
}

HRESULT RegisterComponentCategory(REFGUID catid, const wchar_t* description)
{
    CatRegister reg;
    if (FAILED(reg.Result()))
        return reg.Result();
    CATEGORYINFO info = {};
    info.catid = catid;
    info.lcid = 0x0409;
    CategoryDescription(description, info.szDescription);
    return reg->RegisterCategories(1, &info);
}

HRESULT RegisterClassInCategory(REFCLSID clsid, REFGUID catid)
{
    CatRegister reg;
    if (FAILED(reg.Result()))
        return reg.Result();
    CATID ids[1] = {catid};
    return reg->RegisterClassImplCategories(clsid, 1, ids);
}

HRESULT UnregisterClassFromCategory(REFCLSID clsid, REFGUID catid)
{
    CatRegister reg;
    if (SUCCEEDED(reg.Result()))
    {
        CATID ids[1] = {catid};
        reg->UnRegisterClassImplCategories(clsid, 1, ids);
    }
    return reg.Result();
}
