/*
 * Runs the siftlab command-line tool end to end for its bran, album, batch and merge commands.
 * Each test writes BMP pictures into its own temporary directory through the BatchCli fixture. It
 * then runs the binary named by SIFTLAB_CLI through the shell, with standard output and error sent
 * to files, and compares the captured text and exit status. The tests expect status 0 when rows
 * are produced, 2 when options or input files are refused, and 1 when a command runs but finds
 * nothing to report. Helper functions draw small synthetic pictures whose particles and brightness
 * levels are known, so counts and values in the output can be checked exactly.
 */
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

// Gives every test a private directory for pictures and captured output. m_stdout and m_stderr
// hold only the last cli() call, so a test must read them before it runs the CLI again.
class BatchCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "siftlab-batch-cli-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX of the pattern in place and creates the directory,
        // so tests running at the same time never share files.
        m_dir = ::mkdtemp(pattern.data());
    }
    // Removes the directory with everything the CLI wrote into it, including album folders,
    // results files and the captured output.
    void TearDown() override { fs::remove_all(m_dir); }

    // Saves the picture as BMP in the test directory and returns its full path for the command
    // line. The CLI reports only the file name, as in the "a.bmp" rows.
    std::string picture(const std::string& name, const Picture& p) const
    {
        saveBmp(p, (m_dir / name).string());
        return (m_dir / name).string();
    }

    static std::string read(const fs::path& file)
    {
        // A file that cannot be opened gives an empty string, since nothing is copied from an
        // unopened buffer.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    int cli(const std::string& args)
    {
        const fs::path out = m_dir / "stdout.txt";
        const fs::path err = m_dir / "stderr.txt";
        // Arguments are pasted into the shell command as given. The redirections overwrite
        // stdout.txt and stderr.txt on every call.
        const std::string command = std::string(SIFTLAB_CLI) + " " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        m_stdout = read(out);
        m_stderr = read(err);
        // std::system returns a wait status here. A process ended by a signal gives -1, which no
        // test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
    std::string m_stdout;
    std::string m_stderr;
};

// Leaves the pixels as constructed; the bran test expects a mean brightness of 0.00 for these
// pictures.
Picture black(int w, int h)
{
    Picture p(w, h, PixelFormat::Bit24);
    return p;
}

// bran writes a header and then one row per picture argument, in order, so the same file given
// twice gives two identical rows. Each quoted field after the name holds a mean and a share.
TEST_F(BatchCli, BranPrintsOneQuotedLinePerPicture)
{
    const std::string a = picture("a.bmp", black(100, 100));
    const std::string narrow = picture("narrow.bmp", black(11, 100));
    ASSERT_EQ(cli("bran " + a + " " + a), 0) << m_stderr;
    const std::string line
        = "\"a.bmp\",\"   0.00 0.990000\",\"   0.00 0.990000\",\"   0.00 0.990000\",\"   0.00 0.990000\"\n";
    EXPECT_EQ(m_stdout, "file,overall,red,green,blue\n" + line + line);
    // An 11-pixel-wide picture under a 4x1 grid yields no row: status 1 and the header alone.
    ASSERT_EQ(cli("bran --grid 4x1 " + narrow), 1);
    EXPECT_EQ(m_stdout, "file,overall,red,green,blue\n");
}

TEST_F(BatchCli, BranRefusesBadGridsAndLevels)
{
    const std::string a = picture("a.bmp", black(100, 100));
    // Each refused option gives status 2 before any row is printed.
    for (const char* args : { "--grid 9x8", "--grid 0x1", "--grid 2", "--levels 1,2", "--level -3", "--level 99999" }) {
        EXPECT_EQ(cli(std::string("bran ") + args + " " + a), 2) << args;
        EXPECT_TRUE(m_stdout.empty()) << args;
    }
    // Only the last case's stderr is still held here; it names the refused value 99999.
    EXPECT_NE(m_stderr.find("9999"), std::string::npos);
    // The missing file is the second argument, so failing on it leaves the first picture's row in
    // place.
    EXPECT_EQ(cli("bran " + a + " " + (m_dir / "missing.bmp").string()), 2);
    EXPECT_NE(m_stdout.find("a.bmp"), std::string::npos); // the rows before the failure
}

// Six pictures of widths 40, 47, ... 75 run with one and with three jobs. The outputs must match
// byte for byte, so parallel runs keep the argument order in their rows.
TEST_F(BatchCli, BranWithJobsPrintsTheSameAsOneJob)
{
    std::string files;
    for (int i = 0; i < 6; ++i) {
        Picture p(40 + i * 7, 50, PixelFormat::Bit24);
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < 3 * p.width(); ++x)
                p.row(y)[x] = uint8_t((x * 31 + y * 17 + i * 5) & 255);
        // Names run from p0.bmp to p5.bmp, each path preceded by a space so it can be appended to
        // the command.
        files.append(" ").append(picture(std::string("p").append(std::to_string(i)).append(".bmp"), p));
    }
    ASSERT_EQ(cli("bran --grid 3x2 --levels 100,120,140 --jobs 1" + files), 0);
    const std::string one = m_stdout;
    ASSERT_EQ(cli("bran --grid 3x2 --levels 100,120,140 --jobs 3" + files), 0);
    EXPECT_EQ(m_stdout, one);
}

} // namespace

