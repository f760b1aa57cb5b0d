#pragma once

#include "settings/ini_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sift {

/// Where a window was on screen, written as the placement keys of its section.
struct WindowPlacement {
    int flags = 0;
    int showCmd = 1;
    int pixelsPerInch = 96;
    std::array<int, 4> minMaxPos { -1, -1, -1, -1 };
    std::array<int, 4> normPos { 0, 0, 0, 0 }; // left, top, right, bottom
    bool visible = false; // 1 when written while the window is being destroyed
};

/// A settings file larger than this is not read (see SettingsStore): the program's own file stays
/// within a few hundred KB.
constexpr std::uint64_t kMaxSettingsFileBytes = std::uint64_t(4) << 20;

/// One stored property or value: the key (control_Property or a value name) and its text.
using SettingsEntry = std::pair<std::string, std::string>;

/// The program's settings file. The file is read and parsed once; every store of the same path
/// in the process shares that document, and it is read again only when the file on disk has
/// changed since (another program wrote it). Each write replaces the file atomically (see
/// AtomicFile): through a link to its target, never over a read-only file.
///
/// A file that exists but cannot be read (a pipe, a file over kMaxSettingsFileBytes included) is never written (that
/// would lose every section the program does not know); neither is a read-only one. problem() then says so, for the
/// program to show at start and at exit, and writeSection() skips the write without an error.
class SettingsStore {
public:
    explicit SettingsStore(std::string path);

    /// Why settings will not be saved (an unreadable or read-only file), one Russian sentence
    /// naming the file; empty when they will.
    std::string problem() const;

    /// $XDG_CONFIG_HOME/siftlab.INI, or ~/.config/siftlab.INI when XDG_CONFIG_HOME is unset or
    /// empty (HOME unset: the current folder).
    static std::string defaultPath();

    const std::string& path() const { return m_path; }

    /// Reads one key; nothing when the file, section or key is missing or the file is unreadable.
    std::optional<std::string> readValue(const std::string& section, const std::string& key) const;
    /// Reads every listed key of a section; missing keys are left out of the result.
    std::vector<SettingsEntry> readSection(const std::string& section, const std::vector<std::string>& keys) const;
    /// Reads the placement keys; nothing when NormPos is missing or malformed.
    std::optional<WindowPlacement> readPlacement(const std::string& section) const;

    /// Writes the placement keys (when given) and then the entries in order into the section,
    /// keeping every other section and key byte for byte. The file is replaced atomically. Returns
    /// an empty string on success or when the file is not to be written (see problem()), else a
    /// one-line error message naming the file and the system's reason.
    std::string writeSection(
        const std::string& section, const WindowPlacement* placement, const std::vector<SettingsEntry>& entries) const;

    /// Forgets every loaded document, so that the next use reads the files again (for tests).
    static void forgetLoadedFiles();

    /// The parsed file shared by the stores of one path (defined in the .cpp).
    struct Document;

private:
    Document& document() const;
    std::string m_path;
};

/// "True" or "False".
std::string iniBool(bool value);
/// Parses "True"/"False" (any case) and the integers 0/1 (nonzero true); nothing for other text.
std::optional<bool> parseIniBool(const std::string& text);
/// Parses a decimal 32-bit integer with optional sign and surrounding blanks; nothing otherwise.
std::optional<int> parseIniInt(const std::string& text);

} // namespace sift
