#pragma once

#include <stdexcept>
#include <string>

namespace sift {

/// Raised by the picture layer for bad sizes, unknown or damaged files and failed writes.
/// what() is a one-line message meant for the user.
class ImageError : public std::runtime_error {
public:
    explicit ImageError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace sift
