#pragma once
// The cores this process may run on, for sizing pools of worker threads.

// The processors in the process's affinity mask (a process held to a few cores gets no more threads than
// it can run); at least 1. std::thread::hardware_concurrency counts every core of the machine instead.
unsigned odUsableCores();
