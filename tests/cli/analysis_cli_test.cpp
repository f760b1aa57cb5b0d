/*
 * Runs siftlab-cli's binarize, flour, contours, groats, grain and batch commands as child
 * processes and checks their exit status, stdout CSV, stderr lines and written files. Results are
 * compared with the library's run() overloads called in process on the same pictures. Helpers
 * build the fixtures: smallParticles gives a few tiny white particles on a 1-bit picture, and
 * colourDiscs gives random bright discs on a dark 24-bit ground. cli() passes absolute paths and
 * captures both output streams into m_stdout and m_stderr. Across the tests, status 0 means
 * success, 1 means no objects to display, and 2 means bad input with a single line on stderr.
 */
#include "analysis/auto_threshold.h"
#include "analysis/binarization.h"
#include "analysis/binary_contours.h"
#include "analysis/colour_contours.h"
#include "analysis/flour_analysis.h"
#include "analysis/particle_separation.h"
#include "imaging/picture_io.h"
#include "output/particle_table.h"
#include "output/results_reader.h"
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

// Sets pixel (x, y) of a 1-bit picture; bits run most significant first, so x = 21 is byte 2 with
// mask 0x04.
void setBit(Picture& p, int x, int y)
{
    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

// A black 1-bit picture with white particles: a 2x2 square at (10, 10), a three-pixel line at (20, 10)
// and a lone pixel at (30, 20).
Picture smallParticles()
{
    // 60x40 leaves every particle well clear of the frame.
    Picture p(60, 40, PixelFormat::Bit1);
    for (const auto& [x, y] :
        { std::pair { 10, 10 }, { 11, 10 }, { 10, 11 }, { 11, 11 }, { 20, 10 }, { 21, 10 }, { 22, 10 }, { 30, 20 } })
        setBit(p, x, y);
    return p;
}

// Discs of random sizes on a dark ground, 24 bits.
Picture colourDiscs()
{
    // A fixed seed, so the binarized discs and the expected tables are the same on every run.
    std::mt19937 rng(12);
    Picture p(160, 120, PixelFormat::Bit24);
    for (int i = 0; i < 25; ++i) {
        // Centres lie in 8..150 by 8..110 and radii in 2..7, so every disc stays inside the
        // 160x120 picture; the farthest pixel is 150 + 7 = 157 across and 117 down. Discs may
        // overlap.
        const int cx = std::uniform_int_distribution<int>(8, 150)(rng);
        const int cy = std::uniform_int_distribution<int>(8, 110)(rng);
        const int r = std::uniform_int_distribution<int>(2, 7)(rng);
        const uint8_t shade = uint8_t(std::uniform_int_distribution<int>(90, 250)(rng));
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                    // Byte 0 gets the random shade, byte 1 half of it and byte 2 a fixed 200.
                    uint8_t* px = p.row(y) + 3 * x;
                    px[0] = shade;
                    px[1] = uint8_t(shade / 2);
                    px[2] = 200;
                }
    }
    return p;
}

class AnalysisCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "siftlab-analysis-cli-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the mutable buffer and creates the folder.
        m_dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path path(const std::string& name) const { return m_dir / name; }

    // Saves the picture as a BMP in the test folder and returns its full path for the command
    // line.
    fs::path picture(const std::string& name, const Picture& p) const
    {
        saveBmp(p, path(name).string());
        return path(name);
    }

    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs siftlab-cli with the arguments; stdout in m_stdout, stderr in m_stderr; returns the status.
    int cli(const std::string& args)
    {
        const fs::path out = m_dir / "stdout.txt";
        const fs::path err = m_dir / "stderr.txt";
        // Unlike the adjust tests there is no cd; callers pass full paths built with path().
        const std::string command = std::string(SIFTLAB_CLI) + " " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        m_stdout = read(out);
        m_stderr = read(err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
    std::string m_stdout;
    std::string m_stderr;
};

// Rebuilds the CLI's CSV from a results table: row 0 is the table's own header and is skipped, and
// columns 0 to 4 are joined under the fixed header the command prints.
std::string csvOf(const ResultsTable& table)
{
    std::string csv = "n,length,width,area,perimeter\n";
    for (int r = 1; r < table.rowCount(); ++r)
        csv += table.cell(0, r) + "," + table.cell(1, r) + "," + table.cell(2, r) + "," + table.cell(3, r) + ","
            + table.cell(4, r) + "\n";
    return csv;
}

} // namespace