namespace {

// Draws count grey 8 x 8 squares on black, 20 pixels apart from x 10, on rows 10 to 17, with
// brightness 120 + 10k in all three channels. squares(2) is 80 x 40 with squares of 120 and 130;
// squares(0) is a plain 40 x 40 black picture.
Picture squares(int count)
{
    Picture p(40 + 20 * count, 40, PixelFormat::Bit24);
    for (int k = 0; k < count; ++k)
        for (int y = 10; y < 18; ++y)
            for (int x = 10 + 20 * k; x < 18 + 20 * k; ++x)
                p.row(y)[3 * x] = p.row(y)[3 * x + 1] = p.row(y)[3 * x + 2] = uint8_t(120 + 10 * k);
    return p;
}

// Two plus three squares give five album pictures. With --html the page path is printed, and the
// pictures go into an images folder next to the page.
TEST_F(BatchCli, AlbumWritesPicturesAndPage)
{
    const std::string a = picture("a.bmp", squares(2));
    const std::string b = picture("b.bmp", squares(3));
    fs::create_directory(m_dir / "out");
    ASSERT_EQ(cli("album --filter 4 --size 60 --format bmp --html " + (m_dir / "out" / "a.html").string() + " " + a
                  + " " + b),
        0)
        << m_stderr;
    EXPECT_EQ(m_stdout, "pictures,5\npage," + (m_dir / "out" / "a.html").string() + "\n");
    // The fifth picture exists and was scaled to the --size width of 60.
    EXPECT_EQ(loadPicture((m_dir / "out" / "images" / "img5.bmp").string()).width(), 60);
    // A --dir whose parent does not exist is not created: status 2 and the folder-creation
    // message.
    EXPECT_EQ(cli("album --dir " + (m_dir / "x" / "y").string() + " " + a), 2);
    EXPECT_NE(m_stderr.find("Невозможно создать папку для альбома."), std::string::npos);
    // --size 20 is refused with status 2.
    EXPECT_EQ(cli("album --size 20 " + a), 2);
    // A picture without particles leaves the album empty: status 1.
    EXPECT_EQ(cli("album --dir " + (m_dir / "none").string() + " " + picture("empty.bmp", squares(0))), 1);
}

} // namespace

