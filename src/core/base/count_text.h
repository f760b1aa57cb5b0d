#pragma once

#include <cstdint>
#include <string>

namespace sift {

/// n with its digits grouped by threes with a space ("4 154"), as the program writes counts.
inline std::string groupedDigits(uint64_t n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

/// n and the Russian noun in its form for n: one for 1, 21, 101 (not 11), few for 2..4, 22..24 (not
/// 12..14), many for the rest ("1 частица", "3 частицы", "11 частиц", "4 154 частицы").
inline std::string countedNoun(uint64_t n, const char* one, const char* few, const char* many)
{
    const uint64_t tens = n % 100;
    const uint64_t units = n % 10;
    const char* noun = many;
    if (units == 1 && tens != 11)
        noun = one;
    else if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        noun = few;
    return groupedDigits(n) + " " + noun;
}

/// "Отброшено фильтром: 4 154 частицы": how many particles the perimeter filter dropped.
inline std::string filteredParticlesMessage(uint64_t n)
{
    return "Отброшено фильтром: " + countedNoun(n, "частица", "частицы", "частиц");
}

} // namespace sift
