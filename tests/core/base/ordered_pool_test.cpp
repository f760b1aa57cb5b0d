/*
 * Tests runOrdered, which hands items 0 to n−1 to worker threads and passes each result to consume
 * in item order, returning how many were consumed. The cases cover ordering under several worker
 * counts and errors thrown by consume or by work. They also cover cancellation through the stop
 * callback and through the StopCheck given to work, consume ending the run, the waiting callback,
 * and boundedWorkerCount.
 */
#include "base/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

using sift::runOrdered;
using sift::StopCheck;

// Work that takes a random while, so that with several workers items finish out of order.
int slowSquare(std::size_t i)
{
    // The delay is (i * 7919) mod 13 steps of 150 µs, which jumps between neighbours. Item 1
    // sleeps 300 µs, item 2 sleeps 600 µs and item 7 only 150 µs, so later items often finish
    // first.
    std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 13 * 150));
    return int(i * i);
}

TEST(OrderedPool, ResultsComeBackInItemOrderWhateverTheWorkers)
{
    for (int workers : { 1, 2, 4, 8 }) {
        std::vector<int> seen;
        // The return value counts the items handed to consume.
        const std::size_t consumed = runOrdered<int>(
            50, workers, [] { return false; }, [](std::size_t i, const StopCheck&) { return slowSquare(i); },
            [&](std::size_t i, int&& v) {
                EXPECT_EQ(v, int(i * i));
                seen.push_back(int(i));
                return true;
            });
        EXPECT_EQ(consumed, 50u);
        ASSERT_EQ(seen.size(), 50u) << workers;
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(seen[std::size_t(i)], i);
    }
}

TEST(OrderedPool, AConsumeThatThrowsStopsTheWorkersAndPassesTheErrorOn)
{
    // Fast work fills the window of finished results, so the workers wait for room when consume
    // throws (a picture that cannot be saved): they must be stopped, not left waiting for ever.
    for (int workers : { 1, 2, 4 }) {
        std::atomic<int> worked { 0 };
        EXPECT_THROW(runOrdered<int>(
                         200, workers, [] { return false; },
                         [&](std::size_t i, const StopCheck&) {
                             ++worked;
                             return int(i);
                         },
                         [&](std::size_t i, int&&) -> bool {
                             // Item 3's consume throws while fast work has filled the window. A
                             // worked count below 200 shows the workers were stopped, not run
                             // through every item.
                             if (i == 3)
                                 throw std::runtime_error("disk full");
                             std::this_thread::sleep_for(std::chrono::milliseconds(5));
                             return true;
                         }),
            std::runtime_error);
        EXPECT_LT(worked.load(), 200) << workers;
    }
}

// The last callback runs while the caller waits for results. 30 ms work makes it run at least
// once, and every call must come from the thread that called runOrdered.
TEST(OrderedPool, WaitingIsCalledOnTheCallingThreadOnly)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> calls { 0 };
    bool elsewhere = false;
    runOrdered<int>(
        6, 2, [] { return false; },
        [](std::size_t i, const StopCheck&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            return int(i);
        },
        [](std::size_t, int&&) { return true; },
        [&] {
            ++calls;
            // The flag stays true once any call came from another thread.
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        });
    EXPECT_GT(calls.load(), 0);
    EXPECT_FALSE(elsewhere);
}

// Items 17 and 25 throw. The first error must surface only after items 0 to 16 are consumed, and
// item 25's error is never reached, so exactly 17 items are seen, ending with 16.
TEST(OrderedPool, AFailureSurfacesAtItsTurnAfterEveryEarlierItem)
{
    for (int workers : { 1, 3 }) {
        std::vector<int> seen;
        EXPECT_THROW(runOrdered<int>(
                         30, workers, [] { return false; },
                         [](std::size_t i, const StopCheck&) {
                             if (i == 17 || i == 25)
                                 throw std::runtime_error("bad file");
                             return slowSquare(i);
                         },
                         [&](std::size_t i, int&&) {
                             seen.push_back(int(i));
                             return true;
                         }),
            std::runtime_error);
        ASSERT_EQ(seen.size(), 17u) << workers;
        EXPECT_EQ(seen.back(), 16);
    }
}

// Cancel is set after 50 ms, while each item polls stopped() every 5 ms for up to a second. Ending
// in under 500 ms with fewer than 10 items started shows that the stop callback ends the handing
// out and that StopCheck cuts running work short.
TEST(OrderedPool, StopsPromptlyWhenCancelledDuringLongWork)
{
    std::atomic<bool> cancel { false };
    std::atomic<int> started { 0 };
    std::vector<int> seen;
    const auto begin = std::chrono::steady_clock::now();
    std::thread esc([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel = true;
    });
    runOrdered<int>(
        1000, 2, [&] { return cancel.load(); },
        [&](std::size_t i, const StopCheck& stopped) {
            ++started;
            // Long work that polls its stop check, as a row loop does.
            for (int k = 0; k < 200 && !stopped(); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return int(i);
        },
        [&](std::size_t i, int&&) {
            seen.push_back(int(i));
            return true;
        });
    esc.join();
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(took, std::chrono::milliseconds(500));
    EXPECT_LT(started.load(), 10);
}

// consume returns true for items 0 to 3 and false at 4. Five items are consumed, and work may run
// ahead only by the window of handed-out items.
TEST(OrderedPool, ConsumeCanEndTheRun)
{
    std::atomic<int> worked { 0 };
    const std::size_t consumed = runOrdered<int>(
        100, 2, [] { return false; },
        [&](std::size_t i, const StopCheck&) {
            ++worked;
            return int(i);
        },
        [](std::size_t i, int&&) { return i < 4; });
    EXPECT_EQ(consumed, 5u);
    EXPECT_LE(worked.load(), 5 + 6); // the window of handed-out items
}

// Never more workers than items (8 asked, 1 item gives 1), at least one when 0 is asked, no more
// than the hardware threads, and one when the third argument exceeds free memory.
TEST(OrderedPool, WorkerCountIsBoundedByItemsAndMemory)
{
    EXPECT_EQ(sift::boundedWorkerCount(8, 1, 1000), 1);
    EXPECT_GE(sift::boundedWorkerCount(0, 100, 1000), 1);
    EXPECT_LE(sift::boundedWorkerCount(64, 100, 1000), int(std::max(1u, std::thread::hardware_concurrency())));
    // A picture larger than all free memory still gets one worker, never two.
    EXPECT_EQ(sift::boundedWorkerCount(2, 10, std::size_t(1) << 62), 1);
}

} // namespace