namespace {

void setBit(Picture& p, int x, int y)
{
    // 1-bit rows pack eight pixels per byte, leftmost in the high bit, so x 10 sets mask 0x20 in
    // byte 1.
    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

// Draws count blobs two pixels wide, six apart from x 4. Even k covers rows 4 and 5 and odd k rows
// 4 to 6, so areas alternate between 4 and 6 pixels. flour(3) is 42 x 12.
Picture flour(int count)
{
    Picture p(24 + 6 * count, 12, PixelFormat::Bit1);
    for (int k = 0; k < count; ++k)
        for (int y = 4; y < 6 + k % 2; ++y)
            for (int x = 4 + 6 * k; x < 6 + 6 * k; ++x)
                setBit(p, x, y);
    return p;
}

// Five blobs across two files are numbered on, giving six lines with the header and a row starting
// with 5. Running each file alone into its own results file and merging those must give the same
// table on stdout, and the same joined results file, as the single run.
TEST_F(BatchCli, BatchFlourNumbersAcrossFilesAndMergeJoinsPerFileResults)
{
    const std::string a = picture("a.bmp", flour(3));
    const std::string b = picture("b.bmp", flour(2));
    ASSERT_EQ(cli("batch flour --filter 0 --results " + (m_dir / "all.txt").string() + " " + a + " " + b), 0)
        << m_stderr;
    const std::string table = m_stdout;
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 6);
    EXPECT_NE(table.find("\n5,"), std::string::npos);
    const std::string all = read(m_dir / "all.txt");
    for (const char* name : { "a", "b" }) {
        const std::string in = (m_dir / (std::string(name) + ".bmp")).string();
        const std::string out = (m_dir / (std::string(name) + ".txt")).string();
        ASSERT_EQ(cli("batch flour --filter 0 --jobs 1 --results " + out + " " + in), 0);
    }
    ASSERT_EQ(cli("merge --results " + (m_dir / "merged.txt").string() + " " + (m_dir / "a.txt").string() + " "
                  + (m_dir / "b.txt").string()),
        0);
    EXPECT_EQ(m_stdout, table);
    EXPECT_EQ(read(m_dir / "merged.txt"), all);
    EXPECT_EQ(cli("batch grain " + a), 1); // a 1-bit picture is skipped
    EXPECT_EQ(cli("merge " + a), 2); // a picture is no results file: the reader's message, naming it
    EXPECT_NE(m_stderr.find(a + ": "), std::string::npos) << m_stderr;
    // A black picture has no particles: status 1.
    EXPECT_EQ(cli("batch flour --filter 0 " + picture("c.bmp", black(30, 30))), 1);
}

} // namespace

namespace {

// count 8 x 8 kernels, dark (60) with a light (200) 4 x 4 centre.
Picture darkWithLightCentre(int count)
{
    // squares() supplies the frame size and the square places. Each square is then repainted: 60
    // outside, and 200 in the 4 x 4 centre two pixels in from each edge.
    Picture p = squares(count);
    for (int k = 0; k < count; ++k)
        for (int y = 10; y < 18; ++y)
            for (int x = 10 + 20 * k; x < 18 + 20 * k; ++x) {
                const bool centre = y >= 12 && y < 16 && x >= 12 + 20 * k && x < 16 + 20 * k;
                p.row(y)[3 * x] = p.row(y)[3 * x + 1] = p.row(y)[3 * x + 2] = uint8_t(centre ? 200 : 60);
            }
    return p;
}

TEST_F(BatchCli, BatchGrainAndGroatsNumberAcrossFiles)
{
    const std::string a = picture("a.bmp", squares(2));
    const std::string b = picture("b.bmp", squares(3));
    // Two plus three squares give five grain rows; the header line is checked on its own.
    ASSERT_EQ(cli("batch grain --filter 4 " + a + " " + b), 0) << m_stderr;
    const std::string grain = m_stdout;
    EXPECT_EQ(grain.substr(0, grain.find('\n')), "n,length,width,area,perimeter");
    EXPECT_EQ(std::count(grain.begin(), grain.end(), '\n'), 6);
    // 8 x 8 squares: contour of 29 points, interior 36; 28 steps and 4 turns.
    EXPECT_NE(grain.find("\n5,11,11,64,32\n"), std::string::npos) << grain;
    // --jobs, --smooth and --light are accepted together; only the status is checked.
    ASSERT_EQ(cli("batch grain --filter 4 --jobs 2 --smooth 2 --light 30 " + a + " " + b), 0);
    const std::string c = picture("c.bmp", darkWithLightCentre(2));
    const std::string d = picture("d.bmp", darkWithLightCentre(1));
    // Auto contrast would make the dark pixels light.
    const std::string files = " --no-auto-contrast " + c + " " + d + " " + c;
    ASSERT_EQ(cli("batch groats --filter 4 --results " + (m_dir / "g.txt").string() + files), 0) << m_stderr;
    EXPECT_EQ(m_stdout.substr(0, m_stdout.find('\n')), "n,length,width,area,perimeter,light_area");
    EXPECT_EQ(std::count(m_stdout.begin(), m_stdout.end(), '\n'), 6);
    // The light centre and the contour points are light.
    EXPECT_NE(m_stdout.find("\n5,11,11,64,32,44\n"), std::string::npos) << m_stdout;
    const std::string groats = m_stdout;
    // Joining the results file gives the same table back.
    ASSERT_EQ(cli("merge " + (m_dir / "g.txt").string()), 0);
    EXPECT_EQ(m_stdout, groats);
    // Three jobs must give the same groats table as one job.
    ASSERT_EQ(cli("batch groats --filter 4 --jobs 3" + files), 0);
    EXPECT_EQ(m_stdout, groats);
}

// Paper of brightness paper .. paper + 6 with twelve 7 x 7 squares of brightness ink.
Picture paperWithSquares(int paper, int ink)
{
    Picture p(80, 60, PixelFormat::Bit24);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            // Squares lie where x mod 20 and y mod 20 are both 5 to 11: four columns by three
            // rows. The paper adds (3x + y) mod 7, so x 2, y 0 gives paper + 6, the top of the
            // paper range.
            const bool square = (x % 20) >= 5 && (x % 20) < 12 && (y % 20) >= 5 && (y % 20) < 12;
            uint8_t* px = p.row(y) + 3 * x;
            px[0] = px[1] = px[2] = uint8_t(square ? ink : paper + (3 * x + y) % 7);
        }
    return p;
}

