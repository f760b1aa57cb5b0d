#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace sift {

/// A file that could not be written. what() is one Russian line naming the file and the system's
/// reason, e.g. "Ошибка записи файла /tmp/a.txt: нет места на диске.".
class FileError : public std::runtime_error {
public:
    FileError(const std::string& message, int error)
        : std::runtime_error(message)
        , m_error(error)
    {
    }
    /// The errno value behind the failure.
    int error() const { return m_error; }

private:
    int m_error;
};

/// The system calls the writer makes to put bytes into its temporary file. Tests replace it to fail
/// a write at a chosen byte; everything else uses the real one.
class FileWriteCalls {
public:
    virtual ~FileWriteCalls() = default;
    /// As write(2): bytes written, or -1 with errno set.
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    /// As fsync(2).
    virtual int fsync(int fd);
    /// The real calls.
    static FileWriteCalls& system();
};

/// Replaces a file as a whole or not at all. The bytes go into a new file ".NAME.PID.RANDOM.tmp" in
/// the target's folder (a leftover of a process no longer running is removed first), created exclusively (so no
/// existing file or planted link is ever opened); commit() flushes it to the disk, gives it the permissions of the file
/// it replaces, renames it over the target and flushes the folder. On any failure, and when the object is destroyed
/// without commit(), the temporary file is removed and the target stays as it was. Readers of the target see either the
/// old content or the new one, never a mixture; of two writers at once, the last to commit wins whole.
///
/// The new file keeps the replaced one's permission bits except setuid and setgid.
/// A target that is a symbolic link is written through: the link's final target is replaced and
/// the link stays. A target that exists but may not be written by this process (a read-only file)
/// (or one without any write permission bit) is refused with EACCES. A target that exists and is not
/// a regular file (a device such as /dev/null, a pipe) is written in place.
class AtomicFile {
public:
    /// Creates the temporary file; throws FileError.
    explicit AtomicFile(const std::string& path, FileWriteCalls& calls = FileWriteCalls::system());
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Appends bytes (buffered); throws FileError on the first failed write.
    void write(const void* data, std::size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    /// Writes the rest, syncs, renames over the target; throws FileError (the target is unchanged then).
    void commit();

    /// The path given to the constructor and the file really replaced (differs for a link).
    const std::string& path() const { return m_path; }
    const std::string& target() const { return m_target; }
    /// The temporary file's path (for tests).
    const std::string& temporaryPath() const { return m_temp; }

private:
    void flushBuffer();
    void discard() noexcept;
    [[noreturn]] void fail(const char* what, int error);

    std::string m_path;
    std::string m_target;
    std::string m_temp;
    FileWriteCalls& m_calls;
    int m_fd = -1;
    std::string m_buffer;
    bool m_committed = false;
    bool m_direct = false; // a device or pipe, written in place
    int m_slot = -1; // the temporary file's place in the list the signal handler removes
};

/// An output stream into an AtomicFile, for writers that take a std::ostream. A failed write sets
/// badbit; commit() then throws the FileError of that write.
class AtomicFileStream : public std::ostream {
public:
    explicit AtomicFileStream(const std::string& path, FileWriteCalls& calls = FileWriteCalls::system());
    ~AtomicFileStream() override;
    /// Throws the first write error, else commits the file.
    void commit();

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(AtomicFile& file)
            : m_file(file)
        {
        }
        std::exception_ptr error;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;

    private:
        AtomicFile& m_file;
    };
    AtomicFile m_file;
    Buffer m_buffer;
};

/// Writes bytes as the whole new content of the file at path (see AtomicFile); throws FileError.
void writeFileAtomically(
    const std::string& path, std::string_view bytes, FileWriteCalls& calls = FileWriteCalls::system());

/// Lets produce write the content into a stream, then commits; throws FileError for a failed write
/// (and passes on whatever produce throws, leaving the target unchanged).
void writeFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& produce,
    FileWriteCalls& calls = FileWriteCalls::system());

/// The system's reason for errno value error, in Russian for the common ones ("нет места на
/// диске"), else the system's own text with the number.
std::string systemReason(int error);

/// The error openForReading gives for a path that names a pipe, a socket or a character device:
/// systemReason says "это не обычный файл".
constexpr int kNotRegularFile = 100000;

/// Opens a regular file for reading and fills info; -1 with errno set otherwise (EISDIR for a
/// folder, kNotRegularFile for a pipe or a device). Never waits: a FIFO is refused at once, where a
/// plain open() would wait for a writer for ever.
int openForReading(const std::string& path, struct stat& info);

/// Removes every temporary file an AtomicFile of this process is writing (async-signal-safe).
void removeTemporaryFiles() noexcept;
/// Makes SIGTERM, SIGINT and SIGHUP remove the temporary files (removeTemporaryFiles) and then end
/// the process as the signal would have; SIGXFSZ is ignored, so that a write past a file-size limit
/// fails with EFBIG and is reported.
void installTemporaryFileCleanup();

} // namespace sift
