#pragma once

// Argument handling shared by the commands.

#include "analysis/shape_measures.h"
#include "imaging/picture.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

/// A whole number in low..high given to option; throws UsageError naming the option otherwise.
int wholeNumberOption(const std::string& option, const std::string& text, int low, int high);

/// The value of --background: "black" (bright pixels are particles) or "white"; UsageError otherwise.
bool blackBackgroundOption(const std::string& text);

/// The background of a freshly loaded picture as the program detects it when it opens a file.
bool detectedBlackBackground(const sift::Picture& picture);

/// The value of --measures: "standard" or "extended" (the shape measures beside the table); UsageError
/// otherwise.
sift::Measures measuresOption(const std::string& text);

/// The CSV columns the extended measures add, with a leading comma: ",ecd,feret_max,...".
extern const char kExtendedMeasuresHeader[];
/// Appends the extended measures of one particle as ",ecd,feret_max,feret_min,perimeter_est,circularity,
/// aspect" (lengths in pixels with 3 decimals, the ratios with 4).
void appendExtendedMeasures(std::string& csv, const sift::ShapeMeasures& m);

/// Removes every plain flag `flag` (an option without a value) from args; whether there was one.
bool takeFlag(std::vector<std::string>& args, const std::string& flag);

/// Splits args into options with a value ("--name value" or "--name=value") and plain arguments.
struct ParsedArguments {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> files;
};
/// Options not in known are refused with UsageError, as is an option missing its value. "--" ends
/// the options: every argument after it is a file.
ParsedArguments parseArguments(const std::vector<std::string>& args, const std::vector<std::string>& known);

} // namespace cli
