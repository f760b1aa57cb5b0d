#pragma once

#include "analysis/contour_tracer.h"
#include "analysis/length_chord.h"
#include "base/pixel_allocator.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sift {

/// Size and shape of one particle, true to size rather than counted in pixel centres: every length is
/// in pixels of the picture and estimates the outline of the object whose pixels are those whose
/// centres it covers.
struct ShapeMeasures {
    /// Equivalent circle diameter sqrt(4 A / pi) of the pixel area A.
    double ecd = 0;
    /// Largest and smallest caliper (Feret) diameter.
    double feretMax = 0;
    double feretMin = 0;
    /// Perimeter of the outer outline.
    double perimeter = 0;
    /// 4 pi A / P^2, at most 1.
    double circularity = 0;
    /// feretMin / feretMax (0 when feretMax is 0).
    double aspect = 0;

    bool operator==(const ShapeMeasures&) const = default;
};

/// The shape measures of a run's particles, in memory of the picture layer's allocator (see ParticleRows).
using ShapeRows = std::vector<ShapeMeasures, PixelAllocator<ShapeMeasures>>;

/// The measures' columns as text writes them: CSV names, the value of each and its decimals (lengths in
/// pixels with 3, the ratios with 4).
inline constexpr std::array<const char*, 6> kShapeMeasureColumns
    = { "ecd", "feret_max", "feret_min", "perimeter_est", "circularity", "aspect" };
inline constexpr std::array<int, 6> kShapeMeasureDecimals = { 3, 3, 3, 3, 4, 4 };
std::array<double, 6> shapeMeasureValues(const ShapeMeasures& m);
/// Value i of m as text, kShapeMeasureDecimals[i] decimals after a point.
std::string shapeMeasureText(const ShapeMeasures& m, std::size_t i);
/// Appends ",ecd,feret_max,feret_min,perimeter_est,circularity,aspect" of m, each as shapeMeasureText.
void appendShapeMeasures(std::string& csv, const ShapeMeasures& m);
/// The table "n,ecd,...,aspect" with a line per particle (n from 1), lines ended by '\n'.
std::string shapeMeasuresCsv(const ShapeRows& shapes);

/// Whether an analysis run also computes the shape measures of every particle it numbers.
enum class Measures { Standard, Extended };

