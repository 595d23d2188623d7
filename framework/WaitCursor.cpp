/*
 * Shows the wait cursor; the destructor restores the cursor SetCursor returned, or an arrow if
 * null.
 */
#include "framework/WaitCursor.h"

CWaitCursor::CWaitCursor() noexcept : m_hOld(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor() { ::SetCursor(m_hOld ? m_hOld : ::LoadCursor(nullptr, IDC_ARROW)); }

void CWaitCursor::Restore() noexcept { ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)); }
