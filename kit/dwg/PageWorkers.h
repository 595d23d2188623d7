#pragma once
// How many threads decode the pages of one section.
#include <algorithm>
#include <cstddef>

#include "kit/WorkerThreads.h"

namespace dwg {

// Threads for the pages of one section: the caller's alone below minJobs pages, else one for every half of that.
inline unsigned pageThreads(size_t count, size_t minJobs) {
    return count < minJobs ? 1 : odworkers::workerThreads(count, std::max<size_t>(1, minJobs / 2));
}

}  // namespace dwg
