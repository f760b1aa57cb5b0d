#pragma once

#include "base/progress.h"
#include "imaging/picture.h"

#include <random>
#include <string>
#include <vector>

namespace sift::test {

/// A w x h 1-bit picture, all bits 0 (black), with the '#' cells of art set to 1 (white); art's top-left
/// cell lands on (left, top).
inline Picture binaryPicture(int w, int h, const std::vector<std::string>& art = {}, int left = 0, int top = 0)
{
    Picture p(w, h, PixelFormat::Bit1);
    for (std::size_t r = 0; r < art.size(); ++r)
        for (std::size_t c = 0; c < art[r].size(); ++c)
            if (art[r][c] == '#') {
                const int x = left + int(c);
                const int y = top + int(r);
                p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
    return p;
}

/// Sets bit (x, y) of a 1-bit picture to 1.
inline void setBit(Picture& p, int x, int y)
{
    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

/// A 1-bit picture of random blobs: noise of the given density plus a few filled rectangles, some with
/// holes, so that rings, islands in holes, thin lines and lone pixels all occur.
inline Picture randomBinaryPicture(std::mt19937& rng, int w, int h, double density)
{
    Picture p(w, h, PixelFormat::Bit1);
    std::bernoulli_distribution noise(density);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (noise(rng))
                setBit(p, x, y);
    std::uniform_int_distribution<int> count(0, 4);
    const int rectangles = count(rng);
    for (int i = 0; i < rectangles; ++i) {
        const int x0 = std::uniform_int_distribution<int>(0, w - 1)(rng);
        const int y0 = std::uniform_int_distribution<int>(0, h - 1)(rng);
        const int x1 = std::min(w - 1, x0 + std::uniform_int_distribution<int>(1, 14)(rng));
        const int y1 = std::min(h - 1, y0 + std::uniform_int_distribution<int>(1, 14)(rng));
        const bool hollow = std::bernoulli_distribution(0.5)(rng);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const bool edge = x - x0 < 2 || x1 - x < 2 || y - y0 < 2 || y1 - y < 2;
                if (!hollow || edge)
                    setBit(p, x, y);
                else
                    p.row(y)[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
            }
    }
    return p;
}

/// Records what an analysis reports and answers "stop" at the step call number stopAt (1-based;
/// 0 never stops).
class RecordingProgress final : public Progress {
public:
    explicit RecordingProgress(long stopAt = 0)
        : m_stopAt(stopAt)
    {
    }
    void begin(long max) override
    {
        ++begins;
        this->max = max;
    }
    bool step(long position) override
    {
        positions.push_back(position);
        return m_stopAt == 0 || long(positions.size()) != m_stopAt;
    }
    void end() override { ++ends; }

    int begins = 0;
    int ends = 0;
    long max = -1;
    std::vector<long> positions;

private:
    long m_stopAt;
};

} // namespace sift::test
