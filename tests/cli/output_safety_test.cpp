// What every command does with its outputs and inputs when things go wrong: a full disk (simulated
// with a file-size limit of 0, RLIMIT_FSIZE, which fails every write with EFBIG), a kill during a
// write, a FIFO given as input, pipes as output, odd file names.

#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// environ is the process environment, passed to posix_spawn so that the spawned CLI inherits this
// test's variables.
extern char** environ;

using namespace sift;
namespace fs = std::filesystem;

namespace {

// Eight light discs of kernel size on a dark ground, 24 bits.
Picture colourDiscs()
{
    // Centres lie on a 4 x 2 grid, 120 px apart, starting at (60, 60), with radii 30 to 37. The
    // largest, i = 7 at (420, 180) with radius 37, spans x 383 to 457 and y 143 to 217, inside the
    // 480 x 240 frame.
    Picture p(480, 240, PixelFormat::Bit24);
    for (int i = 0; i < 8; ++i) {
        const int cx = 60 + (i % 4) * 120;
        const int cy = 60 + (i / 4) * 120;
        const int r = 30 + i;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                    uint8_t* px = p.row(y) + 3 * x;
                    px[0] = 220;
                    px[1] = 180;
                    px[2] = 200;
                }
    }
    return p;
}

// White particles on black, 1 bit: what flour reads.
Picture binaryParticles()
{
    // 3 x 3 white squares start every 7 px across (x 3 to 52) and every 6 px down (y 5 to 35),
    // giving 8 x 6 = 48 particles. Pixel x of a 1-bit row is bit 0x80 >> (x & 7) of byte x >> 3,
    // the most significant bit first.
    Picture p(64, 48, PixelFormat::Bit1);
    for (int y = 5; y < 40; y += 6)
        for (int x = 3; x < 58; x += 7)
            for (int k = 0; k < 9; ++k)
                p.row(y + k / 3)[(x + k % 3) >> 3] |= uint8_t(0x80 >> ((x + k % 3) & 7));
    return p;
}

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class OutputSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "siftlab-output-safety-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        // Every test starts from discs.bmp, flour.bmp and discs.res, the last made by the CLI's
        // own grain command; a failed ASSERT here stops the test before its body runs.
        saveBmp(colourDiscs(), (m_dir / "discs.bmp").string());
        saveBmp(binaryParticles(), (m_dir / "flour.bmp").string());
        ASSERT_EQ(run("grain " + path("discs.bmp") + " --results " + path("discs.res")), 0) << m_out;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    /// Runs siftlab-cli ARGS in the test's folder through bash (prefix: shell commands before it);
    /// stdout and stderr together in m_out; the exit status, -1 for a signal.
    int run(const std::string& args, const std::string& prefix = "", const std::string& launcher = "")
    {
        // prefix runs in the same bash before exec, so a ulimit it sets is inherited by what
        // follows. exec then replaces bash with launcher, such as timeout 20, or with the CLI
        // itself, so the status seen is theirs. cd puts the command in the test folder, so cases
        // can use bare file names.
        const std::string command = "cd " + m_dir.string() + " && bash -c '" + prefix + " exec " + launcher + " "
            + SIFTLAB_CLI + " " + args + "' 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        m_out.clear();
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            m_out.append(buffer, got);
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    /// Names in the test folder that look like temporary files.
    std::vector<std::string> temporaries() const
    {
        std::vector<std::string> out;
        // The scan is recursive and keeps only file names, so a leftover inside pictures/ is
        // reported as well.
        for (const auto& e : fs::recursive_directory_iterator(m_dir))
            if (e.path().extension() == ".tmp")
                out.push_back(e.path().filename().string());
        return out;
    }

    fs::path m_dir;
    std::string m_out;
};

} // namespace

