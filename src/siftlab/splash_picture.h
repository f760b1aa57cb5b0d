#pragma once

#include <QPixmap>

namespace siftlab {

/// The 450 x 300 picture of the splash and about window, drawn by the program: the title
/// "Ситоскопия", a sieve with grains and flour particles, the version. Outside its rounded
/// outline the picture is transparent.
QPixmap splashPicture();

} // namespace siftlab
