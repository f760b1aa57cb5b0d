/*
 * Writes a placeable Windows Metafile. The constructor records the mapping and text setup, each
 * drawing call appends records of 16-bit words to m_body, and bytes() wraps the body in the
 * placeable and standard headers plus the end record. Pens, brushes and fonts are created only
 * when they differ from the current ones; each new object is selected and the one it replaces
 * deleted, and m_objects tracks which table indices are taken. Text is converted from UTF-8 to
 * Windows-1251 before it is stored. save writes the finished bytes through writeFileAtomically and
 * reports a FileError as text.
 */
#include "stats/wmf_writer.h"

#include "base/atomic_file.h"

#include <algorithm>

namespace sift {

namespace {

// Record function numbers.
constexpr std::uint16_t kEof = 0x0000;
constexpr std::uint16_t kSetBkMode = 0x0102;
constexpr std::uint16_t kSetMapMode = 0x0103;
constexpr std::uint16_t kSetTextAlign = 0x012E;
constexpr std::uint16_t kSelectObject = 0x012D;
constexpr std::uint16_t kDeleteObject = 0x01F0;
constexpr std::uint16_t kSetTextColor = 0x0209;
constexpr std::uint16_t kSetWindowOrg = 0x020B;
constexpr std::uint16_t kSetWindowExt = 0x020C;
constexpr std::uint16_t kCreatePen = 0x02FA;
constexpr std::uint16_t kCreateFont = 0x02FB;
constexpr std::uint16_t kCreateBrush = 0x02FC;
constexpr std::uint16_t kPolygon = 0x0324;
constexpr std::uint16_t kPolyline = 0x0325;
constexpr std::uint16_t kRectangle = 0x041B;
constexpr std::uint16_t kTextOut = 0x0521;

// Parameter values for the SetBkMode, SetMapMode and SetTextAlign records the constructor writes.
constexpr std::uint16_t kTransparent = 1;
constexpr std::uint16_t kMapAnisotropic = 8;
constexpr std::uint16_t kAlignBaseline = 24;
// Points per Polyline or Polygon record: polyline splits longer lines, and polygon keeps only the
// first this many.
constexpr std::size_t kMaxPolyPoints = 8000;

std::uint16_t word(int v)
{
    // Values are clamped to the signed 16-bit range and stored as their two's-complement bit
    // pattern: 40000 becomes 32767 and -1 becomes 0xFFFF.
    return std::uint16_t(std::int16_t(std::clamp(v, -32768, 32767)));
}

void putColor(std::vector<std::uint16_t>& p, WmfColor c)
{
    // The colour goes out as two words, low half first, which the little-endian output turns into
    // its four bytes in order.
    p.push_back(std::uint16_t(c & 0xFFFF));
    p.push_back(std::uint16_t(c >> 16));
}

/// Packs bytes into little-endian words, padded with a zero byte to an even length.
void putBytes(std::vector<std::uint16_t>& p, const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint16_t lo = std::uint8_t(bytes[i]);
        // An odd length gets a zero high byte: "abc" packs as 0x6261 and 0x0063.
        const std::uint16_t hi = i + 1 < bytes.size() ? std::uint8_t(bytes[i + 1]) : 0;
        p.push_back(std::uint16_t(lo | (hi << 8)));
    }
}

/// Code points 0x410 … 0x44F map to 0xC0 … 0xFF; the rest of Windows-1251's upper half below.
int cp1251Byte(char32_t c)
{
    // ASCII passes through unchanged, and a code point found nowhere below becomes '?'.
    if (c < 0x80)
        return int(c);
    if (c >= 0x410 && c <= 0x44F)
        return int(c - 0x410 + 0xC0);
    struct Pair {
        char32_t code;
        int byte;
    };
    static const Pair table[] = { { 0x401, 0xA8 }, { 0x451, 0xB8 }, { 0x402, 0x80 }, { 0x403, 0x81 }, { 0x201A, 0x82 },
        { 0x453, 0x83 }, { 0x201E, 0x84 }, { 0x2026, 0x85 }, { 0x2020, 0x86 }, { 0x2021, 0x87 }, { 0x20AC, 0x88 },
        { 0x2030, 0x89 }, { 0x409, 0x8A }, { 0x2039, 0x8B }, { 0x40A, 0x8C }, { 0x40C, 0x8D }, { 0x40B, 0x8E },
        { 0x40F, 0x8F }, { 0x452, 0x90 }, { 0x2018, 0x91 }, { 0x2019, 0x92 }, { 0x201C, 0x93 }, { 0x201D, 0x94 },
        { 0x2022, 0x95 }, { 0x2013, 0x96 }, { 0x2014, 0x97 }, { 0x2122, 0x99 }, { 0x459, 0x9A }, { 0x203A, 0x9B },
        { 0x45A, 0x9C }, { 0x45C, 0x9D }, { 0x45B, 0x9E }, { 0x45F, 0x9F }, { 0xA0, 0xA0 }, { 0x40E, 0xA1 },
        { 0x45E, 0xA2 }, { 0x408, 0xA3 }, { 0xA4, 0xA4 }, { 0x490, 0xA5 }, { 0xA6, 0xA6 }, { 0xA7, 0xA7 },
        { 0xA9, 0xA9 }, { 0x404, 0xAA }, { 0xAB, 0xAB }, { 0xAC, 0xAC }, { 0xAD, 0xAD }, { 0xAE, 0xAE },
        { 0x407, 0xAF }, { 0xB0, 0xB0 }, { 0xB1, 0xB1 }, { 0x406, 0xB2 }, { 0x456, 0xB3 }, { 0x491, 0xB4 },
        { 0xB5, 0xB5 }, { 0xB6, 0xB6 }, { 0xB7, 0xB7 }, { 0x2116, 0xB9 }, { 0x454, 0xBA }, { 0xBB, 0xBB },
        { 0x458, 0xBC }, { 0x405, 0xBD }, { 0x455, 0xBE }, { 0x457, 0xBF } };
    for (const Pair& p : table)
        if (p.code == c)
            return p.byte;
    return '?';
}

} // namespace

