#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sift {

/// The two parts of a "short|long" hint.
struct HintParts {
    std::string shortHint; // tool tip of a toolbar button
    std::string longHint; // text of the status bar's message panel
};

/// Splits a hint at its first '|': the short part is the text before it, the long part the text
/// after it; a hint without '|' is both.
HintParts splitHint(const std::string& hint);

/// Physical memory as the memory indicator needs it, in KiB.
struct MemoryInfo {
    uint64_t totalKiB = 0;
    uint64_t availableKiB = 0;
};

/// Reads MemTotal and MemAvailable (falling back to MemFree when MemAvailable is missing) from the
/// text of /proc/meminfo; nothing when MemTotal is missing or zero.
std::optional<MemoryInfo> parseMemInfo(const std::string& text);

/// Memory load in per cent: 100 - available * 100 / total, truncated.
int memoryLoadPercent(const MemoryInfo& info);

/// The memory panel text: " <available MiB> Мб / <100 - load>%".
std::string memoryIndicatorText(const MemoryInfo& info);

/// The percentage panel text: " <round(position / max * 100)>%" (halves to even); " 0%" when max <= 0.
std::string percentText(long position, long max);

/// The message panel text after an operation: " Время выполнения операции: <seconds> сек." with the
/// seconds rounded to one decimal place (halves to even) and written with the given separator.
std::string elapsedTimeText(uint32_t milliseconds, const std::string& decimalSeparator);

/// The message panel text while a long operation runs; the cancellable one names the Esc key.
std::string progressMessage(bool cancellable);

} // namespace sift
