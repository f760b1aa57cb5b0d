#pragma once

// The frame shared by the runs over a list of files (bran evaluation, batch analyses, album): files
// in list order, the per-file work on a bounded pool of workers, results consumed in file order, a
// stop token, and the bar from 0 to 100 over the whole list.

#include "base/ordered_pool.h"
#include "base/progress.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sift {

/// How a run over a list of files ended.
enum class BatchOutcome {
    Done, ///< every file processed (some may have been skipped)
    Cancelled, ///< stopped by the token: the caller drops everything the run produced
    Failed, ///< a file could not be read; what came before it stays, error holds the message
};

/// The level a run with an automatic level chose for one of its files (batch, bran, album).
struct BatchFileLevel {
    std::size_t file = 0; ///< index in the list of files
    std::optional<int> level; ///< none: the histogram gave no level
    bool operator==(const BatchFileLevel&) const = default;
};

/// Told, on the thread that started the run, which file the run is at: number counts from 1, count
/// is the number of files (the window's " Файл: 3/40").
using FileCounter = std::function<void(std::size_t number, std::size_t count)>;

/// Told, on the thread that started the run, the size of the picture of file index once the file has
/// been read and accepted (a skipped file is never described): the window's panel 3 names the picture
/// the run is working on.
using FileDescriber = std::function<void(std::size_t index, int width, int height)>;

/// The bar of a run over count files, 0..100 on the parent progress, file i owning the part
/// 100 i / count .. 100 (i + 1) / count.
///
/// With one worker everything runs on the calling thread and a file's progress goes straight through
/// to its part of the parent (ProgressSubRange), every step. With several, the files' progress comes
/// from the workers: each file's share (in thousandths of its part) is kept in an atomic, and the
/// calling thread reports the sum to the parent from report() (while it waits for results) and
/// fileDone(); so the parent is only ever called from the calling thread, and the bar moves within
/// the files being worked on, not once per file.
class FilesProgress {
public:
    FilesProgress(Progress& parent, std::size_t count, bool parallel)
        : m_parent(parent)
        , m_count(count)
        , m_parallel(parallel)
        , m_shares(new std::atomic<int>[count == 0 ? 1 : count])
        , m_sizes(new std::atomic<uint64_t>[count == 0 ? 1 : count])
    {
        for (std::size_t i = 0; i < count; ++i) {
            m_shares[i].store(0, std::memory_order_relaxed);
            m_sizes[i].store(0, std::memory_order_relaxed);
        }
    }

    /// The progress one file's work reports to. step answers false once the stop check is true or
    /// the parent asked to stop.
    class File final : public Progress {
    public:
        File(FilesProgress& owner, std::size_t index, const StopCheck& stopped)
            : m_owner(owner)
            , m_index(index)
            , m_sub(owner.m_parent, long(100 * index / owner.m_count), long(100 * (index + 1) / owner.m_count))
            , m_stopped(stopped)
        {
        }
        void begin(long max) override
        {
            m_max = max;
            m_sub.begin(max);
        }
        bool step(long position) override
        {
            if (!m_owner.m_parallel) {
                if (!m_sub.step(position))
                    m_owner.m_stopAsked.store(true, std::memory_order_relaxed);
            } else if (m_max > 0) {
                const long p = std::clamp(position, 0L, m_max);
                const int share = int(1000LL * p / m_max);
                std::atomic<int>& slot = m_owner.m_shares[m_index];
                if (share > slot.load(std::memory_order_relaxed))
                    slot.store(share, std::memory_order_relaxed);
            }
            return !m_owner.stopAsked() && !m_stopped();
        }
        void end() override { }

        /// The file's picture has been read and accepted: width × height. With one worker the
        /// describer hears it at once; with several, the calling thread passes it on when the file is
        /// the first one not yet done (report()), so the description follows the file counter.
        void describe(int width, int height) { m_owner.described(m_index, width, height); }

    private:
        FilesProgress& m_owner;
        std::size_t m_index;
        ProgressSubRange m_sub;
        const StopCheck& m_stopped;
        long m_max = 0;
    };

    /// The describer of the run (optional); must outlive the run.
    void setDescriber(const FileDescriber* describer) { m_describer = describer; }

