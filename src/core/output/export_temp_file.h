#pragma once

#include <filesystem>
#include <string>

namespace sift {

/// Creates a new empty file "TMP<n>.<extension>" in folder for an export that is opened at once,
/// with n = 1, 2, 3 ... the first number whose name is free. The file is created exclusively
/// (O_EXCL, mode 0600), so an existing file or link of that name is never reused. Returns its
/// path; throws std::system_error when no file can be created there.
std::filesystem::path createExportTempFile(const std::filesystem::path& folder, const std::string& extension);

} // namespace sift
