/*
 * Turns the key/value pairs of section "options" into StoredDisplayOptions, adjusts the background
 * choice, maps the result to the workspace's DisplayOptions and writes the stored form back.
 * applyStoredDisplayOptions runs the chain in order: readSection with displayOptionKeys(),
 * parseStoredDisplayOptions, withBackgroundOverride, then displayOptionsFrom and writeSection with
 * storedDisplayOptionEntries. Parsing keeps a field's default for a key that is missing or does
 * not convert, so the entries written back hold all eight keys with values the parser accepts.
 */
#include "settings/display_options.h"

namespace sift {

const std::vector<std::string>& displayOptionKeys()
{
    // Built once on first call and returned by reference; its order matches the entries
    // storedDisplayOptionEntries writes.
    static const std::vector<std::string> keys = {
        "BLogo_Checked",
        "BFon_Checked",
        "RBBlack_Checked",
        "RBWhite_Checked",
        "CFill1_Selected",
        "CFill2_Selected",
        "CLine_Selected",
        "CText_Selected",
    };
    return keys;
}

namespace {

void takeBool(const std::string& text, bool& target)
{
    // A value that does not convert leaves target as it was, which is the default unless an
    // earlier entry for the same key converted.
    if (const auto v = parseIniBool(text))
        target = *v;
}

// A colour is a 24-bit RGB value; system colour codes (top byte set) and negative numbers do not
// name a colour the analyses could paint with, so they are skipped like any unconvertible value.
void takeColour(const std::string& text, uint32_t& target)
{
    // For example "16777215" (0xFFFFFF) is taken, while "16777216", "-1" or "12abc" leave the
    // colour as it was.
    if (const auto v = parseIniInt(text); v && *v >= 0 && *v <= 0xFFFFFF)
        target = uint32_t(*v);
}

} // namespace

StoredDisplayOptions parseStoredDisplayOptions(const std::vector<SettingsEntry>& entries)
{
    StoredDisplayOptions s;
    // Keys match case-insensitively, and any key not listed here is ignored.
    for (const auto& [key, value] : entries) {
        if (iniNamesEqual(key, "BLogo_Checked"))
            takeBool(value, s.logoChecked);
        else if (iniNamesEqual(key, "BFon_Checked"))
            takeBool(value, s.transparentChecked);
        else if (iniNamesEqual(key, "RBBlack_Checked"))
            takeBool(value, s.blackChecked);
        else if (iniNamesEqual(key, "RBWhite_Checked"))
            takeBool(value, s.whiteChecked);
        else if (iniNamesEqual(key, "CFill1_Selected"))
            takeColour(value, s.fill1);
        else if (iniNamesEqual(key, "CFill2_Selected"))
            takeColour(value, s.fill2);
        else if (iniNamesEqual(key, "CLine_Selected"))
            takeColour(value, s.line);
        else if (iniNamesEqual(key, "CText_Selected"))
            takeColour(value, s.text);
    }
    return s;
}

std::vector<SettingsEntry> storedDisplayOptionEntries(const StoredDisplayOptions& s)
{
    // Colours go out as unsigned decimals and booleans as "True"/"False", the forms takeColour and
    // takeBool read back.
    return {
        { "BLogo_Checked", iniBool(s.logoChecked) },
        { "BFon_Checked", iniBool(s.transparentChecked) },
        { "RBBlack_Checked", iniBool(s.blackChecked) },
        { "RBWhite_Checked", iniBool(s.whiteChecked) },
        { "CFill1_Selected", std::to_string(s.fill1) },
        { "CFill2_Selected", std::to_string(s.fill2) },
        { "CLine_Selected", std::to_string(s.line) },
        { "CText_Selected", std::to_string(s.text) },
    };
}

StoredDisplayOptions withBackgroundOverride(StoredDisplayOptions s, BackgroundOverride override)
{
    switch (override) {
    case BackgroundOverride::None:
        break;
    case BackgroundOverride::Dark:
        s.blackChecked = true;
        s.whiteChecked = false;
        break;
    case BackgroundOverride::Light:
        s.blackChecked = false;
        s.whiteChecked = true;
        break;
    // blackChecked flips first and whiteChecked follows the new value, so even a stored pair with
    // both set or neither set ends with exactly one set: black true, white true gives black false,
    // white true.
    case BackgroundOverride::Opposite:
        s.blackChecked = !s.blackChecked;
        s.whiteChecked = !s.blackChecked;
        break;
    }
    return s;
}

DisplayOptions displayOptionsFrom(const StoredDisplayOptions& s)
{
    // logoChecked and whiteChecked have no field here; backgroundIsBlack alone carries the
    // background choice.
    DisplayOptions o;
    o.darkFillColour = s.fill1;
    o.lightFillColour = s.fill2;
    o.lineColour = s.line;
    o.textColour = s.text;
    o.transparentText = s.transparentChecked;
    o.backgroundIsBlack = s.blackChecked;
    return o;
}

AppliedDisplayOptions applyStoredDisplayOptions(const SettingsStore& store, BackgroundOverride override)
{
    // The override is applied before both the mapping and the write-back, so it is stored in the
    // file, not only used for this run.
    const StoredDisplayOptions stored = withBackgroundOverride(
        parseStoredDisplayOptions(store.readSection(kOptionsSection, displayOptionKeys())), override);
    AppliedDisplayOptions result;
    result.options = displayOptionsFrom(stored);
    // writeSection returns an empty string both on success and when the store's problem() forbids
    // writing, so writeError is filled only by a failed write.
    result.writeError = store.writeSection(kOptionsSection, nullptr, storedDisplayOptionEntries(stored));
    return result;
}

} // namespace sift