TEST_F(AnalysisCli, BinarizeWritesTheOneBitPicture)
{
    // A 4x2 picture whose second row stays black. The first two pixels differ only in one byte,
    // which places the default window's lower edge between them.
    Picture in(4, 2, PixelFormat::Bit24);
    const uint8_t shades[4][3] = { { 35, 35, 34 }, { 35, 35, 35 }, { 200, 200, 200 }, { 255, 255, 255 } };
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            in.row(0)[3 * x + c] = shades[x][c];
    const fs::path src = picture("in.bmp", in);
    ASSERT_EQ(cli("binarize " + src.string() + " " + path("out.bmp").string()), 0) << m_stderr;
    Picture out = loadPicture(path("out.bmp").string());
    ASSERT_EQ(out.format(), PixelFormat::Bit1);
    EXPECT_EQ(out.indexAt(0, 0), 0);
    EXPECT_EQ(out.indexAt(1, 0), 1);
    EXPECT_EQ(out.indexAt(2, 0), 1);
    EXPECT_EQ(out.indexAt(3, 0), 1);
    EXPECT_EQ(out.indexAt(0, 1), 0) << "black row, brightness 0";

    // Both the --low=36 and the --high 200 forms are accepted. The narrower window drops the
    // second pixel, and the white pixel now lies above the top of the window.
    ASSERT_EQ(cli("binarize --low=36 --high 200 " + src.string() + " " + path("out2.bmp").string()), 0) << m_stderr;
    out = loadPicture(path("out2.bmp").string());
    EXPECT_EQ(out.indexAt(1, 0), 0);
    EXPECT_EQ(out.indexAt(2, 0), 1);
    EXPECT_EQ(out.indexAt(3, 0), 0);
    // A progress bar is shown only on a terminal, and stderr here is a file.
    EXPECT_TRUE(m_stderr.empty()) << "no progress bar when stderr is not a terminal: " << m_stderr;
}

TEST_F(AnalysisCli, BadInputEndsWithStatusTwoAndOneLine)
{
    const std::string colour = picture("colour.bmp", colourDiscs()).string();
    const std::string binary = picture("binary.bmp", smallParticles()).string();
    const std::string out = path("out.bmp").string();
    // Each case is a rejected invocation: an inverted or out-of-range window, a picture of the
    // wrong depth for the command, a missing OUT or --out, a bad option value, an unknown option,
    // a missing file or an extra file.
    const std::string cases[] = {
        "binarize --low 200 --high 100 " + colour + " " + out,
        "binarize --low 256 " + colour + " " + out,
        "binarize " + binary + " " + out, // already binary
        "binarize " + colour, // no OUT
        "flour " + colour, // not binary
        "flour --filter 101 " + binary,
        "flour --filter x " + binary,
        "flour --background grey " + binary,
        "flour --frobnicate 1 " + binary,
        "flour " + path("missing.bmp").string(),
        "flour " + binary + " " + binary,
        "contours " + binary, // no --out
        "contours --level 40 --out " + out + " " + binary, // level on a binary picture
        "contours --filter 1001 --out " + out + " " + colour,
    };
    for (const std::string& args : cases) {
        EXPECT_EQ(cli(args), 2) << args;
        EXPECT_TRUE(m_stdout.empty()) << args;
        // Exactly one newline means the error is reported as one line.
        EXPECT_EQ(std::count(m_stderr.begin(), m_stderr.end(), '\n'), 1) << args << ": " << m_stderr;
    }
    // A file that starts with the BMP signature but is not a picture must also end with status 2.
    std::ofstream(path("junk.bmp"), std::ios::binary) << "BM not a picture";
    EXPECT_EQ(cli("flour " + path("junk.bmp").string()), 2);
}

TEST_F(AnalysisCli, FlourPrintsTheTableAsCsv)
{
    const fs::path src = picture("in.bmp", smallParticles());
    // With --filter 0 nothing is dropped by size; the expected CSV lists two particles with their
    // length, width, area and perimeter.
    ASSERT_EQ(cli("flour --filter 0 " + src.string()), 0) << m_stderr;
    EXPECT_EQ(m_stdout, "n,length,width,area,perimeter\n1,1,1,5,5\n2,2,0,5,5\n");
    EXPECT_TRUE(m_stderr.empty()) << m_stderr;

    // The same as the analysis in this process, with the detected (black) background.
    NullProgress progress;
    // Binarizes the discs with default parameters in process, then analyses them with default
    // flour parameters; the CLI, given the same 1-bit file, must print the same table.
    const Picture discs = run(BinarizationParams {}, colourDiscs(), progress).picture;
    const fs::path discsFile = picture("discs.bmp", discs);
    const FlourResult expected = run(FlourParams {}, discs, DisplayOptions {}, progress);
    ASSERT_EQ(expected.outcome, AnalysisOutcome::Done);
    ASSERT_EQ(cli("flour " + discsFile.string()), 0) << m_stderr;
    EXPECT_EQ(m_stdout, csvOf(particleResultsTable(expected.particles)));
}