/// Digitisation bias of the caliper diameters. The hull of the pixel centres lies inside the object:
/// in a direction u it reads short by the gap between the object's extreme point and the nearest centre
/// inside it, about 0.3 px at a blunt end, over 1 px at a sharp corner (the pixel-square hull reads long
/// by 1 - gap, so neither fits every shape). The largest diameter adds to the centre hull's diameter an
/// estimate of the gap at both its ends: the probability that the object's cap of depth t beyond the
/// last centre holds no centre is taken as exp(-kFeretCapDensity * a(t)), a(t) the area of the hull's
/// own cap of depth t (the end's shape, sharp or blunt, seen from inside), so the expected gap is the
/// integral of exp(-kFeretCapDensity * a(t)) over t in [0, kFeretCapDepth]. The smallest diameter is
/// estimated alike (see kFeretMinEndOffset). The pixel centres outside the hull (background) bound each gap from above,
/// but too loosely to help: a convex object holding the hull and none of them can still reach 1 to 2 px past the top (2
/// px or more for most particles under 5 px long, about 1.1 px over 10 px), beyond this estimate at almost every end,
/// so the bound is not applied; its midpoint reads particles under 10 px 9 to 27 % long.
inline constexpr double kFeretCapDensity = 1.5;
inline constexpr double kFeretCapDepth = 1.0;
/// The integral is taken by the midpoint rule in kFeretCapSteps steps, and stops once
/// kFeretCapDensity * a(t) passes kFeretCapCutoff (the rest adds under 0.001 px).
inline constexpr int kFeretCapSteps = 2;
inline constexpr double kFeretCapCutoff = 7.0;
/// The smallest diameter. Across the centre hull its least width w (over its edges) reads short by the
/// gaps at both sides, so the hull's estimate is W = min(w + gap(n) + gap(-n), b + 1) + kFeretMinEndOffset,
/// n the normal of the narrowest edge, gap as clippedCapGap, b the lesser side of the rows' bounding box less
/// one (the pixel centres' extent, for particles whose width runs along an axis). As for the largest,
/// the moments give a second estimate, the width of the moments' ellipse 4 sqrt(l2 - kFeretMinMomentShrink)
/// (the pixels of a small particle spread a little wider than its outline), blended as the largest
/// diameter is: W + (M - W) / (1 + (W / L)^2), L = kFeretMinBlendLength / (1 + kFeretMinBlendCorner
/// * min(1, d / kFeretMinBlendDeficit)), d the deficit of kFeretEndOffset. The width never exceeds the
/// largest diameter. The five constants were fitted on rendered shapes of 3 to 80 px, aspects from 0.3 and
/// from 0.5 (seeds 1 to 8, none the accuracy test uses): the least sum over the length bands 3-5, 5-10,
/// 10-20 and 20-80 px of the median error, with every band's median signed error within 2.5 %. The
/// former rule (the hull widened by a square of 0.4 px) read particles of 3 to 5 px 19 % narrow.
inline constexpr double kFeretMinEndOffset = 0.05;
inline constexpr double kFeretMinMomentShrink = 0.04;
inline constexpr double kFeretMinBlendLength = 40.0;
inline constexpr double kFeretMinBlendCorner = 8.0;
inline constexpr double kFeretMinBlendDeficit = 0.0125;
/// The cap gaps tell a blunt end from a sharp one only in part: the centre hull plus both gaps reads an
/// ellipse about 0.2 px long (-kFeretEndOffset) and a triangle or a square about 0.6 px short
/// (kFeretCornerGap + kFeretEndOffset), corners reaching further past the last centres than round ends.
/// Whether a particle has corners shows in its pixels' second moments: an ellipse has the area
/// 4 pi sqrt(l1 l2) of the ellipse of its moments (l1, l2 the covariance's eigenvalues, each with a pixel
/// square's own variance 1 / 12 added), a polygon less (a triangle 17 % less, a square 5 %, an octagon
/// under 1 %); pixels taken for the area make an ellipse read about 1 / N short as well (N the pixels).
/// The moments and N are those of the row-filled pixels: in each row of the contour, those from its
/// leftmost to its rightmost point. So the hull's estimate is
/// H = diameter + both cap gaps + kFeretEndOffset + kFeretCornerGap * min(1, d / kFeretCornerDeficit),
/// d = max(0, 1 - N / (4 pi sqrt(l1 l2)) - 1 / N) the area's deficit from the moments' ellipse.
/// On small particles H errs by the gaps' spread, a few tenths of a pixel whatever the length; the
/// moments give a second estimate, M = 4 sqrt(l1), the length of the moments' ellipse, true for an
/// ellipse at any size but a few per cent off for a polygon by its shape. The two are weighted by the
/// inverse squares of those errors: the largest Feret diameter is H + (M - H) / (1 + (H / L)^2), L the
/// length at which the two errors are alike. M's error grows with the corners, so L falls with the
/// deficit: L = kFeretBlendLength / (1 + kFeretBlendCorner * min(1, d / kFeretBlendDeficit)), about
/// 20 px for a smooth outline (M is trusted over most of the mid sizes) and under 7 px for one with
/// corners. kFeretCapDensity, kFeretEndOffset and the three blend constants were fitted on rendered shapes
/// of 3 to 80 px, aspects from 0.3 and from 0.5 (seeds 1 to 8, none the accuracy test uses): the least
/// mean of the median errors whose 95th percentile is no worse than with a plain L = 6 px; kFeretCornerGap
/// and kFeretCornerDeficit are from an earlier fit (seeds 7 to 12).
inline constexpr double kFeretEndOffset = -0.2;
inline constexpr double kFeretCornerGap = 0.75;
inline constexpr double kFeretCornerDeficit = 0.025;
inline constexpr double kFeretBlendLength = 20.0;
inline constexpr double kFeretBlendCorner = 2.0;
inline constexpr double kFeretBlendDeficit = 0.0125;

/// Perimeter estimator of an 8-connected contour of pixel centres: a * (axial steps) + b * (diagonal
/// steps) - c * (corners, places where the step code changes) is the corner-count estimator, unbiased
/// for straight edges at any angle (the plain 1 / sqrt(2) count reads up to 8 % long); the centre
/// contour runs inside the outline, so a closed one reads 2 pi d short, d its mean inset, which
/// kPerimeterInset adds back.
inline constexpr double kPerimeterAxial = 0.980;
inline constexpr double kPerimeterDiagonal = 1.406;
inline constexpr double kPerimeterCorner = 0.091;
inline constexpr double kPerimeterInset = 0.5;

