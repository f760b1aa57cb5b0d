#include "base/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace sift {

namespace {

// Bytes collected before one write(2).
constexpr std::size_t kBufferSize = 1 << 16;
// Links followed before a target counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The file a write to path really replaces: the final target of a chain of links, else path.
/// Returns false with errno set (ELOOP) for a loop.
bool resolveLinks(const std::string& path, std::string& out)
{
    std::string current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st { };
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = current;
            return true;
        }
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) {
            out = current;
            return true;
        }
        link.resize(std::size_t(n));
        current = (!link.empty() && link[0] == '/') ? link : folderOf(current) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

std::string randomSuffix()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
    std::string out;
    for (int i = 0; i < 12; ++i)
        out += kChars[pick(device)];
    return out;
}

} // namespace

ssize_t FileWriteCalls::write(int fd, const void* data, std::size_t size)
{
    return ::write(fd, data, size);
}

int FileWriteCalls::fsync(int fd)
{
    return ::fsync(fd);
}

FileWriteCalls& FileWriteCalls::system()
{
    static FileWriteCalls calls;
    return calls;
}

std::string systemReason(int error)
{
    return std::strerror(error);
}

AtomicFile::AtomicFile(const std::string& path, FileWriteCalls& calls)
    : m_path(path)
    , m_calls(calls)
{
    if (!resolveLinks(path, m_target))
        fail("Не удалось создать файл", errno);
    struct stat st { };
    if (::stat(m_target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fail("Не удалось создать файл", EISDIR);
        // A device or a pipe (/dev/null, /dev/stdout) is written as it is: renaming over it
        // would replace the device node itself.
        if (!S_ISREG(st.st_mode)) {
            m_fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
            if (m_fd < 0)
                fail("Не удалось открыть файл", errno);
            m_direct = true;
            m_buffer.reserve(kBufferSize);
            return;
        }
        // Replacing a file this process may not write would bypass its permissions. A file with no
        // write permission for anyone is the user's word that it stays as it is, for root too.
        if (::access(m_target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)
            fail("Не удалось создать файл", EACCES);
    }
    // A random name created exclusively: an existing file or a link planted under a guessable
    // name is never opened. Mode 0666 lets the umask decide for a new file.
    const std::string base = folderOf(m_target) + "/." + nameOf(m_target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = base + randomSuffix() + ".tmp";
        m_fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_fd >= 0) {
            m_temp = temp;
            break;
        }
        if (errno != EEXIST)
            fail("Не удалось создать файл", errno);
    }
    if (m_fd < 0)
        fail("Не удалось создать файл", EEXIST);
    m_buffer.reserve(kBufferSize);
}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

void AtomicFile::discard() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

void AtomicFile::fail(const char* what, int error)
{
    discard();
    throw FileError(std::string(what) + " " + m_path + ": " + systemReason(error) + ".", error);
}

void AtomicFile::write(const void* data, std::size_t size)
{
    if (m_fd < 0)
        fail("Ошибка записи файла", EBADF);
    const char* p = static_cast<const char*>(data);
    if (m_buffer.size() + size < kBufferSize) {
        m_buffer.append(p, size);
        return;
    }
    flushBuffer();
    if (size < kBufferSize) {
        m_buffer.append(p, size);
        return;
    }
    while (size > 0) {
        const ssize_t n = m_calls.write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("Ошибка записи файла", n < 0 ? errno : ENOSPC);
        p += n;
        size -= std::size_t(n);
    }
}

void AtomicFile::flushBuffer()
{
    const char* p = m_buffer.data();
    std::size_t left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = m_calls.write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("Ошибка записи файла", n < 0 ? errno : ENOSPC);
        p += n;
        left -= std::size_t(n);
    }
    m_buffer.clear();
}

void AtomicFile::commit()
{
    if (m_fd < 0 || m_committed)
        fail("Ошибка записи файла", EBADF);
    flushBuffer();
    if (m_direct) {
        const int fd = m_fd;
        m_fd = -1;
        m_committed = true;
        if (::close(fd) != 0)
            throw FileError("Ошибка записи файла " + m_path + ": " + systemReason(errno) + ".", errno);
        return;
    }
    // The replaced file's permissions carry over (the owner cannot be changed by a plain user).
    struct stat st { };
    if (::stat(m_target.c_str(), &st) == 0 && ::fchmod(m_fd, st.st_mode & 07777) != 0)
        fail("Ошибка записи файла", errno);
    if (m_calls.fsync(m_fd) != 0)
        fail("Ошибка записи файла", errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail("Ошибка записи файла", errno);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        fail("Не удалось заменить файл", errno);
    m_temp.clear();
    m_committed = true;
    // The rename is on the disk only when the folder is.
    const int dir = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

AtomicFileStream::AtomicFileStream(const std::string& path, FileWriteCalls& calls)
    : std::ostream(nullptr)
    , m_file(path, calls)
    , m_buffer(m_file)
{
    rdbuf(&m_buffer);
}

AtomicFileStream::~AtomicFileStream() = default;

AtomicFileStream::Buffer::int_type AtomicFileStream::Buffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize AtomicFileStream::Buffer::xsputn(const char* s, std::streamsize n)
{
    if (error)
        return 0;
    try {
        m_file.write(s, std::size_t(n));
    } catch (const FileError&) {
        error = std::current_exception();
        return 0;
    }
    return n;
}

void AtomicFileStream::commit()
{
    flush();
    if (m_buffer.error)
        std::rethrow_exception(m_buffer.error);
    m_file.commit();
}

void writeFileAtomically(const std::string& path, std::string_view bytes, FileWriteCalls& calls)
{
    AtomicFile file(path, calls);
    file.write(bytes);
    file.commit();
}

void writeFileAtomically(
    const std::string& path, const std::function<void(std::ostream&)>& produce, FileWriteCalls& calls)
{
    AtomicFileStream out(path, calls);
    produce(out);
    out.commit();
}

} // namespace sift
