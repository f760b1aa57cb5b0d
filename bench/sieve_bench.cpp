// How the sieve-equivalent table of a picture compares with that of the particles' true widths.
// Draws white ellipses of known axes on black (600 dpi, one per cell of a jittered grid, lengths
// log-uniform from 0.1 to 2 mm, aspect 0.3 to 1, random angles), runs the flour analysis with the
// extended measures, and prints the share passing each sieve of the default series by number (Q0)
// and by volume (Q3) for: the true widths (minor axis 2b, volume of the true ellipsoid 2a x 2b x 2b),
// the smallest Feret diameter with the largest, and the table's width column with its length.
// The time of the table itself over a million particles comes last.
//
//   bench_sieve_bench [SEED]

#include "analysis/flour_analysis.h"
#include "imaging/picture.h"
#include "stats/sieve_table.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace sift;

int main(int argc, char** argv)
{
    const unsigned seed = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 1;
    const int dpi = 600;
    const double um = 25400.0 / dpi;
    const int cell = 110, columns = 36, rows = 28;
    Picture picture(cell * columns, cell * rows, PixelFormat::Bit1);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> trueWidths, trueLengths;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Length 2a from 100 um to 2 mm, log-uniform; at most the cell less a margin.
            const double length = std::min(100.0 * std::pow(20.0, unit(random)) / um, cell - 8.0);
            const double a = length / 2, b = a * (0.3 + 0.7 * unit(random));
            const double angle = unit(random) * 3.14159265358979;
            const double cx = c * cell + cell / 2.0 + (unit(random) - 0.5) * (cell - 2 * a - 6);
            const double cy = r * cell + cell / 2.0 + (unit(random) - 0.5) * (cell - 2 * a - 6);
            const double cs = std::cos(angle), sn = std::sin(angle);
            bool any = false;
            for (int y = int(cy - a - 2); y <= int(cy + a + 2); ++y)
                for (int x = int(cx - a - 2); x <= int(cx + a + 2); ++x) {
                    const double u = (x + 0.5 - cx) * cs + (y + 0.5 - cy) * sn;
                    const double v = -(x + 0.5 - cx) * sn + (y + 0.5 - cy) * cs;
                    if (u * u / (a * a) + v * v / (b * b) < 1) {
                        picture.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
                        any = true;
                    }
                }
            if (any) {
                trueWidths.push_back(2 * b * um);
                trueLengths.push_back(2 * a * um);
            }
        }
    DisplayOptions display;
    display.backgroundIsBlack = true;
    NullProgress progress;
    const FlourResult result = run(FlourParams { 0 }, picture, display, progress, Drawing::None, Measures::Extended);
    std::vector<double> feretMin, feretMax, width, length;
    for (std::size_t i = 0; i < result.particles.size(); ++i) {
        feretMin.push_back(result.shapes[i].feretMin * um);
        feretMax.push_back(result.shapes[i].feretMax * um);
        width.push_back(double(result.particles[i].width) * um);
        length.push_back(double(result.particles[i].length) * um);
    }
    std::printf(
        "%zu ellipses drawn, %zu particles measured at %d dpi\n\n", trueWidths.size(), result.particles.size(), dpi);
    const auto truth = sieveTable(trueWidths, trueLengths, kDefaultSieveAperturesUm);
    const auto feret = sieveTable(feretMin, feretMax, kDefaultSieveAperturesUm);
    const auto column = sieveTable(width, length, kDefaultSieveAperturesUm);
    std::printf("%8s | %7s %7s %7s | %7s %7s %7s   (passing, %%)\n", "aperture", "Q0 true", "feret", "width", "Q3 true",
        "feret", "width");
    double worstQ0[2] = { 0, 0 }, worstQ3[2] = { 0, 0 };
    for (std::size_t k = 0; k < truth.size(); ++k) {
        std::printf("%8g | %7.1f %7.1f %7.1f | %7.1f %7.1f %7.1f\n", truth[k].apertureUm, 100 * truth[k].passingQ0,
            100 * feret[k].passingQ0, 100 * column[k].passingQ0, 100 * truth[k].passingQ3, 100 * feret[k].passingQ3,
            100 * column[k].passingQ3);
        worstQ0[0] = std::max(worstQ0[0], std::abs(feret[k].passingQ0 - truth[k].passingQ0));
        worstQ0[1] = std::max(worstQ0[1], std::abs(column[k].passingQ0 - truth[k].passingQ0));
        worstQ3[0] = std::max(worstQ3[0], std::abs(feret[k].passingQ3 - truth[k].passingQ3));
        worstQ3[1] = std::max(worstQ3[1], std::abs(column[k].passingQ3 - truth[k].passingQ3));
    }
    std::printf("\nlargest difference from the true table, percentage points: feret_min Q0 %.1f Q3 %.1f; "
                "width column Q0 %.1f Q3 %.1f\n",
        100 * worstQ0[0], 100 * worstQ3[0], 100 * worstQ0[1], 100 * worstQ3[1]);

    std::vector<double> manyW, manyL;
    std::lognormal_distribution<double> size(std::log(200.0), 0.8);
    for (int i = 0; i < 1'000'000; ++i) {
        const double l = size(random);
        manyL.push_back(l);
        manyW.push_back(l * (0.3 + 0.7 * unit(random)));
    }
    const auto start = std::chrono::steady_clock::now();
    const auto table = sieveTable(manyW, manyL, kDefaultSieveAperturesUm);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("table of 1 000 000 particles, 12 sieves: %.1f ms (Q0 at 250 um %.3f)\n", ms, table[5].passingQ0);
    return 0;
}
