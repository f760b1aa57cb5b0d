/*
 * Checks the info and convert commands of siftlab-cli and the Russian wording of its help, running
 * the binary at SIFTLAB_CLI through the shell. The fixture gives every test its own temporary
 * folder. run() redirects both streams into files there and leaves their texts in m_out and m_err.
 * Pictures are made in-process with saveBmp and saveJpeg and read back with loadPicture or
 * decodeBmp, so the command's files are compared against the library's own encoders and decoders.
 * Refusals are expected to end with status 2 and a single line on stderr.
 */
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace sift;
namespace fs = std::filesystem;

namespace {

class InfoConvertCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "siftlab-info-cli-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable string; each
        // test gets a new folder.
        m_dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs siftlab-cli with the arguments; returns the exit status, the output in m_out and m_err.
    int run(const std::string& args)
    {
        const std::string command
            = std::string(SIFTLAB_CLI) + " " + args + " >" + path("out.txt") + " 2>" + path("err.txt");
        const int status = std::system(command.c_str());
        m_out = read(path("out.txt"));
        m_err = read(path("err.txt"));
        // -1 marks a command that did not exit normally, so it can never match an expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
    std::string m_out;
    std::string m_err;
};

// Derives each byte from the pixel's position. Byte 0 grows with x and reaches 254 at the last
// column (639 * 255 / 640 = 254 for width 640), byte 1 does the same with y, and byte 2 is (x + y)
// mod 256, which wraps.
Picture gradient(int width, int height)
{
    Picture p(width, height, PixelFormat::Bit24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            p.row(y)[3 * x] = uint8_t(x * 255 / width);
            p.row(y)[3 * x + 1] = uint8_t(y * 255 / height);
            p.row(y)[3 * x + 2] = uint8_t((x + y) % 256);
        }
    return p;
}

// True only when the first newline is the last character, that is, a single line that ends in a
// newline. "msg" followed by a newline passes; two lines, text without a newline, and empty text
// all fail.
bool oneLine(const std::string& text)
{
    return !text.empty() && text.find('\n') == text.size() - 1;
}

} // namespace

TEST_F(InfoConvertCli, InfoPrintsOneKeyValueLineEach)
{
    Picture colour = gradient(640, 480);
    colour.setDpi(300, 300);
    saveBmp(colour, path("colour.bmp"));
    saveBmp(Picture(33, 5, PixelFormat::Bit1), path("bits.bmp"));
    Picture grey(7, 3, PixelFormat::Bit8);
    grey.setDpi(300, 150);
    saveBmp(grey, path("grey.bmp"));
    saveBmp(Picture(9, 4, PixelFormat::Bit4), path("four.bmp"));
    saveBmp(Picture(5, 5, PixelFormat::Bit15), path("fifteen.bmp"));
    saveJpeg(colour, path("photo.jpg"), 90);

    struct Case {
        const char* file;
        const char* expected;
    };
    // A dpi line appears only for pictures given a dpi: one number when both axes agree and
    // 300x150 when they differ, and photo.jpg keeps its 300. Palettes count 2, 16 and 256 entries
    // for 1, 4 and 8 bits and 0 for 15 and 24 bits.
    const Case cases[] = {
        { "colour.bmp", "width: 640\nheight: 480\ndepth: 24\npalette: 0\ndpi: 300\n" },
        { "bits.bmp", "width: 33\nheight: 5\ndepth: 1\npalette: 2\n" },
        { "grey.bmp", "width: 7\nheight: 3\ndepth: 8\npalette: 256\ndpi: 300x150\n" },
        { "four.bmp", "width: 9\nheight: 4\ndepth: 4\npalette: 16\n" },
        { "fifteen.bmp", "width: 5\nheight: 5\ndepth: 15\npalette: 0\n" },
        { "photo.jpg", "width: 640\nheight: 480\ndepth: 24\npalette: 0\ndpi: 300\n" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("info " + path(c.file)), 0) << c.file << ": " << m_err;
        EXPECT_EQ(m_out, c.expected) << c.file;
    }
}