// The level "siftlab-cli batch: FILE: уровень Оцу: T" gives for file, or -1.
int reportedLevel(const std::string& err, const std::string& file, const std::string& method)
{
    const std::string head = "siftlab-cli batch: " + file + ": уровень " + method + ": ";
    const auto at = err.find(head);
    // std::stoi stops at the first non-digit, so anything after the level, such as a threshold, is
    // ignored.
    return at == std::string::npos ? -1 : std::stoi(err.substr(at + head.size()));
}

TEST_F(BatchCli, BatchAutoLevelPerPicture)
{
    // Dark and light paper: one level cannot serve both, the level of each picture finds the twelve
    // squares on each.
    const std::string dark = picture("dark.bmp", paperWithSquares(37, 190));
    const std::string light = picture("light.bmp", paperWithSquares(120, 230));
    struct Case {
        std::string args;
        std::string method;
        int lines; // header and rows
    };
    // Each case expects twelve rows per picture, and exactly one stderr line per picture reporting
    // its level.
    const Case cases[] = {
        { "batch grain --auto otsu --no-auto-contrast", "Оцу", 1 + 24 },
        { "batch grain --auto triangle --jobs 2 --no-auto-contrast", "Треугольник", 1 + 24 },
        // The squares are below the inner level: no light cell, so every square starts a particle.
        { "batch groats --auto otsu --inner 250 --no-auto-contrast", "Оцу", 1 + 24 },
        { "batch grain --auto otsu", "Оцу", 1 + 24 }, // after auto contrast
    };
    for (const Case& c : cases) {
        ASSERT_EQ(cli(c.args + " " + dark + " " + light), 0) << c.args << ": " << m_stderr;
        EXPECT_EQ(std::count(m_stdout.begin(), m_stdout.end(), '\n'), c.lines) << c.args << ": " << m_stdout;
        const int darkLevel = reportedLevel(m_stderr, dark, c.method);
        const int lightLevel = reportedLevel(m_stderr, light, c.method);
        EXPECT_EQ(std::count(m_stderr.begin(), m_stderr.end(), '\n'), 2) << c.args << ": " << m_stderr;
        if (c.args.find("no-auto-contrast") != std::string::npos) {
            // Without auto contrast, each level must lie above the top of the paper (37 + 6 = 43,
            // 120 + 6 = 126) and below the ink, so the squares split from the paper. After auto
            // contrast the values are stretched, so the check is only that a level was reported.
            EXPECT_TRUE(darkLevel >= 43 && darkLevel < 190) << c.args << ": " << m_stderr;
            EXPECT_TRUE(lightLevel >= 126 && lightLevel < 230) << c.args << ": " << m_stderr;
        } else {
            EXPECT_GE(darkLevel, 0) << m_stderr;
            EXPECT_GE(lightLevel, 0) << m_stderr;
        }
    }
    // The fixed level takes all of the light paper for one particle that touches the frame: nothing
    // of it is measured.
    ASSERT_EQ(cli("batch grain --no-auto-contrast " + dark + " " + light), 0);
    // Only the dark picture's twelve rows appear, and there is no level line since no level was
    // computed.
    EXPECT_EQ(std::count(m_stdout.begin(), m_stdout.end(), '\n'), 1 + 12) << m_stdout;
    EXPECT_TRUE(m_stderr.empty()) << m_stderr;
    // A picture of one brightness gives no level and no rows, and says so.
    const std::string uniform = picture("uniform.bmp", black(80, 60));
    // The uniform picture is skipped with its message, while the dark one after it still gives its
    // twelve rows and its level. Status stays 0.
    EXPECT_EQ(cli("batch grain --auto otsu --no-auto-contrast " + uniform + " " + dark), 0) << m_stderr;
    EXPECT_EQ(std::count(m_stdout.begin(), m_stdout.end(), '\n'), 1 + 12) << m_stdout;
    EXPECT_NE(
        m_stderr.find(uniform + ": уровень не найден по гистограмме яркости (Оцу), частиц нет"), std::string::npos)
        << m_stderr;
    EXPECT_GE(reportedLevel(m_stderr, dark, "Оцу"), 43) << m_stderr;
}

