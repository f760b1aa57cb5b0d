/*
 * Tests detection of picture formats by file extension and by leading bytes, round trips through
 * the BMP and JPEG writers and loadPicture, the exact error texts that name the failing file, and
 * the row-by-row reader for large uncompressed BMPs. The PictureIo fixture gives each test process
 * its own temporary folder, made in SetUp and removed in TearDown. errorOf loads a file from that
 * folder and returns the ImageError text, so messages are compared as plain strings. The large-BMP
 * test compares loadPicture with decodeBmp over the same bytes, so the streaming and whole-buffer
 * readers must agree.
 */
#include "base/atomic_file.h"
#include "base/image_error.h"
#include "imaging/codec_messages.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

class PictureIo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps parallel test processes from sharing, or
        // deleting, each other's files.
        m_dir = fs::path(::testing::TempDir()) / ("siftlab_io_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    // remove_all also removes the folder that is made to provoke the directory error, and any
    // files the test leaves behind.
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    // Only ImageError is caught, so any other exception escapes and fails the test. A load that
    // succeeds returns "no error", which makes the comparison with the expected message fail
    // visibly.
    std::string errorOf(const std::string& name) const
    {
        try {
            loadPicture(path(name));
        } catch (const ImageError& e) {
            return e.what();
        }
        return "no error";
    }

    fs::path m_dir;
};

} // namespace

