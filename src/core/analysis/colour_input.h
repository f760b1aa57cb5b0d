#pragma once

#include "analysis/analysis_outcome.h"
#include "base/image_error.h"
#include "base/progress.h"
#include "imaging/picture.h"

#include <new>

namespace sift {

/// The message for a picture that a colour analysis cannot take (1, 15, 16 or 32 bits).
inline constexpr const char* kColourNeededMessage = "Изображение должно быть цветное.";

/// The common entry of the colour analyses (grain, groats): a 24-bit picture is analysed as it is,
/// a 4- or 8-bit one through a 24-bit copy; any other depth throws ImageError(kColourNeededMessage).
/// progress runs over the picture's rows (begin/end around the call). Running out of memory ends
/// the run as finished(AnalysisOutcome::NoResources).
template <typename Analyse, typename Finished>
auto runOnColourPicture(const Picture& picture, Progress& progress, Analyse analyse, Finished finished)
{
    const PixelFormat format = picture.format();
    if (format != PixelFormat::Bit24 && format != PixelFormat::Bit8 && format != PixelFormat::Bit4)
        throw ImageError(kColourNeededMessage);
    ProgressRun progressRun(progress, picture.height());
    try {
        if (format == PixelFormat::Bit24)
            return analyse(picture);
        return analyse(picture.toBit24());
    } catch (const std::bad_alloc&) {
        return finished(AnalysisOutcome::NoResources);
    }
}

} // namespace sift
