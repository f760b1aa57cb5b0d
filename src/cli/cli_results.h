#pragma once

#include "analysis/auto_threshold.h"
#include "analysis/file_batch.h"

#include "base/display_values.h"
#include "imaging/picture.h"
#include "output/results_table.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cli {

/// The data rows of a particle table as CSV: a header line, then one line per row with the first
/// columns cells (number, length, width, area, perimeter and, for six columns, the light area).
std::string particleCsv(const sift::ResultsTable& table, const std::string& header, int columns);

/// Writes the results file of table to path, as "Сохранить как..." writes it; throws on failure.
void writeResultsFile(const sift::ResultsTable& table, const std::string& path);

/// Saves picture as DIR/name (BMP), creating DIR when missing.
void savePictureIn(const sift::Picture& picture, const std::string& dir, const std::string& name);

/// Loads IN for an analysis of colour pictures: 24 bits as it is, 4 and 8 bits converted to 24 bits;
/// an empty picture or another depth is a UsageError with emptyMessage or "Изображение должно быть
/// цветное.".
sift::Picture loadColourPicture(const std::string& in, const std::string& emptyMessage);

/// The command line of an analysis of colour pictures (grain, groats): the command's own options,
/// then --background, --images DIR, --results FILE and exactly one picture IN.
struct ColourAnalysisArguments {
    /// The command's own options with their values, in the order given.
    std::vector<std::pair<std::string, std::string>> own;
    std::optional<bool> blackBackground;
    std::optional<std::string> imagesDir;
    std::optional<std::string> resultsPath;
    /// --auto otsu|triangle|valley: the level from the picture's brightness histogram.
    std::optional<sift::AutoThresholdMethod> autoMethod;
    /// --separate: touching particles are separated before the analysis.
    bool separate = false;
    std::string in;
};

/// Parses args for `command` with its own valued options ownOptions besides the shared ones;
/// throws UsageError for an unknown option, a bad --background or not exactly one picture.
ColourAnalysisArguments parseColourAnalysis(
    const std::vector<std::string>& args, std::vector<std::string> ownOptions, const std::string& command);

/// The level T of an analysis whose particles are brighter than T on a black background, darker than
/// 255 - T on a white one, from the picture's histogram by the method (autoLevel's split t: T = t on
/// black, 254 - t on white), within lowest .. highest; says it on stderr as "siftlab-cli COMMAND: уровень
/// Оцу: t, порог T". A histogram without a level is a UsageError.
int autoAnalysisLevel(const sift::Picture& picture, sift::AutoThresholdMethod method, bool blackBackground,
    const std::string& command, int lowest, int highest);

/// The method named by --auto VALUE; a UsageError for another name.
sift::AutoThresholdMethod autoMethodOption(const std::string& value);

/// Says on stderr the level a run over files chose for each of them: "siftlab-cli COMMAND: FILE:
/// уровень Оцу: t" (with ", порог T" where the command's level is T = t + offset, offset not 0), or
/// "siftlab-cli COMMAND: FILE: уровень не найден по гистограмме яркости (Оцу), MISSING".
void reportFileLevels(const std::string& command, const std::vector<std::string>& files,
    const std::vector<sift::BatchFileLevel>& levels, sift::AutoThresholdMethod method, int offset,
    const std::string& missing);

/// The display options of a picture: the background given on the command line, else the one
/// detected, as when the program opens the picture.
sift::DisplayOptions displayFor(const sift::Picture& picture, std::optional<bool> blackBackground);

} // namespace cli
