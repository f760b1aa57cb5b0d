/*
 * Drives the built siftlab-cli binary through std::system inside a fresh temporary folder and
 * checks that the adjust, effect and filter commands write exactly what the matching library
 * functions produce in process on the same input. SetUp writes two random fixture pictures,
 * colour.bmp (40x30, 24-bit) and bits.bmp (37x20, 1-bit), which the tests name relative to the
 * folder. run() changes into that folder, sends stdout and stderr to files and loads them into
 * m_out and m_err, so those members hold only the last run. Pictures are compared with their DPI
 * cleared on both sides, so header resolution never decides equality.
 */
#include "imaging/colour_commands.h"
#include "imaging/effects.h"
#include "imaging/linear_filter.h"
#include "imaging/median_filter.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

class AdjustCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, which is why it is given the mutable
        // buffer of a std::string rather than a temporary.
        std::string pattern = (fs::temp_directory_path() / "siftlab-adjust-cli-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        // A fixed seed makes both fixture pictures the same on every run, so the expected pictures
        // computed below are reproducible.
        std::mt19937 rng(4);
        m_colour = Picture(40, 30, PixelFormat::Bit24);
        // Values stay between 30 and 200, away from both ends of the byte range, so every
        // adjustment has room to change pixels; the EXPECT_NE checks in the tests rely on that.
        std::uniform_int_distribution<int> value(30, 200);
        // 120 bytes per row is 40 pixels times 3 bytes for the 24-bit format.
        for (int y = 0; y < 30; ++y)
            for (int i = 0; i < 120; ++i)
                m_colour.row(y)[i] = uint8_t(value(rng));
        saveBmp(m_colour, path("colour.bmp"));
        // A width of 37 is not a multiple of 8, so the last byte of each row is only partly used
        // by pixels.
        m_bits = Picture(37, 20, PixelFormat::Bit1);
        // Each bit is set with a chance of about one in three. Bits run most significant first: x
        // = 10 goes to byte 10 >> 3 = 1 with mask 0x80 >> 2 = 0x20.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 37; ++x)
                if (rng() % 3 == 0)
                    m_bits.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
        saveBmp(m_bits, path("bits.bmp"));
    }
    // Removes the folder together with every file the commands wrote, so no output leaks into the
    // next test.
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs siftlab-cli with the arguments (file names relative to the temporary folder).
    int run(const std::string& args)
    {
        // The cd makes the relative file names in args resolve inside the test folder. SIFTLAB_CLI
        // is a macro holding the path of the binary under test.
        const std::string command = "cd " + m_dir.string() + " && " + std::string(SIFTLAB_CLI) + " " + args + " >"
            + path("out.txt") + " 2>" + path("err.txt");
        const int status = std::system(command.c_str());
        m_out = read(path("out.txt"));
        m_err = read(path("err.txt"));
        // Returns the command's exit code, or -1 when it did not exit normally (for example when
        // killed by a signal).
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
    std::string m_out;
    std::string m_err;
    Picture m_colour;
    Picture m_bits;
};

} // namespace

