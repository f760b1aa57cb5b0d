#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sift {

/// An INI document in memory: "[section]" lines and "key=value" lines. Section and key names
/// compare case-insensitively (ASCII).
///
/// Every line keeps its bytes and its own line end (LF, CR LF, or none for a last line without
/// one): serialize() of a parsed document that was not changed gives the parsed text back byte
/// for byte, and after changes only the lines of the changed keys differ. A changed key is
/// written "key=value" with the key as spelled in the file; new lines and sections take the line
/// end of the file's first line (LF for a file without any).
class IniFile {
public:
    /// Parses text. Never fails: a line that is not a section header and holds no '=' is kept as
    /// an opaque line.
    static IniFile parse(const std::string& text);
    /// The text of the document (see the class comment); new sections come after a blank line.
    std::string serialize() const;

    /// The value of a key, or nothing when the section or key is missing. Values are raw text
    /// after the first '=' (surrounding blanks of the key are ignored, the value is kept as is).
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    /// Sets a value: replaced in place when the key exists, else appended at the end of the
    /// section; a missing section is appended at the end of the file.
    void setValue(const std::string& section, const std::string& key, const std::string& value);
    /// Removes one key; nothing happens when it is missing.
    void removeKey(const std::string& section, const std::string& key);
    bool hasSection(const std::string& section) const;
    /// Key names of a section in file order.
    std::vector<std::string> keys(const std::string& section) const;

private:
    struct Line {
        std::string key; // empty for opaque lines
        std::string value;
        std::string raw; // the line as read, without its line end (empty for a line made here)
        std::string end; // its line end as read
        bool edited = false; // written as key=value, not as raw
    };
    struct Section {
        std::string name; // empty for the lines before the first header
        std::string header; // the header line as read, without its line end
        std::string end;
        std::vector<Line> lines;
        bool added = false; // created by setValue rather than parsed
    };
    Section* find(const std::string& section);
    const Section* find(const std::string& section) const;

    std::vector<Section> m_sections;
    std::string m_newline = "\n";
};

/// Case-insensitive ASCII comparison used for section and key names.
bool iniNamesEqual(const std::string& a, const std::string& b);

} // namespace sift
