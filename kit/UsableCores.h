// Cores this process may run on: the affinity mask it was started with, which the count of the machine's cores
// (std::thread::hardware_concurrency) does not tell.
#pragma once

unsigned odUsableCores();
