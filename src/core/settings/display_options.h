#pragma once

#include "base/display_values.h"
#include "settings/settings_store.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sift {

/// The settings section that holds the display options.
inline constexpr const char* kOptionsSection = "options";

/// The stored properties of the display options dialog, as they stand in section "options".
/// Defaults are the dialog's designed values.
struct StoredDisplayOptions {
    bool logoChecked = true; // BLogo.Checked
    bool transparentChecked = false; // BFon.Checked
    bool blackChecked = true; // RBBlack.Checked
    bool whiteChecked = false; // RBWhite.Checked
    uint32_t fill1 = 255; // CFill1.Selected
    uint32_t fill2 = 65535; // CFill2.Selected
    uint32_t line = 0; // CLine.Selected
    uint32_t text = 0; // CText.Selected

    bool operator==(const StoredDisplayOptions&) const = default;
};

/// How the stored background choice is replaced before the options are taken.
enum class BackgroundOverride { None, Dark, Light, Opposite };

/// The keys of section "options" in the order the dialog writes them (BLogo_Checked ... CText_Selected).
const std::vector<std::string>& displayOptionKeys();

/// Reads the stored options from key/value pairs of section "options": a missing key keeps the
/// default, a value that does not convert is skipped (booleans "True"/"False" or 0/1; colours
/// decimal integers 0..0xFFFFFF).
StoredDisplayOptions parseStoredDisplayOptions(const std::vector<SettingsEntry>& entries);
/// The entries written back to section "options", in displayOptionKeys() order.
std::vector<SettingsEntry> storedDisplayOptionEntries(const StoredDisplayOptions& stored);

/// Applies a background override: Dark checks RBBlack and clears RBWhite, Light the reverse,
/// Opposite negates RBBlack and sets RBWhite to the negation of the new RBBlack.
StoredDisplayOptions withBackgroundOverride(StoredDisplayOptions stored, BackgroundOverride override);
/// The workspace values the options dialog's OK would copy from these stored properties.
DisplayOptions displayOptionsFrom(const StoredDisplayOptions& stored);

/// Outcome of applying the stored options: the values and, when writing back failed, the store's
/// one-line error naming the file (empty on success).
struct AppliedDisplayOptions {
    DisplayOptions options;
    std::string writeError;
};

/// Reads section "options", applies the override, maps the values for the workspace and writes
/// the section back (other keys and sections keep their values; no placement keys are written).
AppliedDisplayOptions applyStoredDisplayOptions(const SettingsStore& store, BackgroundOverride override);

} // namespace sift
