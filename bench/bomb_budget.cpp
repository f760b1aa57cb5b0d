// Time and peak memory of refusing hostile files: pictures whose headers claim far more than their
// data holds, a progressive JPEG of many scans, and a results file whose class step cannot move a
// class boundary. Each file is written to a temporary folder and read in a child process (through
// siftlab-cli when its path is given, else by the core functions directly); the child's peak
// resident memory comes from wait4(). The files of both attack rounds are here: RLE BMPs that end at
// once, a cut progressive JPEG, a PNG padded after IEND, TIFFs of unbounded or unknown compressions.
// The budget is one second and 300 MB a file; the program ends with status 1 when a file goes over
// it or is not refused.
//
// Usage: bench_bomb_budget [PATH/TO/siftlab-cli]

#include "base/image_error.h"
#include "imaging/picture_io.h"
#include "output/results_reader.h"
#include "stats/histogram_builder.h"
#include "stats/value_sort.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The budget each case is held to: it passes only when the child refuses the file, finishes in
// under this many seconds (wall time, counting fork and exec) and peaks below this many megabytes
// of resident memory.
constexpr double kSecondsBudget = 1.0;
constexpr double kMegabytesBudget = 300.0;

// Writes the four bytes most significant first, the byte order PNG uses for chunk lengths, sizes
// and CRCs.
void putBig32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// Appends one PNG chunk: the length counts only the data, and the CRC covers the four type bytes
// followed by the data, which is why they are gathered into body first.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    putBig32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// Builds a PNG whose IHDR claims width x height but whose only IDAT holds four deflated bytes, so
// a reader that sizes its buffers from the header alone would ask for far more than the file
// holds; with 0x7FFFFFFF x 1 at 8-bit grey, one row alone is about 2 GB.
std::vector<uint8_t> claimingPng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
{
    std::vector<uint8_t> out = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    std::vector<uint8_t> ihdr;
    putBig32(ihdr, width);
    putBig32(ihdr, height);
    // The three zeros are the compression, filter and interlace method bytes.
    ihdr.insert(ihdr.end(), { depth, colourType, 0, 0, 0 });
    putChunk(out, "IHDR", ihdr);
    const uint8_t raw[4] = { 0, 1, 2, 3 };
    std::vector<uint8_t> idat(64);
    // compress2 reads the buffer's capacity from n and writes back the compressed length, to which
    // idat is then cut.
    uLongf n = uLongf(idat.size());
    compress2(idat.data(), &n, raw, sizeof raw, 9);
    idat.resize(n);
    putChunk(out, "IDAT", idat);
    putChunk(out, "IEND", {});
    return out;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// A small one-strip TIFF written by libtiff, then given the claimed size in its tags (rewritten
/// as LONG values in the little-endian directory).
void claimingTiff(const fs::path& path, uint16_t compression, uint16_t bits, uint32_t width, uint32_t height,
    uint32_t claimedCompression = 0)
{
    // The strip really written is 32 x 32, so writing stays cheap; only the tags are enlarged
    // afterwards.
    const uint32_t small = 32;
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, small);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, small);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, small);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    // Bytes per row: (32 * 8 + 7) / 8 = 32 at 8 bits, (32 + 7) / 8 = 4 at 1 bit.
    std::vector<uint8_t> row((small * bits + 7) / 8, 0);
    for (uint32_t y = 0; y < small; ++y)
        TIFFWriteScanline(tif, row.data(), y, 0);
    TIFFClose(tif);

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u16 = [&](std::size_t at) { return uint32_t(b[at] | b[at + 1] << 8); };
    // The first directory's offset, read from bytes 4..7 of the header; it and u16 are read
    // little-endian, as the function's comment states.
    const std::size_t ifd = b[4] | b[5] << 8 | b[6] << 16 | std::size_t(b[7]) << 24;
    // Each entry is 12 bytes after the 2-byte entry count: tag, type, count, then a 4-byte value
    // field.
    for (uint32_t i = 0; i < u16(ifd); ++i) {
        const std::size_t e = ifd + 2 + i * 12;
        const uint32_t tag = u16(e);
        uint32_t value = 0;
        if (tag == TIFFTAG_IMAGEWIDTH)
            value = width;
        else if (tag == TIFFTAG_IMAGELENGTH || tag == TIFFTAG_ROWSPERSTRIP)
            value = height;
        else if (tag == TIFFTAG_COMPRESSION && claimedCompression != 0)
            value = claimedCompression;
        else
            continue;
        // The type is set to LONG so a value of up to 32 bits fits the value field; rows per strip
        // is given the claimed height too, so the whole claimed picture is one strip while the
        // strip's byte count still describes the small data.
        b[e + 2] = 4;
        b[e + 3] = 0;
        for (int k = 0; k < 4; ++k)
            b[e + 8 + k] = uint8_t(value >> (8 * k));
    }
    writeFile(path, b);
}

