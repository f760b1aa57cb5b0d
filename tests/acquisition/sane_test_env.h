#pragma once

// Points the SANE library at a configuration folder of the tests (tests/data/sane/<name>),
// so the scanner tests see only SANE's test backend and never the system's configuration.
// The library reads the folder's name once per process, at its first initialisation: set it
// before the first ScannerManager; a test of another folder needs a process of its own.

#include <cstdlib>
#include <string>

namespace testing_sane {

inline std::string configDir(const std::string& name)
{
    return std::string(SIFTLAB_TEST_DATA) + "/sane/" + name;
}

/// "devices": the test backend with two devices (test:0, test:1); "none": no backend at all.
inline void useConfig(const std::string& name)
{
    ::setenv("SANE_CONFIG_DIR", configDir(name).c_str(), 1);
}

} // namespace testing_sane
