/*
 * Stores uncompressed pixel rows and converts between pixel formats. Sizes are checked before any
 * allocation: rowStride pads each row to whole 32-bit words, and the constructor and
 * checkPicturePixels reject sizes past kMaxPictureBytes or the process-wide pixel cap held in
 * g_maxPixels. Pixels are read per format through indexAt and colourAt. toBit1 and toBit8 first
 * make a 24-bit copy with toBit24 and then threshold it or map it to a palette. The fixed fallback
 * palette is built once, on first use, and then shared.
 */
#include "imaging/picture.h"

#include "base/image_error.h"

#include <array>
#include <atomic>
#include <cassert>
#include <cstring>
#include <unordered_map>

namespace sift {

int bitsPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bit1:
        return 1;
    case PixelFormat::Bit4:
        return 4;
    case PixelFormat::Bit8:
        return 8;
    case PixelFormat::Bit15:
    case PixelFormat::Bit16:
        return 16;
    case PixelFormat::Bit24:
        return 24;
    case PixelFormat::Bit32:
        return 32;
    case PixelFormat::Device:
    case PixelFormat::Custom:
        break;
    }
    return 0;
}

std::size_t rowStride(int width, PixelFormat format)
{
    const int bits = bitsPerPixel(format);
    if (width < 0 || bits == 0)
        return 0;
    // Rows are padded to whole 32-bit words. At 24 bits a width of 10 gives 240 bits, then 8
    // words, so 32 bytes; at 1 bit it gives 10 bits, one word, so 4 bytes.
    const uint64_t rowBits = uint64_t(width) * uint64_t(bits);
    const uint64_t bytes = ((rowBits + 31) / 32) * 4;
    // A stride of 0 also marks overflow, so the constructor treats 0 with a positive width as "too
    // large". Width 0 gives 0 legitimately.
    if (bytes > kMaxPictureBytes)
        return 0;
    return std::size_t(bytes);
}

namespace {
// Relaxed ordering is enough because only this value is read and no other data is published with
// it.
std::atomic<std::uint64_t> g_maxPixels { kDefaultMaxPicturePixels };
} // namespace

std::uint64_t maxPicturePixels()
{
    return g_maxPixels.load(std::memory_order_relaxed);
}

void setMaxPicturePixels(std::uint64_t pixels)
{
    g_maxPixels.store(pixels == 0 ? kDefaultMaxPicturePixels : pixels, std::memory_order_relaxed);
}

void checkPicturePixels(std::uint64_t width, std::uint64_t height)
{
    // Dividing the cap by the width avoids the 64-bit product width x height. With the default cap
    // of 600 million and a width of 30000, heights up to 20000 pass and 20001 throws. A width of 0
    // always passes.
    if (width != 0 && height > maxPicturePixels() / width)
        throw ImageError("Изображение слишком велико.");
}

namespace {

std::vector<Colour> defaultPalette(PixelFormat format)
{
    std::vector<Colour> palette;
    switch (format) {
    case PixelFormat::Bit1:
        palette = { makeColour(0, 0, 0), makeColour(255, 255, 255) };
        break;
    case PixelFormat::Bit4:
        for (int i = 0; i < 16; ++i)
            palette.push_back(makeColour(uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17)));
        break;
    case PixelFormat::Bit8:
        for (int i = 0; i < 256; ++i)
            palette.push_back(makeColour(uint8_t(i), uint8_t(i), uint8_t(i)));
        break;
    default:
        break;
    }
    return palette;
}

bool isPaletted(PixelFormat format)
{
    return format == PixelFormat::Bit1 || format == PixelFormat::Bit4 || format == PixelFormat::Bit8;
}