TEST_F(AnalysisCli, BinarizeAutoLevelAndTheBackgroundWarning)
{
    // Grey paper of brightness about 40 with bright squares.
    Picture paper(80, 60, PixelFormat::Bit24);
    // An 80x60 sheet cut into 20-pixel cells, four across and three down. Each cell holds a 7x7
    // bright square at offsets 5..11, which gives the twelve squares counted below.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool square = (x % 20) >= 5 && (x % 20) < 12 && (y % 20) >= 5 && (y % 20) < 12;
            uint8_t* px = paper.row(y) + 3 * x;
            // The background varies between 37 and 43, since (3x + y) % 7 runs from 0 to 6;
            // squares are 190 on all three bytes.
            px[0] = px[1] = px[2] = square ? 190 : uint8_t(37 + (3 * x + y) % 7);
        }
    const std::string src = picture("paper.bmp", paper).string();
    const std::string out = path("out.bmp").string();
    const std::string warning = "Фон попадает в окно бинаризации: проверьте пороги";

    ASSERT_EQ(cli("binarize " + src + " " + out), 0) << m_stderr;
    // The default window takes in this background, so binarize warns on its single stderr line but
    // still exits 0.
    EXPECT_EQ(m_stderr, "siftlab-cli binarize: " + warning + "\n");

    // With --auto otsu the CLI reports the level it found and uses the window level + 1 to 255.
    // Both are checked against autoLevel on the same picture.
    ASSERT_EQ(cli("binarize --auto otsu " + src + " " + out), 0) << m_stderr;
    const std::optional<int> level = autoLevel(paper, AutoThresholdMethod::Otsu);
    ASSERT_TRUE(level);
    EXPECT_EQ(m_stderr,
        "siftlab-cli binarize: уровень Оцу: " + std::to_string(*level) + ", окно " + std::to_string(*level + 1)
            + "..255\n");
    NullProgress none;
    // The written picture must equal an in-process binarization with that window.
    EXPECT_EQ(loadPicture(out), run(BinarizationParams { *level + 1, 255 }, paper, none).picture);

    // A flour run forced to take the white paper for particle warns as well.
    ASSERT_EQ(cli("binarize " + src + " " + out), 0);
    // Only the warning is checked here, not the exit status.
    cli("flour --background black " + out);
    EXPECT_NE(m_stderr.find(warning), std::string::npos) << m_stderr;

    // The colour analyses take their level from the histogram the same way (particles brighter than it).
    ASSERT_EQ(cli("groats --auto otsu --inner 250 " + src), 0) << m_stderr;
    EXPECT_EQ(m_stderr,
        "siftlab-cli groats: уровень Оцу: " + std::to_string(*level) + ", порог " + std::to_string(*level) + "\n");
    EXPECT_EQ(std::count(m_stdout.begin(), m_stdout.end(), '\n'), 1 + 12) << m_stdout; // the twelve squares
    // --auto together with an explicit --threshold is rejected with status 2.
    EXPECT_EQ(cli("grain --auto otsu --threshold 40 " + src), 2);

    // An unknown method, --auto combined with --low, and --auto with no value each end with status
    // 2 and one stderr line.
    for (const std::string args : { "--auto frobnicate", "--auto otsu --low 40", "--auto" }) {
        EXPECT_EQ(cli("binarize " + args + " " + src + " " + out), 2) << args;
        EXPECT_EQ(std::count(m_stderr.begin(), m_stderr.end(), '\n'), 1) << args << ": " << m_stderr;
    }
}