// groats writes its results file through the same function as grain (cli_results.cpp).
TEST_F(OutputSafety, AFullDiskLeavesEveryOutputAsItWasAndSaysSoInRussian)
{
    struct Case {
        std::string args;
        std::string out;
    };
    const std::vector<Case> cases = {
        { "grain discs.bmp --results OUT", "out.res" },
        { "flour --filter 0 flour.bmp --results OUT", "out.res" },
        { "batch grain --results OUT discs.bmp", "out.res" },
        { "merge --results OUT discs.res", "out.res" },
        { "export --format rtf discs.res OUT", "out.rtf" },
        { "convert discs.bmp OUT", "out.bmp" },
        { "album --dir pictures discs.bmp", "pictures/img1.jpg" },
    };
    // 3000 bytes of 'o' stand for the old content; any change to the file makes read() differ from
    // it.
    const std::string old(3000, 'o');
    for (const Case& c : cases) {
        std::string args = c.args;
        // OUT becomes the case's output file; for the album case the output is pictures/img1.jpg,
        // and the folder is recreated empty before each case.
        if (const auto at = args.find("OUT"); at != std::string::npos)
            args.replace(at, 3, c.out);
        fs::remove_all(m_dir / "pictures");
        fs::create_directory(m_dir / "pictures");
        // The old file is written before the unlimited run too, so that run must replace an
        // existing file, not merely create one.
        std::ofstream(m_dir / c.out, std::ios::binary) << old;
        // Without a limit the command writes its output...
        ASSERT_EQ(run(args), 0) << args << "\n" << m_out;
        ASSERT_NE(read(m_dir / c.out), old) << args;
        // ...with one, it leaves the old file, names it and the reason, and ends with status 2.
        std::ofstream(m_dir / c.out, std::ios::binary) << old;
        // ulimit -f 0 in the same bash carries over to the CLI after exec, so each of its writes
        // fails. Beyond what the comment above says, the reason must be in Russian with no English
        // "cannot", and no .tmp file may remain.
        EXPECT_EQ(run(args, "ulimit -f 0;"), 2) << args << "\n" << m_out;
        EXPECT_EQ(read(m_dir / c.out), old) << args;
        EXPECT_NE(m_out.find(fs::path(c.out).filename().string()), std::string::npos) << args << "\n" << m_out;
        EXPECT_NE(m_out.find("файл слишком велик"), std::string::npos) << args << "\n" << m_out;
        EXPECT_EQ(m_out.find("cannot"), std::string::npos) << m_out;
        EXPECT_TRUE(temporaries().empty()) << args;
    }
    // The album stops at the first picture it cannot write: one message, not one per picture.
    run("album --dir pictures discs.bmp", "ulimit -f 0;");
    // find and rfind of "Jpeg" are equal only when it occurs at most once (both npos when it is
    // absent), so a second message fails the check.
    EXPECT_EQ(m_out.find("Jpeg"), m_out.rfind("Jpeg")) << m_out;
}

