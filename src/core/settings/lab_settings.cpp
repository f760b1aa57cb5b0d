/*
 * Reads and writes the laboratory's sieve series and operator name in section "lab" through
 * SettingsStore; each setter writes only its own key with writeSection and no placement, so other
 * keys and sections keep their text.
 */
#include "settings/lab_settings.h"

#include "stats/sieve_table.h"

#include <algorithm>

namespace sift {

std::vector<double> storedSieveApertures(const SettingsStore& store)
{
    if (const auto text = store.readValue(kLabSection, kSieveAperturesKey))
        if (const auto list = parseSieveList(*text))
            return *list;
    return kDefaultSieveAperturesUm;
}

std::string storeSieveApertures(const SettingsStore& store, const std::vector<double>& aperturesUm)
{
    return store.writeSection(kLabSection, nullptr, { { kSieveAperturesKey, sieveListText(aperturesUm) } });
}

std::string storedOperator(const SettingsStore& store)
{
    // A missing key and an empty stored value both give an empty string.
    return store.readValue(kLabSection, kOperatorKey).value_or(std::string());
}

std::string storeOperator(const SettingsStore& store, std::string name)
{
    // One INI line: a line break would end the value and start a stray key.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return store.writeSection(kLabSection, nullptr, { { kOperatorKey, name } });
}

} // namespace sift
