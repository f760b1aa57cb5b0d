/*
 * Runs the export command of the siftlab command-line tool and checks the files it writes. Input
 * is either a results file or a picture, which is first measured as flour. A results file holds
 * lines of space-separated numbers ending in " \r\n"; its lines give the rows and the numbers per
 * line set the columns. Expected bytes are built with exportBytes on a ResultsTable made in the
 * test, so the CLI and the library writer are compared directly for every format and separator.
 * Refusals must exit with status 2, write the message to stderr and leave no output file.
 */
#include "imaging/picture_io.h"
#include "output/export_writer.h"
#include "output/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

// Works like the batch fixture, but only stderr is captured; the table goes to the OUT file named
// in the arguments.
class ExportCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "siftlab-export-cli-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path file(const std::string& name, const std::string& bytes)
    {
        const fs::path path = m_dir / name;
        // Written in binary so the \r\n line ends reach the CLI unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs siftlab-cli export with the arguments; returns the exit status, stderr in m_stderr.
    int run(const std::string& args)
    {
        const fs::path err = m_dir / "stderr.txt";
        const std::string command = std::string(SIFTLAB_CLI) + " export " + args + " 2>" + err.string();
        const int status = std::system(command.c_str());
        m_stderr = read(err);
        // Returns -1 when the process did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
    std::string m_stderr;
};

// Builds the table the CLI should make from kPixelFile. Each line's four values follow its row
// number in column 0, in rows 1 and 2 of a three-row table.
ResultsTable fiveColumns()
{
    ResultsTable t;
    t.setParticleTitles(false);
    t.setRowCount(3);
    const char* rows[2][5] = { { "1", "100", "50", "5000", "300" }, { "2", "7", "3", "21", "20" } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            t.setCell(c, r + 1, rows[r][c]);
    return t;
}

// A 24-bit picture on a black background with white squares of the given sizes, side by side.
std::string squaresBmp(const std::vector<int>& sides)
{
    // Sides 5, 10 and 20 start at x 10, 25 and 45 with their tops at row 20, all inside the 120 x
    // 60 frame. The BMP is encoded in memory and returned as bytes for file().
    Picture picture(120, 60, PixelFormat::Bit24);
    int left = 10;
    for (int side : sides) {
        for (int y = 20; y < 20 + side; ++y)
            for (int x = left; x < left + side; ++x)
                for (int k = 0; k < 3; ++k)
                    picture.row(y)[3 * x + k] = 255;
        left += side + 10;
    }
    const std::vector<uint8_t> bmp = encodeBmp(picture);
    return std::string(bmp.begin(), bmp.end());
}

// Splits the text on \r\n into rows and each row on tabs. Text after a row's last tab, and after
// the last \r\n, is dropped, which fits the writer's rows ending in "\t\r\n".
std::vector<std::vector<std::string>> tabRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::vector<std::string> cells;
        std::size_t cellStart = start;
        for (std::size_t tab; (tab = text.find('\t', cellStart)) < end; cellStart = tab + 1)
            cells.push_back(text.substr(cellStart, tab - cellStart));
        rows.push_back(cells);
    }
    return rows;
}

// Two particles of four pixel values each; the CLI numbers them 1 and 2 itself.
const char kPixelFile[] = "100 50 5000 300 \r\n7 3 21 20 \r\n";

} // namespace

TEST_F(ExportCli, PixelResultsFileAsTabSeparatedText)
{
    const fs::path in = file("r.txt", kPixelFile);
    const fs::path out = m_dir / "out.txt";
    ASSERT_EQ(run("--format txt " + in.string() + " " + out.string()), 0) << m_stderr;
    // Every cell, the last included, is followed by a tab.
    EXPECT_EQ(read(out), "1\t100\t50\t5000\t300\t\r\n2\t7\t3\t21\t20\t\r\n");
}

