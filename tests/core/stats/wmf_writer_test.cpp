/*
 * Tests WmfWriter, which builds a Windows Metafile in memory from pens, brushes, fonts and drawing
 * calls. A fixed sample drawing is checked in its placeable and metafile headers and by walking
 * its records. Text is checked to be stored as Windows-1251 bytes. The file is also read back by
 * the external wmf2svg tool when that tool is installed.
 */
#include "stats/wmf_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sift {
namespace {

std::uint16_t wordAt(const std::vector<std::uint8_t>& b, std::size_t i)
{
    // Little-endian 16-bit word at word index i.
    return std::uint16_t(b[2 * i] | (b[2 * i + 1] << 8));
}

/// Walks the records after the headers; returns the function numbers in order.
std::vector<std::uint16_t> functions(const std::vector<std::uint8_t>& b)
{
    std::vector<std::uint16_t> out;
    // Records begin after the 11-word placeable header and the 9-word metafile header.
    std::size_t w = 11 + 9;
    // Each record needs at least its 3-word head: a 32-bit size in words and a function word.
    while (2 * w + 6 <= b.size()) {
        const std::uint32_t size = wordAt(b, w) | (std::uint32_t(wordAt(b, w + 1)) << 16);
        out.push_back(wordAt(b, w + 2));
        // A size below 3 would not move past the head, so the walk stops there instead of looping.
        if (size < 3)
            break;
        w += size;
    }
    // The walk must land exactly on the end of the buffer, which shows the record sizes cover the
    // whole file.
    EXPECT_EQ(2 * w, b.size());
    return out;
}

WmfWriter sample()
{
    // The 400 × 300 frame is what the bounding-box words 5 and 6 are checked against.
    WmfWriter wmf(400, 300);
    wmf.setBrush({ false, wmfRgb(255, 255, 255) });
    wmf.setPen({ WmfPenStyle::Null, 0, 0 });
    wmf.rectangle(0, 0, 400, 300);
    wmf.setPen({ WmfPenStyle::Solid, 2, wmfRgb(72, 72, 72) });
    wmf.polyline({ { 10, 10 }, { 100, 50 }, { 200, 20 } });
    wmf.setBrush({ false, wmfRgb(192, 192, 192) });
    wmf.polygon({ { 50, 250 }, { 50, 150 }, { 80, 150 }, { 80, 250 } });
    wmf.setFont({ 16, 700, false, 0, "Arial", 204 });
    wmf.setTextColor(0);
    wmf.text(120, 40, "Распределение по длине");
    return wmf;
}

TEST(WmfWriter, HeadersAndRecordsAreConsistent)
{
    const std::vector<std::uint8_t> b = sample().bytes();
    ASSERT_GT(b.size(), 40u);
    // Placeable header: key, bounding box, checksum of the first ten words.
    EXPECT_EQ(wordAt(b, 0), 0xCDD7);
    EXPECT_EQ(wordAt(b, 1), 0x9AC6);
    EXPECT_EQ(wordAt(b, 5), 400);
    EXPECT_EQ(wordAt(b, 6), 300);
    // The checksum is the XOR of the first ten words.
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= wordAt(b, std::size_t(i));
    EXPECT_EQ(wordAt(b, 10), sum);
    // Metafile header: memory type, 9 words, version 3, size in words of everything after the placeable header.
    EXPECT_EQ(wordAt(b, 11), 1);
    EXPECT_EQ(wordAt(b, 13), 0x0300);
    // The 32-bit size counts every word after the 11-word placeable header.
    EXPECT_EQ(wordAt(b, 14) | (std::uint32_t(wordAt(b, 15)) << 16), b.size() / 2 - 11);
    // Replaced objects are deleted, so at most one pen, one brush and one font live at a time.
    EXPECT_LE(wordAt(b, 16), 4);
    const auto f = functions(b);
    // The last record must have function 0, which closes the file. Each listed function must
    // appear at least once.
    EXPECT_EQ(f.back(), 0x0000);
    for (std::uint16_t fn : { 0x02FA, 0x02FC, 0x02FB, 0x0325, 0x0324, 0x041B, 0x0521, 0x01F0 })
        EXPECT_NE(std::find(f.begin(), f.end(), fn), f.end()) << std::hex << fn;
}

TEST(WmfWriter, TextIsStoredInWindows1251)
{
    // Multibyte UTF-8 letters become single bytes, while the space passes through unchanged.
    EXPECT_EQ(toWindows1251("Аб ё№"), std::string("\xC0\xE1 \xB8\xB9"));
    // A cut-off UTF-8 sequence becomes one '?'.
    EXPECT_EQ(toWindows1251("x\xE2\x82"), "x?"); // cut sequence
    const std::vector<std::uint8_t> b = sample().bytes();
    const std::string raw(b.begin(), b.end());
    EXPECT_NE(raw.find(toWindows1251("Распределение по длине")), std::string::npos);
    EXPECT_NE(raw.find("Arial"), std::string::npos);
}

TEST(WmfWriter, Wmf2svgReadsTheFile)
{
    // The test is skipped rather than failed when the tool is missing.
    if (std::system("command -v wmf2svg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    const std::string wmf = ::testing::TempDir() + "wmf_writer_test.wmf";
    const std::string svg = ::testing::TempDir() + "wmf_writer_test.svg";
    ASSERT_TRUE(sample().save(wmf));
    // Paths are quoted, and stderr goes into the pipe so the tool's messages are captured.
    const std::string command = "wmf2svg -o '" + svg + "' '" + wmf + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string messages;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        messages += buffer;
    EXPECT_EQ(pclose(pipe), 0) << messages;
    // The tool may exit with status 0 yet still report errors, so its output is searched for ERROR
    // as well.
    EXPECT_EQ(messages.find("ERROR"), std::string::npos) << messages;
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);
    EXPECT_NE(text.str().find("polyline"), std::string::npos);
    // The temporary files are removed only when no earlier ASSERT has ended the test.
    std::remove(wmf.c_str());
    std::remove(svg.c_str());
}

} // namespace
} // namespace sift
