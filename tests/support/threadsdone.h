// Threads of a lock-order test report here when they have finished; the
// test waits for them within a limit.  Threads that wait for each other's
// locks never finish and cannot be unwound: when the limit passes, the test
// fails with what the threads were doing and the program ends at once, so
// that a wrong order of locks fails the run in place of hanging it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

class ThreadsDone {
public:
    void Finished()
    {
        std::lock_guard<std::mutex> lock(m_);
        n_++;
        cv_.notify_all();
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(m_);
        return n_;
    }
    void WaitOrEnd(int n, int seconds, const std::string &what)
    {
        std::unique_lock<std::mutex> lock(m_);
        if (cv_.wait_for(lock, std::chrono::seconds(seconds), [&] { return n_ >= n; }))
            return;
        ADD_FAILURE() << what << ": " << n_ << " of the " << n << " threads finished within " << seconds << " s";
        fflush(stdout);
        fflush(stderr);
        std::_Exit(1);
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int n_ = 0;
};
