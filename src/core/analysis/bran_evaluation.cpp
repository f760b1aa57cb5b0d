/*
 * Measures dark pixels per cell of a grid laid over 24-bit pictures and formats the results as
 * text rows. parseBranField and branParamsError check the numbers. countBran sums the channels and
 * counts pixels below the overall and per-channel levels in each cell, and branRow turns those
 * into mean brightness and dark fractions. runBranEvaluation loads a list of files across workers
 * and can raise the level from an automatic threshold. It collects rows and levels, and drops both
 * on cancel.
 */
#include "analysis/bran_evaluation.h"

#include <charconv>
#include <cmath>

namespace sift {

namespace {
constexpr int kMaxFieldValue = 9999;
}

std::optional<int> parseBranField(const std::string& text)
{
    // At most four digits keeps the value within 9999; signs, spaces and other characters are
    // rejected, and "0042" gives 42.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return value;
}

std::string branParamsError(const BranParams& p)
{
    // Checking each field first bounds columns * rows by 9999 * 9999, which fits in int.
    for (int v : { p.level, p.blueLevel, p.greenLevel, p.redLevel, p.columns, p.rows })
        if (v < 0 || v > kMaxFieldValue)
            return kBranBadNumber;
    if (p.columns < 1 || p.rows < 1)
        return kBranZeroCriterion;
    // kMaxCells also sizes the per-cell count arrays that branRow reads.
    if (p.columns * p.rows > BranParams::kMaxCells)
        return kBranTooManyCells;
    return {};
}

std::optional<BranCounts> countBran(const Picture& picture, const BranParams& p, Progress& progress)
{
    ProgressRun run(progress, 100);
    const int w = picture.width();
    const int h = picture.height();
    // Each cell must be at least 3 pixels wide and high. A failure here returns nullopt, the same
    // as a cancel.
    if (picture.format() != PixelFormat::Bit24 || w / p.columns < 3 || h / p.rows < 3)
        return std::nullopt;
    // Cell sizes come from w - 1 and h - 1: with w = 100 and 3 columns, cw = 33, so 99 pixels per
    // row are read. The divisor below uses w / columns instead.
    const int cw = (w - 1) / p.columns;
    const int ch = (h - 1) / p.rows;
    // Rows 0 .. lastRow are read, and row lastRow feeds only the channel sums. With h = 100 and 3
    // rows, ch = 33: rows 0 .. 98 fill cells and row 99 only adds to the sums.
    const int lastRow = ch * p.rows;

    BranCounts c;
    c.cells = p.columns * p.rows;
    c.divisor = (long long)(w / p.columns) * ch;
    // Levels above 255 count every pixel; clamping keeps the comparisons in bytes.
    const int l0 = std::min(p.level, 256), lb = std::min(p.blueLevel, 256);
    const int lg = std::min(p.greenLevel, 256), lr = std::min(p.redLevel, 256);
    for (int y = 0; y <= lastRow; ++y) {
        const uint8_t* px = picture.row(y);
        long long sr = 0, sg = 0, sb = 0;
        if (y < lastRow) {
            // For example ch = 33 and y = 40 give band 1.
            const int band = y / ch;
            for (int i = 0; i < p.columns; ++i) {
                const int cell = band * p.columns + i;
                long long k0 = 0, kr = 0, kg = 0, kb = 0;
                // px runs on from cell to cell without gaps; pixels right of cw * columns are
                // never read.
                for (int x = 0; x < cw; ++x, px += 3) {
                    const int b = px[0], g = px[1], r = px[2];
                    sb += b;
                    sg += g;
                    sr += r;
                    // The integer mean matches the brightness used by binarization.
                    k0 += (b + g + r) / 3 < l0;
                    kb += b < lb;
                    kg += g < lg;
                    kr += r < lr;
                }
                c.dark[cell] += k0;
                c.darkBlue[cell] += kb;
                c.darkGreen[cell] += kg;
                c.darkRed[cell] += kr;
            }
        } else {
            for (int x = 0; x < cw * p.columns; ++x, px += 3) {
                sb += px[0];
                sg += px[1];
                sr += px[2];
            }
        }
        // scanned becomes (lastRow + 1) * cw * columns, the divisor of the channel means.
        c.scanned += (long long)cw * p.columns;
        c.sumBlue += sb;
        c.sumGreen += sg;
        c.sumRed += sr;
        // h >= 3 * rows makes ch >= 2, so lastRow is at least 2 and never zero here. A false step
        // discards the counts.
        if (!progress.step(std::lround(std::nearbyint(100.0 * y / lastRow))))
            return std::nullopt;
    }
    return c;
}

std::string branNumber(double v, int width, int decimals, char decimalSeparator)
{
    char buf[64];
    // Fixed notation with the given decimals: 3.14159 with 2 gives "3.14".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string digits(buf, res.ptr);
    for (char& ch : digits)
        if (ch == '.')
            ch = decimalSeparator;
    // There is always one leading space, then padding up to width; longer digits are not cut. For
    // example "3.14" at width 6 becomes "   3.14".
    std::string text = " ";
    if (int(digits.size()) < width)
        text.append(std::size_t(width) - digits.size(), ' ');
    return text + digits;
}

BranRow branRow(const std::string& fileName, const BranCounts& c, char sep)
{
    const double n = double(c.scanned);
    const double a = double(c.divisor);
    auto text = [&](double mean, const std::array<long long, BranParams::kMaxCells>& k) {
        std::string s = branNumber(mean, 6, 2, sep);
        for (int i = 0; i < c.cells; ++i)
            s += branNumber(double(k[std::size_t(i)]) / a, 8, 6, sep);
        return s;
    };
    BranRow row;
    row.file = fileName;
    // The overall mean weights the channel sums 0.3, 0.58 and 0.12 over scanned pixels. The dark
    // fractions are divided by divisor instead.
    row.overall = text((0.3 * double(c.sumRed) + 0.58 * double(c.sumGreen) + 0.12 * double(c.sumBlue)) / n, c.dark);
    row.red = text(double(c.sumRed) / n, c.darkRed);
    row.green = text(double(c.sumGreen) / n, c.darkGreen);
    row.blue = text(double(c.sumBlue) / n, c.darkBlue);
    return row;
}

} // namespace sift