std::string toWindows1251(std::string_view utf8)
{
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char b = std::uint8_t(utf8[i]);
        char32_t c = b;
        std::size_t len = 1;
        // The lead byte sets the sequence length and its payload bits, and each continuation byte
        // adds six bits: 0xD0 0x91 gives 0x411, which maps to 0xC1. A stray continuation byte is
        // one character of its own.
        if (b >= 0xF0)
            len = 4, c = b & 0x07;
        else if (b >= 0xE0)
            len = 3, c = b & 0x0F;
        else if (b >= 0xC0)
            len = 2, c = b & 0x1F;
        else if (b >= 0x80)
            len = 1, c = 0xFFFD; // stray continuation byte
        // A sequence cut off by the end of the input yields one '?' and ends the conversion.
        if (i + len > utf8.size()) {
            out += '?';
            break;
        }
        for (std::size_t k = 1; k < len; ++k)
            c = (c << 6) | (std::uint8_t(utf8[i + k]) & 0x3F);
        out += char(cp1251Byte(c));
        i += len;
    }
    return out;
}

WmfWriter::WmfWriter(int width, int height, int unitsPerInch)
    : m_width(std::clamp(width, 1, 32767))
    , m_height(std::clamp(height, 1, 32767))
    , m_unitsPerInch(std::clamp(unitsPerInch, 1, 65535))
{
    // Parameters are written last to first, as the record layout expects: the extent is height
    // then width, rectangle starts with bottom, and text puts y before x.
    record(kSetMapMode, { kMapAnisotropic });
    record(kSetWindowOrg, { 0, 0 });
    record(kSetWindowExt, { word(m_height), word(m_width) });
    record(kSetBkMode, { kTransparent });
    record(kSetTextAlign, { kAlignBaseline });
}

