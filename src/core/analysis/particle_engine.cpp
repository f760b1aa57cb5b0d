/*
 * Scales part/whole to span; for example, 1/4 of 50 is 12.5, which rounds to 12.
 */
#include "analysis/particle_engine.h"

#include <cmath>

namespace sift {

long progressPosition(std::size_t part, std::size_t whole, long span)
{
    if (whole == 0)
        return 0;
    return long(std::nearbyint(double(part) / double(whole) * double(span)));
}

} // namespace sift