TEST_F(OutputSafety, KilledWritesLeaveNoTemporaryFileAfterTheNextRun)
{
    // A results file large enough for the RTF export to take a while.
    {
        // 200000 rows of four numbers, each ending in a space and CRLF, give the export enough
        // work to still be running when the signal arrives.
        std::ofstream big(m_dir / "big.res", std::ios::binary);
        for (int i = 0; i < 200000; ++i)
            big << (i % 97 + 1) << ' ' << (i % 13 + 1) << ' ' << (i % 500 + 1) << ' ' << (i % 80 + 1) << " \r\n";
    }
    const std::string out = path("big.rtf");
    // big.rtf starts as "old"; after every kill it must still be "old" or be a text that begins
    // with the RTF header, never anything else.
    std::ofstream(out, std::ios::binary) << "old";
    // A fixed seed gives the same kill delays, 5 to 120 ms, on every run, so a failure can be
    // repeated.
    std::mt19937 rng(3);
    for (const int signal : { SIGTERM, SIGINT, SIGHUP, SIGKILL }) {
        for (int k = 0; k < 10; ++k) {
            const std::string big = path("big.res");
            const char* argv[] = { SIFTLAB_CLI, "export", "--format", "rtf", big.c_str(), out.c_str(), nullptr };
            pid_t child = 0;
            // posix_spawn starts the CLI directly, without a shell, so the signal reaches the
            // exporting process itself.
            ASSERT_EQ(::posix_spawn(&child, SIFTLAB_CLI, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 120)(rng)));
            ::kill(child, signal);
            int status = 0;
            ::waitpid(child, &status, 0);
            // SIGKILL cannot be caught, so a temporary file may stay after it; only the other
            // three signals must leave none once the process has ended.
            if (signal != SIGKILL) {
                EXPECT_TRUE(temporaries().empty()) << signal;
            }
            const std::string text = read(out);
            EXPECT_TRUE(text == "old" || text.rfind("{\\rtf", 0) == 0) << "torn: " << text.size() << " bytes";
        }
    }
    // A normal run after the kills must leave no .tmp file, including any left by the SIGKILL
    // rounds.
    ASSERT_EQ(run("export --format rtf discs.res big.rtf"), 0) << m_out;
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(OutputSafety, AFifoIsRefusedAtOnceByEveryReader)
{
    // mkfifo creates named pipes with no writer, so a reader that opened one would block waiting
    // for a writer.
    for (const char* name : { "fifo.bmp", "fifo.res" })
        ASSERT_EQ(::mkfifo(path(name).c_str(), 0600), 0);
    for (const std::string args :
        { "info fifo.bmp", "flour fifo.bmp", "grain fifo.bmp", "batch grain fifo.bmp", "album --dir pictures fifo.bmp",
            "stats fifo.res", "psd fifo.res", "merge fifo.res", "export --format txt fifo.res out.txt" }) {
        // timeout 20 bounds a reader that blocks; it would then end with timeout's own status
        // rather than 2, so the test fails instead of hanging. Every reader must refuse with
        // status 2 and the Russian not-a-regular-file message.
        EXPECT_EQ(run(args, "", "timeout 20"), 2) << args << "\n" << m_out;
        EXPECT_NE(m_out.find("это не обычный файл"), std::string::npos) << args << "\n" << m_out;
    }
}

