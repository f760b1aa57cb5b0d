/*
 * Checks that ScannedImage keeps its resolution as pixels per metre and reports a rounded whole
 * dpi, and that writeScannedImage writes a BMP carrying the scan's own value and returns a
 * distinct code for each failure.
 */
#include "acquisition/scanned_image.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sift;
using namespace sift::scan;

namespace {

ScannedImage smallScan(double dpi)
{
    Picture picture(5, 3, PixelFormat::Bit24);
    picture.fillColour(makeColour(200, 100, 50));
    return ScannedImage(std::move(picture), dpi, dpi);
}

int32_t headerPelsPerMetreY(const std::vector<uint8_t>& bytes)
{
    // Bytes 42 to 45 are the BMP vertical resolution: the 14-byte file header plus offset 28 of
    // the info header, little-endian; the top byte is widened to unsigned before shifting into the
    // sign bit.
    return int32_t(bytes[42] | bytes[43] << 8 | bytes[44] << 16 | uint32_t(bytes[45]) << 24);
}

} // namespace

TEST(ScannedImage, ResolutionIsKeptInPixelsPerMetre)
{
    const struct {
        double dpi;
        int32_t ppm;
        int wholeDpi;
    } cases[] = { { 600, 23622, 600 }, { 300, 11811, 300 }, { 2400, 94488, 2400 }, { 400, 15748, 400 },
        { 299.6, 11795, 300 }, { 0, 0, 0 } };
    for (const auto& c : cases) {
        const ScannedImage image = smallScan(c.dpi);
        EXPECT_EQ(image.pelsPerMetreY(), c.ppm) << c.dpi;
        EXPECT_EQ(image.dpi(), c.wholeDpi) << c.dpi;
        EXPECT_EQ(image.toPicture().dpiY(), c.wholeDpi) << c.dpi;
    }
    ScannedImage image = smallScan(600);
    image.release();
    EXPECT_TRUE(image.empty());
}

TEST(ScannedImage, WriteResults)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "scan_write";
    std::filesystem::remove_all(dir);
    // A folder named like a BMP file, so writing to that path must fail as a bad name.
    std::filesystem::create_directories(dir / "folder.bmp");
    const ScannedImage image = smallScan(299.6);

    // An upper-case extension is still taken as BMP.
    const std::string good = (dir / "scan.BMP").string();
    ASSERT_EQ(writeScannedImage(image, good), 0);
    const std::vector<uint8_t> bytes = readFileBytes(good);
    // A value worked out from 300 whole dpi would be 11811.
    EXPECT_EQ(headerPelsPerMetreY(bytes), 11795); // the scan's own value, not one from whole dpi
    const Picture back = decodeBmp(bytes.data(), bytes.size());
    EXPECT_EQ(back, [&] {
        Picture p = image.toPicture();
        // Pixels are compared with the resolution taken from the decoded file, so only the content
        // has to match.
        p.setDpi(back.dpiX(), back.dpiY());
        return p;
    }());
    // A path without an extension is written too.
    EXPECT_EQ(writeScannedImage(image, (dir / "noextension").string()), 0);

    const struct {
        std::string path;
        int result;
    } failures[] = {
        { "", kWriteBadName },
        { (dir / "missing" / "scan.bmp").string(), kWriteBadName },
        { (dir / "folder.bmp").string(), kWriteBadName },
        { (dir / "scan.png").string(), kWriteBadFormat },
        { "/dev/full", kWriteDiskFull },
    };
    for (const auto& f : failures)
        EXPECT_EQ(writeScannedImage(image, f.path), f.result) << f.path;
    // A refused format leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "scan.png"));
    // An empty image is refused as a bad format.
    EXPECT_EQ(writeScannedImage(ScannedImage(), (dir / "empty.bmp").string()), kWriteBadFormat);
    std::filesystem::remove_all(dir);
}