/// Step counts of a contour P_0 .. P_(N - 1): steps between successive points with |dx| + |dy| == 1
/// (axial) and == 2 (diagonal), and corners: places i where the step into P_i and the step out of it
/// differ, the contour taken as closed (the step out of P_(N - 1) is the first step). Repeated points
/// (steps of length 0) are skipped.
struct ChainCounts {
    int64_t axial = 0;
    int64_t diagonal = 0;
    int64_t corners = 0;

    bool operator==(const ChainCounts&) const = default;
};
ChainCounts chainCounts(const std::vector<Point>& contour);

/// The pixels enclosed by an outer contour P_0 .. P_(N - 1) (the last point repeating P_0), the contour
/// and every hole included, each counted once: by Pick's theorem, A + B / 2 + 1 with A the area of the
/// path through the centres and B its steps. (The engine's fill count leaves out a hole cell that lies
/// right of a contour point, where no run starts.)
int64_t enclosedPixelCount(const std::vector<Point>& contour);

/// Convex hull of a set of points, as its vertices in counter-clockwise order on the screen (y down)
/// starting at the lowest-then-leftmost point, without collinear points. One vertex for a single
/// point, two for points on one line.
void convexHull(const std::vector<Point>& points, std::vector<Point>& hull);

/// Largest and smallest caliper diameter of a convex polygon widened by a square of side pixelSide
/// centred on every point, by rotating calipers: the largest is the largest distance between two
/// vertices of the widened polygon (maxFrom, maxTo), the smallest the least distance between an edge
/// and the vertex farthest from it.
struct CaliperDiameters {
    double max = 0;
    double min = 0;
    double maxFromX = 0, maxFromY = 0, maxToX = 0, maxToY = 0;
};
CaliperDiameters caliperDiameters(const std::vector<Point>& hull, double pixelSide);

/// The expected gap beyond a convex polygon (vertices counter-clockwise as convexHull gives them) past
/// its extreme point in the direction (ux, uy) (a unit vector), as described at kFeretCapDensity.
double capGap(const std::vector<Point>& hull, double ux, double uy);

/// The same gap by the cap's area a(t) measured on the polygon clipped at each sample depth, exactly (the
/// hull is clipped as it is: past its bottom a(t) stays the whole hull's area). The least width's gaps
/// are taken this way: across a particle a few pixels wide the cap reaches the far side.
double clippedCapGap(const std::vector<Point>& hull, double ux, double uy);

/// Computes the shape measures of particles one after another, keeping its work buffers.
class ShapeMeasurer {
public:
    /// The measures of the particle with outer contour P_0 .. P_(N - 1) (N >= 1; the last point repeats
    /// P_0 when N > 1): the ECD from enclosedPixelCount; the largest Feret diameter that of the centre
    /// hull (convexHull) plus capGap at both ends of its diameter (the longest pair of vertices that
    /// LengthChordFinder::hull names, one that does not depend on where the contour starts), corrected and
    /// blended with the moments' length as kFeretEndOffset to kFeretBlendDeficit say, the smallest as
    /// kFeretMinEndOffset to kFeretMinBlendDeficit say, but for a hull of one or two points:
    /// then both are those of the pixel squares' hull (caliperDiameters with side 1), except the largest
    /// of a line (two hull points), which is the distance of its ends plus one lattice step along it;
    /// the perimeter from
    /// chainCounts, that of the equivalent circle for a lone pixel.
    ShapeMeasures measure(const std::vector<Point>& contour);
    /// The same measures, with the convex hull that finder built in its last find(), which must have been
    /// over this contour's points P_0 .. P_(N - 2) (as measureParticle does): the analyses find the
    /// length chord and then measure these, so the hull is not built twice.
    ShapeMeasures measure(const std::vector<Point>& contour, const LengthChordFinder& finder);

private:
    // The measures of the contour whose hull is in m_hull, with a longest pair of vertices from, to, and
    // whose rows are those of finder (when the hull has more than two vertices).
    ShapeMeasures measureOnHull(
        const std::vector<Point>& contour, const LengthChordFinder& finder, std::size_t from, std::size_t to);

    LengthChordFinder m_finder; // builds the hull for measure(contour)
    std::vector<Point> m_hull;
};

} // namespace sift
