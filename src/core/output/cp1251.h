#pragma once

#include <string>
#include <string_view>

namespace sift {

/// Encodes UTF-8 text as Windows-1251, one byte per character. ASCII passes unchanged; a
/// character the code page lacks and every byte of a malformed UTF-8 sequence become '?'.
std::string toCp1251(std::string_view utf8);

} // namespace sift