TEST_F(InfoConvertCli, BadInputEndsWithStatusTwoAndOneLine)
{
    // bad.bmp holds plain text, so it must be rejected by its content despite its name; good.bmp
    // is a valid 24-bit picture for the cases that test arguments.
    std::ofstream(path("bad.bmp")) << "this is no bitmap";
    saveBmp(Picture(4, 4, PixelFormat::Bit24), path("good.bmp"));
    struct Case {
        std::string args;
        std::string error; // expected in the message
    };
    const Case cases[] = {
        { "info " + path("bad.bmp"), "siftlab-cli info: Файл повреждён или имеет неизвестный формат: bad.bmp." },
        { "info " + path("missing.bmp"), "missing.bmp" },
        { "info", "FILE" },
        { "info " + path("good.bmp") + " " + path("good.bmp"), "FILE" },
        { "convert " + path("good.bmp"), "IN и OUT" },
        { "convert " + path("bad.bmp") + " " + path("out.bmp"), "bad.bmp" },
        { "convert " + path("good.bmp") + " " + path("out.jpg") + " --quality 101", "--quality" },
        { "convert " + path("good.bmp") + " " + path("out.jpg") + " --quality", "--quality" },
        { "convert " + path("good.bmp") + " " + path("out.bmp") + " --depth 4", "--depth" },
        { "convert " + path("good.bmp") + " " + path("out.bmp") + " --size 4", "--size" },
        { "convert " + path("good.bmp") + " " + path("no/such/dir/out.bmp"), "out.bmp" },
    };
    // Each case must fail with status 2 and one line on stderr containing its text. The first case
    // gives the full message, which starts with the program and command name.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), 2) << c.args;
        EXPECT_TRUE(oneLine(m_err)) << c.args << ": " << m_err;
        EXPECT_NE(m_err.find(c.error), std::string::npos) << c.args << ": " << m_err;
    }
    // None of the refused convert runs may leave out.bmp or out.jpg behind.
    EXPECT_FALSE(fs::exists(path("out.bmp")));
    EXPECT_FALSE(fs::exists(path("out.jpg")));
}

TEST_F(InfoConvertCli, ConvertWritesByTheOutputExtension)
{
    const Picture colour = gradient(120, 90);
    saveBmp(colour, path("in.bmp"));
    saveBmp(Picture(9, 4, PixelFormat::Bit4), path("four.bmp"));

    // Without --quality the default is used; the upper-case .JPEG extension is also taken as JPEG,
    // and quality 10 must give the smaller file.
    ASSERT_EQ(run("convert " + path("in.bmp") + " " + path("q90.jpg")), 0) << m_err;
    ASSERT_EQ(run("convert --quality 10 " + path("in.bmp") + " " + path("q10.JPEG")), 0) << m_err;
    const Picture decoded = loadPicture(path("q90.jpg"));
    EXPECT_EQ(decoded.width(), 120);
    EXPECT_EQ(decoded.format(), PixelFormat::Bit24);
    EXPECT_GT(fs::file_size(path("q90.jpg")), fs::file_size(path("q10.JPEG")));
    // The default-quality file must be byte for byte what encodeJpeg gives at quality 90.
    EXPECT_EQ(read(path("q90.jpg")), [&] {
        const std::vector<uint8_t> b = encodeJpeg(colour, 90);
        return std::string(b.begin(), b.end());
    }());

    // Any other extension gets a BMP, at the input's depth unless --depth says otherwise.
    ASSERT_EQ(run("convert " + path("four.bmp") + " " + path("copy.png")), 0) << m_err;
    // "BM" is the BMP signature: a .png name still gets a bitmap, and decoding it shows that the
    // 4-bit depth of four.bmp was kept.
    EXPECT_EQ(read(path("copy.png")).substr(0, 2), "BM");
    EXPECT_EQ(
        decodeBmp(reinterpret_cast<const uint8_t*>(read(path("copy.png")).data()), fs::file_size(path("copy.png")))
            .format(),
        PixelFormat::Bit4);
    // --depth 1 must give the same picture as the library's toBit1 of the input; a JPEG input with
    // --depth 8 gives an 8-bit BMP.
    ASSERT_EQ(run("convert " + path("in.bmp") + " " + path("bits.bmp") + " --depth 1"), 0) << m_err;
    EXPECT_EQ(loadPicture(path("bits.bmp")), colour.toBit1());
    ASSERT_EQ(run("convert " + path("q90.jpg") + " " + path("grey.bmp") + " --depth 8"), 0) << m_err;
    EXPECT_EQ(loadPicture(path("grey.bmp")).format(), PixelFormat::Bit8);
    // The last successful convert wrote nothing to stdout.
    EXPECT_EQ(m_out, "");
}

