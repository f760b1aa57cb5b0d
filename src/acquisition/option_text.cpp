#include "acquisition/option_text.h"

#include <libintl.h>

#include <mutex>

namespace sift::scan {

std::string translatedOptionText(const std::string& text)
{
    if (text.empty())
        return text; // the empty message id names the catalogue's header
    static std::once_flag utf8;
    std::call_once(utf8, [] { bind_textdomain_codeset("sane-backends", "UTF-8"); });
    return dgettext("sane-backends", text.c_str());
}

} // namespace sift::scan
