#include "base/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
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

// The temporary files being written, for the signal handler: fixed slots, since a handler may
// neither allocate nor take a lock. A slot is 0 (free), 1 (being filled) or 2 (holds a path).
constexpr int kSlots = 64;
constexpr std::size_t kSlotPath = 4096;
struct TemporarySlot {
    std::atomic<int> state { 0 };
    char path[kSlotPath];
};
TemporarySlot g_slots[kSlots];

int registerTemporary(const std::string& path)
{
    if (path.size() >= kSlotPath)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (g_slots[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
            g_slots[i].state.store(2);
            return i;
        }
    }
    return -1; // more than kSlots at once: such a file is left to the next write's clean-up
}

void unregisterTemporary(int slot)
{
    if (slot >= 0)
        g_slots[slot].state.store(0);
}

void removeOnSignal(int signal)
{
    removeTemporaryFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

/// Removes what a process that no longer runs left of its writes to target: files named
/// ".NAME.PID.XXXXXXXXXXXX.tmp" in target's folder whose PID is not a running process.
void removeLeftovers(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = "." + name + ".";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view file(entry->d_name);
        if (file.size() <= prefix.size() + 18 || file.compare(0, prefix.size(), prefix) != 0)
            continue;
        // PID digits, '.', 12 characters, ".tmp"
        std::string_view rest = file.substr(prefix.size());
        if (rest.size() < 18 || rest.substr(rest.size() - 4) != ".tmp" || rest[rest.size() - 17] != '.')
            continue;
        const std::string_view digits = rest.substr(0, rest.size() - 17);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const pid_t pid = pid_t(std::stol(std::string(digits)));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

int openForReading(const std::string& path, struct stat& info)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    const bool statted = ::fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
        const int error = !statted ? errno : S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        errno = error;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

void removeTemporaryFiles() noexcept
{
    for (TemporarySlot& slot : g_slots)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
}

void installTemporaryFileCleanup()
{
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        struct sigaction action { };
        action.sa_handler = removeOnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which the writer reports,
    // instead of the signal ending the process with the temporary file left behind.
    ::signal(SIGXFSZ, SIG_IGN);
}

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
    switch (error) {
    case ENOSPC:
        return "нет места на диске";
    case EDQUOT:
        return "превышена дисковая квота";
    case EACCES:
    case EPERM:
        return "доступ запрещён";
    case EROFS:
        return "файловая система доступна только для чтения";
    case EISDIR:
        return "это папка";
    case ENOENT:
        return "нет такого файла или папки";
    case ENOTDIR:
        return "часть пути не является папкой";
    case EEXIST:
        return "файл уже существует";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    case EIO:
        return "ошибка ввода-вывода";
    case ENAMETOOLONG:
        return "слишком длинное имя файла";
    case ELOOP:
        return "слишком много символических ссылок";
    case EFBIG:
        return "файл слишком велик";
    case EINVAL:
        return "недопустимый аргумент";
    case ENOMEM:
        return "недостаточно памяти";
    case ENXIO:
        return "устройство не готово";
    case EAGAIN:
        return "ресурс временно недоступен";
    case EBADF:
        return "файл не открыт";
    case kNotRegularFile:
        return "это не обычный файл, а канал или устройство";
    default:
        return std::string(std::strerror(error)) + " (код " + std::to_string(error) + ")";
    }
}

AtomicFile::AtomicFile(const std::string& path, FileWriteCalls& calls)
    : m_path(path)
    , m_calls(calls)
{
    // A device or a pipe (/dev/null, /dev/stdout, a shell's pipe behind /proc/self/fd) is written as
    // it is: renaming over it would replace the device node itself. Asked of the path itself, since
    // the link behind /dev/stdout names no file ("pipe:[1234]"). O_NONBLOCK: a FIFO without a reader
    // is refused at once (ENXIO) rather than waiting for one.
    struct stat given { };
    if (::stat(path.c_str(), &given) == 0 && !S_ISREG(given.st_mode) && !S_ISDIR(given.st_mode)) {
        m_target = path;
        m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0)
            fail("Не удалось открыть файл", errno);
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
        m_direct = true;
        m_buffer.reserve(kBufferSize);
        return;
    }
    if (!resolveLinks(path, m_target))
        fail("Не удалось создать файл", errno);
    struct stat st { };
    if (::stat(m_target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fail("Не удалось создать файл", EISDIR);
        // Replacing a file this process may not write would bypass its permissions. A file with no
        // write permission for anyone is the user's word that it stays as it is, for root too.
        if (::access(m_target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)
            fail("Не удалось создать файл", EACCES);
    }
    // ".NAME.PID.RANDOM.tmp", created exclusively: an existing file or a link planted under a
    // guessable name is never opened. Mode 0666 lets the umask decide for a new file. The pid lets
    // a later write to the same target remove what a killed process left.
    removeLeftovers(folderOf(m_target), nameOf(m_target));
    const std::string base = folderOf(m_target) + "/." + nameOf(m_target) + "." + std::to_string(::getpid()) + ".";
    // The signals that remove temporary files wait while one is created and listed.
    sigset_t removing, before;
    sigemptyset(&removing);
    for (const int signal : { SIGTERM, SIGINT, SIGHUP })
        sigaddset(&removing, signal);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = base + randomSuffix() + ".tmp";
        ::pthread_sigmask(SIG_BLOCK, &removing, &before);
        m_fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        const int error = errno;
        if (m_fd >= 0) {
            m_temp = temp;
            m_slot = registerTemporary(temp);
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (m_fd >= 0)
            break;
        if (error != EEXIST)
            fail("Не удалось создать файл", error);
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
    unregisterTemporary(m_slot);
    m_slot = -1;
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
    // The replaced file's permissions carry over (the owner cannot be changed by a plain user), but
    // not setuid or setgid: a program's output is no program to run with its owner's rights.
    struct stat st { };
    if (::stat(m_target.c_str(), &st) == 0 && ::fchmod(m_fd, st.st_mode & 01777) != 0)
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
    unregisterTemporary(m_slot);
    m_slot = -1;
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
