// The kit's host for the process: the services holder, the armed zoom/pan tool with its rubber band, the pen-width
// table and the font-path list, with the kit's start-up and shut-down.
#pragma once
#include "framework/Array.h"
#include "framework/String.h"
#include "view/OpenDwg.h"

class CDC;

// The armed zoom/pan tool: its kind and whether it is armed.
extern int g_nToolKind;
extern int g_bToolActive;
// When set, printing leaves the drawing's own line weights alone.
extern int g_bUseDefaultPenWidth;
// Pen widths in millimetres by colour index, for printing.
extern double g_dPenWidths[256];
// Plot-style tables by colour index: screening percentage and colour map.
extern int g_nPlotScreening[256];
extern int g_nPlotColorMap[256];
// Folders searched for support files.
extern CStringArray g_arrFontPaths;

// Appends the ";"-separated folders of a FontPath value, skipping those already listed (compared without case).
void AppendFontPaths(const CString& strValue, CStringArray& arrPaths);

class CKVOpenDwg
{
public:
    CKVOpenDwg();
    virtual ~CKVOpenDwg();

    void InitKit();
    void ExitKit();
    // True between InitKit and ExitKit.
    bool IsKitRunning() const { return m_bKitRunning; }

    double GetPenWidth(int nColorIndex) const;
    void SetPenWidth(int nColorIndex, double dWidth);
    void SetFontPath(const CString& strFontPath);

    void SetRubberKind(int nKind);
    void RestoreRubberKind();
    void DrawRubberBand(CDC* pDC, int ax, int ay, int x, int y);

    void LoadFontPathsFromRegistry();

    COpenDwg m_services;
    int m_bRubberBand;
    int m_bFirstMove;
    POINT m_ptLast;
    int m_nSavedToolKind;

private:
    bool m_bKitRunning;
};