TEST_F(AnalysisCli, FlourSaysHowManyParticlesTheFilterDropped)
{
    // A 2x2 square and a three-pixel line (5 contour points each) and a lone pixel: all under F = 10.
    const fs::path small = picture("small.bmp", smallParticles());
    // With the default filter of 10 all three particles are dropped, so flour reports how many it
    // dropped, then reports that there is nothing to display, and exits 1.
    EXPECT_EQ(cli("flour " + small.string()), 1);
    EXPECT_EQ(m_stderr,
        "siftlab-cli flour: Отброшено фильтром: 3 частицы (--filter 10; --filter 0 измеряет все)\n"
        "siftlab-cli flour: Нет объектов для отображения!\n");
    // A 3x3 square has 9 contour points; its centre, found again once the outline is gone, is part of it
    // and not a particle of its own. The 6x6 square is kept.
    Picture p(60, 40, PixelFormat::Bit1);
    // The 3x3 square at (10, 10) falls under the default filter, while the 6x6 square at (30, 10)
    // is kept.
    for (int y = 10; y < 13; ++y)
        for (int x = 10; x < 13; ++x)
            setBit(p, x, y);
    for (int y = 10; y < 16; ++y)
        for (int x = 30; x < 36; ++x)
            setBit(p, x, y);
    const fs::path squares = picture("squares.bmp", p);
    ASSERT_EQ(cli("flour " + squares.string()), 0) << m_stderr;
    // Only the 3x3 square is counted as dropped, not its centre separately.
    EXPECT_EQ(m_stderr, "siftlab-cli flour: Отброшено фильтром: 1 частица (--filter 10; --filter 0 измеряет все)\n");
    ASSERT_EQ(cli("flour --filter 0 " + squares.string()), 0);
    // With --filter 0 nothing is dropped and stderr stays empty.
    EXPECT_EQ(m_stderr, "");
}

TEST_F(AnalysisCli, FlourWritesResultsFileAndPictures)
{
    const Picture in = smallParticles();
    const fs::path src = picture("in.bmp", in);
    const fs::path images = path("images/sub");
    // The images folder is two levels deep and does not exist yet; flour creates it.
    ASSERT_EQ(cli("flour --filter=0 --results " + path("res.txt").string() + " --images " + images.string() + " "
                  + src.string()),
        0)
        << m_stderr;
    // The results file holds each row without the number column, space-separated with a trailing
    // space and CRLF line ends.
    EXPECT_EQ(read(path("res.txt")), "1 1 5 5 \r\n2 0 5 5 \r\n");

    NullProgress progress;
    const FlourResult expected = run(FlourParams { 0 }, in, DisplayOptions {}, progress);
    // The same content must come from resultsFileContent applied to the in-process analysis with
    // filter 0.
    EXPECT_EQ(
        read(path("res.txt")), resultsFileContent(particleResultsTable(expected.particles), ResultsFileOptions {}));
    const Picture length = loadPicture((images / "length.bmp").string());
    const Picture numbers = loadPicture((images / "numbers.bmp").string());
    // Both written pictures are 8-bit and must match the in-process pictures colour by colour at
    // every pixel.
    EXPECT_EQ(length.format(), PixelFormat::Bit8);
    EXPECT_EQ(numbers.format(), PixelFormat::Bit8);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            ASSERT_EQ(length.colourAt(x, y), expected.lengthPicture.colourAt(x, y)) << x << "," << y;
            ASSERT_EQ(numbers.colourAt(x, y), expected.numbersPicture.colourAt(x, y)) << x << "," << y;
        }
}

TEST_F(AnalysisCli, FlourWritesComparisonFileThatTheComparisonReaderTakes)
{
    Picture in = smallParticles();
    const fs::path src = picture("in.bmp", in);
    const std::string cmp = path("cmp.txt").string();
    ASSERT_EQ(cli("flour --filter=0 --results " + cmp + " --comparison " + src.string()), 0) << m_stderr;
    const std::string content = read(cmp);
    // The first line of a comparison file is the resolution and the count 4. Without --dpi it is
    // taken from the picture's vertical DPI, or 600 when that is below 1.
    const int ownDpi = in.dpiY() >= 1 ? in.dpiY() : 600; // what the BMP header carries
    EXPECT_EQ(content, std::to_string(ownDpi) + " 4\r\n1 1 5 5 \r\n2 0 5 5 \r\n");
    // --dpi overrides the picture's resolution, and options may come in any order relative to
    // --results.
    ASSERT_EQ(cli("flour --filter=0 --comparison --dpi 1200 --results " + cmp + " " + src.string()), 0) << m_stderr;
    EXPECT_EQ(read(cmp), "1200 4\r\n1 1 5 5 \r\n2 0 5 5 \r\n");

    HistogramData data;
    // Data is first filled from a one-row results text, then the flour comparison file is read
    // into it.
    ASSERT_TRUE(readResultsText("3 3 3 3 \r\n", data, false).ok);
    const CompareResult r = readComparisonText(read(cmp), data);
    ASSERT_EQ(r.status, CompareResult::Status::Read) << r.error;
    // The comparison's first column holds the particle lengths 1 and 2 from the two rows, and the
    // resolution read is 1200.
    EXPECT_EQ(data.comparison[0], (std::vector<double> { 1, 2 }));
    EXPECT_EQ(data.fileResolution, 1200);

    // --comparison without --results is rejected with status 2, as is --dpi without --comparison.
    EXPECT_EQ(cli("flour --comparison " + src.string()), 2);
    EXPECT_NE(m_stderr.find("--comparison требует --results"), std::string::npos) << m_stderr;
    EXPECT_EQ(cli("flour --dpi 300 --results " + cmp + " " + src.string()), 2);
}

