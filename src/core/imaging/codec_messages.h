/*
 * Message constants that the picture decoders pass to ImageError when they refuse a file. The RLE
 * walker, for instance, throws kTruncated when the data ends before the last row and kRleOutside
 * when a run or a delta leaves the picture.
 */
#pragma once

// User-facing texts shared by the picture decoders. Each is a full sentence; loadPicture adds
// the file name to it.

namespace sift::codec {

// inline constexpr gives each constant a single definition shared by every translation unit that
// includes this header, so no separate source file is needed.
inline constexpr const char* kUnknownFormat = "Файл повреждён или имеет неизвестный формат.";
inline constexpr const char* kTruncated = "Файл обрезан.";
inline constexpr const char* kBadSize = "Недопустимый размер изображения.";
inline constexpr const char* kTooLarge = "Изображение слишком велико.";
inline constexpr const char* kBadOffset = "Смещение данных изображения в файле недопустимо.";
inline constexpr const char* kPaletteIndex = "Номер цвета выходит за пределы палитры.";
inline constexpr const char* kRleOutside = "Сжатые данные RLE выходят за границы изображения.";
inline constexpr const char* kRleBroken = "Сжатые данные RLE повреждены.";
inline constexpr const char* kUnsupportedBmp = "Этот вариант BMP не поддерживается.";
inline constexpr const char* kEmptyPicture = "Нет изображения.";
inline constexpr const char* kJpegDamaged = "Файл JPEG повреждён.";
inline constexpr const char* kPngDamaged = "Файл PNG повреждён.";
inline constexpr const char* kTiffDamaged = "Файл TIFF повреждён.";
inline constexpr const char* kTiffCompression = "Этот вид сжатия TIFF не поддерживается.";
inline constexpr const char* kDataTooSmall
    = "Сжатых данных в файле слишком мало для изображения заявленного размера: файл повреждён.";
inline constexpr const char* kJpegTooManyScans
    = "Файл JPEG повреждён: слишком много проходов прогрессивного сжатия (больше 32).";
inline constexpr const char* kJpegColourSpace = "Цветовое пространство этого JPEG не поддерживается.";

} // namespace sift::codec
