/*
 * Turns command-line text into typed values for the commands and throws UsageError with a Russian
 * message for anything unknown, malformed or out of range. Commands strip their value-less flags
 * with takeFlag before calling parseArguments, because parseArguments takes the next argument as
 * the value of any known option. The background helpers either read an explicit --background or
 * detect the background from the picture.
 */
#include "cli_options.h"

#include "command.h"
#include "imaging/background.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace cli {

// std::stoi throws on text with no digits and on values outside int; both are caught and marked
// with used = 0, so every failure ends in the same UsageError.
int wholeNumberOption(const std::string& option, const std::string& text, int low, int high)
{
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // used != text.size() rejects trailing text: "12abc" stops at 2 of 5 characters and is
    // refused. std::stoi skips leading whitespace, so " 12" passes as 12.
    if (used == 0 || used != text.size() || value < low || value > high)
        throw UsageError { option + ": нужно целое число от " + std::to_string(low) + " до " + std::to_string(high)
            + ", а не «" + text + "»" };
    return value;
}

sift::Measures measuresOption(const std::string& text)
{
    if (text == "standard")
        return sift::Measures::Standard;
    if (text == "extended")
        return sift::Measures::Extended;
    throw UsageError { "--measures: нужно standard или extended, а не «" + text + "»" };
}

const char kExtendedMeasuresHeader[] = ",ecd,feret_max,feret_min,perimeter_est,circularity,aspect";

void appendExtendedMeasures(std::string& csv, const sift::ShapeMeasures& m)
{
    sift::appendShapeMeasures(csv, m);
}

bool blackBackgroundOption(const std::string& text)
{
    if (text == "black")
        return true;
    if (text == "white")
        return false;
    throw UsageError { "--background: нужно black или white, а не «" + text + "»" };
}

bool detectedBlackBackground(const sift::Picture& picture)
{
    if (picture.format() == sift::PixelFormat::Bit4 || picture.format() == sift::PixelFormat::Bit8) {
        sift::Picture copy = picture; // detection converts these to 24 bits in place
        return sift::detectBackground(copy, copy.width(), copy.height()).isBlack();
    }
    // Formats other than 4 and 8 bit are counted as they are, with no copy.
    return sift::countBackground(picture, picture.width(), picture.height()).isBlack();
}

bool takeFlag(std::vector<std::string>& args, const std::string& flag)
{
    // The remove/erase pair drops every occurrence of flag, so a repeated flag counts once.
    const auto end = std::remove(args.begin(), args.end(), flag);
    const bool found = end != args.end();
    args.erase(end, args.end());
    return found;
}

ParsedArguments parseArguments(const std::vector<std::string>& args, const std::vector<std::string>& known)
{
    ParsedArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") { // the rest are files, whatever their names
            parsed.files.insert(parsed.files.end(), args.begin() + std::ptrdiff_t(i) + 1, args.end());
            break;
        }
        // A single "-" or any argument without a leading "--", such as "-x", is taken as a file.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            parsed.files.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::string value;
        const std::size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        if (std::find(known.begin(), known.end(), name) == known.end())
            throw UsageError { "неизвестный параметр «" + name + "»" };
        // A separate value is taken from the next argument whatever it looks like: in "--filter
        // --images", "--images" becomes the filter text, which wholeNumberOption then refuses.
        // "--filter=" gives an empty value, which is refused the same way.
        if (equals == std::string::npos) {
            if (i + 1 >= args.size())
                throw UsageError { name + ": не указано значение" };
            value = args[++i];
        }
        parsed.options.emplace_back(name, value);
    }
    return parsed;
}

} // namespace cli
