/*
 * Tests the export writers that turn a ResultsTable into tab-separated, fixed-width, DIF, RTF and
 * CSV bytes. Fixed-width, DIF and RTF text is written in Windows-1251 through toCp1251, while CSV
 * is UTF-8 after a byte order mark. exportCell changes the decimal separator of millimetre cells
 * only, and RTF cells skip it. The table helper puts titles in row 0 and data from row 1, and
 * RecordingProgress logs each progress call so the rows that writeExport reports can be checked.
 */
#include "output/cp1251.h"
#include "output/csv_writer.h"
#include "output/export_writer.h"
#include "output/rtf_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace sift;

namespace {

ResultsTable table(const std::vector<std::vector<std::string>>& rows)
{
    ResultsTable t;
    // More than five cells in the first row turns on the sixth, light-area title; an empty list
    // gets the five plain titles.
    t.setParticleTitles(rows.empty() ? false : rows[0].size() > 5);
    // One row more than the data, for the title row.
    t.setRowCount(int(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            t.setCell(int(c), int(r) + 1, rows[r][c]);
    return t;
}

// A pixel table with a decimal comma; 96 is the resolution that gives the RTF cell edges 1458 and
// 2917 seen below.
const ExportOptions pixelsComma { true, true, 96 };

class RecordingProgress : public Progress {
public:
    void begin(long max) override { events.push_back("begin " + std::to_string(max)); }
    bool step(long position) override
    {
        events.push_back(std::to_string(position));
        // Always returns true, so no writer stops early.
        return true;
    }
    void end() override { events.push_back("end"); }
    std::vector<std::string> events;
};

} // namespace

TEST(Cp1251, EncodesCyrillicAndMarksTheRest)
{
    EXPECT_EQ(toCp1251("12,5\t"), "12,5\t");
    EXPECT_EQ(toCp1251("Длина"), "\xC4\xEB\xE8\xED\xE0");
    EXPECT_EQ(toCp1251("№ Ёё яА"), "\xB9 \xA8\xB8 \xFF\xC0");
    EXPECT_EQ(toCp1251("€—«»"), "\x88\x97\xAB\xBB");
    // Characters that have no byte in the code page become one '?' each, whatever their UTF-8
    // length.
    EXPECT_EQ(toCp1251("ä中😀"), "???"); // not in the code page
    // A bad or cut-short UTF-8 sequence gives one '?' per byte: 0xFF cannot start a character and
    // 0xC3 has no continuation byte.
    EXPECT_EQ(toCp1251("a\xFF\xC3"), "a??"); // malformed and cut-short sequences
    // The overlong pair gives two '?' and the three-byte surrogate gives three, again one per
    // byte.
    EXPECT_EQ(toCp1251("\xC0\xAF\xED\xA0\x80"), "?????"); // overlong form, surrogate
}

TEST(ExportCell, ChangesOnlyTheFirstSeparatorOfMillimetreCells)
{
    const ExportOptions mmComma { false, true, 96 };
    const ExportOptions mmPoint { false, false, 96 };
    EXPECT_EQ(exportCell("12.5", mmComma), "12,5");
    EXPECT_EQ(exportCell("12.5", mmPoint), "12.5");
    EXPECT_EQ(exportCell("12,5", mmPoint), "12.5");
    // Only the first separator changes, so the second point stays.
    EXPECT_EQ(exportCell("1.2.3", mmComma), "1,2.3");
    EXPECT_EQ(exportCell("12", mmComma), "12");
    EXPECT_EQ(exportCell("12.5", pixelsComma), "12.5"); // pixel tables and bran tables pass unchanged
    // A pixel table keeps its comma and its leading space even when a decimal point is chosen.
    EXPECT_EQ(exportCell(" 12,50", ExportOptions { true, false, 96 }), " 12,50");
}

TEST(ExportWriter, FormatNamesAndFilters)
{
    EXPECT_EQ(exportExtension(ExportFormat::Dif), "dif");
    EXPECT_EQ(exportExtension(ExportFormat::Prn), "prn");
    EXPECT_EQ(exportFilter(ExportFormat::Txt), "Текстовый файл (*.txt)|*.txt");
    EXPECT_EQ(exportFilter(ExportFormat::Rtf), "Текст в формате RTF (*.rtf)|*.rtf");
    EXPECT_EQ(exportFilter(ExportFormat::Dif), "Формат обмена данными (*.dif)|*.dif");
    EXPECT_EQ(exportFilter(ExportFormat::Prn), "Форматированный текст (*.prn)|*.prn");
    EXPECT_EQ(exportFilter(ExportFormat::Csv), "Таблица CSV (*.csv)|*.csv");
    // ExportFormat(5) names none of the five formats and throws invalid_argument.
    EXPECT_THROW(exportExtension(ExportFormat(5)), std::invalid_argument);
}

TEST(ExportWriter, TabSeparatedTextHasNoTitleRowAndATabAfterEveryCell)
{
    const ResultsTable t = table({ { "1", "12", "7", "60", "30" }, { "2", "5", "3", "15", "12" } });
    // There is no title row, a tab follows the last cell too, and each row ends in CR LF.
    EXPECT_EQ(exportBytes(t, ExportFormat::Txt, pixelsComma), "1\t12\t7\t60\t30\t\r\n2\t5\t3\t15\t12\t\r\n");
    const ResultsTable mm = table({ { "1", "4.23", "2.1", "9", "12.5" } });
    // Millimetre cells take the chosen decimal separator.
    EXPECT_EQ(exportBytes(mm, ExportFormat::Txt, { false, true, 96 }), "1\t4,23\t2,1\t9\t12,5\t\r\n");
    EXPECT_EQ(exportBytes(mm, ExportFormat::Txt, { false, false, 96 }), "1\t4.23\t2.1\t9\t12.5\t\r\n");
}

TEST(ExportWriter, FixedWidthPadsToOneMoreThanTheLongestDataCell)
{
    // The longest data cell has 4 characters; the long titles do not count.
    const ResultsTable t = table({ { "1", "4.23", "2.1", "9", "1.5" }, { "2", "10", "0.5", "12", "3" } });
    // The width is 4 + 1 = 5, so "1" gets four spaces and "4,23" one; every cell, the last
    // included, is padded.
    EXPECT_EQ(exportBytes(t, ExportFormat::Prn, { false, true, 96 }),
        "1    4,23 2,1  9    1,5  \r\n"
        "2    10   0,5  12   3    \r\n");

    ResultsTable bran;
    bran.setCell(0, 0, "Файл");
    bran.setCell(0, 1, "Мука");
    bran.setCell(1, 1, "1");
    // Width is counted in characters, not UTF-8 bytes, so the 4-character name also gives a width
    // of 5; the table has five columns, two of them filled.
    EXPECT_EQ(exportBytes(bran, ExportFormat::Prn, pixelsComma),
        "\xCC\xF3\xEA\xE0 1    " // the Cyrillic name is 4 characters, 4 bytes
        "               \r\n"); // three empty cells
}

TEST(ExportWriter, DifHasTheHeaderAndOneTuplePerDataRow)
{
    const ResultsTable t
        = table({ { "1", "12", "7", "60", "30" }, { "2", "5", "3", "15", "12" }, { "3", "8", "8", "50", "28" } });
    // The header gives 5 vectors for the columns and 3 tuples for the data rows; the title row is
    // not written.
    std::string expected = "TABLE\r\n0,1\r\n\"SIFTLAB\"\r\nVECTORS\r\n0,5\r\n\"\"\r\nTUPLES\r\n0,3\r\n\"\"\r\n"
                           "DATA\r\n0,0\r\n\"\"\r\n";
    for (int r = 1; r <= 3; ++r) {
        expected += "-1,0\r\nBOT\r\n";
        for (int c = 0; c < 5; ++c)
            expected += "1,0\r\n\"" + t.cell(c, r) + "\"\r\n";
    }
    expected += "-1,0\r\nEOD\r\n";
    // Pixel cells are written unchanged inside quotes.
    EXPECT_EQ(exportBytes(t, ExportFormat::Dif, pixelsComma), expected);

    const ResultsTable mm = table({ { "1", "4.23", "2.1", "9", "12.5" } });
    const std::string dif = exportBytes(mm, ExportFormat::Dif, { false, true, 96 });
    // Millimetre cells take the decimal comma in DIF as well.
    EXPECT_NE(dif.find("BOT\r\n1,0\r\n\"1\"\r\n1,0\r\n\"4,23\"\r\n1,0\r\n\"2,1\"\r\n"), std::string::npos) << dif;

    // A quote inside a cell is doubled; Cyrillic text is Windows-1251 inside the quotes.
    ResultsTable bran;
    bran.setCell(0, 0, "Файл");
    bran.setCell(0, 1, "Мука \"В\"");
    const std::string named = exportBytes(bran, ExportFormat::Dif, pixelsComma);
    EXPECT_NE(named.find("BOT\r\n1,0\r\n\"\xCC\xF3\xEA\xE0 \"\"\xC2\"\"\"\r\n1,0\r\n\"\"\r\n"), std::string::npos)
        << named;
}

TEST(ExportWriter, EmptyTableExportsItsOneEmptyDataRow)
{
    const ResultsTable empty;
    // A default table exports one empty data row of five cells, which in text is five tabs.
    EXPECT_EQ(exportBytes(empty, ExportFormat::Txt, pixelsComma), "\t\t\t\t\t\r\n");
    // A longest data cell of 0 gives a width of 1, so the row is five single spaces.
    EXPECT_EQ(exportBytes(empty, ExportFormat::Prn, pixelsComma), "     \r\n");
    const std::string dif = exportBytes(empty, ExportFormat::Dif, pixelsComma);
    // The DIF header counts that one empty row as a tuple.
    EXPECT_NE(dif.find("TUPLES\r\n0,1\r\n"), std::string::npos);
    EXPECT_NE(dif.find("BOT\r\n1,0\r\n\"\"\r\n1,0\r\n\"\"\r\n"), std::string::npos);
}

TEST(ExportWriter, RtfCellEdgesFollowTheScreenResolution)
{
    const long at96[] = { 1458, 2917, 4375, 5833, 7292, 8750 };
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(rtfCellEdge(c, 96), at96[c]);
    EXPECT_EQ(rtfCellEdge(0, 120), 1167);
    EXPECT_EQ(rtfCellEdge(2, 120), 3500);
    // A zero resolution throws invalid_argument.
    EXPECT_THROW(rtfCellEdge(0, 0), std::invalid_argument);
}

TEST(ExportWriter, RtfWritesEveryRowWithTheTitlesAndUnchangedCells)
{
    ResultsTable t;
    t.setColumnCount(2);
    t.setCell(0, 0, "№");
    t.setCell(1, 0, "Длина");
    t.setCell(0, 1, "1");
    t.setCell(1, 1, "4.23");
    const std::string cells = "\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                              "\\clbrdrr\\brdrs\\brdrw10 \\clcbpat4\\cltxlrtb\\cellx1458"
                              "\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                              "\\clbrdrr\\brdrs\\brdrw10 \\clcbpat4\\cltxlrtb\\cellx2917";
    const std::string rowStart = "\\trowd\\trgaph108\\trrh260\\trleft0" + cells
        + "\\pard\\ri-123\\nowidctlpar\\widctlpar\\intbl\\adjustright {\\f2\\fs16\\cf2\\cgrid0 ";
    const std::string rowEnd = "}\\pard \\nowidctlpar\\widctlpar\\intbl\\adjustright {\\row}\r\n";
    const std::string expected = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\r\n"
                                 "{\\fonttbl{\\f0\\fswiss\\fcharset204 MS Sans Serif;}"
                                 "{\\f1\\fswiss\\fcharset204 MS Sans Serif;}{\\f2\\fswiss\\fcharset204 MS Sans Serif;}}"
                                 "\\par \\pard\\plain\\cgrid\r\n"
                                 "\\trowd\\trgaph108\\trrh260\\trleft0"
        + rowStart + "\xB9\\cell \xC4\xEB\xE8\xED\xE0\\cell " + rowEnd // titles in Windows-1251
        + rowStart + "1\\cell 4.23\\cell " + rowEnd // no CONV, even for millimetres with a comma
        + "\\pard\\nowidctlpar\\widctlpar\\adjustright {\r\n}}";
    // The edges 1458 and 2917 are rtfCellEdge of columns 0 and 1 at 96, the third option value.
    EXPECT_EQ(exportBytes(t, ExportFormat::Rtf, { false, true, 96 }), expected);
}

TEST(ExportWriter, RtfEscapesItsControlCharactersInCells)
{
    ResultsTable bran;
    bran.setColumnCount(1);
    bran.setCell(0, 0, "Файл");
    bran.setCell(0, 1, "a{b}\\c.bmp");
    const std::string rtf = exportBytes(bran, ExportFormat::Rtf, pixelsComma);
    // Braces and backslashes in a cell are each escaped with a backslash.
    EXPECT_NE(rtf.find(" a\\{b\\}\\\\c.bmp\\cell "), std::string::npos) << rtf;
}

TEST(ExportWriter, ProgressSeesEveryWrittenRowAndEnds)
{
    const ResultsTable t = table({ { "1", "12", "7", "60", "30" }, { "2", "5", "3", "15", "12" } });
    for (ExportFormat f : { ExportFormat::Txt, ExportFormat::Rtf }) {
        RecordingProgress progress;
        std::ostringstream out;
        writeExport(out, t, f, pixelsComma, progress);
        // Both log begin 3 for the three table rows; RTF steps through title row 0 as well, while
        // text starts at row 1 because it writes no titles.
        const std::vector<std::string> expected = f == ExportFormat::Rtf
            ? std::vector<std::string> { "begin 3", "0", "1", "2", "end" }
            : std::vector<std::string> { "begin 3", "1", "2", "end" };
        EXPECT_EQ(progress.events, expected);
    }
}

TEST(ExportWriter, CsvHasTitlesWithUnitsAndTheSeparatorFollowsTheDecimalChoice)
{
    const std::string bom = "\xEF\xBB\xBF";
    // Six columns, so the light-area title is included.
    ResultsTable mm = table({ { "1", "4.23", "2.1", "9", "12.5", "0.5" }, { "2", "10", "3", "0.0018", "1", "2" } });
    // A decimal comma: the fields are separated by ';' and the titles need no quotes.
    EXPECT_EQ(exportBytes(mm, ExportFormat::Csv, { false, true, 96 }),
        bom
            + "№;Длина, мм;Ширина, мм;Площадь, кв.мм;Периметр, мм;Площадь (светл.), кв.мм\r\n"
              "1;4,23;2,1;9;12,5;0,5\r\n"
              "2;10;3;0,0018;1;2\r\n");
    // A decimal point: comma-separated, so the titles holding a comma are quoted.
    EXPECT_EQ(exportBytes(mm, ExportFormat::Csv, { false, false, 96 }),
        bom
            + "№,\"Длина, мм\",\"Ширина, мм\",\"Площадь, кв.мм\",\"Периметр, мм\",\"Площадь (светл.), кв.мм\"\r\n"
              "1,4.23,2.1,9,12.5,0.5\r\n"
              "2,10,3,0.0018,1,2\r\n");

    const ResultsTable px = table({ { "1", "12", "7", "60", "30" } });
    // A pixel table has pixel units in its titles and leaves its cells unchanged.
    EXPECT_EQ(exportBytes(px, ExportFormat::Csv, pixelsComma),
        bom + "№;Длина, пкс;Ширина, пкс;Площадь, пкс;Периметр, пкс\r\n1;12;7;60;30\r\n");

    // A bran table keeps its titles; a cell holding the separator or a quote is quoted.
    ResultsTable bran;
    bran.setCell(0, 0, "Файл");
    bran.setCell(1, 0, "Отруби");
    bran.setCell(0, 1, "a;b \"c\".bmp");
    bran.setCell(1, 1, "12,5");
    EXPECT_EQ(
        exportBytes(bran, ExportFormat::Csv, pixelsComma), bom + "Файл;Отруби;;;\r\n\"a;b \"\"c\"\".bmp\";12,5;;;\r\n");
    EXPECT_EQ(exportBytes(bran, ExportFormat::Csv, { true, false, 96 }),
        bom + "Файл,Отруби,,,\r\n\"a;b \"\"c\"\".bmp\",\"12,5\",,,\r\n");
}
