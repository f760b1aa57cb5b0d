#include "analysis/batch_run.h"

#include "analysis/batch_picture.h"
#include "analysis/batch_preprocess.h"
#include "analysis/box_chord.h"
#include "analysis/flour_analysis.h"
#include "analysis/kernel_contour.h"
#include "analysis/particle_engine.h"
#include "analysis/particle_map.h"
#include "analysis/particle_separation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace sift {

BatchParams defaultBatchParams(BatchKind kind)
{
    BatchParams params;
    params.kind = kind;
    params.filter = kind == BatchKind::Flour ? BatchParams::kDefaultFlourFilter : BatchParams::kDefaultFilter;
    return params;
}

std::size_t batchWorkingBytes(const std::vector<std::string>& files)
{
    std::size_t most = 0;
    for (const std::string& f : files)
        most = std::max(most, estimatedWorkingBytes(f));
    return most;
}

namespace {

using Rows = ParticleRows;

// The rows of one file and, in an automatic batch, the level chosen for it.
struct FileRows {
    Rows rows;
    bool analysed = false; ///< a colour file of an accepted depth was read
    std::optional<int> level;
};

// The measured rows of one flour file, numbered within the file.
Rows flourRows(const std::string& path, const BatchParams& params, FilesProgress::File& progress)
{
    std::optional<Picture> picture = loadBinaryBatchPicture(path);
    if (!picture)
        return {};
    if (params.separate)
        separateTouching(*picture, true);
    progress.describe(picture->width(), picture->height());
    DisplayOptions display;
    display.backgroundIsBlack = true; // a batch ignores the display option
    FlourParams flour;
    flour.filter = params.filter;
    FlourResult r = run(flour, *picture, display, progress, Drawing::None);
    if (r.outcome != AnalysisOutcome::Done)
        return {};
    return std::move(r.particles);
}

// The smallest and largest B + G + R of the pixels; rows(y) gives row y.
template <typename RowSource> std::pair<int, int> sumExtremes(const RowSource& rows, int w, int h)
{
    int lo = 3 * 255;
    int hi = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = rows(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const int sum = p[0] + p[1] + p[2];
            lo = std::min(lo, sum);
            hi = std::max(hi, sum);
        }
    }
    return { lo, hi };
}

// The map of a grain or groats batch, from the channel values seen through table (when given): with
// m = (table[B] + table[G] + table[R]) div 3, grain 1 where m > level; groats 2 where m > inner, else 1
// where m > level. Columns 0 .. W - 2; the frame cleared.
template <typename RowSource>
ParticleMap batchMap(const RowSource& rows, int w, int h, const ChannelTable* table, int level, int inner, bool groats)
{
    ParticleMap map(w, h);
    std::array<uint8_t, 766> value {};
    for (int sum = 0; sum < 766; ++sum) {
        const int m = sum / 3;
        value[std::size_t(sum)] = groats && m > inner ? 2 : m > level ? 1 : 0;
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rows(y);
        uint8_t* dst = map.data() + map.index(0, y);
        if (table)
            for (int x = 0; x < w - 1; ++x, src += 3)
                dst[x] = value[std::size_t((*table)[src[0]]) + (*table)[src[1]] + (*table)[src[2]]];
        else
            for (int x = 0; x < w - 1; ++x, src += 3)
                dst[x] = value[std::size_t(src[0]) + src[1] + src[2]];
    }
    map.clearFrame();
    return map;
}

// Measures every kept particle right after its fill, as the grain and groats batches do.
class BatchSink final : public ParticleSink {
public:
    explicit BatchSink(bool groats)
        : m_groats(groats)
    {
    }

    void fillRun(int, int x0, int x1, const uint8_t* row) override
    {
        if (m_groats)
            m_dark += std::count(row + x0, row + x1 + 1, uint8_t(1));
    }