TEST_F(AdjustCli, AdjustWritesWhatTheCoreComputes)
{
    // Each case pairs a command-line flag with the library function that should produce the same
    // picture. The lambda gives equalize the exact AdjustResult(Picture&) type that the pointer
    // field requires.
    const struct {
        const char* flag;
        AdjustResult (*apply)(Picture&);
    } cases[] = {
        { "--invert", invertPicture },
        { "--autocontrast", autocontrast },
        { "--equalize", [](Picture& p) { return equalize(p); } },
        { "--level-background", levelBackground },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string("adjust ") + c.flag + " colour.bmp out.bmp"), 0) << c.flag << m_err;
        // The expected picture is the fixture copied and adjusted in process by the same function.
        Picture expected = m_colour;
        // Requiring Done makes sure the library really adjusted the copy, so the comparison below
        // is meaningful.
        ASSERT_EQ(c.apply(expected).outcome, AdjustOutcome::Done);
        Picture written = loadPicture(path("out.bmp"));
        written.setDpi(0, 0);
        expected.setDpi(0, 0);
        EXPECT_EQ(written, expected) << c.flag;
        // Guards against a command that copies its input unchanged: such a command would still
        // pass the equality check whenever the adjustment happens to be a no-op.
        EXPECT_NE(written, m_colour) << c.flag;
    }
    // Inversion also works on a two-level picture and keeps it 1-bit.
    EXPECT_EQ(run("adjust --invert bits.bmp out.bmp"), 0);
    EXPECT_EQ(loadPicture(path("out.bmp")).format(), PixelFormat::Bit1);

    // An 8-bit colour picture is made 24-bit first, by every colour command alike.
    ASSERT_EQ(run("convert colour.bmp palette.bmp --depth 8"), 0) << m_err;
    const Picture palette = loadPicture(path("palette.bmp"));
    ASSERT_EQ(palette.format(), PixelFormat::Bit8);
    for (const auto& c : cases) {
        if (std::string(c.flag) == "--invert")
            continue; // inverts the palette, keeping 8 bits
        ASSERT_EQ(run(std::string("adjust ") + c.flag + " palette.bmp out.bmp"), 0) << c.flag << m_err;
        Picture expected = palette;
        // The expected picture goes through the same palette-to-24-bit conversion before the
        // adjustment, mirroring what the command does to an 8-bit input.
        convertPalettedToBit24(expected);
        ASSERT_EQ(c.apply(expected).outcome, AdjustOutcome::Done);
        Picture written = loadPicture(path("out.bmp"));
        written.setDpi(0, 0);
        expected.setDpi(0, 0);
        EXPECT_EQ(written, expected) << c.flag;
    }
}

TEST_F(AdjustCli, EffectAndFilterWriteWhatTheCoreComputes)
{
    // A progress sink for the library calls, which take one; none is captured by reference in
    // every case below.
    NullProgress none;
    const struct {
        const char* args;
        // std::function rather than a plain function pointer, because the lambdas capture none.
        std::function<void(Picture&)> apply;
    } cases[] = {
        { "effect --contrast -50", [&](Picture& p) { applyEffect(p, Effect::Contrast, -50, none); } },
        { "effect --brightness=30", [&](Picture& p) { applyEffect(p, Effect::Brightness, 30, none); } },
        { "effect --saturation -100", [&](Picture& p) { applyEffect(p, Effect::Saturation, -100, none); } },
        { "effect --illumination 70", [&](Picture& p) { applyEffect(p, Effect::Illumination, 70, none); } },
        { "effect --smooth 4", [&](Picture& p) { applyEffect(p, Effect::Smoothing, 4, none); } },
        { "effect --partial-invert 100", [&](Picture& p) { applyEffect(p, Effect::PartialInversion, 100, none); } },
        { "filter --median 3", [&](Picture& p) { medianFilter(p, 3, none); } },
        { "filter --linear 2", [&](Picture& p) { linearFilter(p, 2, none); } },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string(c.args) + " colour.bmp out.bmp"), 0) << c.args << m_err;
        Picture expected = m_colour;
        c.apply(expected);
        Picture written = loadPicture(path("out.bmp"));
        written.setDpi(0, 0);
        expected.setDpi(0, 0);
        EXPECT_EQ(written, expected) << c.args;
        // As in the adjust test, an unchanged output would mean the option was not applied.
        EXPECT_NE(written, m_colour) << c.args;
    }
    // A two-level picture stays 1-bit.
    ASSERT_EQ(run("filter --median 1 bits.bmp out.bmp"), 0) << m_err;
    // The expected result is the 1-bit fixture median-filtered in process with radius 1.
    Picture expected = m_bits;
    medianFilter(expected, 1, none);
    Picture written = loadPicture(path("out.bmp"));
    EXPECT_EQ(written.format(), PixelFormat::Bit1);
    // Compared colour by colour over the 37x20 pixels, so what must match is what each pixel
    // shows.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(written.colourAt(x, y), expected.colourAt(x, y));
}

