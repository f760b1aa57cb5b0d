#pragma once

// Runs independent per-item work on several threads and hands the results back in item order, so a
// caller that writes rows or files in its consume step produces exactly what a one-item-at-a-time
// loop would.

#include "base/progress.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sift {

/// Free physical memory in bytes as the system reports it (MemAvailable); 0 when unknown.
std::size_t availableMemoryBytes();

/// How many workers to run: requested (0 = one per core), never more than the cores nor than the
/// items, and never so many that workers × bytesPerItem exceeds three quarters of the free memory
/// (each worker holds one decoded picture at a time); at least 1.
int boundedWorkerCount(int requested, std::size_t items, std::size_t bytesPerItem);

/// A stop test: true once the run is to stop. Called from any thread.
using StopCheck = std::function<bool()>;

/// Runs work(i, stopped) for i = 0 … count − 1 and calls consume(i, result) on the calling thread in
/// ascending i. With workers ≤ 1 everything runs on the calling thread, item after item.
/// With more, at most `workers` items are being worked on and at most 2 × workers finished results
/// wait for their turn.
///
/// The run ends early when consume returns false, when cancelled() turns true (checked before each
/// item, while waiting for a result, and by the work through the `stopped` check it is given), or when work throws: the
/// exception is rethrown by runOrdered at that item's turn, after every earlier item has been consumed, as a sequential
/// loop would. Items after the end are not consumed; their work is stopped and the threads are joined before runOrdered
/// returns. Returns the number of items consumed.
///
/// waiting, when given, is called on the calling thread about every 20 ms while it waits for an item's
/// result (only with several workers; a sequential run never waits), without the pool's lock held:
/// the place to show the progress the workers have made.
template <class Result>
std::size_t runOrdered(std::size_t count, int workers, const StopCheck& cancelled,
    const std::function<Result(std::size_t, const StopCheck&)>& work,
    const std::function<bool(std::size_t, Result&&)>& consume, const std::function<void()>& waiting = {})
{
    StopToken abort;
    const StopCheck stopped = [&] { return cancelled() || abort.stopRequested(); };
    if (workers <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            if (stopped())
                return i;
            Result r = work(i, stopped);
            if (stopped() || !consume(i, std::move(r)))
                return i + (stopped() ? 0 : 1);
        }
        return count;
    }

    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
    };
    std::vector<Slot> finished(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0; // next item to hand out
    std::size_t consumed = 0; // items consumed so far
    const std::size_t window = std::size_t(workers) * 3; // in work + waiting

    auto worker = [&] {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopped() || next >= count || next < consumed + window; });
                if (stopped() || next >= count)
                    return;
                i = next++;
            }
            Slot local;
            try {
                local.result.emplace(work(i, stopped));
            } catch (...) {
                local.error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex);
                finished[i].result = std::move(local.result);
                finished[i].error = local.error;
                finished[i].done = true;
            }
            changed.notify_all();
        }
    };

    std::size_t result = 0;
    std::exception_ptr failure;
    {
        std::vector<std::jthread> threads;
        threads.reserve(std::size_t(workers));
        for (int t = 0; t < workers; ++t)
            threads.emplace_back(worker);
        auto stopAll = [&] {
            {
                std::lock_guard lock(mutex);
                abort.requestStop();
            }
            changed.notify_all();
        };
        for (std::size_t i = 0; i < count; ++i) {
            Slot slot;
            {
                std::unique_lock lock(mutex);
                // Poll cancelled() now and then: it turns true without notifying us.
                while (!finished[i].done && !cancelled()) {
                    changed.wait_for(lock, std::chrono::milliseconds(20));
                    if (waiting) {
                        lock.unlock();
                        waiting();
                        lock.lock();
                    }
                }
                if (cancelled())
                    break;
                slot = std::move(finished[i]);
            }
            if (slot.error) {
                failure = slot.error;
                break;
            }
            if (cancelled())
                break;
            // A consume that throws ends the run as a failed work would: the workers are stopped and
            // joined first (they may be waiting for room in the window).
            bool goOn = false;
            try {
                goOn = consume(i, std::move(*slot.result));
            } catch (...) {
                failure = std::current_exception();
                break;
            }
            {
                std::lock_guard lock(mutex);
                consumed = i + 1;
            }
            changed.notify_all();
            result = i + 1;
            if (!goOn)
                break;
        }
        stopAll();
    } // threads joined here
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace sift
