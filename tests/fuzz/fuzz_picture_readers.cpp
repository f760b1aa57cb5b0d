// libFuzzer target: every picture decoder on the same input. A decoder may return a picture or
// throw ImageError; anything else (a crash, a sanitizer report, another exception) is a fault.
//
// Build: CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSIFTLAB_CORE_ONLY=ON -DSIFTLAB_FUZZ=ON \
//            -DSIFTLAB_TESTS=OFF -DSIFTLAB_BENCH=OFF && cmake --build build-fuzz --target fuzz_picture_readers
// Run:   build-fuzz/fuzz_picture_readers -rss_limit_mb=4096 -max_len=65536 CORPUS_DIR

#include "base/image_error.h"
#include "imaging/bmp_header.h"
#include "imaging/picture_io.h"

#include <cstddef>
#include <cstdint>

namespace {

template <typename Decode> void tryDecode(Decode decode, const uint8_t* data, std::size_t size)
{
    try {
        const sift::Picture picture = decode(data, size);
        // Touch the first and the last pixel so that a short buffer shows up under ASan.
        if (!picture.empty()) {
            volatile sift::Colour c = picture.colourAt(0, 0);
            c = picture.colourAt(picture.width() - 1, picture.height() - 1);
            (void)c;
        }
    } catch (const sift::ImageError&) {
    }
}

// RLE data may legitimately describe a huge, nearly empty picture in a few bytes (end of bitmap
// right away). Such inputs only cost the fuzzer time on allocating: skip them.
bool hugeBmp(const uint8_t* data, std::size_t size)
{
    try {
        const sift::BmpHeader h = sift::parseBmpHeader(data, size);
        return sift::rowStride(h.width, h.format) * std::size_t(h.height) > (std::size_t(64) << 20);
    } catch (const sift::ImageError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Every decoder sees every input: each refuses a foreign signature at once, and a corpus of
    // plain picture files serves all four.
    if (!hugeBmp(data, size))
        tryDecode(sift::decodeBmp, data, size);
    tryDecode(sift::decodeJpeg, data, size);
    tryDecode(sift::decodePng, data, size);
    tryDecode(sift::decodeTiff, data, size);
    return 0;
}