/// A greyscale progressive JPEG with the DC scan and one scan per AC coefficient: 64 scans.
void manyScanJpeg(const fs::path& path, int size)
{
    // Scan k codes coefficient k alone (Ss = Se = k), so scan 0 is the DC scan and the other 63
    // each carry one AC coefficient; the value-initialised fields leave component index 0 and no
    // successive approximation.
    std::vector<jpeg_scan_info> script;
    for (int k = 0; k < 64; ++k) {
        jpeg_scan_info s {};
        s.comps_in_scan = 1;
        s.Ss = k;
        s.Se = k;
        script.push_back(s);
    }
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(size);
    c.image_height = JDIMENSION(size);
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    // The script is set after jpeg_set_defaults, which clears scan_info; libjpeg keeps the
    // pointer, so script must live until compression ends.
    c.scan_info = script.data();
    c.num_scans = int(script.size());
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<std::size_t>(size));
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < size; ++x)
            row[std::size_t(x)] = uint8_t((x ^ int(c.next_scanline)) & 0xFF);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

/// A 60-byte RLE8 BMP of width x height whose data ends at once (one palette entry).
std::vector<uint8_t> endingRleBmp(uint32_t width, uint32_t height)
{
    // Layout: a 14-byte file header, a 40-byte info header, one 4-byte palette entry, then two
    // bytes of RLE data, so pixels start at 14 + 40 + 4 = 58 and the file is 60 bytes.
    std::vector<uint8_t> b;
    const auto put = [&](uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            b.push_back(uint8_t(v >> (8 * k)));
    };
    b.push_back('B');
    b.push_back('M');
    put(60, 4);
    put(0, 4);
    put(58, 4); // pixels after the 40-byte header and one palette entry
    put(40, 4);
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(8, 2);
    put(1, 4); // RLE8
    // The image size field counts the two bytes of RLE data.
    put(2, 4);
    put(2835, 4);
    put(2835, 4);
    put(1, 4); // colours used
    put(0, 4);
    put(0x00FFFFFF, 4);
    // In RLE8 the escape 0 followed by 1 ends the bitmap, so no pixel is ever given.
    b.push_back(0); // end of bitmap
    b.push_back(1);
    return b;
}

