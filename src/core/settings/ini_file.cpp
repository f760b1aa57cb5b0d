/*
 * Implements IniFile: parse splits text into sections of lines, each keeping its raw bytes and its
 * own line end, and serialize writes them back, raw for untouched lines and as key=value for
 * edited ones. The first Section of a parsed document is an unnamed holder for the lines before
 * the first header; find skips it, so those lines are never read or set as a section. setValue
 * edits a line in place or inserts lines and sections marked for serialize to format; value, keys
 * and removeKey match names with iniNamesEqual.
 */
#include "settings/ini_file.h"

#include <algorithm>

namespace sift {

namespace {

// Only spaces and tabs are stripped; a CR is removed by parse before lines are trimmed.
std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// ASCII only, independent of locale: bytes outside A-Z, UTF-8 bytes included, must match exactly.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

bool iniNamesEqual(const std::string& a, const std::string& b)
{
    // The size check comes first, so std::equal never reads past the end of b.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

IniFile IniFile::parse(const std::string& text)
{
    IniFile ini;
    // The holder for lines before the first header.
    ini.m_sections.push_back(Section {});
    bool firstLine = true;
    std::size_t pos = 0;
    // A text ending in a line end yields no extra empty line: for "a=1\n" pos reaches the size
    // after one line whose end is "\n".
    while (pos < text.size()) {
        std::size_t next = text.find('\n', pos);
        std::string end;
        std::string line;
        if (next == std::string::npos) {
            line = text.substr(pos);
            next = text.size();
        } else {
            line = text.substr(pos, next - pos);
            const bool crlf = !line.empty() && line.back() == '\r';
            if (crlf)
                line.pop_back();
            // The end is copied from the text itself ("\r\n" or "\n"), so a file with mixed line
            // ends keeps each one.
            end = text.substr(next - (crlf ? 1 : 0), crlf ? 2 : 1);
            ++next;
        }
        pos = next;
        // Only the first line sets the file's newline; a file whose only line has no end keeps the
        // default "\n".
        if (firstLine && !end.empty())
            ini.m_newline = end;
        firstLine = false;
        const std::string trimmed = trim(line);
        // The name is the text between '[' and the first ']'; anything after ']' survives only in
        // the header's raw text. "  [lab] ;x" gives the name "lab".
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.find(']') != std::string::npos) {
            ini.m_sections.push_back(Section { trimmed.substr(1, trimmed.find(']') - 1), line, end, {}, false });
            continue;
        }
        const auto eq = line.find('=');
        // A key line needs non-blank text before '=' and must not start with ';'. The key is
        // trimmed but the value is kept as is, so " a = 1" gives key "a" and value " 1"; "; a=b"
        // stays opaque.
        if (eq != std::string::npos && !trim(line.substr(0, eq)).empty() && trimmed.front() != ';')
            ini.m_sections.back().lines.push_back(
                Line { trim(line.substr(0, eq)), line.substr(eq + 1), line, end, false });
        else
            ini.m_sections.back().lines.push_back(Line { {}, {}, line, end, false });
    }
    return ini;
}

std::string IniFile::serialize() const
{
    std::string out;
    // A last line read without a line end gets one when anything follows it: the end of the
    // line before it.
    bool open = false;
    std::string lastEnd = m_newline;
    const auto put = [&](const std::string& text, const std::string& end) {
        if (open)
            out += lastEnd;
        out += text;
        out += end;
        open = end.empty();
        if (!end.empty())
            lastEnd = end;
    };
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        // The holder section (i == 0) has no header line to write.
        if (i > 0) {
            if (s.added) {
                // A section added by setValue is set off from the text before it by one blank line.
                if (open)
                    put("", m_newline);
                // A blank line already there, in the file's own newline or as plain "\n\n", is not
                // doubled: after "x=1\n\n" the header follows directly.
                if (!out.empty() && !out.ends_with(m_newline + m_newline) && !out.ends_with("\n\n"))
                    put("", m_newline);
                put("[" + s.name + "]", m_newline);
            } else {
                put(s.header, s.end);
            }
        }
        for (const Line& l : s.lines) {
            if (l.edited)
                put(l.key + "=" + l.value, l.end.empty() ? m_newline : l.end);
            else
                put(l.raw, l.end);
        }
    }
    return out;
}

IniFile::Section* IniFile::find(const std::string& section)
{
    for (Section& s : m_sections)
        if (&s != &m_sections.front() && iniNamesEqual(s.name, section))
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const std::string& section) const
{
    // Reuses the non-const search; the result is only handed out as const.
    return const_cast<IniFile*>(this)->find(section);
}

std::optional<std::string> IniFile::value(const std::string& section, const std::string& key) const
{
    if (const Section* s = find(section))
        for (const Line& l : s->lines)
            if (!l.key.empty() && iniNamesEqual(l.key, key))
                return l.value;
    return std::nullopt;
}

void IniFile::setValue(const std::string& section, const std::string& key, const std::string& value)
{
    Section* s = find(section);
    if (!s) {
        // A default-constructed IniFile has no sections; the holder is added so that find, which
        // skips the first section, can still find the new one.
        if (m_sections.empty())
            m_sections.push_back(Section {});
        m_sections.push_back(Section { section, {}, {}, {}, true });
        s = &m_sections.back();
    }
    for (Line& l : s->lines)
        if (!l.key.empty() && iniNamesEqual(l.key, key)) {
            // An unchanged value keeps its line as it was (blanks around '=' included).
            if (l.value != value) {
                l.value = value;
                l.edited = true;
            }
            return;
        }
    // Append after the last key, so trailing blank lines stay between sections.
    auto at = s->lines.end();
    // The new key goes above trailing blank lines: with lines "a=1", "" it lands between them.
    // Comment lines are not blank and stay above it.
    while (at != s->lines.begin() && std::prev(at)->key.empty() && trim(std::prev(at)->raw).empty())
        --at;
    // The new line ends as its neighbours do.
    std::string end = s->end.empty() ? m_newline : s->end;
    // The previous line's end wins; otherwise the header's end, or the file's newline for an added
    // section.
    if (at != s->lines.begin() && !std::prev(at)->end.empty())
        end = std::prev(at)->end;
    s->lines.insert(at, Line { key, value, {}, end, true });
}

void IniFile::removeKey(const std::string& section, const std::string& key)
{
    if (Section* s = find(section))
        std::erase_if(s->lines, [&](const Line& l) { return !l.key.empty() && iniNamesEqual(l.key, key); });
}

bool IniFile::hasSection(const std::string& section) const
{
    return find(section) != nullptr;
}

std::vector<std::string> IniFile::keys(const std::string& section) const
{
    std::vector<std::string> out;
    if (const Section* s = find(section))
        for (const Line& l : s->lines)
            if (!l.key.empty())
                out.push_back(l.key);
    return out;
}

} // namespace sift