TEST_F(AnalysisCli, NothingFoundEndsWithStatusOneAndWritesNothing)
{
    // A single pixel under the default filter, so nothing remains to measure.
    Picture in(60, 40, PixelFormat::Bit1);
    setBit(in, 20, 20);
    const fs::path src = picture("in.bmp", in);
    const std::string results = path("res.txt").string();
    EXPECT_EQ(cli("flour --results " + results + " --images " + path("img").string() + " " + src.string()), 1);
    EXPECT_TRUE(m_stdout.empty());
    EXPECT_NE(m_stderr.find("Нет объектов для отображения!"), std::string::npos) << m_stderr;
    // With nothing found, neither the results file nor the pictures are written, and the images
    // folder is not filled.
    EXPECT_FALSE(fs::exists(results));
    EXPECT_FALSE(fs::exists(path("img/numbers.bmp")));
    // contours behaves the same way: status 1 and no output picture.
    EXPECT_EQ(cli("contours --out " + path("k.bmp").string() + " " + src.string()), 1);
    EXPECT_NE(m_stderr.find("Нет объектов для отображения!"), std::string::npos) << m_stderr;
    EXPECT_FALSE(fs::exists(path("k.bmp")));
}

TEST_F(AnalysisCli, BackgroundOptionChoosesWhichPixelsAreParticles)
{
    // White picture with black particles: detected as a white background, so the particles are found; told
    // "black", the white ground is one particle touching the frame and nothing is left.
    Picture in = smallParticles();
    // Inverting every byte of each row, padding included, turns the particles black on a white
    // ground.
    for (int y = 0; y < in.height(); ++y)
        for (std::size_t b = 0; b < in.stride(); ++b)
            in.row(y)[b] = uint8_t(~in.row(y)[b]);
    const fs::path src = picture("in.bmp", in);
    // The background is detected as white here, so the table matches the one for the original
    // picture.
    ASSERT_EQ(cli("flour --filter 0 " + src.string()), 0) << m_stderr;
    EXPECT_EQ(m_stdout, "n,length,width,area,perimeter\n1,1,1,5,5\n2,2,0,5,5\n");
    ASSERT_EQ(cli("flour --filter 0 --background white " + src.string()), 0);
    // Forced to a black background, the white ground becomes the only particle, touches the frame
    // and is discarded, leaving nothing: status 1.
    EXPECT_EQ(cli("flour --filter 0 --background black " + src.string()), 1);
}

TEST_F(AnalysisCli, ContoursByTheInputsDepth)
{
    NullProgress progress;
    const Picture colour = colourDiscs();
    const Picture binary = run(BinarizationParams {}, colour, progress).picture;
    const fs::path colourFile = picture("colour.bmp", colour);
    const fs::path binaryFile = picture("binary.bmp", binary);

    // On a 1-bit input, contours uses the binary-contour analysis and writes an 8-bit numbers
    // picture. It is compared after conversion to 24 bits, so the colours shown must match.
    ASSERT_EQ(cli("contours --filter 5 --out " + path("k1.bmp").string() + " " + binaryFile.string()), 0) << m_stderr;
    const ContourResult k1 = run(BinaryContoursParams { 5 }, binary, DisplayOptions {}, progress);
    const Picture k1File = loadPicture(path("k1.bmp").string());
    EXPECT_EQ(k1File.format(), PixelFormat::Bit8);
    EXPECT_EQ(k1File.toBit24(), k1.numbersPicture.toBit24());

    // On a 24-bit input, --level selects the colour-contour analysis, whose picture stays 24-bit
    // and must equal the in-process one exactly.
    ASSERT_EQ(cli("contours --level 60 --out " + path("k24.bmp").string() + " " + colourFile.string()), 0) << m_stderr;
    const ContourResult k24 = run(ColourContoursParams { 60, 20 }, colour, DisplayOptions {}, progress);
    const Picture k24File = loadPicture(path("k24.bmp").string());
    EXPECT_EQ(k24File.format(), PixelFormat::Bit24);
    EXPECT_EQ(k24File, k24.numbersPicture);
}