    void kept(std::size_t, const std::vector<Point>& contour, int64_t fillCount) override
    {
        const int64_t dark = m_dark;
        m_dark = 0;
        const std::size_t n = contour.size();
        if (n < 2)
            return;
        const BoxChord chord = m_finder.firstPair(contour.data(), n);
        ParticleMeasure r = boxChordMeasure(contour, fillCount, chord, int64_t(rows.size()) + 1);
        if (m_groats)
            r.lightArea = r.area - dark;
        rows.push_back(r);
    }

    Rows rows;

private:
    bool m_groats;
    int64_t m_dark = 0;
    BoxChordFinder m_finder;
};

// Auto contrast and brightening change each channel value by itself: one table does both, and the
// map reads the pixels through it. Each step is followed by a poll; false when stopped.
template <typename RowSource>
bool pointTable(const RowSource& rows, int w, int h, const BatchParams& params, Progress& progress,
    std::optional<ChannelTable>& table)
{
    if (params.autoContrast) {
        const auto [lo, hi] = sumExtremes(rows, w, h);
        table = autoContrastTable(lo, hi);
        if (!progress.step(0))
            return false;
    }
    if (params.brighten) {
        const ChannelTable brighter = brightenTable(params.light);
        if (table)
            for (uint8_t& v : *table)
                v = brighter[v];
        else
            table = brighter;
        if (!progress.step(0))
            return false;
    }
    return true;
}

// The histogram of m = (table[B] + table[G] + table[R]) div 3 over the columns 0 .. W - 2 the map reads.
template <typename RowSource>
BrightnessCounts mappedBrightnessCounts(const RowSource& rows, int w, int h, const ChannelTable* table)
{
    BrightnessCounts counts {};
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = rows(y);
        for (int x = 0; x + 1 < w; ++x, p += 3)
            ++counts[table ? ((*table)[p[0]] + (*table)[p[1]] + (*table)[p[2]]) / 3 : (p[0] + p[1] + p[2]) / 3];
    }
    return counts;
}

// The map and the scan of a preprocessed picture. With params.autoMethod the level comes from the
// picture first (into chosenLevel); none: no level, no rows.
template <typename RowSource>
std::optional<ParticleRows> scanRows(const RowSource& rows, int w, int h, const std::optional<ChannelTable>& table,
    const BatchParams& given, Progress& progress, std::optional<int>* chosenLevel)
{
    BatchParams params = given;
    if (params.autoMethod) {
        const std::optional<int> level
            = autoThreshold(mappedBrightnessCounts(rows, w, h, table ? &*table : nullptr), *params.autoMethod);
        if (chosenLevel)
            *chosenLevel = level;
        if (!level)
            return ParticleRows {};
        params.level = *level;
        params.inner = std::max(params.inner, *level + 1);
    }
    const bool groats = params.kind == BatchKind::Groats;
    ParticleMap map = batchMap(rows, w, h, table ? &*table : nullptr, params.level, params.inner, groats);
    BatchSink sink(groats);
    const ScanRules& rules = groats ? kTwoLevelMapRules : kBrightnessMapRules;
    if (scanMap(map, rules, params.filter, sink, progress).cancelled)
        return std::nullopt;
    progress.step(h); // the end of the file, not a poll point
    return std::move(sink.rows);
}

// The rows of one grain or groats file, numbered within the file. A 24-bit uncompressed BMP that is
// not to be smoothed is analysed where it was read, without a decoded copy.
FileRows colourRows(const std::string& path, const BatchParams& params, FilesProgress::File& progress)
{
    ColourBatchInput input = readColourBatchInput(path, !params.smooth && !params.separate);
    FileRows out;
    out.analysed = input.rows || input.picture;
    std::optional<Rows> rows;
    if (input.rows)
        progress.describe(input.rows->width, input.rows->height);
    else if (input.picture)
        progress.describe(input.picture->width(), input.picture->height());
    if (input.rows) {
        const RawColourRows& raw = *input.rows;
        const auto row = [&raw](int y) { return raw.row(y); };
        ProgressRun run(progress, raw.height);
        std::optional<ChannelTable> table;
        if (pointTable(row, raw.width, raw.height, params, progress, table))
            rows = scanRows(row, raw.width, raw.height, table, params, progress, &out.level);
    } else if (input.picture) {
        rows = colourBatchRows(*input.picture, params, progress, &out.level);
    }
    if (rows)
        out.rows = std::move(*rows);
    return out;
}

} // namespace

