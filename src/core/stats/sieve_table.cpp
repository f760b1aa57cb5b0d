/*
 * Computes sieve passing shares from particle widths and lengths, and reads and writes aperture
 * lists as text. sieveTable sorts the particles by width once and keeps a prefix sum of their
 * volumes, so each aperture costs one binary search. parseSieveList and sieveListText round-trip a
 * list through its comma-separated form.
 */
#include "stats/sieve_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace sift {

std::vector<SievePassing> sieveTable(
    const std::vector<double>& widthsUm, const std::vector<double>& lengthsUm, const std::vector<double>& aperturesUm)
{
    if (widthsUm.size() != lengthsUm.size())
        throw std::invalid_argument("sieveTable: one length per width");
    const std::size_t n = widthsUm.size();
    // Particles by width ascending, with the running volume; a sieve then passes a prefix.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorting indices rather than values keeps each width paired with its own length.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return widthsUm[a] < widthsUm[b]; });
    std::vector<double> sortedWidths(n);
    std::vector<double> volumeUpTo(n + 1, 0.0); // volumeUpTo[k]: the first k particles; pi/6 left out
    for (std::size_t k = 0; k < n; ++k) {
        // A negative width counts as 0 in the volume and the length is raised to the width.
        // sortedWidths still keeps the raw width, so the search compares the widths as given.
        const double w = std::max(0.0, widthsUm[order[k]]);
        const double l = std::max(w, lengthsUm[order[k]]);
        sortedWidths[k] = widthsUm[order[k]];
        volumeUpTo[k + 1] = volumeUpTo[k] + l * w * w;
    }
    const double totalVolume = volumeUpTo[n];
    std::vector<SievePassing> table;
    table.reserve(aperturesUm.size());
    for (const double aperture : aperturesUm) {
        // upper_bound counts the widths not above the aperture, so a particle exactly as wide as
        // the mesh passes. Widths 40, 45 and 50 at aperture 45 give passing 2 and Q0 2/3.
        const std::size_t passing
            = std::size_t(std::upper_bound(sortedWidths.begin(), sortedWidths.end(), aperture) - sortedWidths.begin());
        SievePassing row;
        row.apertureUm = aperture;
        row.passingQ0 = n > 0 ? double(passing) / double(n) : 0;
        row.passingQ3 = totalVolume > 0 ? volumeUpTo[passing] / totalVolume : 0;
        table.push_back(row);
    }
    return table;
}

std::optional<std::vector<double>> parseSieveList(const std::string& text)
{
    std::vector<double> list;
    std::size_t i = 0;
    const auto separator = [](char c) { return c == ',' || c == ';' || c == ' ' || c == '\t'; };
    while (i < text.size()) {
        if (separator(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !separator(text[end]))
            ++end;
        double value = 0;
        const auto [ptr, error] = std::from_chars(text.data() + i, text.data() + end, value);
        // from_chars must consume the whole token, so "45um" fails the whole list. It accepts
        // neither a leading '+' nor a comma as decimal point.
        if (error != std::errc() || ptr != text.data() + end || !std::isfinite(value) || value <= 0 || value > 100000)
            return std::nullopt;
        list.push_back(value);
        i = end;
    }
    if (list.empty())
        return std::nullopt;
    std::sort(list.begin(), list.end());
    // unique after sort drops exact repeats only; "45" and "45.0" parse to the same double and
    // merge.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

std::string sieveListText(const std::vector<double>& aperturesUm)
{
    std::string text;
    for (const double a : aperturesUm) {
        char buffer[32];
        // to_chars without a format writes the shortest text that reads back as the same double,
        // so parseSieveList restores the exact values.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, a);
        if (!text.empty())
            text += ", ";
        text.append(buffer, written.ptr);
    }
    return text;
}

} // namespace sift