/// A progressive colour JPEG of 64 x 64 whose frame header claims size x size, cut after its first
/// scan header.
std::vector<uint8_t> cutProgressiveJpeg(const fs::path& scratch, int size)
{
    // Encodes a real 64 x 64 picture, then patches its frame header and cuts the file short.
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    FILE* f = std::fopen(scratch.c_str(), "wb");
    jpeg_stdio_dest(&c, f);
    c.image_width = 64;
    c.image_height = 64;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(64 * 3, 128);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    std::ifstream in(scratch, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t sof = 0, sos = 0;
    // Finds the progressive frame marker 0xFFC2 and stops once the first scan marker 0xFFDA is
    // found.
    for (std::size_t i = 2; i + 3 < b.size() && !sos; ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC2)
            sof = i;
        else if (b[i] == 0xFF && b[i + 1] == 0xDA)
            sos = i;
    // Height sits at 5 and width at 7 bytes past the frame marker, big-endian; 18000 becomes the
    // bytes 0x46, 0x50.
    for (const std::size_t at : { sof + 5, sof + 7 }) {
        b[at] = uint8_t(size >> 8);
        b[at + 1] = uint8_t(size & 0xFF);
    }
    // Keeps the scan marker, its segment (whose length counts its own two length bytes) and 16
    // bytes of entropy-coded data.
    b.resize(sos + 2 + std::size_t(b[sos + 2] << 8 | b[sos + 3]) + 16);
    return b;
}

struct Case {
    std::string name;
    fs::path file;
    std::vector<std::string> cliArguments; // the command and its options before the file
    // A child calling this exits with status 2 when it returns true.
    std::function<bool(const std::string&)> refusedInCore; // true when the core refuses the file
};

// Only an ImageError counts as refusal; any other exception escapes the child, which then ends
// without status 2 and is reported NOT REFUSED.
bool pictureRefused(const std::string& path)
{
    try {
        sift::loadPicture(path);
        return false;
    } catch (const sift::ImageError&) {
        return true;
    }
}

// A results file counts as refused when reading fails or when any non-empty value list, given the
// class step chooseClassStep picks for it, yields a chart with an error.
bool statsRefused(const std::string& path)
{
    sift::HistogramData data;
    if (!sift::readResultsFile(path, data, false).ok)
        return true;
    sift::sortValueLists(data.values);
    for (const auto& list : data.values) {
        if (list.empty())
            continue;
        sift::ChartSettings settings;
        settings.step = sift::chooseClassStep(list);
        if (!sift::buildChart(list, {}, settings).error.empty())
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // With no path given, every child calls the case's core function instead of running the
    // command line program.
    const std::string cli = argc > 1 ? argv[1] : "";
    // mkdtemp replaces the X's in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/siftlab-bombs-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);

    std::vector<Case> cases;
    writeFile(dir / "wide_grey.png", claimingPng(0x7FFFFFFF, 1, 8, 0));
    cases.push_back({ "PNG grey 2147483647 x 1", dir / "wide_grey.png", { "info" }, pictureRefused });
    writeFile(dir / "wide_grey_alpha16.png", claimingPng(0x7FFFFFFF, 1, 16, 4));
    cases.push_back(
        { "PNG 16-bit grey+alpha 2147483647 x 1", dir / "wide_grey_alpha16.png", { "info" }, pictureRefused });
    const struct {
        const char* name;
        const char* file;
        uint16_t compression;
        uint16_t bits;
    } tiffs[] = {
        { "TIFF LZW 23170 x 23170", "lzw.tif", COMPRESSION_LZW, 8 },
        { "TIFF Deflate 23170 x 23170", "deflate.tif", COMPRESSION_ADOBE_DEFLATE, 8 },
        { "TIFF PackBits 23170 x 23170", "packbits.tif", COMPRESSION_PACKBITS, 8 },
        { "TIFF G4 23170 x 23170", "g4.tif", COMPRESSION_CCITTFAX4, 1 },
    };
    for (const auto& t : tiffs) {
        claimingTiff(dir / t.file, t.compression, t.bits, 23170, 23170);
        cases.push_back({ t.name, dir / t.file, { "info" }, pictureRefused });
    }
    claimingTiff(dir / "flipped.tif", COMPRESSION_NONE, 1, 53, 8388639);
    cases.push_back({ "TIFF stored 53 x 8388639 (one bit flipped)", dir / "flipped.tif", { "flour" }, pictureRefused });
    writeFile(dir / "rle.bmp", endingRleBmp(46000, 46000));
    cases.push_back({ "BMP RLE8 46000 x 46000 ending at once", dir / "rle.bmp", { "info" }, pictureRefused });
    // The same file as the case above, but through the grain command.
    cases.push_back({ "BMP RLE8 46000 x 46000 (decoded)", dir / "rle.bmp", { "grain" }, pictureRefused });
    writeFile(dir / "cut.jpg", cutProgressiveJpeg(dir / "scratch.jpg", 18000));
    cases.push_back({ "JPEG progressive 18000 x 18000, cut", dir / "cut.jpg", { "grain" }, pictureRefused });
    {
        std::vector<uint8_t> padded = claimingPng(20000, 20000, 8, 0);
        // 400 000 zero bytes follow the IEND chunk.
        padded.resize(padded.size() + 400'000, 0);
        writeFile(dir / "padded.png", padded);
        cases.push_back({ "PNG 20000 x 20000 padded after IEND", dir / "padded.png", { "grain" }, pictureRefused });
    }
    const struct {
        const char* name;
        const char* file;
        uint32_t compression;
    } unbounded[] = {
        { "TIFF ZSTD 23170 x 23170", "zstd.tif", 50000 },
        { "TIFF LZMA 23170 x 23170", "lzma.tif", 34925 },
        { "TIFF JBIG 23170 x 23170", "jbig.tif", 34661 },
        { "TIFF PixarLog 23170 x 23170", "pixarlog.tif", 32909 },
        { "TIFF compression 60001 23170 x 23170", "unknown.tif", 60001 },
    };
    for (const auto& t : unbounded) {
        // The strip is written uncompressed, and only the compression tag claims the listed
        // scheme.
        claimingTiff(dir / t.file, COMPRESSION_NONE, 8, 23170, 23170, t.compression);
        cases.push_back({ t.name, dir / t.file, { "grain" }, pictureRefused });
    }
    manyScanJpeg(dir / "scans.jpg", 2048);
    cases.push_back({ "JPEG 2048 x 2048, 64 scans (decoded)", dir / "scans.jpg", { "flour" }, pictureRefused });
    {
        std::ofstream(dir / "h.txt", std::ios::binary) << "1000000000000000000 1 1 1\r\n1000000000000000200 2 2 2\r\n";
        cases.push_back({ "results: step cannot move a boundary", dir / "h.txt", { "stats" }, statsRefused });
    }

    std::printf("%-44s %10s %10s %8s  %s\n", "file", "bytes", "seconds", "peak MB", "result");
    bool within = true;
    // Each case runs in its own forked child, so the peak memory wait4 reports belongs to that one
    // file alone.
    for (const Case& c : cases) {
        const auto start = Clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            if (!cli.empty()) {
                // The child's argument vector: the program path, the case's command and options,
                // then the file.
                std::vector<std::string> words = { cli };
                words.insert(words.end(), c.cliArguments.begin(), c.cliArguments.end());
                words.push_back(c.file.string());
                std::vector<char*> args;
                for (std::string& w : words)
                    args.push_back(w.data());
                args.push_back(nullptr);
                // The command line program's output goes to /dev/null so it does not mix with the
                // table.
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
                ::execv(args[0], args.data());
                ::_exit(127);
            }
            ::_exit(c.refusedInCore(c.file.string()) ? 2 : 0);
        }
        int status = 0;
        struct rusage usage { };
        ::wait4(child, &status, 0, &usage);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // ru_maxrss is given in kilobytes on Linux, so dividing by 1024 gives megabytes.
        const double megabytes = double(usage.ru_maxrss) / 1024.0;
        // Only a normal exit with status 2 is a refusal; a signal, status 0 or any other code is
        // reported NOT REFUSED.
        const bool refused = WIFEXITED(status) && WEXITSTATUS(status) == 2;
        const bool ok = refused && seconds < kSecondsBudget && megabytes < kMegabytesBudget;
        within = within && ok;
        std::printf("%-44s %10lld %10.3f %8.1f  %s\n", c.name.c_str(), (long long)fs::file_size(c.file), seconds,
            megabytes,
            !refused ? "NOT REFUSED"
                : ok ? "refused"
                     : "refused, OVER BUDGET");
    }
    fs::remove_all(dir);
    std::printf(
        "budget: %.0f s and %.0f MB a file: %s\n", kSecondsBudget, kMegabytesBudget, within ? "kept" : "EXCEEDED");
    // Status 1 when any case was not refused or went over the budget.
    return within ? 0 : 1;
}
