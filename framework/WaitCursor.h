// CWaitCursor: the hourglass for the life of the object.
#pragma once

#include <windows.h>

class CWaitCursor {
public:
    CWaitCursor() noexcept;
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the wait cursor again (e.g. after a message box changed it).
    void Restore() noexcept;

private:
    HCURSOR m_hOld;
};
