// The container checks of the host: creation in the host window, painting, persistence and the event connection.
#pragma once

// Runs every check against the registered control progId (those needing a drawing with the given one, when
// given); prints one line per check and a summary line. Returns 0 when all passed.
int RunHostChecks(const char* progId, const char* drawing);