    /// Parallel runs: reports the files' shares to the parent when the position changed, and the
    /// description of the first file not yet done once it is known. Only on the calling thread.
    void report()
    {
        if (!m_parallel || m_count == 0)
            return;
        describeFirstOpen();
        showShares();
    }
    /// File index is done: the bar stands at the end of its part (with several workers, at least
    /// there; later files may already have moved it on). Only on the calling thread.
    void fileDone(std::size_t index)
    {
        if (!m_parallel) {
            if (!m_parent.step(long(100 * (index + 1) / m_count)))
                m_stopAsked.store(true, std::memory_order_relaxed);
            return;
        }
        m_shares[index].store(1000, std::memory_order_relaxed);
        describeFirstOpen(); // a file done between two reports is still described, in its turn
        m_firstOpen = index + 1; // described by the next report(), after the caller's file counter moved
        showShares();
    }
    /// True once the parent answered "stop".
    bool stopAsked() const { return m_stopAsked.load(std::memory_order_relaxed); }

private:
    void described(std::size_t index, int width, int height)
    {
        if (!m_describer || !*m_describer)
            return;
        if (!m_parallel) {
            (*m_describer)(index, width, height); // one worker: this is the calling thread
            return;
        }
        m_sizes[index].store((uint64_t(uint32_t(width)) << 32) | uint32_t(height), std::memory_order_release);
    }

    void showShares()
    {
        long long sum = 0;
        for (std::size_t i = 0; i < m_count; ++i)
            sum += m_shares[i].load(std::memory_order_relaxed);
        show(long(sum * 100 / (1000LL * static_cast<long long>(m_count))));
    }

    void describeFirstOpen()
    {
        if (!m_describer || !*m_describer || m_firstOpen >= m_count || m_shownDescription == m_firstOpen)
            return;
        const uint64_t size = m_sizes[m_firstOpen].load(std::memory_order_acquire);
        if (size == 0)
            return;
        m_shownDescription = m_firstOpen;
        (*m_describer)(m_firstOpen, int(size >> 32), int(size & 0xFFFFFFFFu));
    }

    void show(long position)
    {
        if (position == m_shown)
            return;
        m_shown = position;
        if (!m_parent.step(position))
            m_stopAsked.store(true, std::memory_order_relaxed);
    }

    Progress& m_parent;
    std::size_t m_count;
    bool m_parallel;
    std::unique_ptr<std::atomic<int>[]> m_shares;
    /// Parallel runs: width << 32 | height of each accepted file's picture, 0 until it is read.
    std::unique_ptr<std::atomic<uint64_t>[]> m_sizes;
    const FileDescriber* m_describer = nullptr;
    std::size_t m_firstOpen = 0; ///< the first file not yet done (calling thread)
    std::size_t m_shownDescription = std::size_t(-1);
    std::atomic<bool> m_stopAsked { false };
    long m_shown = -1;
};

/// Runs work for the file at path; an error whose message does not name the file gets its name in
/// front ("a.bmp: Изображение слишком велико."), so that a refusal in a list of files says which.
template <typename Work> auto namingFile(const std::string& path, Work&& work) -> decltype(work())
{
    const std::string name = path.substr(path.find_last_of('/') + 1);
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(name + ": Недостаточно памяти.");
    } catch (const std::exception& e) {
        if (std::string_view(e.what()).find(name) != std::string_view::npos)
            throw;
        throw std::runtime_error(name + ": " + e.what());
    }
}

/// The frame of a run over a list of files whose stop wins over a failure (batch, bran evaluation):
/// file 1 announced to counter, work run on the pool, each item handed to take in file order (take
/// answers false to end the run), the bar and the counter moved on after each file. Cancelled when
/// cancelled() holds at the end; else Failed with error set when the run threw (a file that could not
/// be read, no memory); else Done.
template <typename Item>
BatchOutcome runFileList(std::size_t count, int workers, const StopCheck& cancelled, FilesProgress& bar,
    const FileCounter& counter, const std::function<Item(std::size_t, const StopCheck&)>& work,
    const std::function<bool(std::size_t, Item&&)>& take, std::string& error)
{
    const std::function<bool(std::size_t, Item &&)> consume = [&](std::size_t i, Item&& item) {
        if (!take(i, std::move(item)))
            return false;
        bar.fileDone(i);
        if (counter && i + 1 < count && !cancelled())
            counter(i + 2, count);
        return !cancelled();
    };
    if (counter && count > 0)
        counter(1, count);
    BatchOutcome outcome = BatchOutcome::Done;
    try {
        runOrdered<Item>(count, workers, cancelled, work, consume, [&] { bar.report(); });
    } catch (const std::exception& e) {
        outcome = BatchOutcome::Failed;
        error = e.what();
    }
    return cancelled() ? BatchOutcome::Cancelled : outcome;
}

} // namespace sift