// Every format and separator gives the bytes the export window's writer gives for the same table.
TEST_F(ExportCli, SameBytesAsTheExportWriter)
{
    const fs::path in = file("r.txt", kPixelFile);
    const std::pair<const char*, ExportFormat> formats[] = { { "dif", ExportFormat::Dif }, { "rtf", ExportFormat::Rtf },
        { "txt", ExportFormat::Txt }, { "prn", ExportFormat::Prn }, { "csv", ExportFormat::Csv } };
    for (const auto& [name, format] : formats) {
        const fs::path out = m_dir / (std::string("out.") + name);
        ASSERT_EQ(run(std::string("--format ") + name + " --ppi 120 " + in.string() + " " + out.string()), 0)
            << m_stderr;
        // The third option value tracks --ppi: 120 here, and 96 in the millimetre runs below,
        // which pass no --ppi.
        EXPECT_EQ(read(out), exportBytes(fiveColumns(), format, { true, true, 120 })) << name;
        for (const char* separator : { "--comma", "--point" }) {
            const bool comma = std::string(separator) == "--comma";
            ResultsTable mm = fiveColumns(); // as the window holds it on a system with that separator
            // Converted with the same 300 and 2 as --mm 300 --places 2, and with the decimal sign
            // the chosen flag stands for.
            convertToMillimetres(mm, { 300, 2 }, comma ? ',' : '.');
            ASSERT_EQ(run(std::string("--format ") + name + " --mm 300 --places 2 " + separator + " " + in.string()
                          + " " + out.string()),
                0)
                << m_stderr;
            EXPECT_EQ(read(out), exportBytes(mm, format, { false, comma, 96 })) << name << " " << separator;
        }
    }
}

TEST_F(ExportCli, MillimetresWithTheChosenSeparator)
{
    const fs::path in = file("r.txt", kPixelFile);
    const fs::path out = m_dir / "out.prn";
    ASSERT_EQ(run("--format txt --mm 600 " + in.string() + " " + out.string()), 0) << m_stderr;
    // With --mm 600, lengths are multiplied by 0.0423 and areas by 0.0018, so 100 gives 4,23, 50
    // gives 2,115 and 5000 gives 9. The comma is the separator when neither flag is given.
    EXPECT_EQ(read(out), "1\t4,23\t2,115\t9\t12,69\t\r\n2\t0,2961\t0,1269\t0,0378\t0,846\t\r\n");
    ASSERT_EQ(run("--format txt --point --mm 600 --places 1 " + in.string() + " " + out.string()), 0) << m_stderr;
    EXPECT_EQ(read(out), "1\t4\t2\t10\t12\t\r\n2\t0.28\t0.12\t0.042\t0.8\t\r\n");

    // A file that holds fractions is a millimetre table: its cells get the chosen separator.
    const fs::path mmIn = file("mm.txt", "4.23 2.115 9 12.69 \r\n");
    ASSERT_EQ(run("--format prn " + mmIn.string() + " " + out.string()), 0) << m_stderr;
    EXPECT_EQ(read(out), "1     4,23  2,115 9     12,69 \r\n");
    // Converting values that are already in millimetres again is refused.
    EXPECT_EQ(run("--format prn --mm 600 " + mmIn.string() + " " + out.string()), 2);
    EXPECT_NE(m_stderr.find("значения уже в миллиметрах"), std::string::npos) << m_stderr;
}

TEST_F(ExportCli, GroatsFileGivesSixColumns)
{
    const fs::path in = file("g.txt", "100 50 5000 300 1000 \r\n");
    const fs::path out = m_dir / "out.dif";
    ASSERT_EQ(run("--format dif " + in.string() + " " + out.string()), 0) << m_stderr;
    const std::string dif = read(out);
    // Six vectors, the row number and five values, and one tuple; the last two cells, 300 and
    // 1000, end the data before EOD.
    EXPECT_NE(dif.find("VECTORS\r\n0,6\r\n"), std::string::npos);
    EXPECT_NE(dif.find("TUPLES\r\n0,1\r\n"), std::string::npos);
    EXPECT_NE(dif.find("1,0\r\n\"300\"\r\n1,0\r\n\"1000\"\r\n-1,0\r\nEOD\r\n"), std::string::npos) << dif;
}

