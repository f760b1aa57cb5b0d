/*
 * Tests the album writer end to end. albumPicturesPerRow and albumPage shape the HTML page,
 * albumPlaces decides where pictures and page go, and runAlbum cuts each source picture into one
 * numbered file per particle and then writes the page. The AlbumRun fixture gives each test its
 * own temporary folder and builds BMP sources with a known particle count, so the number of
 * written files can be checked exactly. Later tests check that the worker count does not change
 * the bytes, that existing files are replaced whole, that a failed write leaves no temporary file,
 * and that a stop request writes no page.
 */
#include "output/album_writer.h"

#include "analysis/batch_picture.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace sift;
namespace fs = std::filesystem;

TEST(AlbumPage, EightPicturesPerRowOnAThousandPixelDesktop)
{
    // At least one picture per row is kept even when one picture is wider than the whole desktop,
    // as the 100-pixel desktop with 500-pixel pictures shows.
    EXPECT_EQ(albumPicturesPerRow(1024, 100), 8);
    EXPECT_EQ(albumPicturesPerRow(100, 500), 1);
    const std::string page = albumPage(10, 8, AlbumFormat::Jpeg);
    std::vector<std::string> lines;
    std::size_t from = 0;
    // Each CR LF found closes one line and moves from past it, so after the loop from points just
    // after the last terminated line.
    for (std::size_t at; (at = page.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(page.substr(from, at - from));
    EXPECT_EQ(from, page.size()); // every line ends in CR LF
    // Nine header lines, then two rows of eight cells that take ten lines each with their row
    // tags, then the closing line: 9 + 20 + 1 = 30.
    ASSERT_EQ(lines.size(), 9u + 2 * 10 + 1);
    EXPECT_EQ(lines[3],
        "<TITLE>\xc0\xeb\xfc\xe1\xee\xec \xe8\xe7\xee\xe1\xf0\xe0\xe6\xe5\xed\xe8\xe9</TITLE>"); // Windows-1251
    EXPECT_EQ(lines[9], "<TR>");
    EXPECT_EQ(lines[12], "<TD align=\"center\" valign=\"top\"><img src=\"images\\img3.jpg\" border=\"0\"></TD>");
    EXPECT_EQ(lines[19], "<TR>");
    EXPECT_EQ(lines[21], "<TD align=\"center\" valign=\"top\"><img src=\"images\\img10.jpg\" border=\"0\"></TD>");
    for (int i = 22; i < 28; ++i)
        EXPECT_EQ(lines[std::size_t(i)], "<TD align=\"center\" valign=\"top\"></TD>");
    EXPECT_EQ(lines.back(), "</TABLE></BODY></HTML>");
    // No picture: one row of empty cells.
    const std::string empty = albumPage(0, 3, AlbumFormat::Bmp);
    EXPECT_NE(empty.find("<TR>\r\n<TD align=\"center\" valign=\"top\"></TD>\r\n<TD"), std::string::npos);
    EXPECT_EQ(empty.find("<img"), std::string::npos);
}

TEST(AlbumPage, PlacesFollowTheChoice)
{
    AlbumParams p;
    // With the page on and no page file chosen, both the images folder and album.html go into the
    // working folder given as the second argument.
    EXPECT_EQ(albumPlaces(p, "/w").imagesFolder, "/w/images");
    EXPECT_EQ(albumPlaces(p, "/w").htmlFile, "/w/album.html");
    p.htmlFile = "/x/y/page.html";
    // An absolute page file puts the images folder beside it, not in the working folder.
    EXPECT_EQ(albumPlaces(p, "/w").imagesFolder, "/x/y/images");
    p.htmlFile = "page.html";
    // A bare file name has no folder of its own, so the images folder falls back to the working
    // folder.
    EXPECT_EQ(albumPlaces(p, "/w").imagesFolder, "/w/images");
    p.html = false;
    // Without a page, pictures go to an Album folder in the working folder and no page path is
    // returned; a chosen folder then takes the place of Album.
    EXPECT_EQ(albumPlaces(p, "/w").imagesFolder, "/w/Album");
    EXPECT_EQ(albumPlaces(p, "/w").htmlFile, "");
    p.folder = "/pics";
    EXPECT_EQ(albumPlaces(p, "/w").imagesFolder, "/pics");
}

class AlbumRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so separate test
        // runs never share a folder; TearDown removes it with everything written into it.
        std::string pattern = (fs::temp_directory_path() / "siftlab-album-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir); }

    // A colour picture with `particles` light squares in a row.
    std::string picture(const std::string& name, int particles)
    {
        // Each particle takes a 20-pixel slot after a 10-pixel margin, so a picture with 3
        // particles is 100 by 40.
        Picture p(40 + 20 * particles, 40, PixelFormat::Bit24);
        for (int k = 0; k < particles; ++k)
            for (int y = 10; y < 10 + 6 + k; ++y)
                for (int x = 10 + 20 * k; x < 18 + 20 * k; ++x) {
                    uint8_t* px = p.row(y) + 3 * x;
                    // Colour values change with the particle and the column, so the cut-out
                    // pictures differ from one another in their bytes.
                    px[0] = uint8_t(150 + k);
                    px[1] = 180;
                    px[2] = uint8_t(90 + 3 * x);
                }
        const std::string path = (dir / name).string();
        saveBmp(p, path);
        return path;
    }

    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
};

TEST_F(AlbumRun, TwoPicturesWithThreeAndFourParticlesGiveSevenNumberedFiles)
{
    const std::vector<std::string> files { picture("a.bmp", 3), picture("b.bmp", 4) };
    AlbumParams params;
    params.filter = 4;
    params.size = 50;
    StopToken token;
    NullProgress none;
    // One worker; the sources hold 3 and 4 particles, so 3 + 4 = 7 files are expected, numbered
    // across both sources.
    const AlbumRunResult r = runAlbum(files, params, dir.string(), 1, token, none);
    EXPECT_EQ(r.outcome, BatchOutcome::Done);
    EXPECT_EQ(r.pictures, 7);
    for (int n = 1; n <= 7; ++n) {
        const Picture q = loadPicture((dir / "images" / ("img" + std::to_string(n) + ".jpg")).string());
        // Each saved picture is scaled to params.size, 50 pixels wide.
        EXPECT_EQ(q.width(), 50);
    }
    EXPECT_FALSE(fs::exists(dir / "images" / "img8.jpg"));
    EXPECT_EQ(r.htmlFile, (dir / "album.html").string());
    // The page refers to each picture by a backslash path under images.
    EXPECT_NE(read(dir / "album.html").find("images\\img7.jpg"), std::string::npos);
}

TEST_F(AlbumRun, ParallelRunWritesTheSameFiles)
{
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(picture("p" + std::to_string(i) + ".bmp", 1 + i % 4));
    AlbumParams params;
    params.filter = 4;
    params.size = 50;
    params.format = AlbumFormat::Bmp;
    params.html = false;
    StopToken token;
    NullProgress none;
    params.folder = (dir / "one").string();
    const AlbumRunResult one = runAlbum(files, params, dir.string(), 1, token, none);
    params.folder = (dir / "three").string();
    // Three workers must number and encode each picture exactly as one worker does, so files of
    // the same name are compared byte for byte.
    const AlbumRunResult three = runAlbum(files, params, dir.string(), 3, token, none);
    ASSERT_EQ(one.pictures, 1 + 2 + 3 + 4 + 1 + 2);
    ASSERT_EQ(three.pictures, one.pictures);
    for (int n = 1; n <= one.pictures; ++n) {
        const std::string name = "img" + std::to_string(n) + ".bmp";
        EXPECT_EQ(read(dir / "one" / name), read(dir / "three" / name)) << name;
    }
    // With the page turned off, no page path is reported.
    EXPECT_TRUE(one.htmlFile.empty());
}

TEST_F(AlbumRun, FilesOnlyWithoutFolderUseAlbumAndAFolderThatCannotBeMadeEndsTheRun)
{
    const std::vector<std::string> files { picture("a.bmp", 2) };
    AlbumParams params;
    params.filter = 4;
    params.html = false;
    StopToken token;
    NullProgress none;
    // Two particles give img1 and img2 in the Album folder of the working folder, and no page is
    // written.
    EXPECT_EQ(runAlbum(files, params, dir.string(), 1, token, none).pictures, 2);
    EXPECT_TRUE(fs::exists(dir / "Album" / "img2.jpg"));
    EXPECT_FALSE(fs::exists(dir / "album.html"));

    params.html = true;
    params.htmlFile = (dir / "no" / "such" / "page.html").string(); // two levels missing
    // The run ends before any picture is written, reports only the folder message, and creates
    // none of the missing folders.
    const AlbumRunResult r = runAlbum(files, params, dir.string(), 1, token, none);
    EXPECT_EQ(r.messages, std::vector<std::string> { kAlbumFolderMessage });
    EXPECT_EQ(r.pictures, 0);
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST_F(AlbumRun, FilesAreReplacedWholeAndAFailedWriteLeavesNoFragment)
{
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i) {
        std::string name = "p";
        name += std::to_string(i);
        name += ".bmp";
        files.push_back(picture(name, 2));
    }
    AlbumParams params;
    params.filter = 4;
    params.size = 50;
    params.format = AlbumFormat::Bmp;
    params.html = false;
    params.folder = (dir / "pics").string();
    fs::create_directory(params.folder);
    // An older file with the same name as the first output must be replaced by the new picture.
    std::ofstream(dir / "pics" / "img1.bmp") << "an older album";
    fs::create_directory(dir / "pics" / "img4.bmp"); // nothing can be renamed over it
    StopToken token;
    NullProgress none;
    // Two workers: the others have finished files waiting when the write fails.
    const AlbumRunResult r = runAlbum(files, params, dir.string(), 2, token, none);
    // Meeting the folder ends the run as Failed, and the error names the file that could not be
    // written.
    EXPECT_EQ(r.outcome, BatchOutcome::Failed);
    EXPECT_NE(r.error.find("img4.bmp"), std::string::npos) << r.error;
    // img1.bmp now loads as a 50-pixel-wide picture, so the old text was replaced whole.
    EXPECT_EQ(loadPicture((dir / "pics" / "img1.bmp").string()).width(), 50);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "pics"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the files numbered before the failure remain, img4.bmp being the blocking folder
    // itself; nothing from img5 on is written.
    const std::vector<std::string> expected { "img1.bmp", "img2.bmp", "img3.bmp", "img4.bmp" };
    EXPECT_EQ(names, expected); // no temporary file left behind

    // The page: written whole over an old one, or not at all.
    params.html = true;
    params.htmlFile = (dir / "page.html").string();
    std::ofstream(params.htmlFile) << "an older page";
    ASSERT_EQ(runAlbum({ files[0] }, params, dir.string(), 1, token, none).outcome, BatchOutcome::Done);
    // The old page is replaced by exactly the page albumPage builds for the two pictures of
    // files[0].
    EXPECT_EQ(read(dir / "page.html"), albumPage(2, albumPicturesPerRow(params.desktopWidth, 50), AlbumFormat::Bmp));
    params.htmlFile = (dir / "pics" / "img4.bmp").string(); // a folder
    // A folder in the page's place fails the run, and the loop below checks that no .tmp file is
    // left anywhere under the test folder.
    EXPECT_EQ(runAlbum({ files[0] }, params, dir.string(), 1, token, none).outcome, BatchOutcome::Failed);
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(AlbumRun, StopWritesNoPage)
{
    const std::vector<std::string> files { picture("a.bmp", 2), picture("b.bmp", 2) };
    AlbumParams params;
    params.filter = 4;
    StopToken token;
    // The stop is requested before the run starts.
    token.requestStop();
    NullProgress none;
    const AlbumRunResult r = runAlbum(files, params, dir.string(), 1, token, none);
    // A cancelled run reports Cancelled and writes no album.html.
    EXPECT_EQ(r.outcome, BatchOutcome::Cancelled);
    EXPECT_FALSE(fs::exists(dir / "album.html"));
}

} // namespace

namespace {

TEST_F(AlbumRun, SavedFilesAreTheNumberedPicturesAtQualityHundredLessZ)
{
    const std::string file = picture("a.bmp", 2);
    AlbumParams params;
    params.filter = 4;
    params.size = 64;
    params.compression = 10;
    // The expected files are built step by step from the same source: load it in colour, cut it
    // with albumPictures, draw each number, then encode.
    Picture source = *loadColourBatchPicture(file);
    NullProgress none;
    std::vector<Picture> expected = albumPictures(source, params, none);
    ASSERT_EQ(expected.size(), 2u);
    StopToken token;
    runAlbum({ file }, params, dir.string(), 1, token, none);
    for (int n = 1; n <= 2; ++n) {
        Picture q = expected[std::size_t(n - 1)];
        drawAlbumNumber(q, n);
        // Quality 90 is 100 less the compression of 10.
        const std::vector<uint8_t> jpeg = encodeJpeg(q, 90);
        EXPECT_EQ(read(dir / "images" / ("img" + std::to_string(n) + ".jpg")), std::string(jpeg.begin(), jpeg.end()));
    }
    params.format = AlbumFormat::Bmp;
    params.html = false;
    // The same source saved as BMP without a page goes to the Album folder, and its second picture
    // is compared byte for byte with encodeBmp.
    runAlbum({ file }, params, dir.string(), 1, token, none);
    Picture q = expected[1];
    drawAlbumNumber(q, 2);
    const std::vector<uint8_t> bmp = encodeBmp(q);
    EXPECT_EQ(read(dir / "Album" / "img2.bmp"), std::string(bmp.begin(), bmp.end()));
}

} // namespace
