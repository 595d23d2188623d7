// Component categories of the control, through the standard component categories manager.
#pragma once
#include <windows.h>

// Registers one category (locale 1033, description cut to 127 wide characters).
HRESULT RegisterComponentCategory(REFGUID catid, const wchar_t* description);
// Marks the class as implementing the category.
HRESULT RegisterClassInCategory(REFCLSID clsid, REFGUID catid);
// Removes the implemented category from the class; answers only whether the manager could be created.
HRESULT UnregisterClassFromCategory(REFCLSID clsid, REFGUID catid);

// The description as it is registered: at most 127 wide characters.
void CategoryDescription(const wchar_t* description, wchar_t (&out)[128]);
