#include "settings/settings_store.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sift {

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
    return "siftlab.INI";
}

std::optional<IniFile> SettingsStore::load() const
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return IniFile::parse(text.str());
}

std::optional<std::string> SettingsStore::readValue(const std::string& section, const std::string& key) const
{
    const auto ini = load();
    if (!ini)
        return std::nullopt;
    return ini->value(section, key);
}

std::vector<SettingsEntry> SettingsStore::readSection(
    const std::string& section, const std::vector<std::string>& keys) const
{
    std::vector<SettingsEntry> out;
    const auto ini = load();
    if (!ini)
        return out;
    for (const std::string& key : keys)
        if (auto v = ini->value(section, key))
            out.emplace_back(key, *v);
    return out;
}

namespace {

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
    const auto ini = load();
    if (!ini)
        return std::nullopt;
    const auto norm = ini->value(section, "NormPos");
    const auto rect = norm ? parseFour(*norm) : std::nullopt;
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
    if (auto v = ini->value(section, "Visible"); v && parseIniInt(*v))
        p.visible = *parseIniInt(*v) != 0;
    return p;
}

std::string SettingsStore::writeSection(
    const std::string& section, const WindowPlacement* placement, const std::vector<SettingsEntry>& entries) const
{
    IniFile ini = load().value_or(IniFile {});
    if (placement) {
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

    const std::string text = ini.serialize();
    const std::string error = "Не удаётся записать файл настроек " + m_path + ".";
    // Write beside the file and rename over it, so a full disk never leaves half a file.
    const std::string temp = m_path + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return error;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), m_path.c_str()) != 0) {
        std::remove(temp.c_str());
        return error;
    }
    return std::string();
}

std::string iniBool(bool value)
{
    return value ? "True" : "False";
}

std::optional<bool> parseIniBool(const std::string& text)
{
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
    if (*begin == '+')
        ++begin;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace sift
