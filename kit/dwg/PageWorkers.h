#pragma once
// Jobs of one kind spread over a few threads: the pages of a large section, the objects of a large drawing.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "kit/UsableCores.h"

namespace dwg {

// Threads worth starting for count jobs of like size: one for every perThread of them, at most the cores this
// process may run on (its affinity, not the machine's count) and at most kMaxWorkers; the caller's alone for fewer.
constexpr unsigned kMaxWorkers = 8;
inline unsigned workerThreads(size_t count, size_t perThread) {
    const size_t wanted = perThread ? count / perThread : count;
    return unsigned(std::clamp<size_t>(wanted, 1, std::min(odUsableCores(), kMaxWorkers)));
}

// Threads for the pages of one section: the caller's alone below minJobs pages, else one for every half of that.
inline unsigned pageThreads(size_t count, size_t minJobs) {
    return count < minJobs ? 1 : workerThreads(count, std::max<size_t>(1, minJobs / 2));
}

// Runs job(i) for every i in [0, count) on up to `threads` threads, the caller's among them; returns once all are
// done. Where fewer threads can be started the others do their share. The first exception a job throws is
// rethrown here, after the other jobs stop; so is a failure to allocate a thread.
template <class Job>
void runPageJobs(size_t count, unsigned threads, const Job& job) {
    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                job(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
    };
    std::vector<std::thread> helpers;
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner() {
            for (std::thread& t : threads) t.join();
        }
    } joiner{helpers};
    helpers.reserve(threads > 1 ? threads - 1 : 0);
    try {
        for (unsigned k = 1; k < threads; ++k) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share the work.
    }
    work();
    for (std::thread& t : helpers) t.join();
    helpers.clear();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace dwg