// The dark share of the overall field of a bran line ("\"file\",\"  mean share\",...").
std::string overallShare(const std::string& line)
{
    // Skips the first quoted field and its separator. The overall field "   0.00 0.990000" splits
    // on spaces into mean 0.00 and share 0.990000.
    const auto start = line.find(",\"") + 2;
    std::istringstream field(line.substr(start, line.find('"', start) - start));
    std::string mean, share;
    field >> mean >> share;
    return share;
}

TEST_F(BatchCli, BranAndAlbumAutoLevelPerPicture)
{
    const std::string dark = picture("dark.bmp", paperWithSquares(37, 190));
    const std::string light = picture("light.bmp", paperWithSquares(180, 240));
    // Bran: the paper is the dark class of each picture, so both pictures have the same dark share;
    // the fixed level 170 finds nothing dark on the light paper.
    ASSERT_EQ(cli("bran --auto otsu " + dark + " " + light), 0) << m_stderr;
    std::istringstream lines(m_stdout);
    std::string header, darkLine, lightLine;
    std::getline(lines, header);
    std::getline(lines, darkLine);
    std::getline(lines, lightLine);
    EXPECT_EQ(overallShare(darkLine), overallShare(lightLine)) << m_stdout;
    EXPECT_GT(std::stod(overallShare(darkLine)), 0.8) << m_stdout;
    // Bran reports a threshold one above each level: 43 gives 44, and 186 gives 187.
    EXPECT_NE(m_stderr.find("siftlab-cli bran: " + dark + ": уровень Оцу: 43, порог 44\n"), std::string::npos)
        << m_stderr;
    EXPECT_NE(m_stderr.find("siftlab-cli bran: " + light + ": уровень Оцу: 186, порог 187\n"), std::string::npos)
        << m_stderr;
    ASSERT_EQ(cli("bran " + dark + " " + light), 0);
    EXPECT_EQ(overallShare(m_stdout.substr(m_stdout.rfind("\"light.bmp"))), "0.000000") << m_stdout;
    // A picture of one brightness keeps the given level and says so.
    const std::string uniform = picture("uniform.bmp", black(80, 60));
    ASSERT_EQ(cli("bran --auto valley " + uniform), 0);
    // The message is the whole stderr and names level 170, the one used when no --level is given.
    EXPECT_EQ(m_stderr,
        "siftlab-cli bran: " + uniform + ": уровень не найден по гистограмме яркости (Впадина), взят уровень 170\n");

    // Album: the fixed level takes the light paper for one particle on the frame; each picture's own
    // level gives the twelve squares of both.
    const std::string folder = (m_dir / "album").string();
    ASSERT_EQ(cli("album --no-auto-contrast --format bmp --dir " + folder + " " + dark + " " + light), 0);
    EXPECT_EQ(m_stdout, "pictures,12\n");
    ASSERT_EQ(cli("album --auto otsu --no-auto-contrast --format bmp --dir " + folder + " " + dark + " " + light), 0)
        << m_stderr;
    EXPECT_EQ(m_stdout, "pictures,24\n");
    // Album level lines carry no threshold, unlike bran's.
    EXPECT_EQ(m_stderr,
        "siftlab-cli album: " + dark + ": уровень Оцу: 43\n" + "siftlab-cli album: " + light + ": уровень Оцу: 186\n");
    // --auto together with --level, or an unknown method, is refused with status 2 by album and
    // bran, as by batch.
    EXPECT_EQ(cli("album --auto otsu --level 40 " + dark), 2);
    EXPECT_EQ(cli("bran --auto otsu --level 40 " + dark), 2);
    EXPECT_EQ(cli("bran --auto median " + dark), 2);
}

