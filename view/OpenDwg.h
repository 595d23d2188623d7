// The kit's host services object of the control: file search, password prompt and a silent progress meter.
#pragma once
#include <windows.h>

#include "framework/String.h"
#include "kit/HostAppServices.h"
#include "view/MappedFileServices.h"

// A progress meter that shows nothing; it only keeps the limit it was given.
class CSilentProgressMeter : public OdDbHostAppProgressMeter
{
public:
    void stop() override {}
    void meterProgress() override {}
    // A limit of 0 counts as 1.
    void setLimit(int nMax) override { m_nLimit = nMax == 0 ? 1 : nMax; }

    int GetLimit() const { return m_nLimit; }

private:
    int m_nLimit = 1;
};

class COpenDwg : public OdDbHostAppServices
{
public:
    // Looks for a support file along the font paths, the drawing's folder, the AutoCAD support path and the
    // system's shxfont folder (after the kit's own search); a full path, or empty when not found.
    OdString findFile(const OdString& fileName, OdDbDatabase* pDb = nullptr, FindFileHint hint = kDefault) override;
    // The services' own meter; no new object.
    OdDbHostAppProgressMeter* newProgressMeter() override { return &m_meter; }
    // Asks the user in the password dialog; false when the dialog is not confirmed.
    bool getPassword(const OdString& dwgName, bool isXref, OdString& password) override;
    // Drawings on local disks are read from mapped views of their files.
    OdDbSystemServices* systemServices() override { return &m_files; }

    // The folder of the drawing being opened, up to and including its last backslash.
    CString m_strDrawingFolder;

private:
    // The first font-path folder holding strName as a readable file; empty when none does.
    CString FindInFontPaths(const CString& strName);
    bool IsReadable(const CString& strPath);

    CSilentProgressMeter m_meter;
    CMappedFileServices m_files;
};

// The folders of the current AutoCAD profile's support path, in order, as listed (";"-separated); empty when any
// key or value on the way is missing.
CString GetAcadSupportPath();

// Reads a string value of a key under hRoot, or the name of the key's first subkey when the value cannot be read,
// cut to nCapacity characters. False when the key does not open or neither read succeeds.
bool ReadRegistryString(HKEY hRoot, const CString& strKey, const CString& strValueName, CString& strOut,
                        int nCapacity);