TEST(PictureFormat, ExtensionAndSignature)
{
    // Extension matching ignores case (BMP, Jpeg, TIF) and looks only at the last path component,
    // so "dir.bmp/file" is Unknown.
    EXPECT_EQ(formatFromExtension("/a/b/photo.BMP"), PictureFileFormat::Bmp);
    EXPECT_EQ(formatFromExtension("x.dib"), PictureFileFormat::Bmp);
    EXPECT_EQ(formatFromExtension("x.Jpeg"), PictureFileFormat::Jpeg);
    EXPECT_EQ(formatFromExtension("x.jpg"), PictureFileFormat::Jpeg);
    EXPECT_EQ(formatFromExtension("x.png"), PictureFileFormat::Png);
    EXPECT_EQ(formatFromExtension("x.TIF"), PictureFileFormat::Tiff);
    EXPECT_EQ(formatFromExtension("x.tiff"), PictureFileFormat::Tiff);
    EXPECT_EQ(formatFromExtension("x.gif"), PictureFileFormat::Unknown);
    EXPECT_EQ(formatFromExtension("dir.bmp/file"), PictureFileFormat::Unknown);

    const uint8_t bmp[] = { 'B', 'M', 0 };
    const uint8_t jpeg[] = { 0xFF, 0xD8, 0xFF, 0xE0 };
    const uint8_t png[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    const uint8_t tiff[] = { 'M', 'M', 0, 42 };
    // Each buffer holds only the leading bytes of its format, which is all formatFromSignature
    // needs to see.
    EXPECT_EQ(formatFromSignature(bmp, sizeof bmp), PictureFileFormat::Bmp);
    EXPECT_EQ(formatFromSignature(jpeg, sizeof jpeg), PictureFileFormat::Jpeg);
    EXPECT_EQ(formatFromSignature(png, sizeof png), PictureFileFormat::Png);
    EXPECT_EQ(formatFromSignature(tiff, sizeof tiff), PictureFileFormat::Tiff);
    // The first four of the eight PNG bytes are not enough for a match. A null buffer of length
    // zero gives Unknown.
    EXPECT_EQ(formatFromSignature(png, 4), PictureFileFormat::Unknown);
    EXPECT_EQ(formatFromSignature(nullptr, 0), PictureFileFormat::Unknown);
}

TEST_F(PictureIo, SavedFilesLoadBack)
{
    // At 31 pixels of 1 bit, a row is not a whole number of bytes. Each row sets a different byte
    // to 0x5A, so the rows differ, and the dpi of 600 checks that resolution survives the round
    // trip.
    Picture p(31, 9, PixelFormat::Bit1);
    for (int y = 0; y < 9; ++y)
        p.row(y)[y % 4] = 0x5A;
    p.setDpi(600, 600);
    saveBmp(p, path("bits.bmp"));
    EXPECT_EQ(loadPicture(path("bits.bmp")), p);

    // The BMP writer ignores the extension; the reader lets plain content overrule the extension,
    // so the file reads back, while a file whose content is no known format still fails.
    saveBmp(p, path("named.jpg"));
    EXPECT_EQ(loadPicture(path("named.jpg")), p);
    // The temporary ofstream is destroyed at the end of the statement, which flushes and closes
    // the file before errorOf reads it.
    std::ofstream(path("fake.jpg")) << "not a picture at all";
    EXPECT_EQ(errorOf("fake.jpg"), "Файл повреждён или имеет неизвестный формат: fake.jpg.");

    // JPEG is lossy, so only the format, width and resolution are checked, not the pixels. The
    // 1-bit picture is converted to 24 bits before saving at quality 90.
    saveJpeg(p.toBit24(), path("photo.jpeg"), 90);
    const Picture j = loadPicture(path("photo.jpeg"));
    EXPECT_EQ(j.format(), PixelFormat::Bit24);
    EXPECT_EQ(j.width(), 31);
    EXPECT_EQ(j.dpiX(), 600);
}

TEST_F(PictureIo, ErrorsNameTheFile)
{
    std::ofstream(path("broken.bmp")) << "not a bitmap";
    std::ofstream(path("short.bmp")) << "BM";
    std::ofstream(path("notes.txt")) << "text";
    EXPECT_EQ(errorOf("broken.bmp"), "Файл повреждён или имеет неизвестный формат: broken.bmp.");
    // "BM" passes the signature check but nothing follows, so the error reports a cut-short file
    // rather than an unknown format.
    EXPECT_EQ(errorOf("short.bmp"), "Файл обрезан: short.bmp.");
    // The expected text is built with systemReason, so it matches whatever wording the platform
    // gives for the errno.
    EXPECT_EQ(errorOf("missing.bmp"),
        std::string("Не удалось открыть файл: missing.bmp (") + sift::systemReason(ENOENT) + ").");
    // Here neither the extension nor the content is known, and the message differs from the one
    // for broken.bmp, whose extension is known but whose content is not.
    EXPECT_EQ(errorOf("notes.txt"), "Неизвестный формат файла: notes.txt.");
    // A folder named like a BMP file gets past the extension check and fails when it is opened,
    // with EISDIR.
    fs::create_directory(m_dir / "folder.bmp");
    EXPECT_EQ(errorOf("folder.bmp"),
        std::string("Не удалось открыть файл: folder.bmp (") + sift::systemReason(EISDIR) + ").");

    try {
        saveBmp(Picture(2, 2, PixelFormat::Bit8), path("no/such/dir/out.bmp"));
        ADD_FAILURE() << "writing into a missing folder succeeded";
    } catch (const ImageError& e) {
        // The writer names the whole path, and the system's reason.
        EXPECT_EQ(std::string(e.what()),
            "Не удалось создать файл " + path("no/such/dir/out.bmp") + ": " + sift::systemReason(ENOENT) + ".");
    }
    // readFileBytes returns the raw content. The stream wrote exactly the four characters, with no
    // newline added.
    EXPECT_EQ(readFileBytes(path("notes.txt")), (std::vector<uint8_t> { 't', 'e', 'x', 't' }));
}

TEST_F(PictureIo, LargeUncompressedBmpsAreReadRowByRowAsTheyAreDecodedWhole)
{
    // Past the 64 KB head that is read first: every stored depth, odd widths, both row orders.
    for (const PixelFormat format : { PixelFormat::Bit1, PixelFormat::Bit4, PixelFormat::Bit8, PixelFormat::Bit16,
             PixelFormat::Bit24, PixelFormat::Bit32 }) {
        // The fill mixes column and row, so a row placed at the wrong height by the streaming
        // reader would show. The loop runs to the stride, so padding bytes are written too.
        Picture p(1001, 301, format);
        for (int y = 0; y < p.height(); ++y)
            for (std::size_t i = 0; i < p.stride(); ++i)
                p.row(y)[i] = uint8_t(i * 31 + y * 7);
        std::vector<uint8_t> bytes = encodeBmp(p);
        // The whole-buffer decode of the same bytes is the reference, rather than p, so the test
        // checks that both readers agree.
        const Picture whole = decodeBmp(bytes.data(), bytes.size());
        std::ofstream(path("big.bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_EQ(loadPicture(path("big.bmp")), whole) << int(format);
        // Top-down rows: a negative height.
        const int32_t height = -301;
        // Offset 22 is the signed height field of the standard BMP info header; a negative height
        // means the rows are stored top first.
        std::memcpy(bytes.data() + 22, &height, 4);
        std::ofstream(path("down.bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_EQ(loadPicture(path("down.bmp")), decodeBmp(bytes.data(), bytes.size())) << int(format);
        // Cut short: refused before the picture is made, naming the file.
        bytes.resize(bytes.size() - 100);
        std::ofstream(path("cut.bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_EQ(errorOf("cut.bmp"), "Файл обрезан: cut.bmp.") << int(format);
    }
}