// Every bad invocation must exit with status 2, mention the given message fragment on stderr, and
// leave no out.bmp behind. That includes the missing-input case, whose message must name the file.
TEST_F(AdjustCli, BadInputExitsWithTwo)
{
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        { "adjust --autocontrast bits.bmp out.bmp", "Изображение должно быть цветное." },
        { "adjust --equalize bits.bmp out.bmp", "Изображение должно быть цветное." },
        { "adjust --level-background bits.bmp out.bmp", "Изображение должно быть цветное." },
        { "effect --brightness 10 bits.bmp out.bmp", "Изображение должно быть цветное." },
        { "adjust colour.bmp out.bmp", "нужен один из параметров" },
        { "adjust --invert --equalize colour.bmp out.bmp", "только один" },
        { "adjust --invert colour.bmp", "нужны файлы IN и OUT" },
        { "adjust --sharpen colour.bmp out.bmp", "неизвестный параметр «--sharpen»" },
        { "effect --contrast 101 colour.bmp out.bmp", "от -100 до 100" },
        { "effect --smooth -1 colour.bmp out.bmp", "от 0 до 100" },
        { "effect --partial-invert 256 colour.bmp out.bmp", "от 0 до 255" },
        { "effect --contrast 5 --brightness 5 colour.bmp out.bmp", "ровно один эффект" },
        { "effect --contrast colour.bmp out.bmp", "целое число" },
        { "filter --median 0 colour.bmp out.bmp", "от 1 до 4" },
        { "filter --linear 11 colour.bmp out.bmp", "от 1 до 10" },
        { "filter colour.bmp out.bmp", "ровно один из параметров" },
        { "filter --median 1 missing.bmp out.bmp", "missing.bmp" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), 2) << c.args;
        EXPECT_NE(m_err.find(c.message), std::string::npos) << c.args << ": " << m_err;
        // The fixture folder starts without out.bmp, so this checks that nothing was written even
        // partly.
        EXPECT_FALSE(fs::exists(path("out.bmp"))) << c.args;
    }
}

// A picture the operation cannot change is still written, with status 0 and a note on stderr.
TEST_F(AdjustCli, PicturesLeftAloneAreWrittenWithANote)
{
    // A 12x12 picture of one grey, so autocontrast finds only one brightness.
    Picture flat(12, 12, PixelFormat::Bit24);
    flat.fillColour(makeColour(90, 90, 90));
    saveBmp(flat, path("flat.bmp"));
    EXPECT_EQ(run("adjust --autocontrast flat.bmp out.bmp"), 0);
    EXPECT_NE(m_err.find("одна яркость"), std::string::npos);
    EXPECT_EQ(loadPicture(path("out.bmp")).colourAt(3, 3), makeColour(90, 90, 90));

    // The comment's 9 is the window for radius 4 (2 * 4 + 1), and 12 is not below it, so this run
    // is filtered without the note.
    EXPECT_EQ(run("filter --median 4 flat.bmp small.bmp"), 0); // 12 >= 9: filtered
    // A 5-pixel-wide picture is narrower than the radius-3 window of 7, so the filter leaves it
    // alone and reports that.
    saveBmp(Picture(5, 40, PixelFormat::Bit24), path("thin.bmp"));
    EXPECT_EQ(run("filter --median 3 thin.bmp thin-out.bmp"), 0);
    EXPECT_NE(m_err.find("меньше окна фильтра"), std::string::npos);
    // Even when left alone, the picture is written to the output file.
    EXPECT_TRUE(fs::exists(path("thin-out.bmp")));
}

// Each command's --help goes to stdout with status 0 and must name every option the command
// accepts.
TEST_F(AdjustCli, HelpNamesEveryOption)
{
    ASSERT_EQ(run("adjust --help"), 0);
    for (const char* o : { "--invert", "--autocontrast", "--equalize", "--level-background" })
        EXPECT_NE(m_out.find(o), std::string::npos) << o;
    ASSERT_EQ(run("effect --help"), 0);
    for (const char* o :
        { "--contrast", "--brightness", "--saturation", "--illumination", "--smooth", "--partial-invert" })
        EXPECT_NE(m_out.find(o), std::string::npos) << o;
    ASSERT_EQ(run("filter --help"), 0);
    EXPECT_NE(m_out.find("--median"), std::string::npos);
    EXPECT_NE(m_out.find("--linear"), std::string::npos);
}
