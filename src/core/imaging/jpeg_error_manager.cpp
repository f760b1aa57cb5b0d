#include "imaging/jpeg_error_manager.h"

#include "imaging/codec_messages.h"

#include <cstring>

#include <jerror.h>

namespace sift {

namespace {

void errorExit(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    manager->code = cinfo->err->msg_code;
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

void emitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return; // trace messages
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // Data that ends (or meets a marker) before the picture is complete: libjpeg would fill the
    // rest with grey; the picture is refused instead.
    if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)
        manager->truncated = true;
    ++cinfo->err->num_warnings;
}

void outputMessage(j_common_ptr) { }

} // namespace

jpeg_error_mgr* installJpegErrorManager(JpegErrorManager& manager)
{
    jpeg_error_mgr* base = jpeg_std_error(&manager.base);
    base->error_exit = errorExit;
    base->emit_message = emitMessage;
    base->output_message = outputMessage;
    manager.message[0] = '\0';
    manager.code = 0;
    manager.truncated = false;
    return base;
}

std::string jpegErrorText(const JpegErrorManager& manager)
{
    switch (manager.code) {
    case kJpegTooManyScansCode:
        return codec::kJpegTooManyScans;
    case JERR_NO_SOI:
    case JERR_INPUT_EMPTY:
        return codec::kUnknownFormat;
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
    case JERR_IMAGE_TOO_BIG:
        return codec::kTooLarge;
    case JERR_INPUT_EOF:
        return codec::kTruncated;
    default: {
        std::string text = codec::kJpegDamaged;
        text.pop_back(); // the full stop goes after the detail
        return text + " (" + manager.message + ").";
    }
    }
}

} // namespace sift