TEST_F(ExportCli, BadInputIsRefusedAndWritesNothing)
{
    const fs::path in = file("r.txt", kPixelFile);
    const fs::path out = m_dir / "out.txt";
    const std::string files = std::string(" ") + in.string() + " " + out.string();
    // Covers unreadable or comma-formatted input, an empty table and a value too large to convert;
    // each must give status 2.
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        { "--format xls" + files, "неизвестный формат" },
        { files, "не указан параметр --format" },
        { std::string("--format txt ") + in.string(), "нужны файлы IN и OUT" },
        { "--format txt --places 3" + files, "--places требует --mm" },
        { "--format txt --mm 0" + files, "--mm: нужно целое число" },
        { "--format txt --mm 600 --places 11" + files, "--places: нужно целое число" },
        { "--format rtf --ppi x" + files, "--ppi: нужно целое число" },
        { "--format txt --bogus" + files, "неизвестный параметр" },
        { "--format txt " + (m_dir / "missing.txt").string() + " " + out.string(), "missing.txt" },
        { "--format txt " + file("comma.txt", "4,2,3 2 9 12 \r\n").string() + " " + out.string(), "comma.txt" },
        // As the statistics refuse it: nothing to export.
        { "--format txt " + file("empty.txt", " \r\n\r\n").string() + " " + out.string(), "не содержит результатов" },
        // Beyond whole pixels a conversion can count: the first such cell is named.
        { "--format txt --mm 600 " + file("huge.txt", "1 2 3 4 \r\n5 6 1e19 1e20 \r\n").string() + " " + out.string(),
            "Строка 2, столбец 3: «10000000000000000000» не является целым числом." },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), 2) << c.args;
        EXPECT_NE(m_stderr.find(c.message), std::string::npos) << c.args << ": " << m_stderr;
        // The output file is checked after every case, so no refusal may leave a partial file.
        EXPECT_FALSE(fs::exists(out)) << c.args;
    }
}

// A picture is analysed as flour with the defaults: binarized (35..255), background detected,
// perimeter filter 10; one row per particle in pixels.
TEST_F(ExportCli, PictureIsAnalysedAsFlour)
{
    const fs::path in = file("flour.bmp", squaresBmp({ 5, 10, 20 }));
    const fs::path out = m_dir / "out.txt";
    ASSERT_EQ(run("--format txt " + in.string() + " " + out.string()), 0) << m_stderr;
    const auto rows = tabRows(read(out));
    ASSERT_EQ(rows.size(), 3u) << read(out);
    std::vector<int> areas;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 5u);
        EXPECT_EQ(rows[r][0], std::to_string(r + 1));
        for (const std::string& cell : rows[r])
            EXPECT_EQ(cell.find_first_not_of("0123456789"), std::string::npos) << cell;
        areas.push_back(std::stoi(rows[r][3]));
    }
    // An area may exceed side² by up to 2·side, for example 25 to 35 for side 5. The areas are
    // sorted because the row order is not checked against the sizes.
    std::sort(areas.begin(), areas.end());
    const int sides[] = { 5, 10, 20 }; // the engine's area is about the square's pixel count
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(areas[k], sides[k] * sides[k]);
        EXPECT_LE(areas[k], sides[k] * sides[k] + 2 * sides[k]);
    }

    // The same picture through --mm gives the millimetre values of those rows.
    ASSERT_EQ(run("--format txt --mm 600 " + in.string() + " " + out.string()), 0) << m_stderr;
    const auto mmRows = tabRows(read(out));
    ASSERT_EQ(mmRows.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_EQ(mmRows[r][3], formatMillimetres(std::stoi(rows[r][3]) * 0.0018, ','));
}

TEST_F(ExportCli, PictureWithoutParticlesWritesNothing)
{
    const fs::path in = file("empty.bmp", squaresBmp({}));
    const fs::path out = m_dir / "out.txt";
    // A black picture gives no particles: status 1, the message, and no output file.
    EXPECT_EQ(run("--format txt " + in.string() + " " + out.string()), 1);
    EXPECT_NE(m_stderr.find("Нет объектов для отображения!"), std::string::npos) << m_stderr;
    EXPECT_FALSE(fs::exists(out));
}
