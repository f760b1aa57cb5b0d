/*
 * Runs the built siftlab-cli scan command as a child process against SANE's test backend and
 * checks the files it writes, its exit codes and its messages. Each test gets a fresh temporary
 * directory from SetUp, which TearDown removes again. scan() redirects the child's stdout and
 * stderr into files in that directory and loads them into m_stdout and m_stderr, so those members
 * hold only the latest run. SIFTLAB_HAVE_SANE decides which tests are built: with it, successful
 * scans and refusals are checked; without it, only the refusal of a build that lacks scanner
 * support.
 */
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

class ScanCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "siftlab-scan-cli-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer in place with a unique name and
        // creates the directory, so the string must stay writable.
        m_dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path path(const std::string& name) const { return m_dir / name; }

    static std::string read(const fs::path& file)
    {
        // Reads a whole file as raw bytes; a file that is missing yields an empty string.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs "siftlab-cli scan ARGS" with SANE configured from tests/data/sane/<config>.
    int scan(const std::string& args, const std::string& config = "devices")
    {
        const fs::path out = m_dir / "stdout.txt";
        const fs::path err = m_dir / "stderr.txt";
        // SANE's test backend leaks some of its own memory and is unloaded before a leak check
        // could name it: leak checks of a sanitizer build are off for these runs only (the
        // scanner layer's own tests check its leaks).
        const std::string command = "SANE_CONFIG_DIR=" + std::string(SIFTLAB_TEST_DATA) + "/sane/" + config
            + " ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + SIFTLAB_CLI + " scan " + args + " >" + out.string()
            + " 2>" + err.string();
        // std::system runs the command through the shell, which is what makes the leading
        // environment assignments and the redirections work.
        const int status = std::system(command.c_str());
        m_stdout = read(out);
        m_stderr = read(err);
        // Returns the child's exit code, or -1 when it did not exit normally, for instance when a
        // signal killed it; no expected value in the tests is -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
    std::string m_stdout;
    std::string m_stderr;
};

// Reads a little-endian signed 32-bit field from raw BMP bytes at offset. The top byte is widened
// to uint32_t before the shift so that moving it into bit 31 cannot overflow an int.
int32_t headerPelsPerMetre(const std::string& bytes, std::size_t offset)
{
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
    return int32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
}

} // namespace

#ifdef SIFTLAB_HAVE_SANE

TEST_F(ScanCli, WritesTheScanWithItsResolution)
{
    const struct {
        std::string args;
        PixelFormat format;
        int dpi;
    } cases[] = {
        { "--mode color --dpi 600", PixelFormat::Bit24, 600 },
        { "--device test:1 --mode lineart --dpi=300", PixelFormat::Bit1, 300 },
        { "--mode gray --dpi 1200", PixelFormat::Bit8, 1200 },
        { "", PixelFormat::Bit24, 400 }, // the device's own mode and resolution
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const fs::path out = path("scan.bmp");
        // Every case writes the same scan.bmp, which is removed at the end of the iteration so a
        // later case cannot pass on an earlier file.
        ASSERT_EQ(scan(c.args + " " + out.string()), 0) << m_stderr;
        const Picture picture = loadPicture(out.string());
        EXPECT_EQ(picture.format(), c.format);
        EXPECT_EQ(picture.dpiY(), c.dpi);
        const std::string bytes = read(out);
        // Offsets 38 and 42 are the horizontal and vertical pixels-per-metre fields of the BMP
        // info header. The value is dpi divided by 0.0254 metres per inch: 600 dpi gives 23622.05,
        // rounded to 23622.
        EXPECT_EQ(headerPelsPerMetre(bytes, 38), std::lround(c.dpi / 0.0254));
        EXPECT_EQ(headerPelsPerMetre(bytes, 42), std::lround(c.dpi / 0.0254));
        // stdout holds a single summary line: the path, width x height, bits per pixel and dpi.
        EXPECT_EQ(m_stdout,
            out.string() + " " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + " "
                + std::to_string(bitsPerPixel(c.format)) + " bit " + std::to_string(c.dpi) + " dpi\n");
        fs::remove(out);
    }
}

TEST_F(ScanCli, RefusesBadInputAndReportsFailures)
{
    const struct {
        std::string args;
        std::string config;
        std::string message;
    } cases[] = {
        { "--dpi 400 OUT", "devices", "--dpi: ожидается 300, 600, 1200 или 2400, а не «400»" },
        { "--mode sepia OUT", "devices", "--mode: ожидается lineart, gray, palette или color, а не «sepia»" },
        { "", "devices", "нужен один выходной файл OUT.bmp" },
        { "--device nothing:3 OUT", "devices", "Не удалось открыть сканер nothing:3." },
        { "OUT", "none", "Сканер не найден" },
        { "--dpi 300 DIR/missing/scan.bmp", "devices",
            "Ошибка при сохранении файла: имя задано неверно или доступ к файлу запрещён." },
        { "--dpi 300 DIR/out.png", "devices",
            "Ошибка при сохранении файла: изображение не может быть сохранено в этом формате." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // OUT and DIR are placeholders, and only the first occurrence of each is replaced. OUT
        // becomes out.bmp in the test directory and DIR the directory itself, so the
        // missing-subdirectory case names a path that does not exist.
        std::string args = c.args;
        if (const auto at = args.find("OUT"); at != std::string::npos)
            args.replace(at, 3, path("out.bmp").string());
        if (const auto at = args.find("DIR"); at != std::string::npos)
            args.replace(at, 3, m_dir.string());
        // Every refusal exits with 2, puts its message on stderr and leaves stdout empty.
        EXPECT_EQ(scan(args, c.config), 2);
        EXPECT_NE(m_stderr.find(c.message), std::string::npos) << m_stderr;
        EXPECT_TRUE(m_stdout.empty());
    }
    // The unsupported-format case must not leave an out.png behind.
    EXPECT_FALSE(fs::exists(path("out.png")));
}

#else

TEST_F(ScanCli, SaysTheBuildHasNoScanner)
{
    // Without scanner support even a well-formed call exits with 2.
    EXPECT_EQ(scan(path("scan.bmp").string()), 2);
    EXPECT_NE(m_stderr.find("Эта сборка не поддерживает сканеры"), std::string::npos) << m_stderr;
}

#endif
