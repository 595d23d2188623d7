// The module's application object: the kit's host for the process and the kit's start-up and shut-down.
#pragma once
#include "framework/OleControlModule.h"
#include "view/KVOpenDwg.h"

class CDwgCtrl;

// The process-wide pointer to the current view.
extern CDwgCtrl* g_pCurDwgCtrl;

class CQuillonApp : public COleControlModule
{
public:
    CQuillonApp();
    ~CQuillonApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CKVOpenDwg m_openDwg;
    int m_nInitCount;
};

extern CQuillonApp theApp;

// The module's library and its version, for registration and type information.
extern const WORD _wVerMajor;
extern const WORD _wVerMinor;
