/*
 * Implements SettingsStore over a process-wide cache of parsed INI documents keyed by path.
 * document() returns the cached Document while the file's stat identity (device, inode, size,
 * modification time) is unchanged, and otherwise re-reads and re-parses it, recording a problem
 * when the file exists but cannot be read, is too large, or is not writable. Every read goes
 * through document(); writeSection applies placement and entries to a copy, writes it atomically
 * and, only on success, replaces the cached text and identity, so its own write does not cause a
 * re-read. The free functions convert between INI text and bool or int values.
 */
#include "settings/settings_store.h"

#include "base/atomic_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace sift {

namespace {

/// What tells one version of a file from another without reading it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    // Equal identities are taken as unchanged content; two missing files compare equal because all
    // other fields stay zero.
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path)
{
    FileIdentity id;
    struct stat st { };
    // Any stat failure, whether the file or its folder is missing or access is refused, leaves
    // exists false.
    if (::stat(path.c_str(), &st) != 0)
        return id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modifiedSeconds = st.st_mtim.tv_sec;
    id.modifiedNanoseconds = st.st_mtim.tv_nsec;
    return id;
}

} // namespace

struct SettingsStore::Document {
    IniFile ini;
    FileIdentity identity;
    std::string problem; // empty when the file may be written
};

namespace {

// One map for the whole process, keyed by the path string as given, so stores built with the same
// string share one Document.
std::map<std::string, std::shared_ptr<SettingsStore::Document>>& loadedDocuments()
{
    static std::map<std::string, std::shared_ptr<SettingsStore::Document>> documents;
    return documents;
}

} // namespace

SettingsStore::SettingsStore(std::string path)
    : m_path(std::move(path))
{
}

std::string SettingsStore::defaultPath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return std::string(xdg) + "/siftlab.INI";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/siftlab.INI";
    // Falls back to a file in the current directory.
    return "siftlab.INI";
}

void SettingsStore::forgetLoadedFiles()
{
    // The next document() call of any store then reads its file again.
    loadedDocuments().clear();
}

SettingsStore::Document& SettingsStore::document() const
{
    // operator[] creates an empty slot on a path's first use.
    std::shared_ptr<Document>& slot = loadedDocuments()[m_path];
    const FileIdentity now = identityOf(m_path);
    if (slot && slot->identity == now)
        return *slot;

    auto doc = std::make_shared<Document>();
    doc->identity = now;
    std::string text;
    struct stat info { };
    const int fd = openForReading(m_path, info);
    // Only a file that is there but cannot be read is protected; a missing one (or one whose
    // folder is missing) is simply written, and a failure then is reported by the write. A pipe
    // is refused at once (it would block start-up), and so is a file far larger than any settings
    // file: its reading would cost seconds and its text is no settings this program wrote.
    if (fd < 0 && now.exists) {
        doc->problem = "Не удаётся прочитать файл настроек " + m_path + ": " + systemReason(errno)
            + ". Настройки не будут сохранены, чтобы не потерять его содержимое.";
    } else if (fd >= 0 && std::uint64_t(info.st_size) > kMaxSettingsFileBytes) {
        ::close(fd);
        doc->problem = "Файл настроек " + m_path + " слишком велик (" + std::to_string(info.st_size >> 20)
            + " МБ, допустимо не более " + std::to_string(kMaxSettingsFileBytes >> 20)
            + " МБ). Программа работает с настройками по умолчанию; файл не будет изменён.";
    } else if (fd >= 0) {
        char buffer[65536];
        ssize_t n = 0;
        // Reads until read returns 0; EINTR loops again, and any other error leaves n negative for
        // readError to take.
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                text.append(buffer, std::size_t(n));
        const int readError = n < 0 ? errno : 0;
        ::close(fd);
        if (readError != 0) {
            doc->problem = "Не удаётся прочитать файл настроек " + m_path + ": " + systemReason(readError)
                + ". Настройки не будут сохранены, чтобы не потерять его содержимое.";
            // Partial text is dropped so nothing half-read is parsed, and the problem blocks every
            // later write.
            text.clear();
        } else {
            struct stat st { };
            // The mode check also catches a file with no write bits for a user whom access lets
            // write, such as root.
            if (::stat(m_path.c_str(), &st) == 0 && (::access(m_path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0))
                doc->problem = "Файл настроек " + m_path + " доступен только для чтения: настройки не будут сохранены.";
        }
    }
    // For an unreadable or oversized file the text is empty, so every read returns nothing and
    // callers use their defaults; a read-only file parses normally.
    doc->ini = IniFile::parse(text);
    slot = std::move(doc);
    return *slot;
}

std::string SettingsStore::problem() const
{
    return document().problem;
}

std::optional<std::string> SettingsStore::readValue(const std::string& section, const std::string& key) const
{
    return document().ini.value(section, key);
}

std::vector<SettingsEntry> SettingsStore::readSection(
    const std::string& section, const std::vector<std::string>& keys) const
{
    std::vector<SettingsEntry> out;
    const IniFile& ini = document().ini;
    // Pairs come in the order of keys, spelled as requested; missing keys are left out.
    for (const std::string& key : keys)
        if (auto v = ini.value(section, key))
            out.emplace_back(key, *v);
    return out;
}

namespace {

// Exactly four comma-separated integers; the fourth takes the rest of the text, so "1,2,3,4,5"
// fails on "4,5", while "10, 20,30,40" gives {10, 20, 30, 40} because parseIniInt trims blanks.
std::optional<std::array<int, 4>> parseFour(const std::string& text)
{
    std::array<int, 4> out {};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? text.find(',', pos) : text.size();
        if (comma == std::string::npos)
            return std::nullopt;
        const auto v = parseIniInt(text.substr(pos, comma - pos));
        if (!v)
            return std::nullopt;
        out[std::size_t(i)] = *v;
        pos = comma + 1;
    }
    return out;
}

std::string formatFour(const std::array<int, 4>& v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", v[0], v[1], v[2], v[3]);
    return buf;
}

} // namespace

