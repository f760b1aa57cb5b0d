#pragma once

#include "base/colour.h"
#include "base/pixel_allocator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sift {

/// Pixel formats in their stored ordinal order (0..8); Custom stands for "no picture".
enum class PixelFormat : uint8_t {
    Device = 0,
    Bit1 = 1,
    Bit4 = 2,
    Bit8 = 3,
    Bit15 = 4,
    Bit16 = 5,
    Bit24 = 6,
    Bit32 = 7,
    Custom = 8,
};

/// Bits per pixel of a format; 0 for Device and Custom.
int bitsPerPixel(PixelFormat format);

/// Largest pixel buffer a picture may allocate, in bytes (2^31).
constexpr std::size_t kMaxPictureBytes = std::size_t(1) << 31;

/// The default of maxPicturePixels(): 600 million pixels (an A4 page scanned at 2400 dpi fits).
constexpr std::uint64_t kDefaultMaxPicturePixels = 600'000'000;
/// The most pixels a decoder gives a picture: a file claiming more is refused from its header,
/// before anything of its size is allocated. Process-wide; kDefaultMaxPicturePixels at start.
std::uint64_t maxPicturePixels();
/// Sets maxPicturePixels() (0 gives the default back). Pictures stay within kMaxPictureBytes too.
void setMaxPicturePixels(std::uint64_t pixels);
/// Throws ImageError ("Изображение слишком велико.") when width x height exceeds maxPicturePixels().
void checkPicturePixels(std::uint64_t width, std::uint64_t height);

/// A device-independent bitmap held in memory.
///
/// Rows are stored top row first, each padded to a multiple of 4 bytes. 24-bit rows hold B,G,R
/// per pixel; 32-bit rows B,G,R,X; 15-bit rows little-endian 5-5-5 words, 16-bit rows 5-6-5 words.
/// 1-, 4- and 8-bit rows hold palette indices, the leftmost pixel in the most significant bits.
/// A 1-bit picture keeps its bits and palette as they came: analysis code reads the bits
/// (bit 1 = white by convention), display code goes through the palette.
class Picture {
public:
    Picture() = default;
    /// Creates a zero-filled picture; throws ImageError when the size is negative or exceeds
    /// kMaxPictureBytes. Paletted formats get a default palette (black/white for 1 bit, a grey
    /// ramp for 4 and 8 bits).
    Picture(int width, int height, PixelFormat format);

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat format() const { return m_format; }
    int bitsPerPixel() const { return sift::bitsPerPixel(m_format); }
    /// True for a 0 x 0 picture or one that has no format.
    bool empty() const { return m_width == 0 || m_height == 0 || m_format == PixelFormat::Custom; }

    /// Bytes per row including padding to 4 bytes.
    std::size_t stride() const { return m_stride; }
    /// Row y (0 = top). No bounds check beyond an assert.
    uint8_t* row(int y);
    const uint8_t* row(int y) const;
    uint8_t* data() { return m_pixels.data(); }
    const uint8_t* data() const { return m_pixels.data(); }
    std::size_t byteSize() const { return m_pixels.size(); }

    /// The palette of 1-, 4- and 8-bit pictures (entries as Colour); empty for the other formats.
    const std::vector<Colour>& palette() const { return m_palette; }
    /// Replaces the palette; it is truncated to 2^bits entries.
    void setPalette(std::vector<Colour> palette);

    /// Resolution in dots per inch as stored in the file; 0 when unknown.
    int dpiX() const { return m_dpiX; }
    int dpiY() const { return m_dpiY; }
    void setDpi(int x, int y)
    {
        m_dpiX = x;
        m_dpiY = y;
    }

    /// Sets every byte of the pixel rows (padding included) to value.
    void fill(uint8_t value);
    /// Fills a 24-bit picture with one colour; throws ImageError on other formats.
    void fillColour(Colour colour);

    /// Palette index (paletted formats) at (x, y); 0 for direct-colour formats.
    int indexAt(int x, int y) const;
    /// Colour of pixel (x, y) in any format, through the palette where there is one.
    Colour colourAt(int x, int y) const;

    /// Returns a 24-bit copy (B,G,R rows). A 24-bit picture is copied as is.
    Picture toBit24() const;
    /// Returns a 1-bit copy: pixels whose brightness (R+G+B)/3 is at least 128 become bit 1 (white),
    /// the others bit 0; palette {black, white}.
    Picture toBit1() const;
    /// Returns an 8-bit paletted copy: exact palette when the picture has at most 256 distinct
    /// colours, else a fixed 6x6x6 colour cube plus 40 greys with nearest-colour mapping.
    Picture toBit8() const;
    /// Converts to the given format (1, 8 or 24 bits); other targets throw ImageError.
    Picture convertedTo(PixelFormat format) const;

    bool operator==(const Picture& other) const = default;

private:
    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::Custom;
    std::size_t m_stride = 0;
    std::vector<uint8_t, PixelAllocator<uint8_t>> m_pixels; // large blocks on huge pages
    std::vector<Colour> m_palette;
    int m_dpiX = 0;
    int m_dpiY = 0;
};

/// Bytes per row of a picture of that width and format, padded to 4 bytes; 0 on overflow.
std::size_t rowStride(int width, PixelFormat format);

} // namespace sift
