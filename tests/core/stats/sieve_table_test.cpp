/*
 * Tests sieveTable, which gives for each aperture the share of particles by number (Q0) and by
 * volume (Q3) whose width is at most that aperture, with each volume taken as pi/6 · L · W² after
 * clamping the width and length. The hand-worked set and the edge cases fix exact values.
 * literalSieveTable re-derives every row from scratch and is compared with sieveTable on random
 * sets. The last test covers parsing and writing aperture lists.
 */
#include "stats/sieve_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

using namespace sift;

namespace {

// Every particle checked against every sieve afresh.
std::vector<SievePassing> literalSieveTable(
    const std::vector<double>& widths, const std::vector<double>& lengths, const std::vector<double>& apertures)
{
    // Reference table: every particle is checked against every aperture, so its cost is apertures
    // × particles.
    std::vector<SievePassing> table;
    for (const double a : apertures) {
        double count = 0, volume = 0, total = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            // A negative width counts as 0, and a length below the width is raised to the width,
            // so each particle has at least the volume of a sphere of its width.
            const double w = widths[i] < 0 ? 0 : widths[i];
            const double l = lengths[i] < w ? w : lengths[i];
            const double v = 3.14159265358979 / 6 * l * w * w;
            total += v;
            // The pass test uses the unclamped width, and a width equal to the aperture passes.
            if (widths[i] <= a) {
                count += 1;
                volume += v;
            }
        }
        // No particles gives Q0 = 0, and a zero total volume gives Q3 = 0 rather than a division
        // by zero.
        table.push_back({ a, widths.empty() ? 0 : count / double(widths.size()), total > 0 ? volume / total : 0 });
    }
    return table;
}

} // namespace

TEST(SieveTable, KnownWidthsGiveExactShares)
{
    // Four particles 50, 100, 100, 300 um wide; lengths 100, 100, 200, 300.
    // Volumes L W^2 (pi/6 cancels): 250 000, 1 000 000, 2 000 000, 27 000 000; total 30 250 000.
    const std::vector<double> widths { 100, 50, 300, 100 };
    const std::vector<double> lengths { 100, 100, 300, 200 };
    // Widths are given in no particular order. At aperture 100 the widths 50, 100 and 100 pass: Q0
    // = 3/4 and Q3 = (250 000 + 1 000 000 + 2 000 000) / 30 250 000.
    const auto table = sieveTable(widths, lengths, { 45, 50, 63, 100, 125, 300, 2000 });
    const double total = 30'250'000;
    const SievePassing expected[] = {
        { 45, 0, 0 },
        { 50, 0.25, 250'000 / total }, // a width equal to the aperture passes
        { 63, 0.25, 250'000 / total },
        { 100, 0.75, 3'250'000 / total },
        { 125, 0.75, 3'250'000 / total },
        { 300, 1, 1 },
        { 2000, 1, 1 },
    };
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(expected[i].apertureUm);
        EXPECT_EQ(table[i].apertureUm, expected[i].apertureUm);
        EXPECT_DOUBLE_EQ(table[i].passingQ0, expected[i].passingQ0);
        EXPECT_DOUBLE_EQ(table[i].passingQ3, expected[i].passingQ3);
    }
}

TEST(SieveTable, LengthBelowWidthCountsAsWidthAndEdgeCases)
{
    // A "length" below the width (a width column larger than the length) is a sphere of the width.
    const auto table = sieveTable({ 10, 20 }, { 5, 20 }, { 10 });
    // Width 10 with length 5 becomes 10 · 10² = 1000, and width 20 gives 8000; only the first
    // passes aperture 10.
    EXPECT_DOUBLE_EQ(table[0].passingQ3, 1000.0 / (1000.0 + 8000.0));
    // No particles: shares 0; zero widths: Q3 stays 0 instead of dividing by a zero volume.
    EXPECT_EQ(sieveTable({}, {}, { 45 })[0].passingQ0, 0);
    // Zero widths all pass, so Q0 = 1, but their volumes are 0, so Q3 falls back to 0.
    const auto flat = sieveTable({ 0, 0 }, { 3, 4 }, { 45 });
    EXPECT_EQ(flat[0].passingQ0, 1);
    EXPECT_EQ(flat[0].passingQ3, 0);
    // Width and length lists of different sizes are refused.
    EXPECT_THROW(sieveTable({ 1, 2 }, { 1 }, { 45 }), std::invalid_argument);
}

TEST(SieveTable, MatchesLiteralTableOnRandomSets)
{
    // A fixed seed keeps every round reproducible.
    std::mt19937 random(17);
    for (int round = 0; round < 50; ++round) {
        std::lognormal_distribution<double> size(std::log(200.0), 0.8);
        std::uniform_real_distribution<double> aspect(0.2, 1.0);
        const std::size_t n = 1 + random() % 300;
        std::vector<double> widths, lengths;
        for (std::size_t i = 0; i < n; ++i) {
            const double l = size(random);
            // Whole micrometres now and then, so that widths fall exactly on an aperture.
            const double w = round % 2 ? std::round(l * aspect(random)) : l * aspect(random);
            widths.push_back(w);
            lengths.push_back(l);
        }
        std::vector<double> apertures = kDefaultSieveAperturesUm;
        // Adding the first width as an aperture ensures at least one width lies exactly on an
        // aperture.
        apertures.push_back(widths[0]);
        const auto fast = sieveTable(widths, lengths, apertures);
        const auto slow = literalSieveTable(widths, lengths, apertures);
        for (std::size_t k = 0; k < apertures.size(); ++k) {
            EXPECT_DOUBLE_EQ(fast[k].passingQ0, slow[k].passingQ0) << round << " " << apertures[k];
            // Q3 sums volumes in a different order from the reference, so it gets an absolute
            // tolerance.
            EXPECT_NEAR(fast[k].passingQ3, slow[k].passingQ3, 1e-12) << round << " " << apertures[k];
        }
    }
}

TEST(SieveTable, ListText)
{
    struct Case {
        const char* text;
        std::optional<std::vector<double>> list;
    };
    // Commas, semicolons, spaces and tabs all separate entries. Empty lists, text, zero, negative
    // or too-large values and unit suffixes give nullopt.
    const Case cases[] = {
        { "45, 63, 90", std::vector<double> { 45, 63, 90 } },
        { "90;45 63\t63", std::vector<double> { 45, 63, 90 } }, // sorted, repeats dropped
        { "22.5,45", std::vector<double> { 22.5, 45 } },
        { "", std::nullopt },
        { " , ", std::nullopt },
        { "45, abc", std::nullopt },
        { "45, 0", std::nullopt },
        { "-45", std::nullopt },
        { "1e9", std::nullopt },
        { "45мкм", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseSieveList(c.text), c.list) << c.text;
    // Writing keeps the given order and uses a decimal point.
    EXPECT_EQ(sieveListText({ 45, 22.5, 2000 }), "45, 22.5, 2000");
    // This round trip only holds if the defaults are already ascending and free of repeats, since
    // parsing sorts and drops duplicates.
    EXPECT_EQ(parseSieveList(sieveListText(kDefaultSieveAperturesUm)), kDefaultSieveAperturesUm);
}