std::optional<WindowPlacement> SettingsStore::readPlacement(const std::string& section) const
{
    const IniFile* ini = &document().ini;
    const auto norm = ini->value(section, "NormPos");
    const auto rect = norm ? parseFour(*norm) : std::nullopt;
    // NormPos is required; each other key that is missing or does not parse keeps the
    // WindowPlacement default.
    if (!rect)
        return std::nullopt;
    WindowPlacement p;
    p.normPos = *rect;
    if (auto v = ini->value(section, "Flags"); v && parseIniInt(*v))
        p.flags = *parseIniInt(*v);
    if (auto v = ini->value(section, "ShowCmd"); v && parseIniInt(*v))
        p.showCmd = *parseIniInt(*v);
    if (auto v = ini->value(section, "PixelsPerInch"); v && parseIniInt(*v))
        p.pixelsPerInch = *parseIniInt(*v);
    if (auto v = ini->value(section, "MinMaxPos"); v && parseFour(*v))
        p.minMaxPos = *parseFour(*v);
    // Any non-zero integer counts as visible.
    if (auto v = ini->value(section, "Visible"); v && parseIniInt(*v))
        p.visible = *parseIniInt(*v) != 0;
    return p;
}

std::string SettingsStore::writeSection(
    const std::string& section, const WindowPlacement* placement, const std::vector<SettingsEntry>& entries) const
{
    Document& doc = document();
    // Said once at start and once at exit by the program; each window's save stays silent.
    if (!doc.problem.empty())
        return std::string();
    // Changes go to a copy so that a failed write leaves the cached document matching the file.
    IniFile ini = doc.ini;
    if (placement) {
        // In a new section the placement keys appear in this order, ahead of the entries.
        ini.setValue(section, "FormVersion", "0");
        ini.setValue(section, "Flags", std::to_string(placement->flags));
        ini.setValue(section, "ShowCmd", std::to_string(placement->showCmd));
        ini.setValue(section, "PixelsPerInch", std::to_string(placement->pixelsPerInch));
        ini.setValue(section, "MinMaxPos", formatFour(placement->minMaxPos));
        ini.setValue(section, "NormPos", formatFour(placement->normPos));
        ini.setValue(section, "Visible", placement->visible ? "1" : "0");
    }
    for (const auto& [key, value] : entries)
        ini.setValue(section, key, value);

    try {
        writeFileAtomically(m_path, ini.serialize());
    } catch (const FileError& e) {
        // The cached document and identity stay as they were before the call.
        return "Не удаётся записать файл настроек " + m_path + ": " + systemReason(e.error()) + ".";
    }
    doc.ini = std::move(ini);
    // Refreshing the identity makes the next document() treat this write as unchanged instead of
    // re-reading it.
    doc.identity = identityOf(m_path);
    return std::string();
}

std::string iniBool(bool value)
{
    return value ? "True" : "False";
}

std::optional<bool> parseIniBool(const std::string& text)
{
    // Case-insensitive, so "true" and "FALSE" are accepted; any integer also counts, "0" as false
    // and "2" as true.
    if (iniNamesEqual(text, "True"))
        return true;
    if (iniNamesEqual(text, "False"))
        return false;
    if (auto v = parseIniInt(text))
        return *v != 0;
    return std::nullopt;
}

std::optional<int> parseIniInt(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars takes no leading '+', so one is skipped here: " +5 " gives 5, while "++5", "- 5"
    // or a value out of int range give nothing.
    if (*begin == '+')
        ++begin;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace sift
