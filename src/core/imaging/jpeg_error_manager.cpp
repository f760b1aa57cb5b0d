/*
 * Adapts libjpeg's error reporting to the JpegErrorManager contract. installJpegErrorManager
 * starts from libjpeg's standard handlers and replaces three of them. A fatal error records the
 * message code and formatted text, then longjmps to the caller's setjmp point. A warning is
 * counted and flags data that ends early. Output is discarded. jpegErrorText later turns the
 * recorded code into a user message: a few codes map to shared codec messages, and the rest become
 * a damaged-file message with a reason from jpegReason.
 */
#include "imaging/jpeg_error_manager.h"

#include "imaging/codec_messages.h"

#include <cstring>

#include <jerror.h>

namespace sift {

namespace {

void errorExit(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // The code is stored so that it survives the longjmp for jpegErrorText.
    manager->code = cinfo->err->msg_code;
    (*cinfo->err->format_message)(cinfo, manager->message);
    // error_exit must never return to libjpeg. The jump lands in whichever setjmp the current step
    // set.
    std::longjmp(manager->jump, 1);
}

void emitMessage(j_common_ptr cinfo, int level)
{
    // libjpeg passes -1 for warnings and 0 or more for trace levels.
    if (level >= 0)
        return; // trace messages
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // Data that ends (or meets a marker) before the picture is complete: libjpeg would fill the
    // rest with grey; the picture is refused instead.
    if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)
        manager->truncated = true;
    // This increments num_warnings, as the standard emit_message does.
    ++cinfo->err->num_warnings;
}

// Discarding the text means libjpeg never prints to stderr.
void outputMessage(j_common_ptr) { }

// Related libjpeg codes share one reason text. Any code not listed falls back to its number, so
// every code still yields a message.
std::string jpegReason(int code)
{
    switch (code) {
    case JERR_UNKNOWN_MARKER:
        return "неизвестный маркер";
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOTIMPL:
    case JERR_ARITH_NOTIMPL:
        return "этот вид сжатия JPEG не поддерживается";
    case JERR_BAD_HUFF_TABLE:
    case JERR_NO_HUFF_TABLE:
        return "неверная таблица Хаффмана";
    case JERR_NO_QUANT_TABLE:
    case JERR_MISMATCHED_QUANT_TABLE:
        return "неверная таблица квантования";
    case JERR_BAD_LENGTH:
        return "неверная длина блока заголовка";
    case JERR_BAD_PRECISION:
        return "неподдерживаемая точность данных";
    case JERR_BAD_COMPONENT_ID:
    case JERR_COMPONENT_COUNT:
        return "неверное описание цветовых компонент";
    case JERR_BAD_SAMPLING:
    case JERR_BAD_MCU_SIZE:
        return "неверная частота выборки компонент";
    case JERR_BAD_PROGRESSION:
    case JERR_BAD_DCT_COEF:
        return "неверная последовательность прогрессивных проходов";
    case JERR_SOS_NO_SOF:
    case JERR_SOF_NO_SOS:
    case JERR_SOF_DUPLICATE:
    case JERR_SOI_DUPLICATE:
    case JERR_EOI_EXPECTED:
        return "неверный порядок маркеров";
    case JERR_EMPTY_IMAGE:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
        return "недопустимый размер изображения";
    case JERR_BAD_J_COLORSPACE:
    case JERR_CONVERSION_NOTIMPL:
        return "неподдерживаемое цветовое пространство";
    default:
        return "ошибка libjpeg № " + std::to_string(code);
    }
}

} // namespace

jpeg_error_mgr* installJpegErrorManager(JpegErrorManager& manager)
{
    // jpeg_std_error fills every handler with the standard one first. base is the first member, so
    // the handlers can cast cinfo->err back to the whole JpegErrorManager.
    jpeg_error_mgr* base = jpeg_std_error(&manager.base);
    base->error_exit = errorExit;
    base->emit_message = emitMessage;
    base->output_message = outputMessage;
    // Clearing the code, message and flag means a reinstalled manager carries no state from an
    // earlier run.
    manager.message[0] = '\0';
    manager.code = 0;
    manager.truncated = false;
    return base;
}

std::string jpegErrorText(const JpegErrorManager& manager)
{
    // kJpegTooManyScansCode is -1, which lies outside libjpeg's own message codes, all of which
    // are zero or more.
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
        // libjpeg's own texts are English: the common ones in our words, the rest by number.
        std::string text = codec::kJpegDamaged;
        text.pop_back(); // the full stop goes after the detail
        return text + " (" + jpegReason(manager.code) + ").";
    }
    }
}

} // namespace sift