std::optional<ParticleRows> colourBatchRows(
    Picture& picture, const BatchParams& params, Progress& progress, std::optional<int>* chosenLevel)
{
    const int w = picture.width();
    const int h = picture.height();
    ProgressRun run(progress, h);
    const auto row = [&picture](int y) { return static_cast<const Picture&>(picture).row(y); };
    std::optional<ChannelTable> table;
    if (!pointTable(row, w, h, params, progress, table))
        return std::nullopt;
    // Smoothing mixes neighbours: it needs the changed picture itself.
    if (params.smooth) {
        if (table)
            applyChannelTable(picture, *table);
        table.reset();
        smooth(picture, params.smoothPasses);
        if (!progress.step(0))
            return std::nullopt;
    }
    // So does separation: it reads the picture as the map will, at the level the map will use.
    if (params.separate) {
        if (table)
            applyChannelTable(picture, *table);
        table.reset();
        BatchParams chosen = params;
        if (chosen.autoMethod) {
            const std::optional<int> level
                = autoThreshold(mappedBrightnessCounts(row, w, h, nullptr), *chosen.autoMethod);
            if (chosenLevel)
                *chosenLevel = level;
            if (!level)
                return ParticleRows {};
            chosen.level = *level;
            chosen.inner = std::max(chosen.inner, *level + 1);
            chosen.autoMethod.reset();
        }
        separateTouching(picture, true, chosen.level);
        if (!progress.step(0))
            return std::nullopt;
        return scanRows(row, w, h, table, chosen, progress, nullptr);
    }
    return scanRows(row, w, h, table, params, progress, chosenLevel);
}

BatchResult runBatch(const std::vector<std::string>& files, const BatchParams& params, int workers,
    const StopToken& token, Progress& progress, const FileCounter& counter, const FileDescriber& describer)
{
    BatchResult result;
    ProgressRun run(progress, 100);
    const BatchReadBufferRelease releaseBuffer;
    const std::size_t count = files.size();
    FilesProgress bar(progress, count, workers > 1 && count > 1);
    bar.setDescriber(&describer);
    const StopCheck cancelled = [&] { return token.stopRequested() || bar.stopAsked(); };
    const std::function<FileRows(std::size_t, const StopCheck&)> work = [&](std::size_t i, const StopCheck& stopped) {
        FilesProgress::File fileProgress(bar, i, stopped);
        return namingFile(files[i], [&] {
            if (params.kind == BatchKind::Flour)
                return FileRows { flourRows(files[i], params, fileProgress), false, std::nullopt };
            return colourRows(files[i], params, fileProgress);
        });
    };
    const std::function<bool(std::size_t, FileRows &&)> take = [&](std::size_t i, FileRows&& file) {
        if (cancelled())
            return false; // the file's engine run was cut short
        if (params.autoMethod && params.kind != BatchKind::Flour && file.analysed)
            result.levels.push_back({ i, file.level });
        for (ParticleMeasure& m : file.rows) {
            m.number = int64_t(result.rows.size()) + 1;
            m.label = {}; // a batch keeps no label positions
            result.rows.push_back(m);
        }
        return true;
    };
    result.outcome = runFileList<FileRows>(count, workers, cancelled, bar, counter, work, take, result.error);
    if (result.outcome == BatchOutcome::Cancelled) {
        result.rows.clear();
        result.levels.clear();
    }
    return result;
}

} // namespace sift
