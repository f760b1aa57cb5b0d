#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace sift {

/// libjpeg error handling without exit(): a fatal error formats its message and longjmps to
/// `jump`; warnings are never printed; data that ends before the picture does sets `truncated`.
///
/// Every function that calls libjpeg sets `jump` first with setjmp and keeps no local object
/// with a destructor, so the longjmp out of libjpeg skips no C++ clean-up.
struct JpegErrorManager {
    jpeg_error_mgr base; // first member: libjpeg sees the whole struct through cinfo->err
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int code = 0; // libjpeg message code of the fatal error
    bool truncated = false;
};

/// JpegErrorManager::code of a file with more progressive scans than the decoder allows.
inline constexpr int kJpegTooManyScansCode = -1;

/// Initialises the manager and returns the pointer to store in cinfo.err.
jpeg_error_mgr* installJpegErrorManager(JpegErrorManager& manager);

/// The user message for the fatal error the manager caught; damaged data carries libjpeg's own
/// description in brackets.
std::string jpegErrorText(const JpegErrorManager& manager);

} // namespace sift
