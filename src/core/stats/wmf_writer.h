#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sift {

/// A colour as Windows stores it: red in the low byte, then green, then blue.
using WmfColor = std::uint32_t;

/// Builds a colour value from its three channels.
constexpr WmfColor wmfRgb(int r, int g, int b)
{
    return WmfColor(r & 255) | (WmfColor(g & 255) << 8) | (WmfColor(b & 255) << 16);
}

enum class WmfPenStyle : std::uint16_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

struct WmfPen {
    WmfPenStyle style = WmfPenStyle::Solid;
    int width = 1;
    WmfColor color = 0;
    bool operator==(const WmfPen&) const = default;
};

struct WmfBrush {
    bool null = false; // hollow: shapes are not filled
    WmfColor color = 0;
    bool operator==(const WmfBrush&) const = default;
};

struct WmfFont {
    int height = 12; // character height in logical units (written negative, as the em height)
    int weight = 400; // 400 normal, 700 bold
    bool italic = false;
    int escapement = 0; // text angle in tenths of a degree, counterclockwise
    std::string face = "Arial";
    std::uint8_t charset = 204; // RUSSIAN_CHARSET: text is stored in Windows-1251
    bool operator==(const WmfFont&) const = default;
};

struct WmfPoint {
    int x = 0;
    int y = 0;
};

/// Writes a picture as a Windows metafile in the old (non-enhanced) format with a placeable
/// header: logical units are pixels of a width × height picture at unitsPerInch. Coordinates are
/// clamped to 16 bits. Pens, brushes and fonts are created when they change and the replaced one
/// is deleted, so the object table stays small.
class WmfWriter {
public:
    WmfWriter(int width, int height, int unitsPerInch = 96);

    void setPen(const WmfPen& pen);
    void setBrush(const WmfBrush& brush);
    void setFont(const WmfFont& font);
    void setTextColor(WmfColor color);

    /// An open line through the points (pen only).
    void polyline(const std::vector<WmfPoint>& points);
    /// A closed shape, outlined with the pen and filled with the brush.
    void polygon(const std::vector<WmfPoint>& points);
    void rectangle(int left, int top, int right, int bottom);
    /// Text (UTF-8; stored in Windows-1251) with its baseline starting at (x, y).
    void text(int x, int y, std::string_view utf8);

    /// The finished file: placeable header, metafile header, records, end record.
    std::vector<std::uint8_t> bytes() const;
    /// Replaces the file at path by bytes() as a whole; false when it cannot be written, with the
    /// message (file and reason) in error when given.
    bool save(const std::string& path, std::string* error = nullptr) const;

    /// Number of records written so far (the header and end record not counted).
    int recordCount() const { return m_records; }

private:
    void record(std::uint16_t function, const std::vector<std::uint16_t>& params);
    int createObject(std::uint16_t function, const std::vector<std::uint16_t>& params);
    void selectReplacing(int& slot, int created);

    int m_width;
    int m_height;
    int m_unitsPerInch;
    std::vector<std::uint16_t> m_body; // records as 16-bit words
    std::uint32_t m_maxRecord = 0;
    int m_records = 0;
    std::vector<bool> m_objects; // object table: true where an index is in use
    std::size_t m_maxObjects = 0;
    int m_penObject = -1;
    int m_brushObject = -1;
    int m_fontObject = -1;
    WmfPen m_pen;
    WmfBrush m_brush;
    WmfFont m_font;
    bool m_havePen = false;
    bool m_haveBrush = false;
    bool m_haveFont = false;
};

/// UTF-8 text in Windows-1251; characters without a code there become '?'.
std::string toWindows1251(std::string_view utf8);

} // namespace sift
