/*
 * Runs the siftlab-cli binary at SIFTLAB_CLI on generated pictures and checks that the grain and
 * groats commands print, as CSV on stdout, the same table the in-process analysis gives, and write
 * the same pictures and results files. Each test gets a fresh temporary folder in SetUp, which
 * TearDown deletes. cli() runs one command through the shell, captures stdout and stderr into
 * files there, and leaves their texts in m_stdout and m_stderr for the assertions. csvOf turns a
 * table from particleResultsTable into the exact text the command is expected to print. The
 * expected statuses are 0 for measured, 1 for groats finding nothing to show and 2 for refused
 * input.
 */
#include "analysis/grain_analysis.h"
#include "analysis/groats_analysis.h"
#include "imaging/picture_io.h"
#include "output/particle_table.h"
#include "output/results_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

// Elongated kernels of random shades, each with a lighter core, on black: 24 bits.
Picture kernels()
{
    // A fixed seed gives the same twelve kernels on every run, so the CLI and the in-process run
    // see one picture and a failure can be repeated.
    std::mt19937 rng(5);
    Picture p(200, 150, PixelFormat::Bit24);
    for (int i = 0; i < 12; ++i) {
        // Centres stay at least 20 px from the left and right edges and 15 px from the top and
        // bottom, and rx is at most 15 and ry at most 8, so every pixel written lies inside the
        // 200 x 150 frame: x spans 5 to 195 and y spans 7 to 143.
        const int cx = std::uniform_int_distribution<int>(20, 180)(rng);
        const int cy = std::uniform_int_distribution<int>(15, 135)(rng);
        const int rx = std::uniform_int_distribution<int>(5, 15)(rng);
        const int ry = std::uniform_int_distribution<int>(3, 8)(rng);
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x) {
                // e is the normalised ellipse distance, 0 at the centre and 1 on the rim; pixels
                // with e above 1 lie outside and are skipped.
                const double e = double((x - cx) * (x - cx)) / (rx * rx) + double((y - cy) * (y - cy)) / (ry * ry);
                if (e > 1.0)
                    continue;
                uint8_t* px = p.row(y) + 3 * x;
                // The part with e below 0.3 gets bytes 180, 190, 200 and the rim gets 60, 70, 80;
                // a later kernel that overlaps an earlier one simply overwrites its pixels.
                const uint8_t shade = e < 0.3 ? 180 : 60;
                px[0] = shade;
                px[1] = uint8_t(shade + 10);
                px[2] = uint8_t(shade + 20);
            }
    }
    return p;
}

// Builds the text the command must print. The header comes from the literal that columns selects
// (6 adds light_area), table row 0 is left out, and rows whose first cell is empty are skipped.
// Every other row gives its first columns cells joined by commas and ended by a newline.
std::string csvOf(const ResultsTable& table, int columns)
{
    std::string csv = columns == 6 ? "n,length,width,area,perimeter,light_area\n" : "n,length,width,area,perimeter\n";
    for (int r = 1; r < table.rowCount(); ++r) {
        if (table.cell(0, r).empty())
            continue;
        for (int c = 0; c < columns; ++c)
            csv += table.cell(c, r) + (c + 1 < columns ? "," : "\n");
    }
    return csv;
}

class GrainCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, which is why a mutable string is passed
        // through data(); each test gets a folder of its own.
        std::string pattern = (fs::temp_directory_path() / "siftlab-grain-cli-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path path(const std::string& name) const { return m_dir / name; }
    std::string picture(const std::string& name, const Picture& p) const
    {
        saveBmp(p, path(name).string());
        return path(name).string();
    }
    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int cli(const std::string& args)
    {
        const fs::path out = m_dir / "stdout.txt";
        const fs::path err = m_dir / "stderr.txt";
        // The arguments go into the shell command as they are, and both streams are sent to files
        // in the test folder that are read back once the command has ended.
        const std::string command = std::string(SIFTLAB_CLI) + " " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        m_stdout = read(out);
        m_stderr = read(err);
        // -1 stands for a command that did not exit normally, for example one ended by a signal,
        // so it never equals an expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
    std::string m_stdout;
    std::string m_stderr;
};

} // namespace

