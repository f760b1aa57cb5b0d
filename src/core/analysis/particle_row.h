#pragma once

#include <cstdint>

namespace sift {

/// One results row of the grain and groats analyses in whole pixels, before it is written as text
/// (output/particle_table.h). The row's number is its place in the list, from 1.
struct ParticleRow {
    int64_t length = 0;
    int64_t width = 0;
    int64_t area = 0;
    int64_t perimeter = 0;
    /// Groats only: the light interior pixels plus the contour points ("Площадь (светл.)").
    int64_t lightArea = 0;

    bool operator==(const ParticleRow&) const = default;
};

} // namespace sift
