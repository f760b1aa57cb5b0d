/*
 * Picks and creates a fresh numbered export file in a folder by trying TMP1, TMP2 and so on in
 * turn.
 */
#include "output/export_temp_file.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace sift {

std::filesystem::path createExportTempFile(const std::filesystem::path& folder, const std::string& extension)
{
    // A folder full of 100 000 earlier exports is taken as a fault, not searched further.
    constexpr int kMaxNumber = 100000;
    for (int n = 1; n <= kMaxNumber; ++n) {
        const std::filesystem::path path = folder / ("TMP" + std::to_string(n) + "." + extension);
        // O_EXCL makes the existence check and the creation one step, so a name taken in between
        // is skipped rather than overwritten.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name moves on to the next number; any other error, such as a missing folder
        // or no permission, ends the search at once.
        if (errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "Не удалось создать файл " + path.string());
    }
    throw std::system_error(
        EEXIST, std::generic_category(), "Нет свободного имени для файла экспорта в папке " + folder.string());
}

} // namespace sift