TEST_F(AnalysisCli, ProgressBarOnlyOnATerminal)
{
    // Skipped where script(1) is not available, since it is what supplies the terminal.
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script(1) is not installed";
    const fs::path src = picture("in.bmp", smallParticles());
    // script(1) gives the command a terminal; its transcript is what the terminal showed.
    const std::string command = "script -qec \"" + std::string(SIFTLAB_CLI) + " flour --filter 0 " + src.string()
        + " >/dev/null\" /dev/null >" + path("tty.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shown = read(path("tty.txt"));
    EXPECT_NE(shown.find("Ситоскопия муки [..."), std::string::npos) << shown;
    // Half of the bar's 30 cells are filled at 50%.
    EXPECT_NE(shown.find("[###############...............]  50%"), std::string::npos) << shown;
}

// Two discs joined by a 2-px neck: one particle for each analysis as it stands, two with --separate, and
// the cut drawn in the pictures.
TEST_F(AnalysisCli, SeparateCutsTouchingParticles)
{
    // Two discs of radius about 10 centred at x = 20 and x = 40 on row 20.5, 20 pixels apart, so
    // they meet in a narrow neck around x = 30.
    Picture bits(64, 44, PixelFormat::Bit1);
    Picture colour(64, 44, PixelFormat::Bit24);
    colour.fillColour(makeColour(30, 30, 30));
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 64; ++x) {
            const double r2 = 10.02 * 10.02, dy = y - 20.5;
            if ((x - 20) * (x - 20) + dy * dy < r2 || (x - 40) * (x - 40) + dy * dy < r2) {
                setBit(bits, x, y);
                colour.row(y)[3 * x] = colour.row(y)[3 * x + 1] = colour.row(y)[3 * x + 2] = 220;
            }
        }
    const std::string binary = picture("bits.bmp", bits).string(), rgb = picture("rgb.bmp", colour).string();
    // Particle rows on stdout: newlines minus the header line.
    auto rows = [this] { return std::count(m_stdout.begin(), m_stdout.end(), '\n') - 1; };
    struct Case {
        std::string command;
        std::string picture; // written by the command, where the cuts are drawn
    } cases[] = {
        { "flour --background black --images " + path("f").string() + " " + binary, "f/length.bmp" },
        { "grain --background black --min 0 --images " + path("g").string() + " " + rgb, "g/length.bmp" },
        { "batch flour " + binary, "" },
        { "batch grain " + rgb, "" },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(cli(c.command), 0) << c.command << ": " << m_stderr;
        EXPECT_EQ(rows(), 1) << c.command;
        // Inserts --separate after the first two words; for example "batch flour F" becomes "batch
        // flour --separate F".
        const std::string separated = c.command.substr(0, c.command.find(' ', c.command.find(' ') + 1)) + " --separate"
            + c.command.substr(c.command.find(' ', c.command.find(' ') + 1));
        ASSERT_EQ(cli(separated), 0) << separated << ": " << m_stderr;
        EXPECT_EQ(rows(), 2) << separated;
        if (!c.picture.empty()) {
            const Picture drawn = loadPicture(path(c.picture).string());
            // Searches the neck region, columns 25 to 34 and rows 10 to 29, for at least one pixel
            // drawn in kCutColour.
            bool cut = false;
            for (int x = 25; x < 35 && !cut; ++x)
                for (int y = 10; y < 30 && !cut; ++y)
                    cut = drawn.colourAt(x, y) == kCutColour;
            EXPECT_TRUE(cut) << separated;
        }
    }
    // contours accepts --separate as well; only its status is checked.
    ASSERT_EQ(cli("contours --background black --separate --out " + path("c.bmp").string() + " " + binary), 0)
        << m_stderr;
}
