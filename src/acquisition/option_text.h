#pragma once

#include <string>

namespace sift::scan {

/// A text of a SANE backend (an option's title or description, a choice of a list) in the
/// language of the user's locale, from the "sane-backends" message catalogue as SANE's own
/// frontends take it; the text itself where the catalogue has none. The value sent back to the
/// device is always the untranslated choice.
std::string translatedOptionText(const std::string& text);

} // namespace sift::scan
