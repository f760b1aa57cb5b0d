#pragma once

#include "imaging/picture.h"

#include <cstdint>
#include <vector>

namespace sift::scan {

/// What one transferred frame holds, as the device describes it before the transfer.
enum class FrameKind { Gray, Rgb, Red, Green, Blue };

struct FrameFormat {
    FrameKind kind = FrameKind::Gray;
    int bytesPerLine = 0; ///< may exceed what the pixels need (the device pads or loses pixels)
    int pixelsPerLine = 0;
    int depth = 8; ///< bits per sample: 1 (gray only), 8 or 16 (16-bit samples in host order)
};

/// Whole lines in data for that format (a device that does not know its height sends as many
/// lines as it has; a trailing partial line is dropped).
int frameLines(const FrameFormat& format, std::size_t dataSize);

/// Builds a picture from one gray or RGB frame: 1-bit gray gives a 1-bit picture with bit 1 =
/// white (the device sends 1 = black, so the bits are inverted) and palette {black, white};
/// 8- and 16-bit gray give 8 bits with a grey palette; RGB gives 24 bits in B,G,R order. 16-bit
/// samples keep their high byte. Throws ImageError for a format it cannot hold.
Picture pictureFromFrame(const FrameFormat& format, const std::vector<uint8_t>& data);

/// Puts one single-colour frame (Red, Green or Blue, 8 or 16 bits) into its channel of a
/// 24-bit picture; the first frame creates the picture at its size, later frames must match.
/// Throws ImageError otherwise.
void addChannelFrame(Picture& picture, const FrameFormat& format, const std::vector<uint8_t>& data);

/// The 8-bit grey of a 24-bit picture, brightness (B + G + R) div 3, with a grey palette.
Picture greyFromColour(const Picture& colour);

} // namespace sift::scan
