#include "analysis/grain_analysis.h"

#include "analysis/kernel_contour.h"
#include "analysis/particle_engine.h"
#include "analysis/particle_map.h"
#include "base/image_error.h"
#include "imaging/digit_font.h"
#include "imaging/draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace sift {

namespace {

constexpr uint8_t kContourCell = kOutlineCell;
constexpr uint8_t kInteriorCell = 5;

GrainResult finished(AnalysisOutcome outcome)
{
    GrainResult result;
    result.outcome = outcome;
    return result;
}

// The first index at or after j whose cell is not value, in a row of w cells whose last cell is 0 (value
// is not 0). Eight cells at a time while they fit in the row.
int runEndRight(const uint8_t* row, int j, uint8_t value, int w)
{
    const uint64_t pattern = 0x0101010101010101ull * value;
    while (j + 8 <= w) {
        uint64_t word;
        std::memcpy(&word, row + j, 8);
        if (word != pattern)
            break;
        j += 8;
    }
    while (row[j] == value)
        ++j;
    return j;
}

// The smallest index s <= k such that cells s .. k all hold value, in a row whose first cell is 0.
int runStartLeft(const uint8_t* row, int k, uint8_t value)
{
    const uint64_t pattern = 0x0101010101010101ull * value;
    int s = k;
    while (s >= 8) {
        uint64_t word;
        std::memcpy(&word, row + s - 8, 8);
        if (word != pattern)
            break;
        s -= 8;
    }
    while (row[s - 1] == value)
        --s;
    return s;
}

// Fills a kernel whose contour cells are kContourCell with 5 by the left and right scans of every contour
// point. Inside a run of 1s nothing but the change to 5 happens (the cell beyond is 1), so a run is
// changed at once and the rules are applied at its far end.
void fill(ParticleMap& map, const std::vector<Point>& contour)
{
    uint8_t* const cells = map.data();
    const int w = map.width();
    for (const Point& p : contour) {
        uint8_t* const row = cells + map.index(0, p.y);
        const uint8_t* const up = row - w;
        const uint8_t* const down = row + w;
        for (int k = p.x;; --k) {
            const uint8_t v = row[k];
            if (v == 1) {
                const int s = runStartLeft(row, k, 1);
                std::memset(row + s, kInteriorCell, std::size_t(k - s + 1));
                k = s;
                if (k - 1 >= 1 && row[k - 1] == 0)
                    row[k - 1] = 1;
            } else if (v == kContourCell) {
                if (k - 1 >= 1 && row[k - 1] == 0 && (up[k - 1] == kInteriorCell || down[k - 1] == 1))
                    row[k - 1] = 1;
            } else {
                break;
            }
        }
        for (int k = p.x;; ++k) {
            const uint8_t v = row[k];
            if (v == 1) {
                const int e = runEndRight(row, k, 1, w);
                std::memset(row + k, kInteriorCell, std::size_t(e - k));
                k = e - 1;
                if (row[k + 1] == 0 && k + 1 != w - 1)
                    row[k + 1] = 1;
            } else if (v == kContourCell) {
                if (row[k + 1] == 0 && k + 1 != w - 1 && (up[k + 1] == kInteriorCell || down[k + 1] == kInteriorCell))
                    row[k + 1] = 1;
            } else {
                break;
            }
        }
    }
}

// The count of 5-cells in the runs right of every contour point.
int64_t countFilled(const ParticleMap& map, const std::vector<Point>& contour)
{
    const uint8_t* const cells = map.data();
    int64_t filled = 0;
    for (const Point& p : contour)
        filled += runEndRight(cells + map.index(0, p.y), p.x + 1, kInteriorCell, map.width()) - p.x - 1;
    return filled;
}

// Counts the 5-runs right of every contour point (from the last point to the first) and draws the
// kernel: contour points in the line colour, the runs in the source's colours. Returns the count.
int64_t countAndDraw(
    const ParticleMap& map, const std::vector<Point>& contour, const Picture& source, Picture& length, PixelBytes line)
{
    const uint8_t* const cells = map.data();
    int64_t filled = 0;
    for (std::size_t i = contour.size(); i-- > 0;) {
        const Point p = contour[i];
        const uint8_t* const row = cells + map.index(0, p.y);
        const int j = runEndRight(row, p.x + 1, kInteriorCell, map.width());
        const std::size_t run = std::size_t(j - p.x - 1);
        filled += int64_t(run);
        putPixel(length, p.x, p.y, line);
        if (run > 0)
            std::memcpy(
                length.row(p.y) + 3 * std::size_t(p.x + 1), source.row(p.y) + 3 * std::size_t(p.x + 1), 3 * run);
    }
    return filled;
}

// Makes the rows of a fresh (black) 24-bit picture white from the top down, as far as a kernel about to
// be drawn needs them: the rows are then still in the cache when the kernel's colours are copied in.
class WhiteRows {
public:
    explicit WhiteRows(Picture& picture)
        : m_picture(picture)
    {
    }
    /// Rows up to last (clipped to the picture) are white.
    void reach(int last)
    {
        last = std::min(last, m_picture.height() - 1);
        for (; m_done <= last; ++m_done)
            std::memset(m_picture.row(m_done), 0xFF, 3 * std::size_t(m_picture.width()));
    }

private:
    Picture& m_picture;
    int m_done = 0;
};

// The number n centred on the chord from a to b, in a white box outlined in the line colour. The box is
// the rectangle from (X - 2, Y - 1) to (X + 2 hw + 4, Y + 2 hh + 2) without its right column and bottom
// row, where hw and hh are half the text's width and height and (X, Y) is the text's top-left corner.
void drawBoxedNumber(Picture& picture, Point a, Point b, std::size_t n, const DisplayOptions& display)
{
    const std::string text = std::to_string(n);
    const TextBox box = numberBox(text);
    const int hw = box.width / 2;
    const int hh = box.height / 2;
    const int x = std::min(a.x, b.x) + std::abs(a.x - b.x) / 2 - hw;
    const int y = std::min(a.y, b.y) + std::abs(a.y - b.y) / 2 - hh;
    const int left = x - 2;
    const int top = y - 1;
    const int right = x + 2 * hw + 3;
    const int bottom = y + 2 * hh + 1;
    const Colour white = makeColour(255, 255, 255);
    paintRun(picture, left, right, top, display.lineColour);
    for (int row = top + 1; row < bottom; ++row) {
        paintPixel(picture, left, row, display.lineColour);
        paintRun(picture, left + 1, right - 1, row, white);
        paintPixel(picture, right, row, display.lineColour);
    }
    paintRun(picture, left, right, bottom, display.lineColour);
    drawNumber(picture, x, y, text, display.textColour, display.transparentText);
}

// Judges each candidate by its kernel contour (length between Smin and Smax), fills a kept kernel by
// grain's own rules, counts its area while drawing it (when there is a length picture), and measures
// and numbers it.
class GrainSink final : public ParticleSink {
public:
    GrainSink(const GrainParams& params, const Picture& source, Picture* length, const DisplayOptions& display)
        : m_minSize(params.minSize)
        , m_source(source)
        , m_length(length)
        , m_display(display)
        , m_line(colourToPixelBytes(display.lineColour))
        , m_kernel(source.width(), source.height(), params.maxSize)
    {
        if (length)
            m_white.emplace(*length);
    }