#include "analysis/batch_picture.h"
#include "base/image_error.h"

#include <filesystem>

namespace sift {

BranRunResult runBranEvaluation(const std::vector<std::string>& files, const BranParams& params, char decimalSeparator,
    int workers, const StopToken& token, Progress& progress, const FileCounter& counter)
{
    BranRunResult result;
    ProgressRun run(progress, 100);
    const BatchReadBufferRelease releaseBuffer;
    const std::size_t n = files.size();
    FilesProgress bar(progress, n, workers > 1 && n > 1);
    const StopCheck cancelled = [&] { return token.stopRequested() || bar.stopAsked(); };
    struct Item {
        std::optional<BranRow> row;
        bool read = false;
        std::optional<int> level;
    };
    // Each call copies params, so an automatic level changes only that file's counting.
    const std::function<Item(std::size_t, const StopCheck&)> work = [&](std::size_t i, const StopCheck& stopped) {
        const std::optional<Picture> picture = loadColourBatchPicture(files[i]);
        Item item;
        if (!picture)
            return item;
        item.read = true;
        BranParams own = params;
        if (params.autoMethod) {
            item.level = autoLevel(*picture, *params.autoMethod);
            if (item.level)
                own.level = *item.level + 1;
        }
        FilesProgress::File fileProgress(bar, i, stopped);
        const std::optional<BranCounts> counts = countBran(*picture, own, fileProgress);
        if (counts)
            item.row = branRow(std::filesystem::path(files[i]).filename().string(), *counts, decimalSeparator);
        return item;
    };
    const std::function<bool(std::size_t, Item &&)> take = [&](std::size_t i, Item&& item) {
        // Every read file gets a level entry when an automatic method is set, even when autoLevel
        // found none or counting failed.
        if (params.autoMethod && item.read)
            result.levels.push_back({ i, item.level });
        if (item.row)
            result.rows.push_back(std::move(*item.row));
        return true;
    };
    result.outcome = runFileList<Item>(n, workers, cancelled, bar, counter, work, take, result.error);
    // On cancel, rows and levels already gathered are thrown away.
    if (result.outcome == BatchOutcome::Cancelled) {
        result.rows.clear();
        result.levels.clear();
    }
    return result;
}

} // namespace sift