void WmfWriter::record(std::uint16_t function, const std::vector<std::uint16_t>& params)
{
    // The size counts words: two for the size itself, one for the function, then the parameters.
    // The largest size goes into the header.
    const std::uint32_t size = std::uint32_t(3 + params.size());
    m_body.push_back(std::uint16_t(size & 0xFFFF));
    m_body.push_back(std::uint16_t(size >> 16));
    m_body.push_back(function);
    m_body.insert(m_body.end(), params.begin(), params.end());
    m_maxRecord = std::max(m_maxRecord, size);
    ++m_records;
}

int WmfWriter::createObject(std::uint16_t function, const std::vector<std::uint16_t>& params)
{
    // A new object takes the lowest free index of the object table.
    auto free = std::find(m_objects.begin(), m_objects.end(), false);
    const int index = int(free - m_objects.begin());
    if (free == m_objects.end())
        m_objects.push_back(true);
    else
        *free = true;
    // m_maxObjects keeps the largest table size reached, which the header declares.
    m_maxObjects = std::max(m_maxObjects, m_objects.size());
    record(function, params);
    return index;
}

void WmfWriter::selectReplacing(int& slot, int created)
{
    // The new object is selected before the old one is deleted, so the deleted object is no longer
    // selected. A slot below 0 has nothing to delete.
    record(kSelectObject, { std::uint16_t(created) });
    if (slot >= 0) {
        record(kDeleteObject, { std::uint16_t(slot) });
        m_objects[std::size_t(slot)] = false;
    }
    slot = created;
}

void WmfWriter::setPen(const WmfPen& pen)
{
    // An identical pen writes no records; until a pen has been set, one is always created.
    if (m_havePen && pen == m_pen)
        return;
    // Pen parameters: style, then the width as the x of a point whose y is 0, then the colour.
    std::vector<std::uint16_t> p { std::uint16_t(pen.style), word(std::max(pen.width, 0)), 0 };
    putColor(p, pen.color);
    selectReplacing(m_penObject, createObject(kCreatePen, p));
    m_pen = pen;
    m_havePen = true;
}

void WmfWriter::setBrush(const WmfBrush& brush)
{
    if (m_haveBrush && brush == m_brush)
        return;
    // Style 1 for a null brush and 0 otherwise, then the colour and a zero hatch.
    std::vector<std::uint16_t> p { std::uint16_t(brush.null ? 1 : 0) };
    putColor(p, brush.color);
    p.push_back(0);
    selectReplacing(m_brushObject, createObject(kCreateBrush, p));
    m_brush = brush;
    m_haveBrush = true;
}

void WmfWriter::setFont(const WmfFont& font)
{
    if (m_haveFont && font == m_font)
        return;
    // A negative height asks for the character height rather than the cell height, and width 0
    // leaves the width to the font mapper. Escapement fills both the escapement and orientation
    // fields.
    std::vector<std::uint16_t> p { word(-std::max(font.height, 1)), 0, word(font.escapement), word(font.escapement),
        word(font.weight) };
    // italic, underline, strike-out, charset, out precision, clip precision, quality, pitch and family.
    p.push_back(std::uint16_t(font.italic ? 1 : 0));
    // The charset takes the high byte of the word it shares with strike-out, which stays 0;
    // underline is likewise the zero high byte of the italic word.
    p.push_back(std::uint16_t(font.charset) << 8);
    p.push_back(0); // default precisions
    p.push_back(0); // default quality, default pitch
    // The face name keeps at most 31 bytes and is zero-padded to 32, so it always ends with a zero
    // byte.
    std::string face = font.face.substr(0, 31);
    face.resize(32, '\0');
    putBytes(p, face);
    selectReplacing(m_fontObject, createObject(kCreateFont, p));
    m_font = font;
    m_haveFont = true;
}

// Text colour is a plain state record, not an object, so every call writes it.
void WmfWriter::setTextColor(WmfColor color)
{
    std::vector<std::uint16_t> p;
    putColor(p, color);
    record(kSetTextColor, p);
}

