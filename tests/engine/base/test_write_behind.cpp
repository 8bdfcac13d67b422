#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "engine/base/write_behind.hpp"

namespace fr {
namespace {

// While one write runs, newer ones replace each other; drain() waits for the newest, whose outcome is
// the one kept, and reports nothing twice.
TEST(WriteBehind, RunsTheNewestWriteInOrderAndKeepsItsOutcome) {
    WriteBehind behind;
    std::vector<int> ran;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    behind.post([&] {
        started.set_value();
        released.wait();
        ran.push_back(1);
        return std::string("disk full");
    });
    started.get_future().wait();
    for (int n = 2; n <= 4; ++n) {
        behind.post([&ran, n] {
            ran.push_back(n);
            return n == 4 ? std::string() : std::string("replaced");
        });
    }
    release.set_value();
    behind.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 4}));
    EXPECT_EQ(behind.take_outcome(), std::optional<std::string>(""));
    EXPECT_EQ(behind.take_outcome(), std::nullopt);
}

TEST(WriteBehind, AWriteStillWaitingRunsBeforeItGoes) {
    bool ran = false;
    {
        WriteBehind behind;
        behind.post([&] {
            ran = true;
            return std::string();
        });
    }
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace fr
