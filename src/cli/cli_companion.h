#pragma once

#include <string>
#include <vector>

namespace cli {

/// The companion program siftlab-lab, which carries the commands that need Qt: the absolute path of
/// "siftlab-lab" in the folder of this executable (never a PATH search). Throws UsageError, in
/// Russian, when that file is missing or cannot be run.
std::string companionPath();

/// Runs siftlab-lab with args (as separate arguments, no shell, so any file name passes), sharing
/// standard input, output and error, and returns its exit status (128 + the signal when it was
/// killed). Throws UsageError when it cannot be started.
int runCompanion(const std::vector<std::string>& args);

} // namespace cli
