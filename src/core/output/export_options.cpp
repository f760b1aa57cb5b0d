/*
 * Adjusts the decimal separator of a single exported cell.
 */
#include "output/export_options.h"

namespace sift {

std::string exportCell(const std::string& cell, const ExportOptions& options)
{
    if (options.unitsArePixels)
        return cell;
    const char from = options.decimalComma ? '.' : ',';
    std::string text = cell;
    const std::size_t at = text.find(from);
    // Only the first separator changes; for example, "3.75" becomes "3,75" with decimalComma.
    if (at != std::string::npos)
        text[at] = options.decimalComma ? ',' : '.';
    return text;
}

} // namespace sift
