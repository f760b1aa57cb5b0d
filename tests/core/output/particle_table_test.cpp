#include "analysis/flour_analysis.h"
#include "core/analysis/analysis_fixtures.h"
#include "output/particle_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sift;

namespace {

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
    ParticleMeasure light { 2, 1234567890123, 0, 9, 9, 5, { 5, 6 } };
    const ResultsTable table = particleResultsTable({ dark, light });
    ASSERT_EQ(table.columnCount(), 6);
    EXPECT_EQ(table.cell(5, 0), "Площадь (светл.)");
    EXPECT_EQ(rowText(table, 1), (std::vector<std::string> { "1", "12", "7", "80", "40", "" }));
    EXPECT_EQ(rowText(table, 2), (std::vector<std::string> { "2", "1234567890123", "0", "9", "9", "5" }));
}

TEST(ParticleTable, NoRowsGiveTheResetTable)
{
    EXPECT_EQ(particleResultsTable({}), ResultsTable());
}

TEST(ParticleTable, GrainAndGroatsKeepTheirTitlesWithoutRows)
{
    const ResultsTable empty = particleResultsTable({}, { .titlesWhenEmpty = true });
    EXPECT_EQ(empty.rowCount(), 2);
    EXPECT_EQ(empty.columnCount(), 5);
    EXPECT_EQ(empty.cell(0, 0), "№");
    EXPECT_EQ(empty.cell(4, 0), "Периметр");
    EXPECT_EQ(empty.cell(0, 1), "");
    EXPECT_FALSE(empty.hasData());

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
    EXPECT_EQ(
        particleResultsTable({ { 1, 10, 6, 40, 28, std::nullopt, {} } }, { .titlesWhenEmpty = true }).columnCount(), 5);
}

} // namespace