TEST_F(BatchCli, BatchRefusesOptionsInRussian)
{
    const std::string a = picture("a.bmp", squares(1));
    struct Case {
        const char* args;
        const char* message;
    };
    // Every case must fail with status 2, print its message to stderr and print nothing to stdout.
    const Case cases[] = {
        { "batch", "нужно batch flour, grain или groats" },
        { "batch sand", "нужно batch flour, grain или groats" },
        { "batch grain --inner 80", "неизвестный параметр «--inner»" },
        { "batch flour --level 80", "неизвестный параметр «--level»" },
        { "batch flour --filter 101", "--filter: нужно целое число от 0 до 100" },
        { "batch grain --filter 1001", "--filter: нужно целое число от 0 до 1000" },
        { "batch grain --light 0", "--light: нужно целое число от 1 до 100" },
        { "batch grain --smooth 11", "--smooth: нужно целое число от 1 до 10" },
        { "batch groats --level 100 --inner 100", "--inner: нужен уровень больше уровня распознавания 100" },
        { "batch grain --filter 3", "не указаны рисунки" },
        { "batch grain --auto frobnicate", "--auto: нужно otsu, triangle или valley" },
        { "batch groats --auto otsu --level 60", "--auto и --level вместе не задаются" },
        { "batch flour --auto otsu", "неизвестный параметр «--auto»" },
        { "album --html x.html --dir y", "--html и --dir нельзя указывать вместе" },
        { "album --format gif", "--format: нужно bmp или jpg" },
        { "bran --grid 2", "--grid: нужно NXxNY" },
        { "bran --levels 1,2", "--levels: нужны три уровня B,G,R" },
        { "merge", "не указаны файлы результатов" },
    };
    for (const Case& c : cases) {
        // The picture is appended except where the case is about missing inputs, which is marked
        // by "не указаны" in the arguments or the message.
        const bool withFile = std::string(c.args).find("не указаны") == std::string::npos
            && std::string(c.message).find("не указаны") == std::string::npos;
        EXPECT_EQ(cli(std::string(c.args) + (withFile ? " " + a : "")), 2) << c.args;
        EXPECT_NE(m_stderr.find(c.message), std::string::npos) << c.args << ": " << m_stderr;
        EXPECT_TRUE(m_stdout.empty()) << c.args;
    }
    // A level above the default inner level moves the inner level up, as the window does.
    EXPECT_EQ(cli("batch groats --filter 4 --level 200 " + a), 1);
    // Each command's --help succeeds and its stdout starts with the usage line; rfind at position
    // 0 tests only the start.
    for (const char* command : { "batch", "album", "bran", "merge" }) {
        ASSERT_EQ(cli(std::string(command) + " --help"), 0);
        EXPECT_EQ(m_stdout.rfind("Использование: siftlab-cli ", 0), 0u) << command;
    }
}

} // namespace
