#pragma once

#include "imaging/picture.h"

#include <QImage>

namespace siftlab {

/// A QImage showing a picture. Formats Qt can read in place (1, 8, 15, 16, 24, 32 bits) share
/// the picture's pixel memory: the image is valid only while the picture is neither changed in
/// size nor destroyed, so build it when painting and drop it afterwards. A 4-bit picture is
/// expanded into a new 8-bit image. An empty picture gives a null image.
QImage pictureToImage(const sift::Picture& picture);

/// A copy of a QImage as a 24-bit picture (for pictures drawn by the program itself).
sift::Picture imageToPicture(const QImage& image);

} // namespace siftlab
