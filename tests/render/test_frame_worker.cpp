// The frame's helper thread: every job handed over is done exactly once and its writes are seen after
// wait(), with or without a wake-up ahead, however the frames come; a throwing job's error reaches the
// waiting thread and the helper carries on.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "render/frame_worker.hpp"

namespace fr {
namespace {

TEST(FrameWorker, EveryJobIsDoneOnceAndSeenAfterWait) {
    FrameWorker worker;
    const struct {
        const char* what;
        bool wake;
        int pause_us;  // between the wake-up and the job: within or past the helper's spin
    } cases[] = {
        {"woken just before", true, 0},
        {"woken well before", true, 300},
        {"woken, then the job comes after the helper went back to sleep", true, 4000},
        {"never woken", false, 0},
    };
    for (const auto& c : cases) {
        std::vector<int> done(64, 0);
        for (int frame = 0; frame < 64; ++frame) {
            if (c.wake) worker.wake();
            if (c.pause_us > 0 && frame % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(c.pause_us));
            auto job = [&done, frame] { done[static_cast<std::size_t>(frame)] += frame + 1; };
            worker.run(job);
            if (frame % 3 == 0) std::this_thread::yield();  // sometimes the helper is first, sometimes not
            worker.wait();
            EXPECT_EQ(done[static_cast<std::size_t>(frame)], frame + 1) << c.what << ", frame " << frame;
        }
    }
}

TEST(FrameWorker, WaitWithoutAJobReturnsAndAThrowReachesTheWaiter) {
    FrameWorker worker;
    worker.wait();  // nothing handed over
    worker.wake();
    worker.wait();  // woken, still nothing
    auto bad = [] { throw std::runtime_error("out of memory"); };
    worker.run(bad);
    EXPECT_THROW(worker.wait(), std::runtime_error);
    int ran = 0;
    auto good = [&ran] { ++ran; };
    worker.run(good);
    EXPECT_NO_THROW(worker.wait());
    EXPECT_EQ(ran, 1);
}

TEST(FrameWorker, StopsWhileWokenOrIdle) {
    for (bool wake : {false, true}) {
        FrameWorker worker;
        if (wake) worker.wake();
    }  // the destructor must not hang either way
    SUCCEED();
}

}  // namespace
}  // namespace fr