TEST_F(GrainCli, GrainPrintsTheTableAndWritesItsFiles)
{
    const Picture in = kernels();
    const std::string src = picture("in.bmp", in);
    NullProgress progress;
    // The expected rows come from the in-process run with GrainParams { 45, 10, 100000 }, which
    // the command with only --min 10 given must match; more than three particles keep the
    // comparison from being trivial.
    const GrainResult expected = run(GrainParams { 45, 10, 100000 }, in, DisplayOptions {}, progress);
    ASSERT_GT(expected.count, 3u);
    ASSERT_EQ(
        cli("grain --min 10 --images " + path("img").string() + " --results " + path("res.txt").string() + " " + src),
        0)
        << m_stderr;
    // stdout must be exactly the five-column CSV of those rows.
    EXPECT_EQ(m_stdout, csvOf(particleResultsTable(expected.rows, { .titlesWhenEmpty = true }), 5));
    EXPECT_TRUE(m_stderr.empty()) << m_stderr;
    // The --results file must equal what resultsFileContent makes of the same table with default
    // options.
    EXPECT_EQ(read(path("res.txt")),
        resultsFileContent(particleResultsTable(expected.rows, { .titlesWhenEmpty = true }), ResultsFileOptions {}));
    // --images wrote into the img folder; length.bmp must stay 24-bit and equal the core's length
    // picture pixel for pixel.
    const Picture length = loadPicture(path("img/length.bmp").string());
    EXPECT_EQ(length.format(), PixelFormat::Bit24);
    EXPECT_TRUE(length == expected.lengthPicture);

    // An 8-bit copy is converted and analysed; the default minimum 50 keeps nothing here: header only,
    // and still status 0, as grain analysis shows no message.
    ASSERT_EQ(cli("grain --threshold=45 --background black " + picture("grey.bmp", in.toBit8())), 0) << m_stderr;
    EXPECT_EQ(m_stdout, "n,length,width,area,perimeter\n");

    // A JPEG is read as it is decoded.
    const std::vector<uint8_t> jpeg = encodeJpeg(in, 95);
    std::ofstream(path("in.jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    // The expected rows come from decoding the very bytes written to in.jpg, not from the original
    // picture, because JPEG is lossy and the decoded pixels differ from in.
    const GrainResult fromJpeg
        = run(GrainParams { 45, 10, 100000 }, decodeJpeg(jpeg.data(), jpeg.size()), DisplayOptions {}, progress);
    ASSERT_GT(fromJpeg.count, 0u);
    ASSERT_EQ(cli("grain --min 10 --background black " + path("in.jpg").string()), 0) << m_stderr;
    EXPECT_EQ(m_stdout, csvOf(particleResultsTable(fromJpeg.rows, { .titlesWhenEmpty = true }), 5));
}

TEST_F(GrainCli, GroatsPrintsSixColumns)
{
    const Picture in = kernels();
    const std::string src = picture("in.bmp", in);
    NullProgress progress;
    // The command with --inner 100 --filter 10 must match GroatsParams { 45, 100, 10 }; Done is
    // asserted so that the comparison covers measured rows.
    const GroatsResult expected = run(GroatsParams { 45, 100, 10 }, in, DisplayOptions {}, progress);
    ASSERT_EQ(expected.outcome, AnalysisOutcome::Done);
    ASSERT_EQ(cli("groats --inner 100 --filter 10 --images " + path("img").string() + " " + src), 0) << m_stderr;
    EXPECT_EQ(
        m_stdout, csvOf(particleResultsTable(expected.rows, { .lightColumn = true, .titlesWhenEmpty = true }), 6));
    // groats also writes numbers.bmp, which must load as 8 bits and equal the core's numbers
    // picture.
    EXPECT_TRUE(loadPicture(path("img/length.bmp").string()) == expected.lengthPicture);
    const Picture numbers = loadPicture(path("img/numbers.bmp").string());
    EXPECT_EQ(numbers.format(), PixelFormat::Bit8);
    EXPECT_TRUE(numbers == expected.numbersPicture);

    // A level above the default inner level without --inner: the inner level follows at level + 1
    // (not refused); the table is that of the core with these levels.
    for (const int level : { 70, 75, 80 }) {
        // For each level the core runs with inner level level + 1 and filter 0, for example level
        // 75 against GroatsParams { 75, 76, 0 }. If that run is not Done the command must end with
        // status 1; otherwise it must print the same six-column table.
        const GroatsResult raised = run(GroatsParams { level, level + 1, 0 }, in, DisplayOptions {}, progress);
        const int status = cli("groats --filter 0 --level " + std::to_string(level) + " " + src);
        ASSERT_EQ(status, raised.outcome == AnalysisOutcome::Done ? 0 : 1) << level << ": " << m_stderr;
        if (status == 0) {
            EXPECT_EQ(m_stdout,
                csvOf(particleResultsTable(raised.rows, { .lightColumn = true, .titlesWhenEmpty = true }), 6));
        }
    }

    // Nothing measured: status 1 and the message.
    ASSERT_EQ(cli("groats --level 250 " + src), 1);
    // On status 1 nothing goes to stdout; the message appears on stderr only.
    EXPECT_TRUE(m_stdout.empty());
    EXPECT_NE(m_stderr.find("Нет объектов для отображения!"), std::string::npos) << m_stderr;
}

TEST_F(GrainCli, GroatsEndsOnALightLoop)
{
    // A dark pixel whose trace circles a loop of light pixels without coming back to it.
    const char* art[] = { "...L.....", "...L.L...", "...L..L..", "..L.L.L..", "...Ld.L.." };
    Picture p(20, 14, PixelFormat::Bit24);
    p.fillColour(makeColour(0, 0, 0));
    // The art rows are drawn from pixel row 4 and column 4 of the black 20 x 14 picture. 'L'
    // pixels get 200 in all three bytes, the single 'd' pixel gets 60, and '.' stays black.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; art[r][c]; ++c)
            if (art[r][c] != '.')
                p.row(4 + r)[3 * (4 + c)] = p.row(4 + r)[3 * (4 + c) + 1] = p.row(4 + r)[3 * (4 + c) + 2]
                    = art[r][c] == 'L' ? 200 : 60;
    // Exactly two newlines means the header and a single table row, so the trace from the dark
    // pixel must finish and give one row.
    ASSERT_EQ(cli("groats --filter 0 --background black " + picture("loop.bmp", p)), 0) << m_stderr;
    EXPECT_EQ(std::count(m_stdout.begin(), m_stdout.end(), '\n'), 2) << m_stdout;
}

TEST_F(GrainCli, BadInputEndsWithStatusTwo)
{
    // Both pictures are saved once and reused by every case: the 24-bit kernels picture and a
    // blank 1-bit picture, which both commands refuse as not colour.
    const std::string colour = picture("colour.bmp", kernels());
    const std::string binary = picture("binary.bmp", Picture(40, 30, PixelFormat::Bit1));
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        { "grain " + binary, "Изображение должно быть цветное." },
        { "groats " + binary, "Изображение должно быть цветное." },
        { "grain --threshold 0 " + colour, "--threshold: нужно целое число от 1 до 255" },
        { "grain --min 60 --max 50 " + colour, "--min 60 больше --max 50" },
        { "grain --max 49 " + colour, "--max: нужно целое число" },
        { "grain --background grey " + colour, "--background: нужно black или white" },
        { "grain " + colour + " " + colour, "нужен один файл изображения IN (см. siftlab-cli grain --help)" },
        { "groats " + colour + " --images", "--images: не указано значение" },
        { "groats --level 45 --inner 45 " + colour, "--inner: при --level 45 нужно целое число от 46 до 255, а не 45" },
        { "groats --filter 1001 " + colour, "--filter: нужно целое число" },
        { "groats --size 3 " + colour, "неизвестный параметр «--size»" },
        { "groats " + path("missing.bmp").string(), "missing.bmp" },
    };
    // Every refusal must end with status 2, print nothing on stdout and put exactly one line on
    // stderr containing the case's text. The texts are matched as substrings, so the missing-file
    // case needs only the file name.
    for (const auto& c : cases) {
        EXPECT_EQ(cli(c.args), 2) << c.args;
        EXPECT_TRUE(m_stdout.empty()) << c.args;
        EXPECT_EQ(std::count(m_stderr.begin(), m_stderr.end(), '\n'), 1) << c.args << ": " << m_stderr;
        EXPECT_NE(m_stderr.find(c.message), std::string::npos) << c.args << ": " << m_stderr;
    }
}
