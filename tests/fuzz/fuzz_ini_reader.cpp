// libFuzzer target: the settings file reader. Any text parses; an unchanged document gives its text
// back byte for byte; after setting a key, the key reads back and a second parse of the written
// text agrees with the first on every key.
//
// Build and run: scripts/fuzz (see there).

#include "settings/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    sift::IniFile ini = sift::IniFile::parse(text);
    if (ini.serialize() != text)
        std::abort();

    ini.setValue("main", "ShowLogoScreen", "True");
    ini.setValue("Fuzz Section", "Key", "value = with = signs");
    const std::string written = ini.serialize();
    const sift::IniFile again = sift::IniFile::parse(written);
    if (again.value("main", "ShowLogoScreen") != "True" || again.value("fuzz section", "KEY") != "value = with = signs")
        std::abort();
    if (again.serialize() != written)
        std::abort();
    return 0;
}
