/*
 * Tests the progress adapters against RecordingProgress, which logs every begin, step and end and
 * refuses steps from stopFrom on. ProgressSubRange maps a child's range onto a slice of its
 * parent's bar and hides the child's begin and end. StoppableProgress refuses steps once its
 * StopToken is set or its inner progress refuses them. ProgressRun brackets a run with one begin
 * and one end.
 */
#include "base/progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace sift;

namespace {

// Records what reaches it and asks to stop from a given position on.
class RecordingProgress final : public Progress {
public:
    // A value of -1 means every step is accepted.
    long stopFrom = -1;
    std::vector<long> begins;
    std::vector<long> steps;
    int ends = 0;
    void begin(long max) override { begins.push_back(max); }
    bool step(long position) override
    {
        steps.push_back(position);
        return stopFrom < 0 || position < stopFrom;
    }
    void end() override { ++ends; }
};

// Each of three files gets a third of a 100-long bar and steps 0, 5 and 10 of a 10-long child
// range.
TEST(ProgressSubRange, MapsEachFileOfABatchOntoItsShareOfTheBar)
{
    RecordingProgress bar;
    {
        ProgressRun run(bar, 100);
        const int files = 3;
        for (int i = 0; i < files; ++i) {
            ProgressSubRange part(bar, 100L * i / files, 100L * (i + 1) / files);
            ProgressRun child(part, 10);
            for (long p = 0; p <= 10; p += 5)
                EXPECT_TRUE(part.step(p));
        }
    }
    // The children's begin and end stay inside: the bar sees one run.
    EXPECT_EQ(bar.begins, std::vector<long> { 100 });
    EXPECT_EQ(bar.ends, 1);
    // Positions truncate: the first file spans 0 to 33, so 5 of 10 gives 33 * 5 / 10 = 16. The
    // second spans 33 to 66, giving 33, 49 and 66.
    EXPECT_EQ(bar.steps, (std::vector<long> { 0, 16, 33, 33, 49, 66, 66, 83, 100 }));
}

TEST(ProgressSubRange, ClampsPositionsAndLargeRangesDoNotOverflow)
{
    RecordingProgress bar;
    ProgressSubRange part(bar, 1000, 2000);
    // Before begin the child's max is 0, so every position maps to the start of the slice.
    EXPECT_EQ(part.parentPosition(5), 1000); // before begin: max 0
    part.begin(4);
    EXPECT_EQ(part.parentPosition(-3), 1000);
    // 1000 + 1000 * 3 / 4 = 1750. A negative position clamps to 1000 and one past the max clamps
    // to 2000.
    EXPECT_EQ(part.parentPosition(3), 1750);
    EXPECT_EQ(part.parentPosition(9), 2000);
    ProgressSubRange wide(bar, 0, 2'000'000'000L);
    wide.begin(2'000'000'000L);
    // With a range and a max both near 2e9, the mapped position must come out exact.
    EXPECT_EQ(wide.parentPosition(1'999'999'999L), 1'999'999'999L);
}

TEST(ProgressSubRange, PassesTheParentsStopBack)
{
    RecordingProgress bar;
    bar.stopFrom = 50;
    ProgressSubRange part(bar, 40, 60);
    part.begin(10);
    // 40 + 20 * 4 / 10 = 48 is below stopFrom, so the step is accepted; 5 maps to 50 and is
    // refused.
    EXPECT_TRUE(part.step(4)); // 48
    EXPECT_FALSE(part.step(5)); // 50
}

// A stop request refuses every later step until reset. The inner progress still sees exactly one
// begin and one end.
TEST(StopToken, StoppableProgressEndsTheRunOnceTheTokenIsSet)
{
    RecordingProgress inner;
    StopToken token;
    StoppableProgress progress(inner, token);
    {
        ProgressRun run(progress, 10);
        EXPECT_TRUE(progress.step(1));
        token.requestStop();
        EXPECT_FALSE(progress.step(2));
        EXPECT_FALSE(progress.step(3)); // the request stands
    }
    EXPECT_EQ(inner.begins, std::vector<long> { 10 });
    EXPECT_EQ(inner.ends, 1);
    // reset clears the request, so steps pass again.
    token.reset();
    EXPECT_TRUE(progress.step(4));
    inner.stopFrom = 0;
    EXPECT_FALSE(progress.step(5)); // the inner progress may stop the run too
}

// A worker steps as fast as it can while the main thread waits for 1000 steps and then requests a
// stop. The request must reach the other thread and end its loop, and nothing may stop it before
// that.
TEST(StopToken, ARequestFromAnotherThreadEndsTheWorkersLoop)
{
    StopToken token;
    NullProgress null;
    StoppableProgress progress(null, token);
    std::atomic<long> reached { 0 };
    std::atomic<bool> stoppedByToken { false };
    // The worker steps until its step is refused; the deadline only keeps a failure from hanging.
    std::thread worker([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!progress.step(reached)) {
                stoppedByToken = true;
                return;
            }
            ++reached;
        }
    });
    while (reached < 1000 && !stoppedByToken)
        std::this_thread::yield();
    // Read before requestStop, so a stop that happened early can be told apart from one caused by
    // the request.
    const bool stoppedEarly = stoppedByToken;
    token.requestStop();
    worker.join();
    EXPECT_FALSE(stoppedEarly);
    EXPECT_TRUE(stoppedByToken);
}

} // namespace
