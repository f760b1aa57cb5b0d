/*
 * Tests the writers that turn a ResultsTable into text. resultsFileContent writes the values after
 * the number column, one CR LF line per particle. handOffContent always writes whole pixels, and
 * comparisonFileContent puts a header of resolution and values per record in front. kFive and kSix
 * are pixel tables; inMillimetres converts a copy. Round trips go back through parseResults,
 * readResultsText and readComparisonText, so the writers and the readers must agree on the format.
 */
#include "output/comparison_writer.h"
#include "output/handoff.h"
#include "output/results_reader.h"
#include "output/results_writer.h"

#include <gtest/gtest.h>

using namespace sift;

namespace {

ResultsTable particles(const std::vector<std::vector<std::string>>& rows)
{
    ResultsTable t;
    // Rows with five values after the number column get the particle titles. Row r goes to table
    // row r + 1, because row 0 holds the titles.
    t.setParticleTitles(rows[0].size() > 5);
    t.setRowCount(int(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            t.setCell(int(c), int(r) + 1, rows[r][c]);
    return t;
}

const ResultsTable kFive
    = particles({ { "1", "100", "50", "5000", "300" }, { "2", "7", "3", "21", "20" }, { "3", "1", "1", "1", "4" } });
const ResultsTable kSix
    = particles({ { "1", "100", "50", "5000", "300", "1000" }, { "2", "7", "3", "21", "20", "0" } });

ResultsTable inMillimetres(ResultsTable t, const MillimetreScale& scale, char separator)
{
    convertToMillimetres(t, scale, separator);
    return t;
}

} // namespace

TEST(ResultsWriter, PixelTableGivesOneLineOfValuesPerParticle)
{
    // The number column is left out, each value is followed by a space and each line ends in CR
    // LF.
    EXPECT_EQ(resultsFileContent(kFive, {}), "100 50 5000 300 \r\n7 3 21 20 \r\n1 1 1 4 \r\n");
    EXPECT_EQ(resultsFileContent(kSix, {}), "100 50 5000 300 1000 \r\n7 3 21 20 0 \r\n");
}

TEST(ResultsWriter, MillimetreTableAsShownOrBackInPixels)
{
    // At 600 dpi and 4 places the expected cells equal pixels times 0,0423 mm for lengths and
    // times 0,0018 for areas. So 100 gives 4,23, 7 gives 0,2961, 5000 gives 9 and 21 gives 0,0378.
    const MillimetreScale scale { 600, 4 };
    const ResultsTable mm = inMillimetres(kFive, scale, ',');
    ResultsFileOptions asShown { false, false, scale, ',' };
    EXPECT_EQ(resultsFileContent(mm, asShown),
        "4,23 2,115 9 12,69 \r\n0,2961 0,1269 0,0378 0,846 \r\n"
        "0,0423 0,0423 0,0018 0,1692 \r\n");
    ResultsFileOptions back { false, true, scale, ',' };
    EXPECT_EQ(resultsFileContent(mm, back), resultsFileContent(kFive, {}));
    // A pixel table is never converted, whatever the answer.
    EXPECT_EQ(resultsFileContent(kFive, { true, true, scale, ',' }), resultsFileContent(kFive, {}));
}

// With 1 or 2 places a groats table leaves FractionDigits at 3; the file still comes back in the
// pixels of the table, because every column starts from the places chosen for the conversion.
TEST(ResultsWriter, GroatsTableComesBackExactlyWithFewPlaces)
{
    for (int places : { 1, 2 }) {
        const MillimetreScale scale { 600, places };
        const ResultsTable mm = inMillimetres(kSix, scale, '.');
        // Converting with 1 or 2 places and writing back to pixels must give the pixel file of
        // kSix exactly.
        EXPECT_EQ(resultsFileContent(mm, { false, true, scale, '.' }), resultsFileContent(kSix, {})) << places;
    }
}

TEST(ResultsWriter, BranTableKeepsItsFileNameColumnAndIsNeverConverted)
{
    // Row 0 holds the file title; each data row holds a file name and one cell with several
    // numbers. The line is the name and then every cell, each followed by a space, so the three
    // empty cells add three trailing spaces.
    ResultsTable bran;
    bran.setRowCount(3);
    const char* header[] = { "Файл", "1", "2", "3", "4" };
    for (int c = 0; c < 5; ++c)
        bran.setCell(c, 0, header[c]);
    bran.setCell(0, 1, "мука.bmp");
    bran.setCell(1, 1, " 123,45 0,500000");
    bran.setCell(0, 2, "b.jpg");
    bran.setCell(1, 2, " 99,00 1,000000");
    const std::string expected = "\xEC\xF3\xEA\xE0.bmp  123,45 0,500000    \r\nb.jpg  99,00 1,000000    \r\n";
    // Even with conversion back to pixels requested, the bran table is written as it stands.
    EXPECT_EQ(resultsFileContent(bran, { false, true, { 600, 4 }, ',' }), expected);
    // The histogram program cannot read it back: its first token is not a number.
    ResultsContent content;
    EXPECT_FALSE(parseResults(expected, content).ok);
}

TEST(ResultsWriter, BadMillimetreCellIsReportedWithItsPlace)
{
    // setCell(2, 3) is column 2 of row 3, and the error names that same row and column.
    ResultsTable mm = inMillimetres(kFive, { 600, 4 }, ',');
    mm.setCell(2, 3, "abc");
    try {
        resultsFileContent(mm, { false, true, { 600, 4 }, ',' });
        FAIL() << "no error";
    } catch (const UnitsError& e) {
        EXPECT_NE(std::string(e.what()).find("Строка 3, столбец 2"), std::string::npos) << e.what();
    }
}

TEST(HandOff, WritesWholePixelsWhateverTheUnit)
{
    // For pixel tables the hand-off gives the same text as the results file.
    EXPECT_EQ(handOffContent(kFive, true, {}, ','), "100 50 5000 300 \r\n7 3 21 20 \r\n1 1 1 4 \r\n");
    EXPECT_EQ(handOffContent(kSix, true, {}, ','), "100 50 5000 300 1000 \r\n7 3 21 20 0 \r\n");
    // Each millimetre table, at 2400 and 600 dpi and 1, 2 or 4 places, must hand off the same
    // whole pixels as the table it came from.
    for (const ResultsTable& pixels : { kFive, kSix })
        for (int dpi : { 2400, 600 })
            for (int places : { 1, 2, 4 }) {
                const MillimetreScale scale { dpi, places };
                const ResultsTable mm = inMillimetres(pixels, scale, ',');
                EXPECT_EQ(handOffContent(mm, false, scale, ','), handOffContent(pixels, true, scale, ','))
                    << dpi << " dpi, " << places << " places";
            }
}

TEST(HandOff, ReadsBackThroughTheHistogramReader)
{
    const ResultsTable mm = inMillimetres(kSix, { 300, 3 }, ',');
    ResultsContent content;
    // The hand-off of kSix reads back as five values per record holding the original pixel counts.
    ASSERT_TRUE(parseResults(handOffContent(mm, false, { 300, 3 }, ','), content).ok);
    EXPECT_EQ(content.columnCount, 5);
    EXPECT_EQ(content.values[0], (std::vector<double> { 100, 7 }));
    EXPECT_EQ(content.values[2], (std::vector<double> { 5000, 21 }));
    EXPECT_EQ(content.values[4], (std::vector<double> { 1000, 0 }));
}

TEST(HandOff, RefusesEmptyAndBranTables)
{
    // An empty table and one whose top-left title marks it as a bran table are both refused.
    EXPECT_THROW(handOffContent(ResultsTable(), true, {}, ','), std::invalid_argument);
    ResultsTable bran = kFive;
    bran.setCell(0, 0, "Файл");
    EXPECT_THROW(handOffContent(bran, true, {}, ','), std::invalid_argument);
}

TEST(ComparisonWriter, HeaderThenTheRecordsOfTheResultsFile)
{
    // The header counts values per record, not table columns: kFive gives 4 and kSix 5. A
    // resolution of 0 and a count of 3 are refused.
    EXPECT_EQ(comparisonFileContent(kFive, {}, 600), "600 4\r\n" + resultsFileContent(kFive, {}));
    EXPECT_EQ(comparisonFileContent(kSix, {}, 1200), "1200 5\r\n100 50 5000 300 1000 \r\n7 3 21 20 0 \r\n");
    EXPECT_THROW(comparisonFileContent(ResultsTable(), {}, 600), std::invalid_argument);
    ResultsTable bran = kFive;
    bran.setCell(0, 0, "Файл");
    EXPECT_THROW(comparisonFileContent(bran, {}, 600), std::invalid_argument);
    EXPECT_THROW(comparisonFileHeader(0, 4), std::invalid_argument);
    EXPECT_THROW(comparisonFileHeader(600, 3), std::invalid_argument);
}

// What "Сравнить..." reads: the comparison file of a table against the results file of another
// with the same number of values, in pixels and in millimetres as shown (comma or point).
TEST(ComparisonWriter, ReadsBackThroughTheComparisonReader)
{
    struct Case {
        ResultsTable loaded;
        ResultsTable compared;
        ResultsFileOptions options;
        int dpi;
    };
    const MillimetreScale scale { 300, 3 };
    const Case cases[] = {
        { kFive, kFive, {}, 600 },
        { kSix, kSix, {}, 2400 },
        { kFive, inMillimetres(kFive, scale, ','), { false, false, scale, ',' }, 300 },
        { kFive, inMillimetres(kFive, scale, '.'), { false, true, scale, '.' }, 300 },
    };
    // Each case loads a pixel results file at the default 600 and reads the other table's
    // comparison file at dpi. The comparison lists must equal that table's results file read
    // directly, and the loaded values keep one entry per data row.
    for (const Case& c : cases) {
        HistogramData data;
        ASSERT_TRUE(readResultsText(resultsFileContent(c.loaded, {}), data, false).ok);
        const std::string file = comparisonFileContent(c.compared, c.options, c.dpi);
        SCOPED_TRACE(file);
        const CompareResult r = readComparisonText(file, data);
        ASSERT_EQ(r.status, CompareResult::Status::Read) << r.error;
        EXPECT_EQ(r.resolutionDiffers, c.dpi != 600);
        EXPECT_EQ(data.fileResolution, c.dpi);
        HistogramData direct;
        ASSERT_TRUE(readResultsText(resultsFileContent(c.compared, c.options), direct, false).ok);
        EXPECT_EQ(data.comparison, direct.values);
        EXPECT_EQ(data.values[0].size(), std::size_t(c.loaded.rowCount() - 1));
    }
    // The plain results file is what gives "ColCount"; the comparison file of the other width too.
    HistogramData data;
    ASSERT_TRUE(readResultsText(resultsFileContent(kFive, {}), data, false).ok);
    // A plain results file reads as a header of resolution 100 and 50 columns, which cannot match
    // 4. kSix's comparison file says 5 columns, and that cannot match either.
    EXPECT_EQ(readComparisonText(resultsFileContent(kFive, {}), data).status, CompareResult::Status::ColCount);
    EXPECT_EQ(readComparisonText(comparisonFileContent(kSix, {}, 600), data).status, CompareResult::Status::ColCount);
}
