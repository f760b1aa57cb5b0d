/*
 * Tests how ResultsTable resets, resizes and measures its cells, with particle titles filling row
 * 0.
 */
#include "output/results_table.h"

#include <gtest/gtest.h>

using namespace sift;

TEST(ResultsTable, ResetGivesTwoEmptyRowsOfFiveColumns)
{
    ResultsTable t;
    t.setParticleTitles(true);
    t.setRowCount(4);
    t.setCell(0, 1, "1");
    // Reset returns the table to two rows of five columns whatever titles or rows it had, and it
    // then reports no data.
    t.reset();
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.columnCount(), 5);
    EXPECT_EQ(t.cell(0, 0), "");
    EXPECT_FALSE(t.hasData());
}

TEST(ResultsTable, ResizingKeepsCellsAndIgnoresOutsideAccess)
{
    ResultsTable t;
    t.setParticleTitles(false);
    t.setCell(4, 1, "77");
    t.setColumnCount(6);
    EXPECT_EQ(t.cell(0, 0), "№");
    EXPECT_EQ(t.cell(4, 1), "77");
    EXPECT_EQ(t.cell(5, 1), "");
    // Writes and reads outside the table are ignored, and shrinking to one row drops the data
    // cells below it.
    t.setCell(9, 9, "x");
    EXPECT_EQ(t.cell(9, 9), "");
    t.setRowCount(1);
    EXPECT_EQ(t.cell(4, 1), "");
}

TEST(ResultsTable, LongestCellCountsCharactersOfDataRowsOnly)
{
    ResultsTable t;
    t.setParticleTitles(true); // the long titles are not counted
    EXPECT_EQ(t.longestCell(), 0);
    t.setCell(1, 1, "4,23");
    t.setCell(2, 1, "123");
    EXPECT_EQ(t.longestCell(), 4);
    t.setCell(0, 0, "Файл");
    // The width is counted in characters, not UTF-8 bytes, and a file title in row 0 makes the
    // table a bran table.
    t.setCell(0, 1, "Мука"); // four Cyrillic letters, eight bytes
    EXPECT_TRUE(t.isBranTable());
    EXPECT_EQ(t.longestCell(), 4);
}