// Fixed palette for pictures with more than 256 colours: a 6x6x6 cube and 40 greys.
const std::vector<Colour>& fixedPalette()
{
    // The lambda runs once, at the first call; C++ makes this static initialisation thread-safe.
    static const std::vector<Colour> palette = [] {
        std::vector<Colour> p;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back(makeColour(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
        // Greys between the cube's own greys (0, 51, ... 255).
        for (int i = 0; p.size() < 256; ++i) {
            // The loop stops when the palette reaches 256 entries, giving 216 cube colours plus 40
            // greys. For i = 1, v = 6 + 255 / 41 = 12. A v that is a multiple of 51 would repeat a
            // cube grey and is skipped.
            const int v = 6 + i * 255 / 41;
            if (v % 51 == 0)
                continue;
            p.push_back(makeColour(uint8_t(v), uint8_t(v), uint8_t(v)));
        }
        return p;
    }();
    return palette;
}

// Returns the entry with the least squared RGB distance. Because the test is a strict <, a tie
// keeps the lower index, and an empty palette gives 0.
int nearestIndex(const std::vector<Colour>& palette, Colour c)
{
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = long(colourRed(c)) - colourRed(palette[i]);
        const long dg = long(colourGreen(c)) - colourGreen(palette[i]);
        const long db = long(colourBlue(c)) - colourBlue(palette[i]);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace

Picture::Picture(int width, int height, PixelFormat format)
{
    if (width < 0 || height < 0)
        throw ImageError("Недопустимый размер изображения.");
    if (sift::bitsPerPixel(format) == 0)
        throw ImageError("Недопустимый формат пикселей.");
    const std::size_t stride = rowStride(width, format);
    if (width > 0 && stride == 0)
        throw ImageError("Изображение слишком велико.");
    // Comparing the stride with kMaxPictureBytes / height bounds stride * height without computing
    // a product that could overflow.
    if (height > 0 && stride > kMaxPictureBytes / std::size_t(height))
        throw ImageError("Изображение слишком велико.");
    m_width = width;
    m_height = height;
    m_format = format;
    m_stride = stride;
    m_pixels.resize(stride * std::size_t(height)); // zeroed by the pixel allocator
    m_palette = defaultPalette(format);
}

uint8_t* Picture::row(int y)
{
    // Bounds are checked only in builds where assert is active; callers must keep y within 0 ..
    // height - 1.
    assert(y >= 0 && y < m_height);
    return m_pixels.data() + std::size_t(y) * m_stride;
}

const uint8_t* Picture::row(int y) const
{
    assert(y >= 0 && y < m_height);
    return m_pixels.data() + std::size_t(y) * m_stride;
}

void Picture::setPalette(std::vector<Colour> palette)
{
    const int bits = bitsPerPixel();
    // A direct-colour picture never keeps a palette, whatever is passed in.
    if (!isPaletted(m_format)) {
        m_palette.clear();
        return;
    }
    // A 1-bit picture keeps at most 2 entries and a 4-bit one at most 16. A shorter palette is
    // kept as it is, and colourAt reads indices past its end as black.
    const std::size_t maxEntries = std::size_t(1) << bits;
    if (palette.size() > maxEntries)
        palette.resize(maxEntries);
    m_palette = std::move(palette);
}

void Picture::fill(uint8_t value)
{
    // The padding bytes at row ends are written too.
    std::memset(m_pixels.data(), value, m_pixels.size());
}

void Picture::fillColour(Colour colour)
{
    if (m_format != PixelFormat::Bit24)
        throw ImageError("Заливка цветом возможна только для 24-битного изображения.");
    for (int y = 0; y < m_height; ++y) {
        uint8_t* p = row(y);
        for (int x = 0; x < m_width; ++x, p += 3) {
            p[0] = colourBlue(colour);
            p[1] = colourGreen(colour);
            p[2] = colourRed(colour);
        }
    }
}

int Picture::indexAt(int x, int y) const
{
    const uint8_t* r = row(y);
    switch (m_format) {
    case PixelFormat::Bit1:
        // x >> 3 picks the byte, and the leftmost pixel sits in the top bit. For x = 10 that is
        // byte 1, shifted right by 5.
        return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case PixelFormat::Bit4:
        // An even x reads the high nibble and an odd x the low nibble.
        return (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
    case PixelFormat::Bit8:
        return r[x];
    default:
        return 0;
    }
}

Colour Picture::colourAt(int x, int y) const
{
    const uint8_t* r = row(y);
    switch (m_format) {
    case PixelFormat::Bit1:
    case PixelFormat::Bit4:
    case PixelFormat::Bit8: {
        const int index = indexAt(x, y);
        // An index past a short palette reads as black, as a display would show it.
        return std::size_t(index) < m_palette.size() ? m_palette[std::size_t(index)] : 0;
    }
    case PixelFormat::Bit15: {
        const unsigned v = unsigned(r[2 * x]) | (unsigned(r[2 * x + 1]) << 8);
        // Each 5-bit field is widened by repeating its top bits below it, so 31 becomes 248 | 7 =
        // 255 and 0 stays 0. This keeps full white white.
        const unsigned r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
        return makeColour(
            uint8_t((r5 << 3) | (r5 >> 2)), uint8_t((g5 << 3) | (g5 >> 2)), uint8_t((b5 << 3) | (b5 >> 2)));
    }
    case PixelFormat::Bit16: {
        const unsigned v = unsigned(r[2 * x]) | (unsigned(r[2 * x + 1]) << 8);
        // The 6-bit green is widened the same way: 63 becomes 252 | 3 = 255.
        const unsigned r5 = (v >> 11) & 31, g6 = (v >> 5) & 63, b5 = v & 31;
        return makeColour(
            uint8_t((r5 << 3) | (r5 >> 2)), uint8_t((g6 << 2) | (g6 >> 4)), uint8_t((b5 << 3) | (b5 >> 2)));
    }
    case PixelFormat::Bit24:
        // Stored bytes are B, G, R, so the red byte is the third one.
        return makeColour(r[3 * x + 2], r[3 * x + 1], r[3 * x]);
    case PixelFormat::Bit32:
        return makeColour(r[4 * x + 2], r[4 * x + 1], r[4 * x]);
    default:
        return 0;
    }
}

Picture Picture::toBit24() const
{
    if (m_format == PixelFormat::Bit24)
        return *this;
    // A format-less empty picture yields a blank 24-bit picture of the same size, without its dpi.
    if (empty() && m_format == PixelFormat::Custom)
        return Picture(m_width, m_height, PixelFormat::Bit24);
    Picture out(m_width, m_height, PixelFormat::Bit24);
    out.setDpi(m_dpiX, m_dpiY);
    if (isPaletted(m_format)) {
        // Look the palette up once as B,G,R triples; missing entries are black.
        std::array<std::array<uint8_t, 3>, 256> lut {};
        for (std::size_t i = 0; i < m_palette.size() && i < 256; ++i)
            lut[i] = { colourBlue(m_palette[i]), colourGreen(m_palette[i]), colourRed(m_palette[i]) };
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* src = row(y);
            uint8_t* dst = out.row(y);
            for (int x = 0; x < m_width; ++x, dst += 3) {
                int index;
                if (m_format == PixelFormat::Bit1)
                    index = (src[x >> 3] >> (7 - (x & 7))) & 1;
                else if (m_format == PixelFormat::Bit4)
                    index = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
                else
                    index = src[x];
                std::memcpy(dst, lut[std::size_t(index)].data(), 3);
            }
        }
        return out;
    }
    // Direct-colour formats are decoded pixel by pixel through colourAt.
    for (int y = 0; y < m_height; ++y) {
        uint8_t* dst = out.row(y);
        for (int x = 0; x < m_width; ++x, dst += 3) {
            const Colour c = colourAt(x, y);
            dst[0] = colourBlue(c);
            dst[1] = colourGreen(c);
            dst[2] = colourRed(c);
        }
    }
    return out;
}

Picture Picture::toBit1() const
{
    if (m_format == PixelFormat::Bit1)
        return *this;
    // Going through 24 bits means each source format is decoded in one place.
    const Picture source = toBit24();
    Picture out(m_width, m_height, PixelFormat::Bit1);
    out.setDpi(m_dpiX, m_dpiY);
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* src = source.row(y);
        uint8_t* dst = out.row(y);
        for (int x = 0; x < m_width; ++x, src += 3) {
            // Brightness is the integer mean. For (200, 100, 90) it is 130, so the pixel becomes
            // white. The output starts zero-filled, so only the white bits need setting.
            const int brightness = (int(src[0]) + src[1] + src[2]) / 3;
            if (brightness >= 128)
                dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
    return out;
}

Picture Picture::toBit8() const
{
    if (m_format == PixelFormat::Bit8)
        return *this;
    const Picture source = toBit24();
    Picture out(m_width, m_height, PixelFormat::Bit8);
    out.setDpi(m_dpiX, m_dpiY);

    // Collect the distinct colours; stop counting once there are more than 256.
    std::unordered_map<Colour, uint8_t> exact;
    std::vector<Colour> palette;
    bool fits = true;
    // Indices are given in order of first appearance. The inner break fires on the 257th distinct
    // colour, and fits = false then ends the outer loop as well.
    for (int y = 0; y < m_height && fits; ++y) {
        const uint8_t* src = source.row(y);
        for (int x = 0; x < m_width; ++x, src += 3) {
            const Colour c = makeColour(src[2], src[1], src[0]);
            if (exact.find(c) != exact.end())
                continue;
            if (palette.size() == 256) {
                fits = false;
                break;
            }
            exact.emplace(c, uint8_t(palette.size()));
            palette.push_back(c);
        }
    }

    if (fits) {
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* src = source.row(y);
            uint8_t* dst = out.row(y);
            for (int x = 0; x < m_width; ++x, src += 3)
                dst[x] = exact[makeColour(src[2], src[1], src[0])];
        }
        // The palette can be empty only when there are no pixels; one black entry keeps it
        // non-empty.
        if (palette.empty())
            palette.push_back(0);
        out.setPalette(std::move(palette));
        return out;
    }

    const std::vector<Colour>& fixed = fixedPalette();
    // The cache means each distinct colour is searched against the fixed palette only once, not
    // once per pixel.
    std::unordered_map<Colour, uint8_t> cache;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* src = source.row(y);
        uint8_t* dst = out.row(y);
        for (int x = 0; x < m_width; ++x, src += 3) {
            const Colour c = makeColour(src[2], src[1], src[0]);
            auto it = cache.find(c);
            if (it == cache.end())
                it = cache.emplace(c, uint8_t(nearestIndex(fixed, c))).first;
            dst[x] = it->second;
        }
    }
    out.setPalette(fixed);
    return out;
}

Picture Picture::convertedTo(PixelFormat format) const
{
    // 4-, 15-, 16- and 32-bit targets are not produced and fall to the throw.
    switch (format) {
    case PixelFormat::Bit1:
        return toBit1();
    case PixelFormat::Bit8:
        return toBit8();
    case PixelFormat::Bit24:
        return toBit24();
    default:
        throw ImageError("Преобразование в этот формат пикселей не поддерживается.");
    }
}

} // namespace sift
