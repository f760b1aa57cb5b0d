#pragma once

#include "imaging/picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace sift {

// The brightness cuts of a colour map (defined with the map's code).
struct ChannelSumSteps;

/// One byte per pixel of the picture under analysis, stored row by row: 0 background or already
/// erased, 1 object pixel not yet taken by a particle; 2 is either the contour pixel of the particle
/// being worked on (ContourCells::MarkedTwo) or, in a two-level map, a light object pixel; grain leaves
/// each kept kernel as 3 (its outline, ContourCells::KeptOutline) and 5 (its inside). Column 0, column
/// W - 1, row 0 and row H - 1 are always 0, so a walk from an inner cell to any neighbour stays inside
/// the map.
class ParticleMap {
public:
    /// A map of width x height cells, all 0. Throws std::bad_alloc when there is no memory for it.
    ParticleMap(int width, int height);

    /// The map of a 1-bit picture: with a black background every set bit is an object pixel, with a
    /// white one every clear bit. Only the bytes 0 .. (W - 1) div 8 - 1 of each row are read, so the
    /// last 1 to 8 columns stay background; then the frame cells are cleared.
    static ParticleMap fromBit1(const Picture& picture, bool backgroundIsBlack);

    /// The map of a 24-bit picture by brightness m = (B + G + R) div 3 of columns 0 .. W - 2: an object
    /// pixel when m > level on a black background, when m < 255 - level on a white one; then the frame
    /// cells are cleared.
    static ParticleMap fromBrightness(const Picture& picture, int level, bool backgroundIsBlack);

    /// The two-level map of a 24-bit picture by the same brightness m of columns 0 .. W - 2: on a black
    /// background 2 (a light object pixel) when m > inner, else 1 (a dark one) when m > level; on a white
    /// one 2 when m < 255 - inner, else 1 when m < 255 - level; then the frame cells are cleared.
    static ParticleMap fromTwoLevels(const Picture& picture, int level, int inner, bool backgroundIsBlack);

    /// Width W and height H in cells.
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// The cells, row by row (cell (x, y) at index(x, y)).
    uint8_t* data() { return m_cells.get(); }
    const uint8_t* data() const { return m_cells.get(); }
    /// Linear index of cell (x, y).
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(m_width) + std::size_t(x); }
    /// Cell (x, y); no bounds check.
    uint8_t& at(int x, int y) { return m_cells[index(x, y)]; }
    uint8_t at(int x, int y) const { return m_cells[index(x, y)]; }

    /// Sets column 0, column W - 1, row 0 and row H - 1 to 0.
    void clearFrame();

    /// Raster scan for the next non-zero cell at or after (x, y): the rest of row y from x, then the
    /// following rows. On success (x, y) is that cell and true is returned. Only cells inside the frame
    /// can be found, as the frame cells are 0.
    bool findNext(int& x, int& y) const;
    /// As findNext, for the next cell equal to 1 (a two-level map's light cells, 2, are passed over).
    bool findNextOne(int& x, int& y) const;

private:
    struct Uninitialised { };
    ParticleMap(int width, int height, Uninitialised);
    // The map of a 24-bit picture whose cell (x, y) is steps.cell(B + G + R) of pixel (x, y), the last
    // column and the frame 0; throws ImageError for another depth.
    static ParticleMap fromChannelSumSteps(const Picture& picture, const ChannelSumSteps& steps);

    // Frees the cells through the picture layer's allocator, which maps large blocks on populated
    // huge pages: first-touch page faults would otherwise cost more than building the map.
    struct Release {
        std::size_t bytes = 0;
        void operator()(uint8_t* cells) const noexcept;
    };

    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<uint8_t[], Release> m_cells;
};

} // namespace sift
