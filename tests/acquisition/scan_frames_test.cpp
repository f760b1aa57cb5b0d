/*
 * Checks how raw scanner frames become a Picture: 1-bit lines are inverted and cleared past the
 * last pixel, 8- and 16-bit RGB samples are stored blue first, separate red, green and blue frames
 * fill one picture, and malformed frames throw ImageError. A FrameFormat here reads as kind, bytes
 * per line, pixels per line and bits per sample.
 */
#include "acquisition/scan_frames.h"
#include "base/image_error.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sift;
using namespace sift::scan;

TEST(ScanFrames, LineartIsInvertedAndMaskedPastTheWidth)
{
    // 10 pixels per line in 2 bytes plus one byte of padding; the device sends 1 = black.
    const FrameFormat format { FrameKind::Gray, 3, 10, 1 };
    const std::vector<uint8_t> data = { 0b10100000, 0b01000000, 0xEE, 0xFF, 0xFF, 0x00 };
    const Picture picture = pictureFromFrame(format, data);
    ASSERT_EQ(picture.format(), PixelFormat::Bit1);
    ASSERT_EQ(picture.width(), 10);
    ASSERT_EQ(picture.height(), 2);
    EXPECT_EQ(picture.row(0)[0], 0b01011111);
    EXPECT_EQ(picture.row(0)[1], 0b10000000); // bits past pixel 9 cleared
    EXPECT_EQ(picture.row(1)[0], 0);
    EXPECT_EQ(picture.row(1)[1], 0);
    // Pixel 0 was a device 1, so it is black; pixel 1 was 0, so it is white.
    EXPECT_EQ(picture.colourAt(0, 0), makeColour(0, 0, 0));
    EXPECT_EQ(picture.colourAt(1, 0), makeColour(255, 255, 255));
}

TEST(ScanFrames, ColourSamplesBecomeBlueGreenRed)
{
    // Words copied in the machine's own byte order; only the high byte is kept: 0x1234 gives 0x12,
    // 0x7FFF gives 0x7F, 0x0100 gives 0x01.
    const uint16_t words[] = { 0x1234, 0xABCD, 0x00FF, 0x8000, 0x7FFF, 0x0100 };
    std::vector<uint8_t> sixteen(sizeof words);
    std::memcpy(sixteen.data(), words, sizeof words);
    const struct {
        FrameFormat format;
        std::vector<uint8_t> data;
        Colour first, second;
    } cases[] = {
        { { FrameKind::Rgb, 6, 2, 8 }, { 10, 20, 30, 40, 50, 60 }, makeColour(10, 20, 30), makeColour(40, 50, 60) },
        { { FrameKind::Rgb, 12, 2, 16 }, sixteen, makeColour(0x12, 0xAB, 0x00), makeColour(0x80, 0x7F, 0x01) },
    };
    for (const auto& c : cases) {
        const Picture picture = pictureFromFrame(c.format, c.data);
        ASSERT_EQ(picture.format(), PixelFormat::Bit24);
        EXPECT_EQ(picture.colourAt(0, 0), c.first);
        EXPECT_EQ(picture.colourAt(1, 0), c.second);
        // The first byte of a row is blue, so pixels are stored blue, green, red.
        EXPECT_EQ(picture.row(0)[0], colourBlue(c.first));
    }
}

TEST(ScanFrames, ChannelFramesFillOnePictureAndMustAgreeInSize)
{
    Picture picture;
    // Each frame fills one channel of two pixels in the same picture.
    addChannelFrame(picture, { FrameKind::Red, 2, 2, 8 }, { 1, 2 });
    addChannelFrame(picture, { FrameKind::Green, 2, 2, 8 }, { 3, 4 });
    addChannelFrame(picture, { FrameKind::Blue, 2, 2, 8 }, { 5, 6 });
    EXPECT_EQ(picture.colourAt(0, 0), makeColour(1, 3, 5));
    EXPECT_EQ(picture.colourAt(1, 0), makeColour(2, 4, 6));
    // A 3-pixel frame does not match the 2-pixel picture already filled.
    EXPECT_THROW(addChannelFrame(picture, { FrameKind::Blue, 3, 3, 8 }, { 5, 6, 7 }), ImageError);
}

TEST(ScanFrames, BadFramesAreRefused)
{
    // Ten 8-bit pixels need 10 bytes per line, not 2.
    EXPECT_THROW(pictureFromFrame({ FrameKind::Gray, 2, 10, 8 }, std::vector<uint8_t>(4)), ImageError); // short lines
    EXPECT_THROW(pictureFromFrame({ FrameKind::Gray, 4, 4, 8 }, std::vector<uint8_t>(3)), ImageError); // no whole line
    // RGB at 1 bit and gray at 12 bits are both refused.
    EXPECT_THROW(pictureFromFrame({ FrameKind::Rgb, 6, 2, 1 }, std::vector<uint8_t>(6)), ImageError);
    EXPECT_THROW(pictureFromFrame({ FrameKind::Gray, 4, 4, 12 }, std::vector<uint8_t>(4)), ImageError);
    // 11 bytes hold two whole 4-byte lines; the 3 bytes of the third line are dropped.
    EXPECT_EQ(pictureFromFrame({ FrameKind::Gray, 4, 4, 8 }, std::vector<uint8_t>(11)).height(), 2); // partial line
}
