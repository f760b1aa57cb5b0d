/*
 * Tests particleResultsTable, which turns measured particles into a ResultsTable with a title row
 * and one row per particle. The table keeps its rows as numbers, so a randomized test checks it
 * against literalTable, the same data written cell by cell as text. That test covers reads out of
 * range, the widest cell, equality both ways and the result of each kind of later change. Other
 * tests cover the optional light-area column and what an empty list gives with and without
 * titlesWhenEmpty.
 */
#include "analysis/flour_analysis.h"
#include "core/analysis/analysis_fixtures.h"
#include "output/particle_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace sift;

namespace {

// Reads every column of one row as text, so whole rows can be compared at once.
std::vector<std::string> rowText(const ResultsTable& table, int row)
{
    std::vector<std::string> cells;
    for (int c = 0; c < table.columnCount(); ++c)
        cells.push_back(table.cell(c, row));
    return cells;
}

TEST(ParticleTable, AFlourRunBecomesTitlesAndOneTextRowPerParticle)
{
    NullProgress progress;
    const FlourResult result = run(FlourParams { 0 },
        test::binaryPicture(60, 30, { "##......###", "##.........", "...........", "....#......" }, 10, 10),
        DisplayOptions {}, progress);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    const ResultsTable table = particleResultsTable(result.particles);
    // No empty last row: the titles and the two numbered particles (the lone pixel has no row).
    ASSERT_EQ(table.rowCount(), 3);
    ASSERT_EQ(table.columnCount(), 5);
    EXPECT_EQ(rowText(table, 0), (std::vector<std::string> { "№", "Длина", "Ширина", "Площадь", "Периметр" }));
    EXPECT_EQ(rowText(table, 1), (std::vector<std::string> { "1", "1", "1", "5", "5" }));
    EXPECT_EQ(rowText(table, 2), (std::vector<std::string> { "2", "2", "0", "5", "5" }));
    EXPECT_TRUE(table.hasData());
}

TEST(ParticleTable, LightAreaAddsTheSixthColumn)
{
    ParticleMeasure dark { 1, 12, 7, 80, 40, std::nullopt, { 3, 4 } };
    // One light area is enough to add the sixth column, and a 13-digit length is written out in
    // full.
    ParticleMeasure light { 2, 1234567890123, 0, 9, 9, 5, { 5, 6 } };
    const ResultsTable table = particleResultsTable({ dark, light });
    ASSERT_EQ(table.columnCount(), 6);
    EXPECT_EQ(table.cell(5, 0), "Площадь (светл.)");
    // A particle without a light area leaves that cell empty.
    EXPECT_EQ(rowText(table, 1), (std::vector<std::string> { "1", "12", "7", "80", "40", "" }));
    EXPECT_EQ(rowText(table, 2), (std::vector<std::string> { "2", "1234567890123", "0", "9", "9", "5" }));
}

TEST(ParticleTable, NoRowsGiveTheResetTable)
{
    // No particles and no options give a table equal to a default-constructed one.
    EXPECT_EQ(particleResultsTable({}), ResultsTable());
}

TEST(ParticleTable, GrainAndGroatsKeepTheirTitlesWithoutRows)
{
    const ResultsTable empty = particleResultsTable({}, { .titlesWhenEmpty = true });
    // The title row and one empty data row, which hasData does not count as data.
    EXPECT_EQ(empty.rowCount(), 2);
    EXPECT_EQ(empty.columnCount(), 5);
    EXPECT_EQ(empty.cell(0, 0), "№");
    EXPECT_EQ(empty.cell(4, 0), "Периметр");
    EXPECT_EQ(empty.cell(0, 1), "");
    EXPECT_FALSE(empty.hasData());

    // lightColumn forces the sixth column even with no rows.
    const ResultsTable emptyGroats = particleResultsTable({}, { .lightColumn = true, .titlesWhenEmpty = true });
    EXPECT_EQ(emptyGroats.rowCount(), 2);
    EXPECT_EQ(emptyGroats.columnCount(), 6);
    EXPECT_EQ(emptyGroats.cell(5, 0), "Площадь (светл.)");

    const ResultsTable groats = particleResultsTable(
        { { 1, 10, 6, 40, 28, 38, {} }, { 2, 3, 3, 4, 8, 4, {} } }, { .lightColumn = true, .titlesWhenEmpty = true });
    ASSERT_EQ(groats.rowCount(), 3);
    ASSERT_EQ(groats.columnCount(), 6);
    EXPECT_EQ(groats.cell(5, 0), "Площадь (светл.)");
    EXPECT_EQ(rowText(groats, 1), (std::vector<std::string> { "1", "10", "6", "40", "28", "38" }));
    EXPECT_EQ(rowText(groats, 2), (std::vector<std::string> { "2", "3", "3", "4", "8", "4" }));
    // Without lightColumn and with no light area, the table keeps five columns.
    EXPECT_EQ(
        particleResultsTable({ { 1, 10, 6, 40, 28, std::nullopt, {} } }, { .titlesWhenEmpty = true }).columnCount(), 5);
}

// The table as text cells written one by one, as a reader of the cells must see it.
ResultsTable literalTable(const ParticleRows& rows, bool light)
{
    ResultsTable table;
    // The sixth title is present only when light is true.
    table.setParticleTitles(light);
    table.setRowCount(int(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ParticleMeasure& m = rows[i];
        const int r = int(i) + 1;
        for (const auto& [c, v] : { std::pair { 0, m.number }, std::pair { 1, m.length }, std::pair { 2, m.width },
                 std::pair { 3, m.area }, std::pair { 4, m.perimeter } })
            table.setCell(c, r, std::to_string(v));
        // A missing light area leaves cell 5 unset.
        if (m.lightArea)
            table.setCell(5, r, std::to_string(*m.lightArea));
    }
    return table;
}

// Rows kept as numbers read as the literal text table, cell by cell and in its widest cell, and every
// change below the titles (a cell, the row or column count) leaves what the same change leaves on text.
TEST(ParticleTable, RowsKeptAsNumbersReadAsTheTextTable)
{
    // The fixed seed makes every round reproducible.
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int64_t> value(0, 2'000'000);
    std::uniform_int_distribution<int> digits(0, 12);
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + int(rng() % 40);
        const bool someLight = round % 3 == 0;
        ParticleRows rows;
        for (int i = 0; i < count; ++i) {
            ParticleMeasure m { i + 1, value(rng), value(rng) % 1000, value(rng), value(rng) % 5000, std::nullopt,
                { int(rng() % 100), int(rng() % 100) } };
            // Taking length modulo 2 to the power 3 × digits varies its digit count: a digits
            // value of 0 gives modulo 1 and so 0, while 7 or more leaves values up to 2,000,000 as
            // they are.
            m.length = m.length % (int64_t(1) << (3 * digits(rng)));
            if (someLight && rng() % 2)
                m.lightArea = value(rng) % 777;
            rows.push_back(m);
        }
        // The sixth column is expected only when at least one row has a light area.
        const bool light = std::any_of(rows.begin(), rows.end(), [](const ParticleMeasure& m) { return m.lightArea; });
        const ResultsTable literal = literalTable(rows, light);
        ResultsTable numeric = particleResultsTable(rows);
        ASSERT_EQ(numeric.rowCount(), literal.rowCount());
        ASSERT_EQ(numeric.columnCount(), literal.columnCount());
        // Indexes run from -1 to one past the last row and column, so out-of-range reads must
        // agree too.
        for (int r = -1; r <= literal.rowCount(); ++r)
            for (int c = -1; c <= literal.columnCount(); ++c)
                ASSERT_EQ(numeric.cell(c, r), literal.cell(c, r)) << round << ": " << c << ", " << r;
        EXPECT_EQ(numeric.longestCell(), literal.longestCell()) << round;
        EXPECT_TRUE(numeric == literal && literal == numeric);

        // The same change on both: a cell below the titles, the row count, the column count, a title.
        ResultsTable changed = literal;
        // rowCount ranges from 1 to count + 3, so the table may shrink or grow; columns ranges
        // from 0 to 7.
        const int row = 1 + int(rng() % unsigned(count)), rowCount = 1 + int(rng() % unsigned(count + 3)),
                  columns = int(rng() % 8);
        for (ResultsTable* t : { &numeric, &changed })
            switch (round % 4) {
            case 0:
                t->setCell(1, row, "0,25");
                break;
            case 1:
                t->setRowCount(rowCount);
                break;
            case 2:
                t->setColumnCount(columns);
                break;
            case 3:
                t->setCell(0, 0, "N");
                break;
            }
        ASSERT_EQ(numeric.rowCount(), changed.rowCount());
        ASSERT_EQ(numeric.columnCount(), changed.columnCount());
        for (int r = 0; r < changed.rowCount(); ++r)
            for (int c = 0; c < changed.columnCount(); ++c)
                ASSERT_EQ(numeric.cell(c, r), changed.cell(c, r)) << round << ": " << c << ", " << r;
        EXPECT_EQ(numeric.longestCell(), changed.longestCell()) << round;
    }
}

} // namespace
