// The settings worker's notices: when they run, and what a host may do from them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "plugin/SettingsWorker.h"

namespace {

// A flag one thread raises and another waits for, with a bound so that a
// broken order fails the test instead of hanging it.
class Signal {
public:
    void raise()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            raised_ = true;
        }
        changed_.notify_all();
    }
    bool waitFor(std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, bound, [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

} // namespace

// A host thread waiting for a pass is released before the notices run, so a
// host that answers a notice on the thread that waited cannot deadlock.
TEST(SettingsWorker, NoticesRunOnceTheWaitersAreReleased)
{
    std::atomic<bool> due{false};
    Signal waiterReturned;
    std::atomic<bool> noticeSawWaiterReturned{false};
    std::atomic<int> notices{0};

    SettingsWorker worker;
    worker.start([] { return false; },
                 [&] {
                     if (!due.exchange(false))
                         return;
                     noticeSawWaiterReturned = waiterReturned.waitFor(std::chrono::seconds(20));
                     ++notices;
                 });
    due = true;
    worker.waitForPass();
    waiterReturned.raise();
    worker.waitForPass(); // the notice of the first pass has ended by the next pass
    worker.waitForPass();
    worker.stop();
    EXPECT_EQ(notices.load(), 1);
    EXPECT_TRUE(noticeSawWaiterReturned.load());
}

// A host that calls the owner back from a notice, and so waits for a pass on
// the worker's own thread, gets the pass run there instead of a deadlock.
TEST(SettingsWorker, WaitingFromANoticeRunsThePassInPlace)
{
    std::atomic<int> passes{0};
    std::atomic<bool> callBack{true};
    std::atomic<int> inlinePasses{-1};
    SettingsWorker* self = nullptr;

    SettingsWorker worker;
    self = &worker;
    worker.start(
        [&] {
            ++passes;
            return false;
        },
        [&] {
            if (!callBack.exchange(false))
                return;
            const int before = passes;
            self->waitForPass();
            inlinePasses = passes - before;
        });
    worker.waitForPass();
    worker.waitForPass();
    worker.waitForPass();
    worker.stop();
    EXPECT_EQ(inlinePasses.load(), 1);
}
