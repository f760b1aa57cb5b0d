#include "output/particle_table.h"

#include <gtest/gtest.h>

namespace sift {

TEST(ParticleTable, TitlesAndRowsOfGrainAndGroats)
{
    const ResultsTable empty = particleTable({}, false);
    EXPECT_EQ(empty.rowCount(), 2);
    EXPECT_EQ(empty.columnCount(), 5);
    EXPECT_EQ(empty.cell(0, 0), "№");
    EXPECT_EQ(empty.cell(4, 0), "Периметр");
    EXPECT_EQ(empty.cell(0, 1), "");
    EXPECT_FALSE(empty.hasData());

    const ResultsTable groats = particleTable({ { 10, 6, 40, 28, 38 }, { 3, 3, 4, 8, 4 } }, true);
    ASSERT_EQ(groats.rowCount(), 3);
    ASSERT_EQ(groats.columnCount(), 6);
    EXPECT_EQ(groats.cell(5, 0), "Площадь (светл.)");
    const char* row1[] = { "1", "10", "6", "40", "28", "38" };
    const char* row2[] = { "2", "3", "3", "4", "8", "4" };
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(groats.cell(c, 1), row1[c]);
        EXPECT_EQ(groats.cell(c, 2), row2[c]);
    }
    EXPECT_EQ(particleTable({ { 10, 6, 40, 28, 38 } }, false).columnCount(), 5);
}

} // namespace sift