// The command list and every command's help are Russian (option names, their values and file
// formats aside): no common English word is left in them.
TEST_F(InfoConvertCli, CommandListAndHelpAreRussian)
{
    // Matching is case-sensitive, so only these lower-case forms are caught; a capitalised "Usage"
    // would not be.
    const std::set<std::string> english = { "the", "of", "and", "to", "is", "when", "with", "from", "usage", "default",
        "prints", "writes", "picture", "pictures", "each", "every", "as", "in", "at", "by", "for", "on", "be", "not",
        "commands", "measure", "particles", "table", "results" };
    // Words of prose only: a word that follows '-' or '_' is part of an option or column name.
    const auto englishWords = [&](const std::string& text) {
        std::string found;
        // Splits the text into runs of letters. In the default C locale isalpha is true only for
        // Latin letters, so the bytes of Cyrillic UTF-8 text act as separators and only Latin runs
        // are looked up.
        for (std::size_t i = 0; i < text.size();) {
            if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
                ++i;
                continue;
            }
            const std::size_t begin = i;
            while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
                ++i;
            const std::string word = text.substr(begin, i - begin);
            // A word at the very start counts as preceded by a space. In --results the word
            // results follows '-' and is ignored, while results standing alone in prose would be
            // reported.
            const char before = begin > 0 ? text[begin - 1] : ' ';
            if (english.count(word) && before != '-' && before != '_')
                found += " " + word;
        }
        return found;
    };
    ASSERT_EQ(run("--help"), 0);
    const std::string list = m_out;
    // rfind(prefix, 0) == 0 is a starts-with test: the list must begin with the Russian usage
    // line.
    EXPECT_EQ(list.rfind("Использование: siftlab-cli КОМАНДА", 0), 0u) << list;
    EXPECT_EQ(englishWords(list), "") << list;
    std::istringstream lines(list);
    std::vector<std::string> commands;
    // Command names come from lines indented by exactly two spaces and followed by a lower-case
    // letter, up to the next space. Requiring at least 18 keeps a list that yields no names from
    // passing.
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && std::islower(static_cast<unsigned char>(line[2])))
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    EXPECT_GE(commands.size(), 18u) << list;
    for (const std::string& command : commands) {
#ifndef SIFTLAB_HAVE_LAB
        // A build without the desktop programs has no siftlab-lab, which holds these commands' help.
        if (command == "journal" || command == "report")
            continue;
#endif
        // Every listed command must answer --help with status 0 and a usage line that names it.
        EXPECT_EQ(run(command + " --help"), 0) << command;
        EXPECT_EQ(m_out.rfind("Использование: siftlab-cli " + command, 0), 0u) << m_out;
        EXPECT_EQ(englishWords(m_out), "") << command << ":\n" << m_out;
    }
    // --version must print a line that starts with the program name.
    ASSERT_EQ(run("--version"), 0);
    EXPECT_EQ(m_out.rfind("siftlab-cli ", 0), 0u) << m_out;
}
