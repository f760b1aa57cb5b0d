#pragma once

#include "settings/settings_store.h"

#include <string>
#include <vector>

namespace sift {

/// The laboratory's own settings, in the section "lab" of the settings file that both programs
/// read: the sieve series of the sieve-equivalent table (key SieveApertures, micrometres as
/// "45, 63, 90") and the operator named in the analysis report (key Operator, raw text).
inline constexpr const char kLabSection[] = "lab";
inline constexpr const char kSieveAperturesKey[] = "SieveApertures";
inline constexpr const char kOperatorKey[] = "Operator";

/// The stored sieve series; the default series when the key is missing or does not parse.
std::vector<double> storedSieveApertures(const SettingsStore& store);
/// Stores the series; returns "" or the store's error message.
std::string storeSieveApertures(const SettingsStore& store, const std::vector<double>& aperturesUm);

/// The stored operator's name; empty when none was stored.
std::string storedOperator(const SettingsStore& store);
/// Stores the operator's name (line breaks become spaces); returns "" or the store's error message.
std::string storeOperator(const SettingsStore& store, std::string name);

} // namespace sift
