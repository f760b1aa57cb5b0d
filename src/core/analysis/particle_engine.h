#pragma once

#include "analysis/contour_tracer.h"
#include "analysis/particle_map.h"
#include "base/progress.h"
#include "imaging/draw_indexed.h"
#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sift {

/// Receives every particle whose contour list survives the scan phase: it does not touch the frame
/// and N >= F. Particles that were dropped are only counted.
class ParticleSink {
public:
    virtual ~ParticleSink() = default;
    /// index is k, the particle's place among all particles found (dropped ones included); contour is
    /// its list P_0 .. P_(N - 1); fillCount the pixels its fill covered (holes included).
    virtual void kept(std::size_t index, const std::vector<Point>& contour, int64_t fillCount) = 0;
};

/// What the scan phase leaves: K, the number of particles found, and whether it was stopped.
struct ScanPhase {
    std::size_t found = 0;
    bool cancelled = false;
};

/// The scan phase of the particle engine on a map built from a binary picture (flour and binary
/// contours). From (1, 1) the map is scanned in raster order for a non-zero cell; each one starts a
/// particle whose outer contour is traced (TraceTest::NonZero). The particle touches the frame when a
/// contour point lies on x = 1, x = W - 9, y = 1 or y = H - 2. Its contour points are marked 2; when
/// N >= filter, from every point but the last that has a 1 to its right a run goes right, clearing cells
/// up to the next contour cell or column W - 1 (background holes included), counting them and, unless
/// the particle touches the frame, painting them in fillSlot into canvas (when not null; a canvas of
/// the map's size). Then the contour points are cleared; a particle that touches the frame
/// or has N < filter is dropped (with N < filter its inside stays in the map and is found again, one
/// layer at a time). After each particle progress.step(round(sy / (H - 1) * 50)) is the poll point.
ScanPhase scanBinaryMap(
    ParticleMap& map, int filter, IndexedCanvas* canvas, uint8_t fillSlot, ParticleSink& sink, Progress& progress);

/// True when a contour point lies on one of the frame lines x = 1, x = right, y = 1, y = bottom.
bool touchesFrame(const std::vector<Point>& contour, int right, int bottom);

/// round(part / whole * span) with halves to even, as the progress positions are computed; 0 when
/// whole is 0.
long progressPosition(std::size_t part, std::size_t whole, long span);

} // namespace sift
