/*
 * Tests createExportTempFile, which creates an empty TMPn file with the given extension in a
 * folder, taking the lowest n whose name is not already a file or a link.
 */
#include "output/export_temp_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

struct TempFolder {
    fs::path path;
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "siftlab-exporttmp-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
};

} // namespace

TEST(ExportTempFile, SkipsNamesThatExistAsFilesOrLinks)
{
    TempFolder dir;
    std::ofstream(dir.path / "TMP1.dif") << "earlier export";
    // A dangling link still counts as taken, and its target must not be created through it.
    fs::create_symlink(dir.path / "elsewhere", dir.path / "TMP2.dif"); // a dangling link is not followed
    std::ofstream(dir.path / "TMP3.txt") << "other format";

    const fs::path first = createExportTempFile(dir.path, "dif");
    EXPECT_EQ(first, dir.path / "TMP3.dif");
    EXPECT_EQ(fs::file_size(first), 0u);
    EXPECT_FALSE(fs::exists(dir.path / "elsewhere"));
    // Numbering is per extension: .dif goes on at 4, while .txt starts at 1 because only TMP3.txt
    // exists.
    EXPECT_EQ(createExportTempFile(dir.path, "dif"), dir.path / "TMP4.dif");
    EXPECT_EQ(createExportTempFile(dir.path, "txt"), dir.path / "TMP1.txt");

    std::ifstream earlier(dir.path / "TMP1.dif");
    std::string text;
    std::getline(earlier, text);
    EXPECT_EQ(text, "earlier export");

    struct stat info { };
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    // The new file is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ExportTempFile, MissingFolderIsAnError)
{
    TempFolder dir;
    // A folder that does not exist throws system_error and is not created.
    EXPECT_THROW(createExportTempFile(dir.path / "missing", "rtf"), std::system_error);
}
