// Registry entries of COM classes and type libraries.
#include "framework/OleRegistry.h"

#include <oleauto.h>

#include <cstdio>
#include <string>

namespace {

// Writes and removes the HKEY_CLASSES_ROOT entries through which COM finds in-process classes and
// type libraries. The public class functions build on shared helpers: WriteClassBase lays down the
// CLSID key and hands back its path, the caller adds its own subkeys below that path, and
// WriteProgID links the class with its readable name. Steps run in sequence and stop at the first
// failure, so values written before it stay in the registry. Type libraries go through OLE
// Automation instead of these helpers. No state is kept between calls.
std::string ModulePath(HINSTANCE hInstance)
{
    char path[MAX_PATH + 1] = {0};
    const DWORD n = GetModuleFileNameA(hInstance, path, MAX_PATH);
    // A full buffer means the path may have been cut off, so it counts as a failure just as 0
    // does; callers test for an empty string.
    return (n == 0 || n >= MAX_PATH) ? std::string() : std::string(path, n);
}

// A missing string resource gives an empty result, which the registration functions treat as
// failure. Text beyond 255 characters is cut to fit the buffer.
std::string LoadText(HINSTANCE hInstance, UINT id)
{
    char text[256] = {0};
    const int n = LoadStringA(hInstance, id, text, int(sizeof(text)));
    return n > 0 ? std::string(text, size_t(n)) : std::string();
}

// Sets the default value (name null) or a named string value of HKCR\<key>, creating the key.
bool SetText(const std::string& key, const char* name, const std::string& value)
{
    HKEY h = nullptr;
    // RegCreateKeyExA opens the key if it exists and otherwise creates it along with missing
    // parents, so a path such as CLSID\{...}\MiscStatus\1 needs no earlier call for its upper
    // levels.
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value includes the terminating null, hence size() + 1: "Both" is stored
    // as 5 bytes.
    const LONG rc = RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   DWORD(value.size() + 1));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

// For keys that carry meaning by merely existing, such as Control and Insertable; no value is set.
bool MakeKey(const std::string& key)
{
    HKEY h = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

// Deletes a key and all its subkeys; true when it no longer exists.
bool DeleteTree(HKEY hParent, const std::string& key)
{
    HKEY h = nullptr;
    LONG rc = RegOpenKeyExA(hParent, key.c_str(), 0, KEY_READ | KEY_WRITE, &h);
    if (rc == ERROR_FILE_NOT_FOUND) return true;
    if (rc != ERROR_SUCCESS) return false;
    char name[256];
    for (;;) {
        // Reset on every pass, since RegEnumKeyExA replaces the buffer size with the length of the
        // name it returned.
        DWORD cch = sizeof(name);
        // Always the first subkey: the enumeration shrinks as subkeys go.
        if (RegEnumKeyExA(h, 0, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        // A subkey that cannot be deleted has to end the loop: index 0 would return the same one
        // forever.
        if (!DeleteTree(h, std::string(name, cch))) {
            RegCloseKey(h);
            return false;
        }
    }
    RegCloseKey(h);
    // The enumeration may have stopped on an error and not at the end; this call then decides, as
    // it fails while subkeys remain.
    rc = RegDeleteKeyA(hParent, key.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

// Other flag bits are ignored: 0x0006 gives "Both", 0x0003 (insertable and apartment) gives
// "Apartment". Null means that no ThreadingModel value is to be written, which COM takes as a
// class bound to the main single-threaded apartment.
const char* ThreadingModel(int nRegFlags)
{
    const bool apartment = (nRegFlags & afxRegApartmentThreading) != 0;
    const bool free = (nRegFlags & afxRegFreeThreading) != 0;
    if (apartment && free) return "Both";
    if (apartment) return "Apartment";
    if (free) return "Free";
    return nullptr;
}

// HKCR\CLSID\{clsid} with the type name and InprocServer32; the key's path in clsidKey.
bool WriteClassBase(HINSTANCE hInstance, REFCLSID clsid, const std::string& typeName, int nRegFlags,
                    std::string& clsidKey)
{
    // Fetched before anything is written, so an unknown module path leaves the registry untouched.
    const std::string path = ModulePath(hInstance);
    if (path.empty()) return false;
    char id[39];
    AfxGuidToString(clsid, id);
    clsidKey = std::string("CLSID\\") + id;
    if (!SetText(clsidKey, nullptr, typeName)) return false;
    if (!SetText(clsidKey + "\\InprocServer32", nullptr, path)) return false;
    if (const char* model = ThreadingModel(nRegFlags))
        if (!SetText(clsidKey + "\\InprocServer32", "ThreadingModel", model)) return false;
    return true;
}

bool WriteProgID(const std::string& clsidKey, REFCLSID clsid, LPCTSTR pszProgID,
                 const std::string& typeName, bool insertable)
{
    // A class without a ProgID is valid, so this reports success and writes nothing.
    if (!pszProgID || !*pszProgID) return true;
    char id[39];
    AfxGuidToString(clsid, id);
    // The link goes both ways: CLSID\{clsid}\ProgID holds the name, and <ProgID>\CLSID holds the
    // GUID text. clsidKey must be the path WriteClassBase produced for the same clsid.
    if (!SetText(clsidKey + "\\ProgID", nullptr, pszProgID)) return false;
    const std::string progKey = pszProgID;
    if (!SetText(progKey, nullptr, typeName)) return false;
    if (!SetText(progKey + "\\CLSID", nullptr, id)) return false;
    if (insertable && !MakeKey(progKey + "\\Insertable")) return false;
    return true;
}

} // namespace

// The text is always 38 characters plus the null, which is why the parameter is a reference to an
// array of exactly 39. The first two bytes of Data4 form the fourth group, the other six the last
// one.
void AfxGuidToString(REFGUID g, char (&buffer)[39])
{
    std::snprintf(buffer, sizeof(buffer), "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, LPCTSTR pszFileName, LPCTSTR pszHelpDir)
{
    std::string path;
    if (pszFileName && *pszFileName) {
        const std::string name = pszFileName;
        // A drive colon or a leading double backslash marks a full path. Any other name is joined
        // to the module's folder: for module C:\app\ctl.ocx, "x.tlb" becomes C:\app\x.tlb.
        const bool absolute = name.find(':') != std::string::npos || name.rfind("\\\\", 0) == 0;
        if (absolute) {
            path = name;
        } else {
            path = ModulePath(hInstance);
            const size_t slash = path.find_last_of("\\/");
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
        }
    } else {
        path = ModulePath(hInstance);
    }
    if (path.empty()) return FALSE;

    // With length -1 the count includes the terminating null, so "abc" gives 4 and the converted
    // string is already terminated inside the buffer.
    const int cch = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wpath(size_t(cch > 0 ? cch : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wpath[0], cch);
    std::wstring whelp;
    if (pszHelpDir) {
        const int n = MultiByteToWideChar(CP_ACP, 0, pszHelpDir, -1, nullptr, 0);
        whelp.assign(size_t(n > 0 ? n : 1), L'\0');
        MultiByteToWideChar(CP_ACP, 0, pszHelpDir, -1, &whelp[0], n);
    }

    ITypeLib* pTypeLib = nullptr;
    // REGKIND_NONE loads without registering, so a library with the wrong GUID is turned down
    // before it reaches the registry.
    if (FAILED(LoadTypeLibEx(wpath.c_str(), REGKIND_NONE, &pTypeLib)) || !pTypeLib) return FALSE;
    BOOL ok = FALSE;
    TLIBATTR* pAttr = nullptr;
    if (SUCCEEDED(pTypeLib->GetLibAttr(&pAttr)) && pAttr) {
        // The comparison result is kept in a local because pAttr belongs to the library and may
        // not be read after ReleaseTLibAttr. That call in turn has to come before Release.
        const bool same = IsEqualGUID(pAttr->guid, tlid) != 0;
        pTypeLib->ReleaseTLibAttr(pAttr);
        if (same)
            ok = SUCCEEDED(RegisterTypeLib(pTypeLib, &wpath[0], pszHelpDir ? &whelp[0] : nullptr));
    }
    pTypeLib->Release();
    return ok;
}

BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid)
{
    return SUCCEEDED(UnRegisterTypeLib(tlid, wVerMajor, wVerMinor, lcid, SYS_WIN32));
}

BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID,
                                UINT idTypeName, UINT idBitmap, int nRegFlags, DWORD dwMiscStatus,
                                REFGUID tlid, WORD wVerMajor, WORD wVerMinor)
{
    // The name is loaded first, so a missing string resource fails before any key is written.
    const std::string typeName = LoadText(hInstance, idTypeName);
    if (typeName.empty()) return FALSE;
    return AfxOleRegisterControlClassEx(hInstance, clsid, pszProgID, typeName.c_str(), idBitmap,
                                        nRegFlags, dwMiscStatus, tlid, wVerMajor, wVerMinor);
}

BOOL AfxOleRegisterControlClassEx(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID,
                                  LPCTSTR pszTypeName, UINT idBitmap, int nRegFlags,
                                  DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor, WORD wVerMinor)
{
    const std::string typeName = pszTypeName ? pszTypeName : "";
    std::string key;
    // From here on key holds CLSID\{clsid}, the prefix of all the control's subkeys. The module
    // path is known to be obtainable once this succeeds.
    if (!WriteClassBase(hInstance, clsid, typeName, nRegFlags, key)) return FALSE;
    const bool insertable = (nRegFlags & afxRegInsertable) != 0;
    char text[64];
    char lib[39];
    AfxGuidToString(tlid, lib);
    std::snprintf(text, sizeof(text), "%lu", static_cast<unsigned long>(dwMiscStatus));
    // Gives the form "C:\app\ctl.ocx, 7" for bitmap resource 7.
    const std::string bitmap = ModulePath(hInstance) + ", " + std::to_string(idBitmap);
    const std::string version = std::to_string(wVerMajor) + "." + std::to_string(wVerMinor);
    // The && chain stops at the first failed write. MiscStatus has a default of "0" for all
    // aspects, and its subkey 1 (DVASPECT_CONTENT) carries the real status bits in decimal.
    const bool ok = MakeKey(key + "\\Control") &&
                    (!insertable || MakeKey(key + "\\Insertable")) &&
                    SetText(key + "\\MiscStatus", nullptr, "0") &&
                    SetText(key + "\\MiscStatus\\1", nullptr, text) &&
                    SetText(key + "\\ToolboxBitmap32", nullptr, bitmap) &&
                    SetText(key + "\\TypeLib", nullptr, lib) &&
                    SetText(key + "\\Version", nullptr, version) &&
                    WriteProgID(key, clsid, pszProgID, typeName, insertable);
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName, int nRegFlags)
{
    const std::string typeName = LoadText(hInstance, idTypeName);
    if (typeName.empty()) return FALSE;
    return AfxOleRegisterPropertyPageClassEx(hInstance, clsid, typeName.c_str(), nRegFlags);
}

// Pages are created by CLSID, so the base entries suffice and the returned key path goes unused. A
// null type name is written as empty text.
BOOL AfxOleRegisterPropertyPageClassEx(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszTypeName,
                                       int nRegFlags)
{
    std::string key;
    return WriteClassBase(hInstance, clsid, pszTypeName ? pszTypeName : "", nRegFlags, key) ? TRUE : FALSE;
}

// afxRegInsertable here marks only the ProgID key; the control registration also puts Insertable
// under the CLSID.
BOOL AfxOleRegisterServerClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID,
                               LPCTSTR pszTypeName, int nRegFlags)
{
    const std::string typeName = pszTypeName ? pszTypeName : "";
    std::string key;
    if (!WriteClassBase(hInstance, clsid, typeName, nRegFlags, key)) return FALSE;
    return WriteProgID(key, clsid, pszProgID, typeName, (nRegFlags & afxRegInsertable) != 0) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID)
{
    char id[39];
    AfxGuidToString(clsid, id);
    bool ok = DeleteTree(HKEY_CLASSES_ROOT, std::string("CLSID\\") + id);
    // DeleteTree stands before && so that the ProgID key is removed even if the CLSID key could
    // not be. The test for an empty name keeps DeleteTree from starting at HKEY_CLASSES_ROOT
    // itself.
    if (pszProgID && *pszProgID) ok = DeleteTree(HKEY_CLASSES_ROOT, pszProgID) && ok;
    return ok ? TRUE : FALSE;
}
