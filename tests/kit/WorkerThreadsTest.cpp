// The kit's worker threads: every job done once and its first failure rethrown, whether workers are std::threads,
// come from a platform's start, or cannot be started at all (the caller then does the work); every started thread
// is joined before the call that started it returns.
#include "kit/WorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A platform start on std::threads that counts what it starts and joins, or refuses every thread.
struct CountingStart {
    static inline std::atomic<int> started{0}, joined{0};
    static inline bool refuse = false;
    static void* start(odworkers::ThreadBody& body) {
        if (refuse) return nullptr;
        ++started;
        return new std::thread([&body] { body.run(body); });
    }
    static void join(void* thread) {
        auto* t = static_cast<std::thread*>(thread);
        t->join();
        delete t;
        ++joined;
    }
};
const odworkers::ThreadStart kCountingStart{&CountingStart::start, &CountingStart::join};

enum class Start { Standard, Platform, Refused };

class WorkerThreads : public ::testing::TestWithParam<Start> {
protected:
    void SetUp() override {
        CountingStart::started = CountingStart::joined = 0;
        CountingStart::refuse = GetParam() == Start::Refused;
        odworkers::platformThreadStart.store(GetParam() == Start::Standard ? nullptr : &kCountingStart);
    }
    void TearDown() override {
        odworkers::platformThreadStart.store(nullptr);
        EXPECT_EQ(CountingStart::started.load(), CountingStart::joined.load()) << "a thread outlived its call";
        if (GetParam() != Start::Platform) EXPECT_EQ(CountingStart::started.load(), 0);
    }
};

TEST_P(WorkerThreads, RunJobsDoesEveryJobOnceAndRethrowsTheFirstFailure) {
    constexpr size_t kJobs = 1000;
    std::vector<std::atomic<int>> done(kJobs);
    odworkers::runJobs(kJobs, 4, [&](size_t i) { ++done[i]; });
    for (size_t i = 0; i < kJobs; ++i) ASSERT_EQ(done[i].load(), 1) << "job " << i;
    if (GetParam() == Start::Platform) EXPECT_EQ(CountingStart::started.load(), 3);

    EXPECT_THROW(odworkers::runJobs(kJobs, 4, [](size_t i) { if (i == 7) throw std::runtime_error("job 7"); }),
                 std::runtime_error);
}

TEST_P(WorkerThreads, RoundWorkersTakeRoundAfterRoundAndStopAllWhenTheyGo) {
    std::vector<std::atomic<int>> done(300);
    {
        odworkers::RoundWorkers workers(3);
        EXPECT_EQ(workers.slots(), GetParam() == Start::Refused ? 1u : 4u);
        for (int round = 0; round < 3; ++round) {
            workers.start(done.size(), [&](unsigned slot, size_t i) {
                EXPECT_LT(slot, workers.slots());
                ++done[i];
            });
            workers.finish();
        }
        workers.start(10, [](unsigned, size_t i) { if (i == 3) throw std::runtime_error("job 3"); });
        EXPECT_THROW(workers.finish(), std::runtime_error);
        // A round left running when the workers go ends first.
        workers.start(done.size(), [&](unsigned, size_t i) { ++done[i]; });
    }
    for (size_t i = 0; i < done.size(); ++i) ASSERT_GE(done[i].load(), 3) << "job " << i;
}

INSTANTIATE_TEST_SUITE_P(Starts, WorkerThreads, ::testing::Values(Start::Standard, Start::Platform, Start::Refused),
                         [](const auto& info) {
                             return info.param == Start::Standard ? "StdThread" : info.param == Start::Platform ? "PlatformStart" : "NoThreadGiven";
                         });

}  // namespace
