/*
 * Tests the reader that turns results text into a HistogramData, and the reader that adds a
 * comparison file to it. readResultsText puts the k-th value of every record into list k, either
 * replacing the lists or appending to them. readComparisonText checks a header of resolution and
 * column count against the loaded data, then fills the comparison lists. Most cases first load a
 * small base file through loaded. They then check that a refused read leaves the values, column
 * count, comparison lists and file resolution as they were. The arbitrary-bytes round checks that
 * every list stays as long as the record count.
 */
#include "output/results_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace sift {
namespace {

using List = std::vector<double>;

// Reads in replace mode into a fresh HistogramData and adds a test failure carrying the reader's
// message if the read is refused, so callers can use the result as a known starting state.
HistogramData loaded(std::string_view text)
{
    HistogramData data;
    const ReadResult r = readResultsText(text, data, false);
    EXPECT_TRUE(r.ok) << r.error;
    return data;
}

TEST(ResultsReader, ReadsPixelFileAsWritten)
{
    // Two records of four values: list 0 takes the first value of each line, list 3 the fourth,
    // and with four columns the fifth list stays empty.
    const HistogramData data = loaded("12 5 40 30 \r\n7 3 15 20 \r\n");
    EXPECT_EQ(data.columnCount, 4);
    EXPECT_EQ(data.values[0], (List { 12, 7 }));
    EXPECT_EQ(data.values[1], (List { 5, 3 }));
    EXPECT_EQ(data.values[2], (List { 40, 15 }));
    EXPECT_EQ(data.values[3], (List { 30, 20 }));
    EXPECT_TRUE(data.values[4].empty());
}

TEST(ResultsReader, FiveValuesFillTheFifthList)
{
    const HistogramData data = loaded("12 5 40 30 8 \r\n7 3 15 20 2 \r\n");
    // The column count follows the number of values on the first line, and a fifth value per
    // record goes to list 4.
    EXPECT_EQ(data.columnCount, 5);
    EXPECT_EQ(data.values[4], (List { 8, 2 }));
}

TEST(ResultsReader, ColumnCountAndRecordLayout)
{
    struct Case {
        const char* text;
        int columns;
        List length;
        List perimeter;
    };
    // The column count comes from the first line alone, while records are always cut after four
    // values. In the second case "1 2 3" then "4 5 6 7 8" gives columns 3 and records {1,2,3,4}
    // and {5,6,7,8}. In the third, twelve values over three lines give three records starting 1, 5
    // and 9.
    const Case cases[] = {
        // Trailing blanks, tabs and blank lines at the end are accepted.
        { "1 2 3 4 \r\n5 6 7 8 \t \r\n\r\n\r\n  \r\n", 4, { 1, 5 }, { 4, 8 } },
        // Fewer than four values on the first line: the records still hold four.
        { "1 2 3\r\n4 5 6 7 8\r\n", 3, { 1, 5 }, { 4, 8 } },
        // A record may span lines and share them; LF-only and CR-only line ends work too.
        { "1 2 3 4\n5 6\n7 8 9 10 11 12\r", 4, { 1, 5, 9 }, { 4, 8, 12 } },
        // A last record that stops short gets 0 for the missing values.
        { "1 2 3 4 \r\n5 6 \r\n", 4, { 1, 5 }, { 4, 0 } },
        // Ctrl+Z ends the file; whatever follows is not read.
        { "1 2 3 4 \r\n\x1a"
          "5 6 7 8 junk\r\n",
            4, { 1 }, { 4 } },
        // An empty first line gives a column count of 0 and records of four.
        { "\r\n1 2 3 4 \r\n", 0, { 1 }, { 4 } },
        // Millimetre values: point, sign, exponent.
        { "1.5 +2. +.25 3e2 \r\n", 4, { 1.5 }, { 300 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const HistogramData data = loaded(c.text);
        // Only lists 0 and 3 are compared, which fixes the first and last value of each four-value
        // record; in the millimetre case 3e2 is the fourth value, read as 300.
        EXPECT_EQ(data.columnCount, c.columns);
        EXPECT_EQ(data.values[0], c.length);
        EXPECT_EQ(data.values[3], c.perimeter);
    }
}

TEST(ResultsReader, DecimalCommaReadsAsThePoint)
{
    // Millimetre files saved where the comma is the decimal separator read as the same file with
    // points; whole-number files are untouched by either separator.
    std::mt19937 rng(14);
    // Each round writes 1 to 6 lines of 4 or 5 values, mixing whole numbers, decimals, fractions
    // with a leading point and exponent forms, then turns every point into a comma.
    for (int round = 0; round < 300; ++round) {
        const int columns = 4 + int(rng() % 2);
        std::string pointText;
        for (int line = 0, lines = 1 + int(rng() % 6); line < lines; ++line) {
            for (int c = 0; c < columns; ++c) {
                const unsigned kind = rng() % 4;
                pointText += kind == 0 ? std::to_string(rng() % 5000)
                    : kind == 1        ? std::to_string(rng() % 50) + "." + std::to_string(rng() % 10000)
                    : kind == 2        ? std::string(".").append(std::to_string(rng() % 100))
                                       : std::to_string(rng() % 9) + ".5e" + std::to_string(int(rng() % 7) - 3);
                pointText += ' ';
            }
            pointText += "\r\n";
        }
        std::string commaText = pointText;
        for (char& ch : commaText)
            if (ch == '.')
                ch = ',';
        SCOPED_TRACE(commaText);
        const HistogramData withPoint = loaded(pointText);
        const HistogramData withComma = loaded(commaText);
        EXPECT_EQ(withComma.columnCount, withPoint.columnCount);
        EXPECT_EQ(withComma.values, withPoint.values);
        HistogramData compared = withPoint;
        // The same comma text behind a header of "600" and the file's own column count must read
        // as a comparison file into lists equal to the point reading, because the loaded data has
        // that column count and resolution.
        const CompareResult r = readComparisonText("600 " + std::to_string(columns) + "\r\n" + commaText, compared);
        ASSERT_EQ(r.status, CompareResult::Status::Read) << r.error;
        EXPECT_EQ(compared.comparison, withPoint.values);
    }
    // Fixed comma forms: "+2," ends on the separator, ",25" starts with it, and "3,5e2" gives 350.
    const HistogramData data = loaded("0,2538 1,5 +2, ,25 3,5e2 \r\n");
    EXPECT_EQ(data.values[0], (List { 0.2538 }));
    EXPECT_EQ(data.values[1], (List { 1.5 }));
    EXPECT_EQ(data.values[2], (List { 2 }));
    EXPECT_EQ(data.values[3], (List { 0.25 }));
    EXPECT_EQ(data.values[4], (List { 350 }));
}

TEST(ResultsReader, TokensOfMoreThan64CharactersAndNegativeSizesAreRefusedWithTheLine)
{
    // 64 digits are one value; 70 would have been read as two, shifting every later column.
    const HistogramData data = loaded(std::string(64, '1') + " 2 3 4\r\n");
    // The 64 ones read as one double near 1.11e63, so the following 2, 3 and 4 stay in lists 1 to
    // 3.
    EXPECT_DOUBLE_EQ(data.values[0][0], 1.1111111111111111e63);
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        { std::string(64, '1') + "222222 3 4\r\n",
            "Ошибка чтения файла: значение «11111111111111111111…» длиннее 64 знаков (строка 1)." },
        { "1 2 3 4\r\n5 6 7 8\r\n9 10 -11 12\r\n", "Ошибка чтения файла: отрицательный размер -11 (строка 3)." },
        { "1 2 3 4\r\n-.25 6 7 8\r\n", "Ошибка чтения файла: отрицательный размер -0.25 (строка 2)." },
    };
    for (const auto& c : cases) {
        // Each bad text is read over a loaded base record. The message quotes an over-long token
        // by its first 20 characters and an ellipsis, and prints a negative size as a number, so
        // "-.25" appears as -0.25. Lines are counted from 1.
        HistogramData kept = loaded("12 5 40 30 \r\n");
        const ReadResult r = readResultsText(c.text, kept, false);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(kept.values[0], (List { 12 }));
    }
}

TEST(ResultsReader, EmptyFileGivesEmptyLists)
{
    HistogramData data = loaded("12 5 40 30 \r\n");
    // After a base record has been loaded, an empty text is still accepted: it leaves column count
    // 0 and no records, since replace mode drops the earlier lists.
    const ReadResult r = readResultsText("", data, false);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(data.columnCount, 0);
    EXPECT_EQ(data.recordCount(), 0u);
}

TEST(ResultsReader, BadTokenStopsTheReadAndKeepsTheData)
{
    // Each text holds a token that is not one number: doubled or lone separators, a semicolon, a
    // word, a file name, an exponent with no digits, a lone point, an exponent beyond the double
    // range, non-ASCII bytes.
    const char* bad[] = {
        "1,5,2 2 3 4 \r\n", // two separators
        "1 2 3 4 \r\n1.5,2 2 3 4\r\n",
        "1 2 3 4 \r\n, 2 3 4\r\n",
        "1 2 3 4 \r\n1;5 2 3 4\r\n",
        "1 2 3 4 \r\n5 6 x 8 \r\n", // a word in a later record
        "img001.bmp 1 2 3 4 \r\n", // the per-file bran table
        "1 2 3 4 \r\n1e 2 3 4\r\n",
        "1 2 3 4 \r\n. 2 3 4\r\n",
        "1 2 3 4 \r\n1e999 2 3 4\r\n",
        "1 2 3 4 \r\n\xd0\x94\xd0\xbb 2 3 4\r\n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        HistogramData data = loaded("9 8 7 6 \r\n");
        // A comparison list is set so the check can show a refused read keeps it, while a
        // successful append empties it (see below).
        data.comparison[0] = { 1 };
        ReadResult r = readResultsText(text, data, false);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("Ошибка чтения файла"), std::string::npos) << r.error;
        // The same text is refused in append mode too, and neither mode leaves a trace in the base
        // record, column count or comparison list.
        r = readResultsText(text, data, true);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(data.values[0], (List { 9 }));
        EXPECT_EQ(data.columnCount, 4);
        EXPECT_EQ(data.comparison[0], (List { 1 }));
    }
    HistogramData data;
    // The message quotes the whole bad token between guillemets and names its line, here the
    // second.
    const ReadResult r = readResultsText("1 2 3 4 \r\n5 6 7,,5 8 \r\n", data, false);
    EXPECT_NE(r.error.find("«7,,5»"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("строка 2"), std::string::npos) << r.error;
}

TEST(ResultsReader, AppendKeepsEarlierRecordsAndEmptiesComparison)
{
    // Append adds the new record after the two loaded ones, and the comparison list is emptied
    // even though only values were read.
    HistogramData data = loaded("3 2 9 10 \r\n1 1 1 4 \r\n");
    data.comparison[0] = { 5 };
    ASSERT_TRUE(readResultsText("7 6 30 20 \r\n", data, true).ok);
    EXPECT_EQ(data.values[0], (List { 3, 1, 7 }));
    EXPECT_EQ(data.values[3], (List { 10, 4, 20 }));
    EXPECT_TRUE(data.comparison[0].empty());

    // Without append the lists are replaced.
    ASSERT_TRUE(readResultsText("8 6 30 20 \r\n", data, false).ok);
    EXPECT_EQ(data.values[0], (List { 8 }));
}

TEST(ResultsReader, AppendWithOtherColumnCountKeepsListsInStep)
{
    // Appending five values to four-value data pads the earlier record's fifth list with 0, so
    // lists 0 to 4 each hold two entries. A later four-value append sets the count back to 4 and
    // empties list 4, and list 0 then holds three.
    HistogramData data = loaded("3 2 9 10 \r\n");
    ASSERT_TRUE(readResultsText("7 6 30 20 5 \r\n", data, true).ok);
    EXPECT_EQ(data.columnCount, 5);
    EXPECT_EQ(data.values[4], (List { 0, 5 }));
    ASSERT_TRUE(readResultsText("1 1 1 4 \r\n", data, true).ok);
    EXPECT_EQ(data.columnCount, 4);
    EXPECT_EQ(data.values[0].size(), 3u);
    EXPECT_TRUE(data.values[4].empty());
}

TEST(ResultsReader, ReadsFromFileAndReportsMissingFile)
{
    // The file is written, read, then removed; the second read must fail with a message and leave
    // the 40 read before.
    const std::string path = ::testing::TempDir() + "results_reader_test.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "12 5 40 30 \r\n";
    }
    HistogramData data;
    EXPECT_TRUE(readResultsFile(path, data, false).ok);
    EXPECT_EQ(data.values[2], (List { 40 }));
    std::remove(path.c_str());
    const ReadResult r = readResultsFile(path, data, false);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(data.values[2], (List { 40 }));
}

TEST(ComparisonReader, ReadsHeaderAndRecords)
{
    HistogramData data = loaded("12 5 40 30 \r\n");
    // The header's trailing words are ignored. Records go to the comparison lists only, and
    // resolutionDiffers stays false because 600 matches the loaded resolution.
    const CompareResult r = readComparisonText("600 4 anything here\r\n1 2 3 4 \r\n5 6 7 8 \r\n", data);
    EXPECT_EQ(r.status, CompareResult::Status::Read);
    EXPECT_FALSE(r.resolutionDiffers);
    EXPECT_EQ(data.comparison[0], (List { 1, 5 }));
    EXPECT_EQ(data.comparison[3], (List { 4, 8 }));
    EXPECT_EQ(data.values[0], (List { 12 }));
}

TEST(ComparisonReader, OtherResolutionIsReportedAndTaken)
{
    HistogramData data = loaded("12 5 40 30 \r\n");
    // A header resolution of 1200 is still read but flagged, and fileResolution takes the file's
    // 1200.
    const CompareResult r = readComparisonText("1200 4\r\n1 2 3 4 \r\n", data);
    EXPECT_EQ(r.status, CompareResult::Status::Read);
    EXPECT_TRUE(r.resolutionDiffers);
    EXPECT_EQ(data.fileResolution, 1200);
}

TEST(ComparisonReader, OtherColumnCountChangesNothing)
{
    HistogramData data = loaded("12 5 40 30 \r\n");
    data.comparison[0] = { 99 };
    // A plain results file: its first record is taken as the header (resolution 12, 5 columns).
    const CompareResult r = readComparisonText("12 5 40 30 \r\n1 2 3 4 \r\n", data);
    EXPECT_EQ(r.status, CompareResult::Status::ColCount);
    EXPECT_EQ(data.comparison[0], (List { 99 }));
    EXPECT_EQ(data.fileResolution, 600);
    EXPECT_EQ(data.columnCount, 4);
}

TEST(ComparisonReader, BadHeaderOrRecordIsAnError)
{
    // Empty text, a header without a column count, a fractional, non-numeric or zero resolution,
    // and a bad record after a good header each give Error and leave the comparison list and
    // resolution untouched.
    const char* bad[]
        = { "", "600\r\n", "600.5 4\r\n1 2 3 4\r\n", "x 4\r\n", "0 4\r\n1 2 3 4\r\n", "1200 4\r\n1 2 3,5, 4\r\n" };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        HistogramData data = loaded("12 5 40 30 \r\n");
        data.comparison[1] = { 7 };
        const CompareResult r = readComparisonText(text, data);
        EXPECT_EQ(r.status, CompareResult::Status::Error);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(data.comparison[1], (List { 7 }));
        EXPECT_EQ(data.fileResolution, 600);
    }
}

// Even rounds draw from number-like characters, odd rounds from any byte, and every third round
// appends. A successful read must leave lists 1 onward as long as the record count. The comparison
// result is ignored: the call only has to return.
TEST(ResultsReader, NeverCrashesOnArbitraryBytes)
{
    std::mt19937 rng(7);
    const std::string alphabet = "0123456789.+-eE \t\r\n\x1a,x\x01\xff";
    for (int round = 0; round < 2000; ++round) {
        std::string text(rng() % 200, ' ');
        for (char& c : text)
            c = round % 2 ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
        HistogramData data;
        const ReadResult r = readResultsText(text, data, round % 3 == 0);
        if (r.ok) {
            for (int k = 1; k < data.valuesPerRecord(); ++k)
                ASSERT_EQ(data.values[std::size_t(k)].size(), data.recordCount());
        }
        (void)readComparisonText(text, data);
    }
}

} // namespace
} // namespace sift