    bool accepts(const std::vector<Point>& contour) override
    {
        m_kernel.assign(contour);
        return m_kernel.valid(m_minSize);
    }

    // The fill, then the area's count of 5-cells as the kernel is drawn.
    int64_t fillKept(ParticleMap& map, const std::vector<Point>& contour) override
    {
        fill(map, contour);
        if (!m_length)
            return countFilled(map, contour);
        int bottom = contour[0].y;
        for (const Point& p : contour)
            bottom = std::max(bottom, p.y);
        // The number box reaches at most 6 rows below the chord's middle, which lies inside the kernel.
        m_white->reach(bottom + 6);
        return countAndDraw(map, contour, m_source, *m_length, m_line);
    }

    void kept(std::size_t, const std::vector<Point>& contour, int64_t filled) override
    {
        ++count;
        const int64_t area = contour.size() == 1 ? 1 : filled + int64_t(contour.size()) - 1;
        if (m_length) {
            const Point a = contour[m_kernel.chordFrom()];
            const Point b = contour[m_kernel.chordTo()];
            drawLine(*m_length, a.x, a.y, b.x, b.y, m_display.lineColour);
            drawBoxedNumber(*m_length, a, b, count, m_display);
        }

        ParticleMeasure row;
        row.number = int64_t(rows.size()) + 1;
        row.length = m_kernel.length();
        row.width = m_kernel.width();
        row.perimeter = m_kernel.perimeter();
        row.area = area;
        rows.push_back(row);
    }

    /// Makes the rest of the length picture white.
    void finish()
    {
        if (m_length)
            m_white->reach(m_length->height() - 1);
    }

    std::size_t count = 0;
    ParticleRows rows;

private:
    int m_minSize;
    const Picture& m_source;
    Picture* m_length; // null when nothing is drawn
    const DisplayOptions& m_display;
    PixelBytes m_line;
    std::optional<WhiteRows> m_white;
    KernelContour m_kernel;
};

GrainResult analyse(const GrainParams& params, const Picture& source, const DisplayOptions& display, Progress& progress,
    Drawing drawing)
{
    GrainResult result;
    if (drawing == Drawing::Pictures) {
        try {
            result.lengthPicture = Picture(source.width(), source.height(), PixelFormat::Bit24);
        } catch (const ImageError&) {
            return finished(AnalysisOutcome::NoResources);
        }
    }

    GrainSink sink(params, source, drawing == Drawing::Pictures ? &result.lengthPicture : nullptr, display);
    {
        ParticleMap map = ParticleMap::fromBrightness(source, params.threshold, display.backgroundIsBlack);
        if (scanMap(map, kKernelMapRules, 0, sink, progress).cancelled)
            return finished(AnalysisOutcome::Cancelled);
    }
    sink.finish();
    progress.step(source.height()); // the end of the run, not a poll point
    result.outcome = AnalysisOutcome::Done;
    result.count = sink.count;
    result.rows = std::move(sink.rows);
    return result;
}

} // namespace

GrainResult run(const GrainParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress,
    Drawing drawing)
{
    return runOnColourPicture(
        picture, progress, [&](const Picture& colour) { return analyse(params, colour, display, progress, drawing); },
        finished);
}

} // namespace sift
