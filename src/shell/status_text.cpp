/*
 * Builds the texts of the status bar's panels and reads memory figures. Hints are split into
 * tool-tip and status parts, and /proc/meminfo text becomes a MemoryInfo that both memory
 * functions read. Percentage, elapsed-time and progress strings are built for the other panels.
 */
#include "shell/status_text.h"

#include <cmath>
#include <sstream>

namespace sift {

HintParts splitHint(const std::string& hint)
{
    // Only the first bar splits: "a|b|c" gives short "a" and long "b|c".
    const std::size_t bar = hint.find('|');
    if (bar == std::string::npos)
        return { hint, hint };
    return { hint.substr(0, bar), hint.substr(bar + 1) };
}

std::optional<MemoryInfo> parseMemInfo(const std::string& text)
{
    std::optional<uint64_t> total, available, free;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        // A line such as "MemTotal:  16384 kB" yields 16384 and leaves the unit unread; a later
        // duplicate key overwrites an earlier one.
        std::istringstream value(line.substr(colon + 1));
        uint64_t kib = 0;
        if (!(value >> kib))
            continue;
        if (key == "MemTotal")
            total = kib;
        else if (key == "MemAvailable")
            available = kib;
        else if (key == "MemFree")
            free = kib;
    }
    if (!total || *total == 0)
        return std::nullopt;
    MemoryInfo info;
    info.totalKiB = *total;
    info.availableKiB = available ? *available : free.value_or(0);
    // The clamp keeps memoryLoadPercent from going below 0.
    if (info.availableKiB > info.totalKiB)
        info.availableKiB = info.totalKiB;
    return info;
}

int memoryLoadPercent(const MemoryInfo& info)
{
    if (info.totalKiB == 0)
        return 0;
    // Truncating division: 1999 of 8000 KiB available gives 24, so the load is 76.
    return 100 - int(info.availableKiB * 100 / info.totalKiB);
}

std::string memoryIndicatorText(const MemoryInfo& info)
{
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on " " + std::string temporaries.
    std::string text(" ");
    text += std::to_string(info.availableKiB / 1024);
    text += " Мб / ";
    // The figure shown is the available share: 2000 of 8000 KiB prints " 1 Мб / 25%".
    text += std::to_string(100 - memoryLoadPercent(info));
    text += '%';
    return text;
}

std::string percentText(long position, long max)
{
    long percent = 0;
    if (max > 0)
        percent = long(std::nearbyint(double(position) / double(max) * 100.0));
    std::string text(" ");
    text += std::to_string(percent);
    text += '%';
    return text;
}

std::string elapsedTimeText(uint32_t milliseconds, const std::string& decimalSeparator)
{
    // Tenths of a second, halves to even: 1250 ms -> 12 tenths, 1350 ms -> 14 tenths.
    const auto tenths = uint64_t(std::nearbyint(double(milliseconds) / 100.0));
    std::string text(" Время выполнения операции: ");
    // Whole seconds, then the tenths digit: 1350 ms gives "1", the separator, then "4".
    text += std::to_string(tenths / 10);
    text += decimalSeparator;
    text += std::to_string(tenths % 10);
    text += " сек.";
    return text;
}

std::string progressMessage(bool cancellable)
{
    return cancellable ? " Идёт обработка данных. Нажмите \"Esc\" для отмены..." : " Идёт обработка данных...";
}

} // namespace sift