void WmfWriter::polyline(const std::vector<WmfPoint>& points)
{
    // Long lines are split into pieces that share their end points.
    for (std::size_t start = 0; start + 1 < points.size(); start += kMaxPolyPoints - 1) {
        // Pieces overlap by one point because start advances by 7999. 8001 points give one record
        // of points 0 … 7999 and one of 7999 and 8000, and fewer than two points write nothing.
        const std::size_t end = std::min(points.size(), start + kMaxPolyPoints);
        std::vector<std::uint16_t> p { std::uint16_t(end - start) };
        for (std::size_t i = start; i < end; ++i) {
            p.push_back(word(points[i].x));
            p.push_back(word(points[i].y));
        }
        record(kPolyline, p);
    }
}

void WmfWriter::polygon(const std::vector<WmfPoint>& points)
{
    // Fewer than two points draw nothing.
    if (points.size() < 2)
        return;
    const std::size_t count = std::min(points.size(), kMaxPolyPoints);
    std::vector<std::uint16_t> p { std::uint16_t(count) };
    for (std::size_t i = 0; i < count; ++i) {
        p.push_back(word(points[i].x));
        p.push_back(word(points[i].y));
    }
    record(kPolygon, p);
}

void WmfWriter::rectangle(int left, int top, int right, int bottom)
{
    record(kRectangle, { word(bottom), word(right), word(top), word(left) });
}

void WmfWriter::text(int x, int y, std::string_view utf8)
{
    // The converted text is cut to 4000 bytes, and an empty result writes no record.
    const std::string bytes = toWindows1251(utf8).substr(0, 4000);
    if (bytes.empty())
        return;
    // Record layout: byte count, the bytes padded to whole words, then y and x.
    std::vector<std::uint16_t> p { std::uint16_t(bytes.size()) };
    putBytes(p, bytes);
    p.push_back(word(y));
    p.push_back(word(x));
    record(kTextOut, p);
}

std::vector<std::uint8_t> WmfWriter::bytes() const
{
    std::vector<std::uint16_t> words;
    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    const std::uint16_t placeable[10]
        = { 0xCDD7, 0x9AC6, 0, 0, 0, word(m_width), word(m_height), std::uint16_t(m_unitsPerInch), 0, 0 };
    // The checksum is the XOR of the ten placeable words before it.
    std::uint16_t checksum = 0;
    for (std::uint16_t w : placeable)
        checksum ^= w;
    words.assign(placeable, placeable + 10);
    words.push_back(checksum);

    // Size in words of the standard part: nine header words, the body and the three-word end
    // record; the placeable header is not counted.
    const std::uint32_t total = std::uint32_t(9 + m_body.size() + 3);
    const std::uint32_t maxRecord = std::max<std::uint32_t>(m_maxRecord, 3);
    // Header words: type 1, header size 9, version 0x0300, file size, object table size, largest
    // record and a zero parameter count.
    const std::uint16_t header[9] = { 1, 9, 0x0300, std::uint16_t(total & 0xFFFF), std::uint16_t(total >> 16),
        std::uint16_t(m_maxObjects), std::uint16_t(maxRecord & 0xFFFF), std::uint16_t(maxRecord >> 16), 0 };
    words.insert(words.end(), header, header + 9);
    words.insert(words.end(), m_body.begin(), m_body.end());
    // End record: size 3, then the end-of-file function.
    words.push_back(3);
    words.push_back(0);
    words.push_back(kEof);

    std::vector<std::uint8_t> out;
    out.reserve(words.size() * 2);
    for (std::uint16_t w : words) {
        // Each word goes out low byte first.
        out.push_back(std::uint8_t(w & 0xFF));
        out.push_back(std::uint8_t(w >> 8));
    }
    return out;
}

bool WmfWriter::save(const std::string& path, std::string* error) const
{
    const std::vector<std::uint8_t> data = bytes();
    try {
        // A FileError becomes false with its message in error; other exceptions pass through.
        writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    } catch (const FileError& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return true;
}

} // namespace sift
