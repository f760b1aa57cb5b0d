#include "analysis/grain_analysis.h"

#include "analysis/kernel_contour.h"
#include "analysis/particle_map.h"
#include "base/image_error.h"
#include "imaging/digit_font.h"
#include "imaging/draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace sift {

namespace {

constexpr uint8_t kContourCell = 3;
constexpr uint8_t kInteriorCell = 5;

GrainResult finished(AnalysisOutcome outcome)
{
    GrainResult result;
    result.outcome = outcome;
    return result;
}

// The next cell equal to 1 at or after (x, y) in raster order (the frame cells are 0, so the search may
// run over them).
bool findNextOne(const ParticleMap& map, int& x, int& y)
{
    const int w = map.width();
    const int h = map.height();
    if (w < 3 || h < 3 || y > h - 2)
        return false;
    const uint8_t* from = map.data() + map.index(x, y);
    const uint8_t* end = map.data() + map.index(w - 1, h - 2);
    const void* found = std::memchr(from, 1, std::size_t(end - from));
    if (!found)
        return false;
    const std::size_t at = std::size_t(static_cast<const uint8_t*>(found) - map.data());
    x = int(at % std::size_t(w));
    y = int(at / std::size_t(w));
    return true;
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

// Clears the kernel of a rejected contour: its cells, then the runs of 1 right and left of each point.
void erase(ParticleMap& map, const std::vector<Point>& contour)
{
    uint8_t* const cells = map.data();
    for (const Point& p : contour)
        cells[map.index(p.x, p.y)] = 0;
    for (const Point& p : contour) {
        uint8_t* const row = cells + map.index(0, p.y);
        for (int j = p.x + 1; row[j] == 1; ++j)
            row[j] = 0;
        for (int j = p.x - 1; row[j] == 1; --j)
            row[j] = 0;
    }
}

// Marks the contour 3 and fills the kernel with 5 by the left and right scans of every contour point.
// Inside a run of 1s nothing but the change to 5 happens (the cell beyond is 1), so a run is changed at
// once and the rules are applied at its far end.
void fill(ParticleMap& map, const std::vector<Point>& contour)
{
    uint8_t* const cells = map.data();
    const int w = map.width();
    for (const Point& p : contour)
        cells[map.index(p.x, p.y)] = kContourCell;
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

GrainResult analyse(const GrainParams& params, const Picture& source, const DisplayOptions& display, Progress& progress)
{
    const int w = source.width();
    const int h = source.height();
    GrainResult result;
    try {
        result.lengthPicture = Picture(w, h, PixelFormat::Bit24);
    } catch (const ImageError&) {
        return finished(AnalysisOutcome::NoResources);
    }

    ParticleMap map = ParticleMap::fromBrightness(source, params.threshold, display.backgroundIsBlack);
    WhiteRows white(result.lengthPicture);
    KernelContour kernel(w, h, params.maxSize);
    std::vector<Point> traced;
    traced.reserve(4096);
    const PixelBytes line = colourToPixelBytes(display.lineColour);
    std::size_t count = 0;

    int sx = 1;
    int sy = 1;
    while (findNextOne(map, sx, sy)) {
        traceContour(map, { sx, sy }, TraceTest::One, traced);
        kernel.assign(traced);
        if (!kernel.valid(params.minSize)) {
            erase(map, traced);
            continue;
        }
        ++count;
        fill(map, traced);
        int bottom = traced[0].y;
        for (const Point& p : traced)
            bottom = std::max(bottom, p.y);
        // The number box reaches at most 6 rows below the chord's middle, which lies inside the kernel.
        white.reach(bottom + 6);
        const int64_t filled = countAndDraw(map, traced, source, result.lengthPicture, line);
        const int64_t area = traced.size() == 1 ? 1 : filled + int64_t(traced.size()) - 1;
        const Point a = traced[kernel.chordFrom()];
        const Point b = traced[kernel.chordTo()];
        drawLine(result.lengthPicture, a.x, a.y, b.x, b.y, display.lineColour);
        drawBoxedNumber(result.lengthPicture, a, b, count, display);

        ParticleMeasure row;
        row.number = int64_t(result.rows.size()) + 1;
        row.length = kernel.length();
        row.width = kernel.width();
        row.perimeter = kernel.perimeter();
        row.area = area;
        result.rows.push_back(row);

        if (!progress.step(sy))
            return finished(AnalysisOutcome::Cancelled);
    }
    white.reach(h - 1);
    progress.step(h); // the end of the run, not a poll point
    result.outcome = AnalysisOutcome::Done;
    result.count = count;
    return result;
}

} // namespace

GrainResult run(const GrainParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress)
{
    return runOnColourPicture(
        picture, progress, [&](const Picture& colour) { return analyse(params, colour, display, progress); }, finished);
}

} // namespace sift
