#pragma once

#include "analysis/contour_tracer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sift {

/// The contour lists of one run, kept compactly: the start point of each and one byte per step
/// (its direction code). A traced contour only ever steps to an 8-neighbour, so nothing is lost.
class ContourStore {
public:
    /// Stores a contour whose consecutive points are 8-neighbours; returns its id (0, 1, 2, ...).
    std::size_t add(const std::vector<Point>& contour);
    /// Replaces out by the points of contour id.
    void get(std::size_t id, std::vector<Point>& out) const;
    /// Number of points of contour id.
    std::size_t pointCount(std::size_t id) const { return m_entries[id].count; }
    /// First point of contour id.
    Point start(std::size_t id) const { return m_entries[id].start; }
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        Point start;
        std::size_t count = 0;
        std::size_t offset = 0;
    };
    std::vector<Entry> m_entries;
    std::vector<uint8_t> m_codes;
};

} // namespace sift
