#include "view/KVOpenDwg.h"

CKVOpenDwg::CKVOpenDwg() : m_bKitRunning(false)
{
}

CKVOpenDwg::~CKVOpenDwg()
{
}

void CKVOpenDwg::InitKit()
{
    m_bKitRunning = true;
}

void CKVOpenDwg::ExitKit()
{
    m_bKitRunning = false;
}