TEST_F(OutputSafety, PipesAndDevicesAreWrittenInPlace)
{
    // Through /dev/stdout the export reaches cat, and a tab in m_out shows that the txt table
    // arrived there.
    EXPECT_EQ(run("export --format txt discs.res /dev/stdout | cat"), 0) << m_out;
    EXPECT_NE(m_out.find("\t"), std::string::npos) << m_out;
    EXPECT_EQ(run("grain discs.bmp --results /dev/stdout | cat"), 0) << m_out;
    EXPECT_EQ(run("export --format txt discs.res /dev/null"), 0) << m_out;
    // /dev/null must still be a character device after serving as output, so the command wrote
    // into it and did not replace it with a regular file.
    struct stat st { };
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(OutputSafety, DoubleDashEndsTheOptionsAndMaxPixelsSetsTheCap)
{
    // A file named --x.bmp would otherwise be read as an option; after -- every command must take
    // it as a file name.
    fs::copy_file(m_dir / "discs.bmp", m_dir / "--x.bmp");
    EXPECT_EQ(run("info -- --x.bmp"), 0) << m_out;
    EXPECT_NE(m_out.find("width: 480"), std::string::npos) << m_out;
    EXPECT_EQ(run("convert -- --x.bmp copy.bmp"), 0) << m_out;
    EXPECT_EQ(run("grain -- --x.bmp"), 0) << m_out;

    // 480 x 240 = 115200 pixels.
    EXPECT_EQ(run("info --max-pixels 115199 discs.bmp"), 2);
    EXPECT_NE(m_out.find("Изображение слишком велико"), std::string::npos) << m_out;
    EXPECT_EQ(run("grain --max-pixels=115200 discs.bmp"), 0) << m_out;
    // A refusal in a list of pictures names the picture.
    fs::copy_file(m_dir / "discs.bmp", m_dir / "second.bmp");
    // A cap of 100 already refuses the first picture, and the message must name it.
    EXPECT_EQ(run("batch grain --max-pixels 100 discs.bmp second.bmp"), 2) << m_out;
    EXPECT_NE(m_out.find("discs.bmp"), std::string::npos) << m_out;
    // A cap that is not a number is refused as well.
    EXPECT_EQ(run("info --max-pixels lots discs.bmp"), 2);
}

TEST_F(OutputSafety, PsdPrintsOnlyFiniteNumbersAndRefusesNegativeSizes)
{
    // Writes a CSV with a length column and a width of 1 for each given value.
    const auto csv = [&](const std::string& name, const std::vector<std::string>& lengths) {
        std::ofstream f(m_dir / name, std::ios::binary);
        f << "length,width\n";
        for (const std::string& l : lengths)
            f << l << ",1\n";
    };
    csv("negative.csv", { "-5", "3", "4", "9" });
    // A negative length must be refused with status 2 and the message about a negative value.
    EXPECT_EQ(run("psd --quantity length negative.csv"), 2);
    EXPECT_NE(m_out.find("отрицательное"), std::string::npos) << m_out;

    // huge.csv and huger.csv lie near the top of the double range, where sums overflow: 1e308 +
    // 1.5e308 + 1.7e308 = 4.2e308 is already above the largest double, about 1.8e308. In ulp.csv,
    // 1.0000000000000002 is the next double above 1, so the spread is almost zero; plain.csv is an
    // ordinary sample.
    csv("huge.csv", { "1e200", "2e200", "3e200", "5e200" });
    csv("huger.csv", { "1e308", "1.5e308", "1.7e308", "1e307" });
    csv("ulp.csv", { "1", "1.0000000000000002", "1", "1.0000000000000002" });
    csv("plain.csv", { "1", "2", "3", "5", "8", "13" });
    for (const char* name : { "huge.csv", "huger.csv", "ulp.csv", "plain.csv" }) {
        // Either outcome is allowed: a result must be JSON holding only finite numbers, and a
        // refusal must be status 2. In neither case may nan or inf appear anywhere in the output.
        const int status = run(std::string("psd --quantity length --format json ") + name);
        if (status == 0) {
            // The JSON parses and holds no inf or nan.
            std::ofstream(m_dir / "out.json", std::ios::binary) << m_out;
            // Python's json module reads NaN and Infinity tokens as floats, so f walks dicts and
            // lists recursively and fails on any float that is not finite; strings and integers
            // pass.
            const std::string check = "python3 -c 'import json,math,sys; d=json.load(open(sys.argv[1]));"
                                      "f=lambda v: all(map(f, v.values())) if isinstance(v, dict) else "
                                      "all(map(f, v)) if isinstance(v, list) else not isinstance(v, float) or "
                                      "math.isfinite(v); sys.exit(0 if f(d) else 1)' "
                + path("out.json") + " 2>/dev/null";
            EXPECT_EQ(std::system(check.c_str()), 0) << name << "\n" << m_out;
        } else {
            EXPECT_EQ(status, 2) << name;
            EXPECT_EQ(m_out.find("nan"), std::string::npos) << m_out;
        }
        for (const char* bad : { "nan", "inf" })
            EXPECT_EQ(m_out.find(bad), std::string::npos) << name << "\n" << m_out;
    }
    // The ordinary sample must be measured, not merely allowed to fail as the edge cases are.
    EXPECT_EQ(run("psd --quantity length --format json plain.csv"), 0) << m_out;
}

TEST_F(OutputSafety, MergeGivesRowsAsWideAsItsHeader)
{
    // one.res holds eight rows of a single number each, narrower than the rows of discs.res.
    std::ofstream(m_dir / "one.res", std::ios::binary) << "5 \r\n7 \r\n9 \r\n11 \r\n13 \r\n17 \r\n19 \r\n23 \r\n";
    ASSERT_EQ(run("merge one.res discs.res"), 0) << m_out;
    std::istringstream lines(m_out);
    std::string line;
    std::getline(lines, line);
    const auto fields = [](const std::string& l) { return std::count(l.begin(), l.end(), ',') + 1; };
    const auto header = fields(line);
    // The merged header has five fields, and every later row must have the same count, rows from
    // one.res included.
    EXPECT_EQ(header, 5);
    int rows = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(fields(line), header) << line;
        ++rows;
    }
    EXPECT_GT(rows, 2);
    // A file that is no results file gives the reader's message, naming it.
    std::ofstream(m_dir / "text.res", std::ios::binary) << "hello world\n";
    // "hello world" is no results file: merge must stop with status 2 and name text.res.
    EXPECT_EQ(run("merge discs.res text.res"), 2);
    EXPECT_NE(m_out.find("text.res"), std::string::npos) << m_out;
}
