// The holder of the kit's host services for the process, with the kit's start-up and shut-down.
#pragma once

class CKVOpenDwg
{
public:
    CKVOpenDwg();
    virtual ~CKVOpenDwg();

    void InitKit();
    void ExitKit();

    // True between InitKit and ExitKit.
    bool IsKitRunning() const { return m_bKitRunning; }

private:
    bool m_bKitRunning;
};
