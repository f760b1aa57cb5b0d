/*
 * Tests that writeFileAtomically and AtomicFile leave a target with either its old contents or its
 * new ones, never a torn file or a stray temporary. The cases are write errors, throwing
 * producers, killed processes, two writers, links, devices, pipes and FIFOs. Each test works in
 * its own TempDir and lists the folder afterwards to show what was left. FailingWrites plugs into
 * the FileWriteCalls calls to fake a full disk at a chosen byte. The kill tests fork a writer,
 * which reports through a pipe once bytes are on disk, then kill it and inspect the folder. The
 * last tests pin the Russian wording of error reasons.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

// Makes a fresh folder under /tmp and deletes it with everything inside when the test ends, so
// each test sees only its own files.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the Xs in place, so the pattern must be a writable array rather than a
        // string literal; the name it returns is copied into m_path at once.
        char pattern[] = "/tmp/siftlab-atomic-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    // remove_all also deletes any temporary that a failing test left behind.
    ~TempDir() { fs::remove_all(m_path); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    /// Names in the folder, so a test can see that no temporary file was left.
    std::vector<std::string> names() const
    {
        // Every entry is listed, dot files included, so a leftover temporary named with a leading
        // dot still shows up.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(m_path))
            out.push_back(e.path().filename().string());
        // Sorted, so the listing can be compared with an expected vector whatever order the
        // directory returns.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string m_path;
};

// Binary mode keeps the \r\n of results rows, so comparisons are byte for byte.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes directly, bypassing the atomic path, to set up the old contents that a test expects to
// survive.
void writePlain(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

/// Writes the first `limit` bytes, then fails every write with ENOSPC, as a full disk does.
class FailingWrites : public FileWriteCalls {
public:
    // The limit counts bytes accepted over all calls together, not per call.
    explicit FailingWrites(std::size_t limit)
        : m_left(limit)
    {
    }
    // A call that crosses the limit is passed on shortened to the bytes left, which is a short
    // write. Every later call fails. With limit 1000 and 4096-byte writes, the first call writes
    // 1000 bytes and the second sets ENOSPC.
    ssize_t write(int fd, const void* data, std::size_t size) override
    {
        if (m_left == 0) {
            errno = ENOSPC;
            return -1;
        }
        // Clamping to m_left keeps the count from wrapping below zero.
        const std::size_t n = std::min(size, m_left);
        m_left -= n;
        return FileWriteCalls::write(fd, data, n);
    }

private:
    std::size_t m_left;
};

// A results file of `rows` lines, as the analysis writes them.
std::string resultsText(int rows, int seed)
{
    // Row r holds seed + r followed by fixed fields and a CRLF; for example, 2 rows with seed 500
    // give "500 3 12 14 \r\n501 3 12 14 \r\n". Different seeds make the old and new texts differ.
    std::string out;
    for (int r = 0; r < rows; ++r)
        out += std::to_string(seed + r) + " 3 12 14 \r\n";
    return out;
}

} // namespace

// Covers both the string_view and the stream-producer forms. Replacing an existing file must keep
// its mode 0640 rather than taking a new file's default, and only the target may remain in the
// folder.
TEST(AtomicFile, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions)
{
    TempDir dir;
    const std::string path = dir.file("results.txt");
    writeFileAtomically(path, std::string_view("first"));
    EXPECT_EQ(readAll(path), "first");

    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    writeFileAtomically(path, [](std::ostream& out) { out << "second " << 2; });
    EXPECT_EQ(readAll(path), "second 2");
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.names(), std::vector<std::string> { "results.txt" });
}

// The text is far longer than any single write, so each limit makes the failure land at a
// different point of the stream.
TEST(AtomicFile, AWriteFailingAtAnyByteLeavesTheOldFileWholeAndNoTemporary)
{
    TempDir dir;
    const std::string path = dir.file("old.txt");
    const std::string old = resultsText(40, 1);
    writePlain(path, old);
    // 200 000 bytes: the buffer is written several times, so failures hit its first, middle and last writes.
    const std::string fresh = resultsText(12000, 500);
    // The limits run from nothing, through single bytes and points inside the stream, to one byte
    // short of the whole text. Each must throw ENOSPC and leave the old file whole and no
    // temporary behind.
    for (std::size_t limit : { std::size_t(0), std::size_t(1), std::size_t(1000), std::size_t(65536),
             std::size_t(100000), fresh.size() - 1 }) {
        // A new FailingWrites is made for each pass, because every attempt uses up m_left.
        FailingWrites calls(limit);
        try {
            writeFileAtomically(
                path, [&](std::ostream& out) { out << fresh; }, calls);
            ADD_FAILURE() << "no error at byte " << limit;
        } catch (const FileError& e) {
            EXPECT_EQ(e.error(), ENOSPC);
            // The expected message is built from systemReason(ENOSPC), so this line pins the frame
            // around the reason and the path, not the reason's wording.
            EXPECT_EQ(std::string(e.what()), "Ошибка записи файла " + path + ": " + sift::systemReason(ENOSPC) + ".");
        }
        EXPECT_EQ(readAll(path), old) << limit;
        EXPECT_EQ(dir.names(), std::vector<std::string> { "old.txt" }) << limit;
    }
    // A limit equal to the text size lets every byte through. Success shows that the atomic write
    // sends no bytes beyond the data itself.
    FailingWrites enough(fresh.size());
    writeFileAtomically(path, fresh, enough);
    EXPECT_EQ(readAll(path), fresh);
}

// An exception from the producer must come out unchanged, not wrapped as FileError, and the
// half-written temporary must go.
TEST(AtomicFile, AFailingProducerLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("old.txt");
    writePlain(path, "old");
    EXPECT_THROW(writeFileAtomically(path,
                     [](std::ostream& out) {
                         out << "half";
                         throw std::runtime_error("bad cell");
                     }),
        std::runtime_error);
    EXPECT_EQ(readAll(path), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string> { "old.txt" });
}

// SIGKILL cannot be handled, and it arrives while the temporary already holds bytes. The target
// must still hold the old text because nothing was committed.
TEST(AtomicFile, AProcessKilledWhileWritingLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("old.txt");
    const std::string old = resultsText(40, 1);
    writePlain(path, old);
    // The pipe lets the parent wait until the child has really written, instead of guessing with a
    // sleep.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writes forever; tells the parent once the first bytes are in the temporary file.
        ::close(ready[0]);
        // Two large writes come before the signal byte, so data has reached the temporary file and
        // is not only in a buffer. The endless loop never commits. _exit in the child skips the
        // test framework's teardown in the forked copy.
        try {
            AtomicFile file(path);
            file.write(resultsText(12000, 7));
            file.write(resultsText(12000, 9));
            (void)!::write(ready[1], "x", 1);
            for (;;)
                file.write(resultsText(100, 3));
        } catch (...) {
        }
        ::_exit(3);
    }
    ::close(ready[1]);
    char c = 0;
    // Blocks until the child's byte arrives; a return of 0 would mean the child ended without
    // signalling.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that left the loop and exited by itself would fail here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readAll(path), old);
}

// Two processes each commit ten whole files of one repeated letter, in 4096-byte pieces, to the
// same name. Whichever commit lands last wins, but the result must be all a's or all b's, never a
// mix, and no temporary may remain.
TEST(AtomicFile, TwoWritersToOneNameLeaveOneWholeFile)
{
    TempDir dir;
    const std::string path = dir.file("export.txt");
    // The sizes differ, so a truncated or spliced result would also show in its length.
    const std::string a(3'000'000, 'a');
    const std::string b(2'000'000, 'b');
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            try {
                for (int round = 0; round < 10; ++round) {
                    AtomicFile file(path);
                    // Small pieces, so the two writers interleave.
                    const std::string& text = k == 0 ? a : b;
                    for (std::size_t at = 0; at < text.size(); at += 4096)
                        file.write(text.data() + at, std::min<std::size_t>(4096, text.size() - at));
                    file.commit();
                }
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string result = readAll(path);
    // Only the size is printed on failure, not megabytes of text.
    EXPECT_TRUE(result == a || result == b) << result.size();
    EXPECT_EQ(dir.names(), std::vector<std::string> { "export.txt" });
}

// Writing through a symlink must change the file it points to and keep the link as a link. Once
// the target is read-only, the write must fail with EACCES, the message must name the path as
// given, and nothing may change.
TEST(AtomicFile, WritesThroughALinkAndRefusesAReadOnlyFile)
{
    TempDir dir;
    const std::string real = dir.file("real.INI");
    const std::string link = dir.file("link.INI");
    writePlain(real, "old");
    // The link target is relative, so it resolves against the link's own folder.
    fs::create_symlink("real.INI", link);
    writeFileAtomically(link, std::string_view("new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readAll(real), "new");

    ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
    try {
        writeFileAtomically(link, std::string_view("newer"));
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const FileError& e) {
        EXPECT_EQ(e.error(), EACCES);
        EXPECT_NE(std::string(e.what()).find(link), std::string::npos);
    }
    EXPECT_EQ(readAll(real), "new");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(dir.names(), (std::vector<std::string> { "link.INI", "real.INI" }));
}

// /dev/null is written into directly; afterwards it must still be a character device, not a
// regular file put in its place.
TEST(AtomicFile, ADeviceIsWrittenInPlaceNotReplaced)
{
    writeFileAtomically("/dev/null", std::string_view("gone"));
    struct stat st { };
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A missing folder makes creating the temporary fail with ENOENT. That error is reported with the
// creation wording and the Russian reason.
TEST(AtomicFile, AMissingFolderIsSaidWithTheSystemsReason)
{
    try {
        writeFileAtomically("/nonexistent-folder-siftlab/out.txt", std::string_view("x"));
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
            std::string("Не удалось создать файл /nonexistent-folder-siftlab/out.txt: нет такого файла или папки."));
    }
}

// For SIGTERM, SIGINT and SIGHUP, the cleanup installed in the child must remove the temporary and
// let the process die by that same signal. SIGKILL leftovers stay until a later write to the same
// target.
TEST(AtomicFile, KillsOfEveryKindLeaveNoTemporaryFileAfterTheNextWrite)
{
    TempDir dir;
    const std::string path = dir.file("old.txt");
    const std::string old = resultsText(40, 1);
    writePlain(path, old);
    for (const int signal : { SIGTERM, SIGINT, SIGHUP, SIGKILL }) {
        for (int run = 0; run < 50; ++run) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(ready[0]);
                // Installed in the child before the AtomicFile exists, so the handler is in place
                // when the temporary is created.
                installTemporaryFileCleanup();
                try {
                    AtomicFile file(path);
                    file.write(resultsText(3000, run)); // past the buffer: bytes in the file
                    (void)!::write(ready[1], "x", 1);
                    // pause keeps the child alive without committing until the signal comes.
                    for (;;)
                        ::pause();
                } catch (...) {
                }
                ::_exit(3);
            }
            ::close(ready[1]);
            char c = 0;
            ASSERT_EQ(::read(ready[0], &c, 1), 1);
            ::close(ready[0]);
            ::kill(child, signal);
            int status = 0;
            ::waitpid(child, &status, 0);
            // The handler removes the file and ends the process by the same signal.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
            // A SIGKILL leaves its temporary by design, so the folder is only checked for the
            // signals that can be caught.
            if (signal != SIGKILL) {
                ASSERT_EQ(dir.names(), std::vector<std::string> { "old.txt" }) << signal << " run " << run;
            }
        }
    }
    // SIGKILL cannot be caught: each killed writer's file waits for the next write to the same
    // target, which removes it as its process no longer runs. So only the last one is left here.
    EXPECT_EQ(dir.names().size(), 2u);
    EXPECT_EQ(readAll(path), old);
    // This write must also sweep the one SIGKILL leftover, since its process is gone.
    writeFileAtomically(path, std::string_view("new"));
    EXPECT_EQ(dir.names(), std::vector<std::string> { "old.txt" });
    EXPECT_EQ(readAll(path), "new");
}

// The temporary is named .<name>.<pid>.<suffix>.tmp beside the target. Only a leftover for this
// target whose pid no longer runs is removed. Pid 1 is alive, .b.csv belongs to another target,
// and .a.csv.x.tmp has no pid field, so all three are kept.
TEST(AtomicFile, TheTemporaryNameCarriesThePidAndOnlyDeadProcessesLeftoversGo)
{
    TempDir dir;
    const std::string path = dir.file("a.csv");
    // A leftover of a process that has ended, one of a process that runs (pid 1), one of another
    // target and a stranger's file of a like name.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = ".a.csv." + std::to_string(child) + ".abcdefghijkl.tmp";
    const std::vector<std::string> kept
        = { ".a.csv.1.abcdefghijkl.tmp", ".b.csv." + std::to_string(child) + ".abcdefghijkl.tmp", ".a.csv.x.tmp" };
    writePlain(dir.file(dead), "torn");
    for (const std::string& name : kept)
        writePlain(dir.file(name), "keep");
    {
        AtomicFile file(path);
        // temporaryPath is available before commit, while the temporary still exists.
        EXPECT_NE(file.temporaryPath().find("/.a.csv." + std::to_string(::getpid()) + "."), std::string::npos)
            << file.temporaryPath();
        file.write(std::string_view("x"));
        file.commit();
    }
    std::vector<std::string> expected = kept;
    expected.push_back("a.csv");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected);
}

// The replacement keeps the ordinary permissions but drops the setuid and setgid bits.
TEST(AtomicFile, SetuidAndSetgidAreNotCarriedOver)
{
    TempDir dir;
    const std::string path = dir.file("out.txt");
    writePlain(path, "old");
    // 06755 sets setuid and setgid on top of rwxr-xr-x.
    ASSERT_EQ(::chmod(path.c_str(), 06755), 0);
    writeFileAtomically(path, std::string_view("new"));
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST(AtomicFile, PipesAreWrittenInPlaceAndAFifoIsNeverWaitedFor)
{
    // A pipe behind /proc/self/fd (what /dev/stdout is in "cmd | cat") is written in place.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // /proc/self/fd/N names the write end of a pipe. The text must come out of the read end,
    // showing it went into the pipe and was not replaced by a new file.
    writeFileAtomically("/proc/self/fd/" + std::to_string(ends[1]), std::string_view("through"));
    ::close(ends[1]);
    char buffer[16] = {};
    // 7 is the length of "through"; the zeroed 16-byte buffer keeps the result terminated for
    // STREQ.
    EXPECT_EQ(::read(ends[0], buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "through");
    ::close(ends[0]);

    // A FIFO nobody reads or writes: writing and reading both fail at once.
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    // ENXIO is what POSIX gives a non-blocking open for writing of a FIFO that has no reader.
    // Expecting it shows that the write does not wait for a reader.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        writeFileAtomically(fifo, std::string_view("x"));
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_EQ(e.error(), ENXIO);
    }
    struct stat st { };
    errno = 0;
    // openForReading refuses a FIFO with kNotRegularFile, an error code that has its own reason
    // text.
    EXPECT_EQ(openForReading(fifo, st), -1);
    EXPECT_EQ(errno, kNotRegularFile);
    EXPECT_EQ(systemReason(kNotRegularFile), "это не обычный файл, а канал или устройство");
    // file("") gives the folder's path followed by "/", so this opens the folder itself and must
    // fail with EISDIR.
    EXPECT_EQ(openForReading(dir.file(""), st), -1);
    EXPECT_EQ(errno, EISDIR);
}

// Common errors map to fixed Russian phrases. For the others, only the absence of Latin lowercase
// letters is checked, so none may fall back to an English system message.
TEST(AtomicFile, CommonSystemReasonsAreSaidInRussian)
{
    const std::pair<int, const char*> reasons[] = { { ENOSPC, "нет места на диске" }, { EACCES, "доступ запрещён" },
        { EROFS, "файловая система доступна только для чтения" }, { EISDIR, "это папка" },
        { ENOENT, "нет такого файла или папки" }, { EDQUOT, "превышена дисковая квота" },
        { ENAMETOOLONG, "слишком длинное имя файла" }, { ELOOP, "слишком много символических ссылок" } };
    for (const auto& [error, text] : reasons)
        EXPECT_EQ(systemReason(error), text);
    for (const int error : { ENOTDIR, EEXIST, EMFILE, EIO, EFBIG })
        EXPECT_EQ(systemReason(error).find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << error;
}
