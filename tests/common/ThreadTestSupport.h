#pragma once
// Small tools for the tests of the thread classes: a gate that threads wait at until the test
// opens it, bounded waits that keep a failing test from hanging, and a ThreadObject that runs a
// function.

#include "common/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qv::test {

using namespace std::chrono_literals;

// Threads wait at the gate until it is opened; it stays open.
class Gate {
  public:
    void open() {
        std::lock_guard<std::mutex> hold(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Whether CONDITION holds within LIMIT (polled).
inline bool eventually(const std::function<bool()> &condition,
                       std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A ThreadObject whose work is a function; it counts its deletion in DELETED (which must
// outlive it) when given one.
class FunctionThread : public ThreadObject {
  public:
    using Work = std::function<int(FunctionThread &)>;

    explicit FunctionThread(Work work, std::atomic<int> *deleted = nullptr)
        : work_(std::move(work)), deleted_(deleted) {}
    ~FunctionThread() override {
        if (deleted_ != nullptr)
            ++*deleted_;
    }
    int mainFunction() override { return work_(*this); }
    void setResult(const StatusCode &code) { threadResult = code; }

  private:
    Work work_;
    std::atomic<int> *deleted_;
};

} // namespace qv::test
