// Where a drawing name given to the view is looked for.
#pragma once
#include "framework/String.h"

// The folder of the control's own module file, with its trailing backslash.
CString GetModuleFolder();

// Climbs the folder once for each "..\" in the name and drops those parts from the name; the folder ends in one
// backslash afterwards. The caller joins the two.
void ResolveRelativePath(CString& strFolder, CString& strName);

// The folder part of a path, up to and including its last backslash; empty when it has none.
CString FolderOf(const CString& strPath);
