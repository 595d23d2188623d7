#pragma once
// Jobs of one kind spread over a few threads: the pages of a large section decode at once.
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace dwg {

// Threads worth starting for count jobs: the caller's alone below minJobs or on one core, else one more. More
// would gain little on the pages of one drawing and cost much where the cores are busy or the process is held to
// a few of them (the count of cores does not tell).
inline unsigned pageThreads(size_t count, size_t minJobs) {
    return count >= minJobs && std::thread::hardware_concurrency() > 1 ? 2 : 1;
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
