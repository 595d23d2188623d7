// The kit's host services object of the control: file search, password prompt and a silent progress meter.
#pragma once
#include "framework/String.h"
#include "kit/HostAppServices.h"

class COpenDwg : public OdDbHostAppServices
{
public:
    // The folder of the drawing being opened, up to and including its last backslash.
    CString m_strDrawingFolder;
};
