/*
 * Converts between sift pictures and QImage. pictureToImage wraps the picture's own pixel memory
 * for every format Qt reads directly, and copies only 4-bit pictures, unpacking them into a new
 * 8-bit image. Palettes are translated to Qt colour tables of exactly the size each format can
 * index. imageToPicture goes the other way: it converts any image to packed BGR and copies it row
 * by row into a new 24-bit picture.
 */
#include "picture_image.h"

namespace siftlab {

namespace {

// The palette is converted to QRgb, then padded with black or cut to exactly `entries`. Example: a
// 3-colour palette for an 8-bit picture gives 3 colours and 253 blacks.
QList<QRgb> colourTable(const sift::Picture& picture, int entries)
{
    QList<QRgb> table;
    table.reserve(entries);
    for (sift::Colour c : picture.palette())
        table.append(qRgb(sift::colourRed(c), sift::colourGreen(c), sift::colourBlue(c)));
    // Every index a row can hold must have an entry, or QImage reads past its table.
    while (table.size() < entries)
        table.append(qRgb(0, 0, 0));
    table.resize(entries);
    return table;
}

} // namespace

QImage pictureToImage(const sift::Picture& picture)
{
    if (picture.empty())
        return QImage();
    const int w = picture.width();
    const int h = picture.height();
    const auto stride = qsizetype(picture.stride());
    const uchar* bits = picture.data();
    QImage image;
    switch (picture.format()) {
    case sift::PixelFormat::Bit1:
        // The image refers to the picture's bytes without copying them; the stride is passed
        // because picture rows may be padded beyond their pixels.
        image = QImage(bits, w, h, stride, QImage::Format_Mono);
        image.setColorTable(colourTable(picture, 2));
        break;
    case sift::PixelFormat::Bit4: {
        image = QImage(w, h, QImage::Format_Indexed8);
        image.setColorTable(colourTable(picture, 16));
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = picture.row(y);
            uchar* dst = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
        }
        break;
    }
    case sift::PixelFormat::Bit8:
        image = QImage(bits, w, h, stride, QImage::Format_Indexed8);
        image.setColorTable(colourTable(picture, 256));
        break;
    case sift::PixelFormat::Bit15:
        image = QImage(bits, w, h, stride, QImage::Format_RGB555);
        break;
    case sift::PixelFormat::Bit16:
        image = QImage(bits, w, h, stride, QImage::Format_RGB16);
        break;
    case sift::PixelFormat::Bit24:
        image = QImage(bits, w, h, stride, QImage::Format_BGR888);
        break;
    case sift::PixelFormat::Bit32:
        image = QImage(bits, w, h, stride, QImage::Format_RGB32);
        break;
    // Any other format leaves a null image, which callers treat like an empty picture.
    default:
        break;
    }
    return image;
}

sift::Picture imageToPicture(const QImage& image)
{
    if (image.isNull())
        return sift::Picture();
    // Converting to BGR888 gives the same byte order as a 24-bit picture row, so each row copies
    // straight across. Only 3 × width bytes are copied per row, so padding in either buffer is
    // never touched.
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    sift::Picture picture(bgr.width(), bgr.height(), sift::PixelFormat::Bit24);
    for (int y = 0; y < bgr.height(); ++y)
        std::copy_n(bgr.constScanLine(y), 3 * std::size_t(bgr.width()), picture.row(y));
    return picture;
}

} // namespace siftlab
