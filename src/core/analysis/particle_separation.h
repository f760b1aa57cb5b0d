#pragma once

#include "base/colour.h"
#include "imaging/picture.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sift {

/// A particle mask: width x height cells in rows, 1 for a particle pixel, 0 for background.
struct ParticleMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells;

    uint8_t at(int x, int y) const { return cells[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

/// How touching particles are told apart.
///
/// D is the Euclidean distance of every particle pixel to the nearest background pixel (the cells
/// outside the picture count as background), a background pixel's being 0. The markers are the regional
/// maxima of the h-maxima transform of D (D reconstructed by dilation from D - heightTolerance): a hill
/// of D that rises less than heightTolerance above the pass to a higher one leaves no marker of its own,
/// so the small bumps of an irregular outline do not start particles. The watershed floods the particle
/// pixels from the markers in falling order of D (watershed()). Two neighbouring basins stay one
/// particle unless their pass, the highest D on the pixel pairs where they meet, is below neckRatio
/// times the peak D of each: the neck must be clearly narrower than both sides. Basins are joined from
/// the highest pass down, a joined basin's peak being the higher of the two. Where two particles then
/// meet, the pixels of the one with the lower label that touch the other (8-neighbours) are cut, which
/// leaves the two 8-separated.
struct SeparationParams {
    double heightTolerance = 1.0;
    double neckRatio = 0.7;

    bool operator==(const SeparationParams&) const = default;
};

/// The squared Euclidean distance of every cell to the nearest background cell (0 on background; the
/// cells outside the mask are background), exact, by separable lower envelopes of parabolas.
std::vector<uint32_t> squaredDistanceTransform(const ParticleMask& mask);

/// Morphological reconstruction by dilation of marker under limit (marker <= limit everywhere), over
/// 8-neighbours, restricted to the cells where mask is 1 (elsewhere the result is the limit's value).
std::vector<double> reconstructByDilation(
    const std::vector<double>& marker, const std::vector<double>& limit, const ParticleMask& mask);

/// 1 for the cells of the mask in a regional maximum of values: an 8-connected plateau of mask cells of
/// equal value none of whose mask neighbours is higher.
std::vector<uint8_t> regionalMaxima(const std::vector<double>& values, const ParticleMask& mask);

/// The markers of separation: regionalMaxima of the h-maxima transform of the distance sqrt(squared).
std::vector<uint8_t> separationMarkers(const std::vector<uint32_t>& squared, const ParticleMask& mask, double h);

/// Labels of the marker-controlled watershed of the mask cells on squared (the distances). The 8-connected
/// groups of marker cells are numbered 1, 2, ... in raster order of their first cell. Then, for each
/// level of squared from the highest down, the unlabelled mask cells at or above it are flooded in rounds:
/// in a round, every unlabelled cell at or above the level with a labelled 8-neighbour takes the least
/// label among those neighbours, all at once; rounds go on until none does. Cells never reached keep 0.
std::vector<uint32_t> watershed(
    const std::vector<uint32_t>& squared, const std::vector<uint8_t>& markers, const ParticleMask& mask);

/// The cells to cut (indices y * width + x, ascending) so that the mask's touching particles come apart.
/// Each 8-connected blob of the mask is separated on its own, the rest of the mask counting as
/// background (a blob under 3 cells wide or high is left whole).
std::vector<uint32_t> separationCuts(const ParticleMask& mask, const SeparationParams& params = {});

/// The particle mask of a 1-bit picture (particleBit the bit value of a particle pixel).
ParticleMask maskOfBit1(const Picture& picture, bool particleBit);

/// The mask of any picture by a predicate on its colours.
ParticleMask maskOf(const Picture& picture, const std::function<bool(Colour)>& isParticle);

/// Cuts a picture along cuts: a 1-bit picture gets the background bit (not particleBit) at every cut, a
/// 24-bit one the background colour.
void applyCuts(Picture& picture, const std::vector<uint32_t>& cuts, bool particleBit, Colour background);

/// Separates the touching particles of a picture in place, the particles being those the analyses
/// see: a 1-bit picture's set bits on a black background and its clear bits on a white one; a 24-bit
/// picture's pixels of brightness (B + G + R) div 3 above level on a black background, below
/// 255 - level on a white one. The cuts get the background (black or white). Returns the cuts.
/// Other formats are left as they are (no cuts).
std::vector<uint32_t> separateTouching(
    Picture& picture, bool backgroundIsBlack, int level = 0, const SeparationParams& params = {});

/// A copy of a picture with its touching particles separated (separateTouching), and the cuts: 1-bit
/// and 24-bit pictures are copied as they are, others converted to 24 bits first.
struct SeparatedPicture {
    Picture picture;
    std::vector<uint32_t> cuts;
};
SeparatedPicture separatedCopy(
    const Picture& picture, bool backgroundIsBlack, int level = 0, const SeparationParams& params = {});

/// The colour in which the cuts are drawn on the analyses' pictures.
inline constexpr Colour kCutColour = 0x00FF00FF; // magenta

/// Draws the cuts onto a picture of the same size in colour: a 24-bit picture, or an 8-bit one whose
/// palette gets the colour when it lacks it and has room (else the nearest entry is taken).
void drawCuts(Picture& picture, const std::vector<uint32_t>& cuts, Colour colour = kCutColour);

} // namespace sift
