// The cores this process may run on: what sizes a pool of worker threads.
#pragma once

// The processors of the process's affinity mask (a process held to a few cores counts those), at least 1.
unsigned odProcessCores();
