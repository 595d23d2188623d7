#pragma once
// Jobs of one kind spread over a few threads: the pages of a large DWG section, the objects of a large drawing, the
// chunks of a large DXF, the ranges of a large display list.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "kit/UsableCores.h"

namespace odworkers {

// What a worker thread runs: run(*this), on the new thread.
struct ThreadBody {
    void (*run)(ThreadBody&) noexcept;
};

// How a platform starts the workers where std::thread does not serve: the Windows programs give theirs a stack of
// the size the jobs need (a std::thread there takes the program's whole stack reserve, which Wine commits at once
// and keeps for a while after the thread ends). Unset, workers are std::threads.
struct ThreadStart {
    // Starts body on a new thread; null when the system gives none.
    void* (*start)(ThreadBody& body);
    // Waits for the thread to end and lets it go.
    void (*join)(void* thread);
};
inline std::atomic<const ThreadStart*> platformThreadStart{nullptr};

// A worker thread, started through the platform's start where one is set; joined at the latest when destroyed.
class WorkerThread {
public:
    // Throws std::system_error when no thread can be had, std::bad_alloc without memory for it.
    template <class Work>
    explicit WorkerThread(Work work) : m_body(std::make_unique<Body>(std::move(work))) {
        if (const ThreadStart* platform = platformThreadStart.load(std::memory_order_acquire)) {
            m_handle = platform->start(*m_body);
            if (!m_handle) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            m_join = platform->join;
        } else {
            m_thread = std::thread([body = m_body.get()] { body->work(); });
        }
    }
    WorkerThread(WorkerThread&& other) noexcept
        : m_body(std::move(other.m_body)), m_thread(std::move(other.m_thread)),
          m_handle(std::exchange(other.m_handle, nullptr)), m_join(other.m_join) {}
    WorkerThread& operator=(WorkerThread&&) = delete;
    ~WorkerThread() { join(); }

    void join() {
        if (m_handle) m_join(std::exchange(m_handle, nullptr));
        if (m_thread.joinable()) m_thread.join();
    }

private:
    struct Body : ThreadBody {
        explicit Body(std::function<void()> w) : ThreadBody{&Body::runWork}, work(std::move(w)) {}
        static void runWork(ThreadBody& body) noexcept { static_cast<Body&>(body).work(); }
        std::function<void()> work;
    };
    std::unique_ptr<Body> m_body;
    std::thread m_thread;
    void* m_handle = nullptr;
    void (*m_join)(void*) = nullptr;
};

// Threads worth starting for count jobs of like size: one for every perThread of them, at most the cores this
// process may run on (its affinity, not the machine's count) and at most kMaxWorkers; the caller's alone for fewer.
#if defined(_WIN32)
// The 32-bit module shares its address space with its container: past four threads, opening a large drawing under
// Wine gained nothing and each thread's arenas and partly filled chunks added megabytes.
constexpr unsigned kMaxWorkers = 4;
#else
constexpr unsigned kMaxWorkers = 8;
#endif
inline unsigned workerThreads(size_t count, size_t perThread) {
    const size_t wanted = perThread ? count / perThread : count;
    return unsigned(std::clamp<size_t>(wanted, 1, std::min(odUsableCores(), kMaxWorkers)));
}

// Runs job(i) for every i in [0, count) on up to `threads` threads, the caller's among them; returns once all are
// done. Where fewer threads can be started the others do their share. The first exception a job throws is
// rethrown here, after the other jobs stop; so is a failure to allocate a thread.
template <class Job>
void runJobs(size_t count, unsigned threads, const Job& job) {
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
    std::vector<WorkerThread> helpers;   // each joined when it goes, also when this throws
    helpers.reserve(threads > 1 ? threads - 1 : 0);
    try {
        for (unsigned k = 1; k < threads; ++k) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share the work.
    }
    work();
    helpers.clear();
    if (failure) std::rethrow_exception(failure);
}

// Threads that take the jobs of one round after another while the caller does other work: the objects of a batch
// decode while the caller joins the batch before. The caller takes jobs too when it waits for a round to end, so a
// round ends however little time the machine gives the threads.
class RoundWorkers {
public:
    // The job of a round: job(slot, index), slot < slots() naming the thread (the caller's is the last).
    using Job = std::function<void(unsigned, size_t)>;

    // Starts up to `threads` threads; fewer where the system refuses more (a failed allocation is thrown).
    explicit RoundWorkers(unsigned threads) {
        m_threads.reserve(threads);
        try {
            for (unsigned k = 0; k < threads; ++k) m_threads.emplace_back([this, k] { serve(k); });
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started and the caller share the rounds.
        } catch (...) {
            stopAll();
            throw;
        }
    }
    ~RoundWorkers() { stopAll(); }
    RoundWorkers(const RoundWorkers&) = delete;
    RoundWorkers& operator=(const RoundWorkers&) = delete;

    unsigned slots() const { return unsigned(m_threads.size()) + 1; }

    // Hands out jobs [0, count) of a new round (the one before must be finished).
    void start(size_t count, Job job) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_idle.wait(lock, [&] { return m_active == 0; });
        m_job = std::move(job);
        m_count = count;
        m_next = 0;
        ++m_round;
        lock.unlock();
        m_wake.notify_all();
    }

    // Takes the round's jobs left on the caller's thread and returns once every job is done; rethrows the first
    // exception a job threw.
    void finish() {
        take(slots() - 1);
        std::unique_lock<std::mutex> lock(m_lock);
        m_idle.wait(lock, [&] { return m_active == 0; });
        if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
    }

private:
    void take(unsigned slot) {
        for (size_t i; (i = m_next.fetch_add(1)) < m_count;) {
            try {
                m_job(slot, i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(m_lock);
                if (!m_failure) m_failure = std::current_exception();
                m_next = m_count;
            }
        }
    }
    void serve(unsigned slot) {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
                if (m_stop) return;
                seen = m_round;
                ++m_active;
            }
            take(slot);
            std::lock_guard<std::mutex> lock(m_lock);
            if (--m_active == 0) m_idle.notify_all();
        }
    }
    // The jobs not yet taken are dropped; those under way end first.
    void stopAll() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
            m_next = m_count;
        }
        m_wake.notify_all();
        m_threads.clear();
    }

    std::mutex m_lock;
    std::condition_variable m_wake, m_idle;
    Job m_job;
    size_t m_count = 0;
    std::atomic<size_t> m_next{0};
    uint64_t m_round = 0;
    unsigned m_active = 0;
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::vector<WorkerThread> m_threads;
};

}  // namespace odworkers
